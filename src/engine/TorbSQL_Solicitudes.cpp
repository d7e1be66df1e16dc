// Missing rows: asking the server for a row a received row refers to, and
// answering the server's requests for an article or a client with their
// dependent tables.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "core/EncdDecd_Vexlor.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/AmbitoSolicitud.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx {

namespace {

const std::string kCrLf = "\r\n";
// These are the only tables applied after a requested article. An incoming dependent table with
// any other name is skipped by aplicaDependientes.
const std::vector<std::string> kDependientesArticulo = {"CLAVES_ARTICULOS", "DATOS_ADICIONALES", "IMPUESTOS_ARTICULOS",
                                                        "NIVELES_ARTICULOS", "PRECIOS_ARTICULOS"};
// These are the only tables applied after a requested client.
const std::vector<std::string> kDependientesCliente = {"CLAVES_CLIENTES", "DIRS_CLIENTES"};

// Joins with CRLF and leaves no trailing separator: {"a","b"} gives "a\r\nb", and an empty list
// gives "".
std::string unidas(const std::vector<std::string>& partes) {
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : kCrLf) + p;
    return r;
}

// Marks the key values as requested while the request runs.
class Solicitando {
public:
    // The key is in the set for exactly as long as the object lives, so an exception thrown during
    // a request still removes it.
    Solicitando(std::set<std::string>& activas, std::string clave) : activas_(activas), clave_(std::move(clave)) {
        activas_.insert(clave_);
    }
    ~Solicitando() { activas_.erase(clave_); }
    Solicitando(const Solicitando&) = delete;
    Solicitando& operator=(const Solicitando&) = delete;

private:
    std::set<std::string>& activas_;
    std::string clave_;
};

// The origin of the changes queued while requested articles are stored;
// the branch's origin comes back on every path.
class OrigenTemporal {
public:
    OrigenTemporal(TorbSQL& m, int temporal, int propio) : m_(m), propio_(propio) { m_.setOrigen(temporal); }
    // A destructor must not throw. A failed restore is therefore only logged, and the session
    // keeps the temporary origin.
    ~OrigenTemporal() {
        try {
            m_.setOrigen(propio_);
        } catch (const std::exception& e) {
            m_.Log(std::string("<> No fue posible restablecer el origen de la sesión: ") + e.what());
        }
    }
    OrigenTemporal(const OrigenTemporal&) = delete;
    OrigenTemporal& operator=(const OrigenTemporal&) = delete;

private:
    TorbSQL& m_;
    int propio_;
};

std::string fechaNota(const FechaCivil& f) {
    static const std::array<const char*, 12> kMeses = {"ene", "feb", "mar", "abr", "may", "jun",
                                                       "jul", "ago", "sep", "oct", "nov", "dic"};
    char b[40];
    std::snprintf(b, sizeof b, "%02d-%s-%04d %02d:%02d:%02d", f.dia, kMeses.at(static_cast<std::size_t>(f.mes - 1)),
                  f.anio, f.hora, f.minuto, f.segundo);
    return b;
}

// The match is exact and case-sensitive.
bool esDependiente(const std::vector<std::string>& lista, const std::string& nombre) {
    return std::find(lista.begin(), lista.end(), nombre) != lista.end();
}

}  // namespace

// ---- asking for a missing row ---------------------------------------------------------------

void TorbSQL::SolicitaDatos(int& pkID, std::size_t paramIdx, int iSucursal, const std::string& tabla,
                            const std::string& Indent, fb::Statement* qIns) {
    // The nested apply overwrites dato.
    const std::vector<std::string> solicitado = dato;
    // pkID is zeroed first, so every early return reports "not found" unless a request stores a
    // row.
    pkID = 0;
    // Copies the outcome into parameter paramIdx of qIns: a positive id is bound, and anything
    // else binds null. With no qIns, pkID alone carries the outcome.
    auto asigna = [&] {
        if (!qIns) return;
        if (pkID > 0) qIns->param(paramIdx).setInt(pkID);
        else qIns->param(paramIdx).clear();
    };
    // A table whose upper-cased name contains "DOCTOS_" is never requested, so the reference stays
    // null.
    if (mayusculas(tabla).find("DOCTOS_") != std::string::npos) return asigna();
    // The guard key joins the table name and the requested key values. The same table asked for
    // with other values is therefore not taken as circular.
    const std::string clave = tabla + kCrLf + textoDato(solicitado);
    // A request for the same table and values that is already running higher up the call stack is
    // cut here, leaving the reference null instead of recursing without end.
    if (fSolicitando_.count(clave)) {
        Log("  <> Referencia circular: [" + tabla + "] ya se está solicitando, queda vacía");
        return asigna();
    }
    Log("  -> Solicitando: " + tabla);
    for (const auto& l : solicitado)
        if (const std::string v = lineaLegible(l); v.size() > 3) Log("  [" + v + "]");
    // Without a transport or a connection nothing is asked, and the request is only logged.
    if (!eTsp || !fConectado) return asigna();
    Solicitando marca(fSolicitando_, clave);
    // Articles and clients have their own exchange that brings their dependent tables. Every other
    // table takes one generic request.
    if (tabla == "ARTICULOS") {
        pkID = SolicitaArticulos(iSucursal);
    } else if (tabla == "CLIENTES") {
        pkID = SolicitaClientes(iSucursal);
    } else {
        // Sends the table and its key lines joined by CRLF, reads one dataset back, and applies it
        // in a transaction of its own. That transaction is committed only after guardaDatos
        // returns.
        eTsp->enviaSolicitud("0", tabla, unidas(solicitado), "");
        TablaMemoria filas(tabla);
        eTsp->recibeDataSet(filas, true, false);
        AmbitoSolicitud ambito(*this);
        pkID = guardaDatos(-1, tabla, filas, Indent + "  ", iSucursal, true, -1, nullptr, "-", 0);
        ambito.confirma();
    }
    // A found id is cached in mFKdato under the table and the requested key text, so later
    // references to the same row need no request.
    if (pkID > 0) mFKdato.agrega(tabla, textoDato(solicitado), pkID);
    asigna();
}

namespace {

// Received keys that already exist locally belong to a local article: those
// rows are dropped, the others applied.
void quitaClavesExistentes(TorbSQL& m, TablaMemoria& claves) {
    const int col = claves.indiceCampo("CLAVE_ARTICULO");
    // A dataset without a CLAVE_ARTICULO column is applied unfiltered.
    if (col < 0) return;
    fb::Statement& q = m.sentenciaAplicacion(
        uneLineas({"SELECT articulo_id", "FROM claves_articulos", "WHERE clave_articulo = :cve_art"}));
    // The loop header has no step: after borra, the loop tests the current position again, and
    // only a kept row advances with siguiente.
    for (claves.primero(); !claves.eof();) {
        q.param("cve_art").setString(claves.campo(static_cast<std::size_t>(col)).asString());
        // A positive id means a local article already uses the key. That row is dropped so the key
        // is not moved to the requested article.
        if (m.ejecutaConsultaLlave(q) > 0) {
            m.Log("  <> La clave ya existe: [" + claves.campo(static_cast<std::size_t>(col)).asString() + "]");
            claves.borra();
        } else {
            claves.siguiente();
        }
    }
}

// The answer to "ARTICULO" or "CLIENTE": the row, then its dependent
// tables. Both are read off the link before anything is applied, since an
// apply may make requests of its own.
struct Respuesta {
    std::unique_ptr<TablaMemoria> fila;
    std::vector<std::unique_ptr<TablaMemoria>> dependientes;
    // Empty means the dataset is not active or has no rows. pide creates fila before anything is
    // received.
    bool vacia() const { return !fila->activa() || fila->numFilas() == 0; }
};

// The reads follow the exchange order: send the word and the key values, receive the main dataset,
// then receive the dynamic tables.
Respuesta pide(TTransport& t, const std::string& palabra, const std::string& tabla, std::vector<std::string> dato) {
    Respuesta r{std::make_unique<TablaMemoria>(tabla), {}};
    t.enviaStr(palabra, dato);
    t.recibeDataSet(*r.fila, true, false);
    t.RTablasRecibeDinamico();
    r.dependientes = std::move(t.RTablasDyn);
    // A moved-from vector has an unspecified state. Clearing it leaves the transport's list empty
    // for the next exchange.
    t.RTablasDyn.clear();
    return r;
}

// Applies the dependent tables that are in `lista` and in the replication
// catalogue (a name from the wire is never used as it came).
template <typename AntesDeAplicar>
void aplicaDependientes(TorbSQL& m, Respuesta& r, const std::vector<std::string>& lista, int iSucursal,
                        AntesDeAplicar&& antes) {
    for (auto& t : r.dependientes) {
        // The received name is trimmed and looked up in the replication catalogue. From then on,
        // the catalogue's name is used for the list check, the log and guardaDatos.
        const auto tabla = m.TablaReplicada(recorta(t->nombre()));
        // Skips inactive or empty tables, names missing from the catalogue, and catalogue tables
        // not listed as dependents of this master.
        if (!t->activa() || t->numFilas() == 0 || !tabla || !esDependiente(lista, tabla->nombre)) continue;
        m.Log("--> " + tabla->nombre + " (" + std::to_string(t->numFilas()) + ")");
        antes(tabla->nombre, *t);
        // antes may remove rows (CLAVES_ARTICULOS), so the row count is checked again before the
        // table is applied.
        if (t->numFilas() > 0) m.guardaDatos(tabla->id, tabla->nombre, *t, "  ", iSucursal, false, -1, nullptr, "-", 0);
    }
}

}  // namespace

int TorbSQL::SolicitaArticulos(int iSucursal) {
    // The key text is taken before any apply can overwrite dato.
    const std::string clave = textoDato(dato);
    Respuesta r = pide(*eTsp, "ARTICULO", "ARTICULOS", dato);
    // Returns -1 when nothing was received. SolicitaDatos then caches nothing and binds null.
    if (r.vacia()) return -1;
    TablaMemoria& articulo = *r.fila;

    // Changes queued while the article is stored carry origin -4, and those queue rows are deleted
    // at the end. origen is built before ambito, so the transaction finishes before the branch's
    // origin is restored.
    OrigenTemporal origen(*this, -4, iSucursal);
    AmbitoSolicitud ambito(*this);
    const int notas = articulo.indiceCampo("NOTAS_VENTAS");
    if (notas >= 0) {
        articulo.primero();
        CampoMemoria c = articulo.campo(static_cast<std::size_t>(notas));
        // Notes that do not yet mention the origin are replaced entirely, not appended to, with
        // "Sucursal origen: <name>", CRLF, and the current local time.
        if (c.asString().find("Sucursal origen") == std::string::npos) {
            fb::Statement& q = sentenciaAplicacion(uneLineas({"SELECT nombre", "FROM orb_sync_sucursales", "WHERE sucursal_id = :id"}));
            q.param("id").setInt(iSucursal);
            q.exec();
            // An unknown branch gives an empty name.
            const std::string sucursal = q.eof() ? std::string() : recorta(q.field(0u).asString());
            q.close();
            articulo.edita();
            c.setString("Sucursal origen: " + sucursal + kCrLf + fechaNota(aCivil(Reloj::now())));
            articulo.graba();
        }
    }
    // The article is committed before its dependents, so its id is there when they look it up.
    const int id = guardaDatos(1, "ARTICULOS", articulo, "  ", iSucursal, false, -1, nullptr, "-", 0);
    ambito.confirma();
    if (id > 0) {
        mFKdato.agrega("ARTICULOS", clave, id);
        // confirma is called before each dependent table. It commits only while the request's
        // transaction is still active.
        aplicaDependientes(*this, r, kDependientesArticulo, iSucursal, [&](const std::string& nombre, TablaMemoria& t) {
            ambito.confirma();
            // Keys that already belong to a local article are removed before CLAVES_ARTICULOS is
            // applied.
            if (nombre == "CLAVES_ARTICULOS") quitaClavesExistentes(*this, t);
        });
    }
    Log("** Fin recibe artículos **");
    // The cleanup runs whether or not the article was stored, including when id is not positive.
    fb::Statement& q = sentenciaAplicacion(uneLineas({"delete from orb_sync_id", "where orb_origen=-4"}));
    q.exec();
    ambito.confirma();
    return id;
}

// Follows the article exchange, but without the origin switch, the notes or the key filter. The
// commit comes only after the dependents.
int TorbSQL::SolicitaClientes(int iSucursal) {
    const std::string clave = textoDato(dato);
    Respuesta r = pide(*eTsp, "CLIENTE", "CLIENTES", dato);
    if (r.vacia()) return -1;
    AmbitoSolicitud ambito(*this);
    const int id = guardaDatos(1, "CLIENTES", *r.fila, "  ", iSucursal, false, -1, nullptr, "-", 0);
    if (id > 0) {
        mFKdato.agrega("CLIENTES", clave, id);
        aplicaDependientes(*this, r, kDependientesCliente, iSucursal, [](const std::string&, TablaMemoria&) {});
    }
    ambito.confirma();
    return id;
}

// ---- answering the server's requests ----------------------------------------------------------

namespace {

// The name a request carries, scrambled; empty when unreadable (nothing is
// then found, and the answer is still complete).
std::string nombreSolicitado(TorbSQL& m, const std::string& codificado) {
    try {
        // Only ErrorCodificacion is caught. An empty name makes the lookups find nothing, yet the
        // reply still ends with "<fin>".
        return decodificaTexto(recorta(codificado));
    } catch (const ErrorCodificacion&) {
        m.Log("<> Nombre ilegible en la solicitud del servidor");
        return {};
    }
}

}  // namespace

// Sends the row of `tabla` named by the request, then the dependent tables
// `dependientes` registers for its local id (only the end of the list when
// the row is not found).
void TorbSQL::enviaConDependientes(int iSucursal, const std::string& tabla, const std::string& etiqueta,
                                   const std::string& codificado,
                                   const std::function<void(int, Dependientes&)>& dependientes) {
    const std::string nombre = nombreSolicitado(*this, codificado);
    Log("  " + etiqueta + ": [" + nombre + "]");
    if (!eTsp) return;
    TStart();
    auto q = creaQueryTemporal(false, "qEnviaNombre");
    // Every parameter of the generated statement takes the decoded name.
    q->setSQL(getSQL(tabla, nombre, 0, iSucursal));
    for (std::size_t i = 0; i < q->paramCount(); ++i) q->param(i).setString(nombre);
    eTsp->OpenQuery(*q, true);
    eTsp->enviaQuery(q.get(), 0, 0, false);
    // id stays -1 when there is no key lookup with exactly one parameter, or when the row is not
    // found. Then no dependent statements are built and only "<fin>" is sent.
    int id = -1;
    if (fb::Statement* llave = consultaLlave(tabla); llave && llave->paramCount() == 1) {
        llave->param(0u).setString(nombre);
        id = ejecutaConsultaLlave(*llave);
    }
    Dependientes tablas;
    if (id > 0) dependientes(id, tablas);
    // Called even with an empty list, so every reply is terminated.
    enviaDependientes(id, tablas);
}

void TorbSQL::enviaArticulo(int iSucursal, const std::string& Articulo) {
    enviaConDependientes(iSucursal, "ARTICULOS", "Artículo", Articulo, [&](int, Dependientes& tablas) {
        auto directa = [&](const std::string& tabla, const std::string& where) {
            auto q = creaQueryTemporal(false, "qDep");
            q->setSQL(getSQLdirecto(tabla, where, "", ""));
            tablas.emplace_back(tabla, std::move(q));
        };
        directa("CLAVES_ARTICULOS", "WHERE %%.articulo_id=:iart");
        // DATOS_ADICIONALES is sent only when the CLAVE column exists. Its :id parameter takes the
        // article id in enviaDependientes.
        if (ExisteCampo("DATOS_ADICIONALES", "CLAVE")) {
            auto q = creaQueryTemporal(false, "qDep");
            // The owner travels by name, as every reference does.
            q->setSQL({"SELECT d.datos_adicionales_id, d.nom_tabla, a.nombre elem_id_1, d.tipo_reg, d.clave",
                       "FROM datos_adicionales d", "  JOIN articulos a ON a.articulo_id = d.elem_id",
                       "WHERE d.nom_tabla = 'ARTICULOS'", "  and d.elem_id = :id"});
            tablas.emplace_back("DATOS_ADICIONALES", std::move(q));
        }
        directa("IMPUESTOS_ARTICULOS", "WHERE %%.articulo_id=:iart");
        mAlias.vacia();
        // Only the default warehouse's levels are sent. Its id is spliced in as an integer
        // literal.
        directa("NIVELES_ARTICULOS",
                "WHERE %%.articulo_id=:iart and %%.almacen_id=" + std::to_string(AlmacenPredeterminado()));
        // The price statement is created empty and filled by preciosArticulo. That call may bind
        // SUC and ZON, which enviaDependientes leaves untouched.
        tablas.emplace_back("PRECIOS_ARTICULOS", creaQueryTemporal(false, "qDep"));
        preciosArticulo(*tablas.back().second, iSucursal);
    });
}

void TorbSQL::enviaCliente(int iSucursal, const std::string& Cliente) {
    enviaConDependientes(iSucursal, "CLIENTES", "Cliente", Cliente, [&](int, Dependientes& tablas) {
        for (const char* tabla : {"CLAVES_CLIENTES", "DIRS_CLIENTES"}) {
            auto q = creaQueryTemporal(false, "qDep");
            q->setSQL(getSQLdirecto(tabla, "WHERE %%.cliente_id=:icte", "", ""));
            tablas.emplace_back(tabla, std::move(q));
        }
    });
}

// Each table as "<go>", its name and its rows, then "<fin>". Every parameter
// takes the master's id, except the branch and zone a price statement set.
void TorbSQL::enviaDependientes(int id, const Dependientes& tablas) {
    for (const auto& [nombre, q] : tablas) {
        // Sending stops once the connection is lost, yet "<fin>" is still written after the loop.
        if (!fConectado) break;
        for (std::size_t i = 0; i < q->paramCount(); ++i) {
            const std::string p = mayusculas(q->param(i).nombre());
            // Names are compared upper-cased. For a price statement with :SUC and :iAart, SUC
            // keeps the branch and iAart takes the article id.
            if (p != "SUC" && p != "ZON") q->param(i).setInt(id);
        }
        eTsp->OpenQuery(*q, true);
        // The receiver sees each block as "<go>", the table name, then the rows.
        eTsp->enviaStr("<go>");
        eTsp->enviaStr(nombre);
        eTsp->enviaQuery(q.get(), 0, 0, false);
    }
    eTsp->enviaStr("<fin>");
}

// ---- prices with the branch's factors ----------------------------------------------------------

void TorbSQL::preciosArticulo(fb::Statement& q, int iSucursal) {
    bool propias = false;
    // propias is true only when ORB_PRECIOS_SUC exists and has a row for this branch.
    if (ExisteTabla("ORB_PRECIOS_SUC")) {
        fb::Statement& s = sentenciaAplicacion(uneLineas({"select first 1 sucursal_id", "from orb_precios_suc", "where sucursal_id=:suc"}));
        s.param("suc").setInt(iSucursal);
        propias = ejecutaConsultaLlave(s) > 0;
    }
    if (propias) {
        // The row shape is built by hand: control columns are null or 'U', and references travel
        // by name. It selects the prices of the lists mapped as destination for this branch,
        // labelled with the name of each mapped origin list.
        std::string sql = "SELECT null vexlor_orden, null D_NOMBRE1, null D_NOMBRE2, null D_ID1_1, null D_ID2_1, null D_ID3, "
                          "null D_ID4, 'U' D_TIPO, null ORB_ORIGEN," + kCrLf +
                          "  P.PRECIO_ARTICULO_ID, A.NOMBRE ARTICULO_ID_1, P1.NOMBRE PRECIO_EMPRESA_ID_1, P.PRECIO, "
                          "M.NOMBRE MONEDA_ID_1, P.MARGEN, P.FECHA_HORA_ULT_MODIF";
        // MARKUP is added only where the column exists.
        if (ExisteCampo("PRECIOS_ARTICULOS", "MARKUP")) sql += ", P.MARKUP";
        sql += kCrLf + uneLineas({"FROM PRECIOS_ARTICULOS P",
                                  "  JOIN ORB_PRECIOS_SUC S ON S.PRECIO_EMPRESA_DST_ID=P.PRECIO_EMPRESA_ID AND S.SUCURSAL_ID=:SUC",
                                  "  LEFT JOIN ARTICULOS A ON A.ARTICULO_ID=P.ARTICULO_ID",
                                  "  LEFT JOIN PRECIOS_EMPRESA P1 ON P1.PRECIO_EMPRESA_ID=S.precio_empresa_org_id",
                                  "  LEFT JOIN MONEDAS M ON M.MONEDA_ID=P.MONEDA_ID", "WHERE P.ARTICULO_ID=:iAart"});
        q.setSQL(sql);
        // Only SUC is bound here. :iAart takes the article id later, in enviaDependientes.
        q.param("SUC").setInt(iSucursal);
        return;
    }
    mAlias.vacia();
    // Without branch lists, the generic statement goes through SQLPreciosArticulos, which may add
    // factors.
    SQLPreciosArticulos(q, getSQLdirecto("PRECIOS_ARTICULOS", "WHERE %%.articulo_id=:iart", "", ""), iSucursal);
}

void TorbSQL::SQLPreciosArticulos(fb::Statement& Q, const std::string& S, int iSucursal) {
    std::string sql = S;
    std::optional<int> zona;
    bool conFactores = false;
    // Skipped when S already uses ORB_PRECIOS_SUC or when ORB_PRECIOS_FACTOR_ARTS does not exist.
    if (mayusculas(S).find("ORB_PRECIOS_SUC") == std::string::npos && ExisteTabla("ORB_PRECIOS_FACTOR_ARTS")) {
        // Counts the factor rows of the branch and of its zone across six tables. Any count above
        // zero turns factors on, and the first column gives the zone.
        fb::Statement& c = sentenciaAplicacion(uneLineas({
            "select s.zona_id,",
            "   count(distinct a.articulo_id) + count(l.linea_articulo_id) + count(g.grupo_linea_id) +",
            "   count(distinct a2.articulo_id) + count(l2.linea_articulo_id) + count(g2.grupo_linea_id)",
            "from orb_sync_sucursales s",
            "  left join orb_precios_factor_arts a on a.sucursal_id=s.sucursal_id",
            "  left join orb_precios_factor_lineas l on l.sucursal_id=s.sucursal_id",
            "  left join orb_precios_factor_grupos g on g.sucursal_id=s.sucursal_id",
            "  left join orb_precios_factor_zona_arts a2 on a2.zona_id=s.zona_id",
            "  left join orb_precios_factor_zona_lineas l2 on l2.zona_id=s.zona_id",
            "  left join orb_precios_factor_zona_grupos g2 on g2.zona_id=s.zona_id",
            "where s.sucursal_id=:S",
            "group by 1",
        }));
        c.param("S").setInt(iSucursal);
        c.exec();
        // A branch that is not found gets no factors and no zone.
        if (!c.eof()) {
            if (!c.field(0u).isNull()) zona = c.field(0u).asInt();
            conFactores = c.field(1u).asInt64() > 0;
        }
        c.close();
    }
    if (conFactores) {
        const std::string factor =
            "cast(P.PRECIO as double precision) * cast(coalesce(ef1.factor,ef2.factor,ef3.factor,zf1.factor,zf2.factor,"
            "zf3.factor,1.0) as double precision) PRECIO,";
        // Replaces the first occurrence of the quoted form, then of the plain form. "P.PRECIO,"
        // becomes the price times the first factor found, in this order: branch article, line,
        // group, then zone article, line, group, else 1.0. If neither form is present, the joins
        // are still added.
        for (const std::string precio : {"P.\"PRECIO\",", "P.PRECIO,"})
            if (const auto p = sql.find(precio); p != std::string::npos) sql.replace(p, precio.size(), factor);
        // The joins use aliases P and A, so the statement must define both.
        const std::string uniones = uneLineas({
            "  left join ORB_PRECIOS_FACTOR_ARTS EF1 on EF1.ARTICULO_ID=P.ARTICULO_ID and EF1.SUCURSAL_ID=:SUC and EF1.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
            "  left join ORB_PRECIOS_FACTOR_LINEAS EF2 on EF2.LINEA_ARTICULO_ID=A.LINEA_ARTICULO_ID and EF2.SUCURSAL_ID=:SUC and EF2.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
            "  left join LINEAS_ARTICULOS EL on EL.LINEA_ARTICULO_ID=A.LINEA_ARTICULO_ID",
            "  left join ORB_PRECIOS_FACTOR_GRUPOS EF3 on EF3.GRUPO_LINEA_ID=EL.GRUPO_LINEA_ID and EF3.SUCURSAL_ID=:SUC and EF3.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
            "  left join ORB_PRECIOS_FACTOR_ZONA_ARTS ZF1 on ZF1.ARTICULO_ID=P.ARTICULO_ID and ZF1.ZONA_ID=:ZON and ZF1.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
            "  left join ORB_PRECIOS_FACTOR_ZONA_LINEAS ZF2 on ZF2.LINEA_ARTICULO_ID=A.LINEA_ARTICULO_ID and ZF2.ZONA_ID=:ZON and ZF2.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
            "  left join ORB_PRECIOS_FACTOR_ZONA_GRUPOS ZF3 on ZF3.GRUPO_LINEA_ID=EL.GRUPO_LINEA_ID and ZF3.ZONA_ID=:ZON and ZF3.PRECIO_EMPRESA_ID=P.PRECIO_EMPRESA_ID",
        });
        // The joins go before the first "WHERE " (a case-sensitive search). If there is none, they
        // are appended at the end.
        const auto donde = sql.find("WHERE ");
        if (donde == std::string::npos) sql += kCrLf + uniones;
        else sql.insert(donde, uniones);
    }
    Q.setSQL(sql);
    // The branch and its zone are bound, never spliced; a branch without a
    // zone matches no zone factor.
    if (Q.findParam("SUC")) Q.param("SUC").setInt(iSucursal);
    if (Q.findParam("ZON")) {
        if (zona) Q.param("ZON").setInt(*zona);
        else Q.param("ZON").clear();
    }
}

}  // namespace vx
