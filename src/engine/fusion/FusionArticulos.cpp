/*
 * Merges duplicate articles into a survivor inside the caller's transaction. Each article
 * reference returned by referenciasArticulo is moved with a PasoFusion, except the tables
 * quedaConElDuplicado lists. Then the duplicates are deleted, the survivor is renamed, and the
 * queue rows written under kOrigenFusion are removed. Errors are logged and give false, and the
 * transaction is left to the caller.
 */
#include "engine/fusion/FusionArticulos.h"

#include <algorithm>
#include <array>

#include "db/fb/Sentencia.h"
#include "engine/fusion/ContextoOrigen.h"
#include "engine/fusion/PasoFusion.h"

namespace vx::fusion {

bool quedaConElDuplicado(const std::string& tabla) {
    static constexpr std::array<std::string_view, 6> kTablas = {
        "ARTICULOS",          "CLAVES_ARTICULOS",  "IMPUESTOS_ARTICULOS",
        "LIBRES_ARTICULOS",   "NIVELES_ARTICULOS", "PRECIOS_ARTICULOS"};
    return std::find(kTablas.begin(), kTablas.end(), tabla) != kTablas.end();
}

// Codes are checked in this order, so an error carrying a lock conflict gets that message before
// any other code is looked at.
std::string textoErrorFusion(const fb::Error& e) {
    const std::string texto = e.what();
    if (e.tiene(fb::codigo::kConflictoBloqueo)) return "Conflicto de datos, vuelva a guardar en un momento";
    if (e.tiene(fb::codigo::kDuplicado) || e.tiene(335544548) || e.tiene(fb::codigo::kLlaveUnica))
        return "Hay un conflicto de duplicidad: \r\n\r\n" + texto;
    if (e.tiene(fb::codigo::kLlaveForanea)) return "No se encontró un catálogo relacionado al artículo: \r\n" + texto;
    if (e.tiene(fb::codigo::kDeadlock)) return "Bloqueo de datos, vuelva a guardar en un momento";
    return "Error \r\n" + std::to_string(e.codigo()) + "\r\n" + texto;
}

FusionArticulos::FusionArticulos(fb::Transaction& t, Bitacora* log) : t_(t), log_(log) {}

bool FusionArticulos::fusiona(const std::string& nombre, int superviviente, const std::vector<int>& duplicados) {
    enCurso_.clear();
    try {
        t_.asegura();
        // The origin is set before any change, so the capture triggers queue every row of the
        // merge under kOrigenFusion, which the final delete in cierra matches. The guard puts the
        // earlier value back when fusiona returns or throws.
        const ContextoOrigen origen(t_, kOrigenFusion);
        mueveReferencias(superviviente, duplicados);
        cierra(nombre, superviviente, duplicados);
        return true;
    } catch (const fb::Error& e) {
        // `enCurso_` is non-empty only when the failure happened while moving a reference, because
        // mueveReferencias clears it when it ends.
        if (!enCurso_.empty()) registra(log_, "  <> " + enCurso_);
        registra(log_, "  <> " + textoErrorFusion(e));
    } catch (const std::exception& e) {
        registra(log_, "  <> " + std::string(e.what()));
    }
    return false;
}

void FusionArticulos::mueveReferencias(int superviviente, const std::vector<int>& duplicados) {
    for (const ReferenciaArticulo& ref : referenciasArticulo(t_)) {
        if (quedaConElDuplicado(ref.tabla)) continue;
        registra(log_, "  " + ref.tabla + "...");
        enCurso_ = "[" + ref.tabla + "] - [" + ref.columna + "]";
        // One step per reference, moving each duplicate onto the survivor in the order given.
        PasoFusion paso(t_, ref, reglaPara(t_, ref));
        for (const int d : duplicados) paso.mueve(superviviente, d);
    }
    enCurso_.clear();
}

// Deletes the duplicates, names the survivor and drops the queue entries
// this transaction's merge wrote.
void FusionArticulos::cierra(const std::string& nombre, int superviviente, const std::vector<int>& duplicados) {
    for (const int d : duplicados) ejecuta("delete from articulos where articulo_id = :id", d);
    registra(log_, "  ARTICULOS...");
    ejecuta("update articulos set nombre = :nombre where articulo_id = :id", superviviente, nombre);
    fb::Statement q(t_, "qColaFusion");
    // Only this transaction's own queue rows with the merge origin are removed, so changes queued
    // by other origins stay.
    q.setSQL("delete from orb_sync_id where orb_origen = :origen and trans_id = current_transaction");
    q.param("origen").setInt(kOrigenFusion);
    q.exec();
}

void FusionArticulos::ejecuta(const std::string& sql, int id, const std::string& nombre) {
    fb::Statement q(t_, "qFusion");
    q.setSQL(sql);
    q.param("id").setInt(id);
    // `nombre` is bound only when it is non-empty, and the deletes pass none.
    if (!nombre.empty()) q.param("nombre").setString(nombre);
    q.exec();
}

}  // namespace vx::fusion
