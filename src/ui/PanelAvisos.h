#pragma once
// The status banner under the tool bar: the current status message centred on
// a light-blue gradient, broken into lines that fit, as high as its lines.
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

#include "core/Bitacora.h"

namespace vx {

using MedidaTexto = std::function<qreal(const QString&)>;

// The banner's lines for `texto`: one per line of the text, trimmed; a line
// wider than `anchoMaximo` is cut at its last blanks until the first part
// fits and the rest goes on the next line, laid out the same way. A word that
// alone is wider is cut between characters.
QStringList acomodaAviso(const QString& texto, qreal anchoMaximo, const MedidaTexto& mide);

class TPanelAvisos final : public QWidget {
    Q_OBJECT
public:
    explicit TPanelAvisos(QWidget* parent = nullptr);

    // Shows the message (the colour does not change the drawing); the height
    // follows its lines at once.
    void CteMsg(const std::string& msg, Color clr);

    const QString& cMsg() const { return fMsg; }
    const QStringList& tsMsg() const { return fLineas; }
    void setFuente(const QFont& fuente);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void acomoda();
    qreal interlineado() const;

    QFont fFuente;
    QString fMsg;
    QStringList fLineas;
};

}  // namespace vx
