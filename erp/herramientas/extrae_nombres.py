#!/usr/bin/env python3
"""Lists the ERP tables and columns that the SQL texts of a Markdown document name.

    erp/herramientas/extrae_nombres.py DOCUMENTO.md > candidatos.tsv
    erp/herramientas/extrae_nombres.py DOCUMENTO.md erp/objetos_nombrados.tsv

With a reviewed list as second argument it prints only the names the list
lacks, to review after the document changed.

The document quotes its statements as runs of double-quoted lines ("select a.x" /
"from t a" / ...) and names tables and columns in backticks, in Markdown tables
and as `TABLA.COLUMNA`. The script joins every run of quoted lines into one
text, resolves aliases to tables and prints, one per line and sorted,

    tabla<TAB>TABLA
    columna<TAB>TABLA<TAB>COLUMNA

for every name it can place. It is a first pass, not a parser of Firebird SQL:
`erp/objetos_nombrados.tsv` is the reviewed list that the tests check; run this
script again after the document changes and compare.

Objects of the replication structure (ORB_*, VX_*), the system tables and the
names of procedures called in FROM are left out.
"""
import re
import sys
from collections import defaultdict

IDENT = r"[A-Za-z_][A-Za-z0-9_$]*"
PALABRAS = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "ON",
    "AS", "IN", "IS", "NULL", "ORDER", "GROUP", "BY", "HAVING", "UNION", "ALL", "DISTINCT", "FIRST", "SKIP",
    "SET", "VALUES", "INTO", "INSERT", "UPDATE", "DELETE", "MATCHING", "RETURNING", "CASE", "WHEN", "THEN",
    "ELSE", "END", "EXISTS", "BETWEEN", "LIKE", "DESC", "ASC", "OR", "COUNT", "SUM", "MAX", "MIN", "CAST",
    "COALESCE", "LIST", "EXECUTE", "PROCEDURE", "BLOCK", "DO", "FOR", "WITH", "CURRENT_DATE", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "USER", "DOUBLE", "PRECISION", "GEN_ID", "UPPER", "TRIM", "SUSPEND", "BEGIN", "DECLARE",
    "VARIABLE", "INTEGER", "ROWS", "LIMIT", "TABLE", "ALTER", "TRIGGER", "ACTIVE", "INACTIVE", "GRANT", "TO",
    "USAGE", "SEQUENCE", "GENERATOR", "CREATE", "OR", "REPLACE", "RDB$DATABASE",
}
EXCLUIDAS = ("ORB_", "VX_", "RDB$", "MON$", "GEN_", "TR_")
CIERRE_TABLA = re.compile(r"^\s*(?:JOIN|LEFT|WHERE|ORDER|GROUP|UNION|ON|SET|VALUES|\(|,|\)|$)", re.I)


def es_tabla_erp(nombre):
    n = nombre.upper()
    return (len(n) > 2 and "_" in n or n in TABLAS_SIN_GUION) and not n.startswith(EXCLUIDAS) and n not in PALABRAS


TABLAS_SIN_GUION = {"ARTICULOS", "CLIENTES", "PROVEEDORES", "ALMACENES", "MONEDAS", "IMPUESTOS", "BANCOS", "CAJAS",
                    "CAJEROS", "PEDIMENTOS", "REGISTRY", "SUCURSALES", "EMPRESAS", "VENDEDORES", "COBRADORES",
                    "CIUDADES", "ESTADOS", "PAISES", "ADUANAS", "ATRIBUTOS", "DISPOSITIVOS", "INPC"}


def textos_sql(documento):
    """Every run of quoted lines joined by "/", "+", "," or "then", as one text."""
    for linea in documento.splitlines():
        partes = re.findall(r'"((?:[^"\\]|\\.)*)"', linea)
        if not partes:
            continue
        texto = "\n".join(partes)
        if re.search(r"\b(select|update|insert|delete|from)\b", texto, re.I):
            yield texto


def tablas_de(texto):
    """Alias -> table for one statement text; also the tables without alias."""
    alias = {}
    for m in re.finditer(r"\b(?:FROM|JOIN|UPDATE|INTO|TABLE)\s+(" + IDENT + r")(\s*\()?(?:\s+(?!ON\b|WHERE\b|SET\b|JOIN\b|LEFT\b|ORDER\b|GROUP\b|UNION\b|VALUES\b|MATCHING\b|RETURNING\b|AS\b)(" + IDENT + r"))?",
                         texto, re.I):
        tabla, es_llamada, a = m.group(1), m.group(2), m.group(3)
        if es_llamada and not texto[m.start():m.end()].upper().startswith("INTO"):
            continue  # a procedure called in FROM
        alias[tabla.upper()] = tabla.upper()
        if a:
            alias[a.upper()] = tabla.upper()
    return alias


def columnas_de(texto, alias, salida):
    tablas = {t for t in alias.values()}
    for m in re.finditer(r"\b(" + IDENT + r")\.(" + IDENT + r")\b", texto):
        t = alias.get(m.group(1).upper())
        if t:
            salida[t].add(m.group(2).upper())
    for m in re.finditer(r"\bINTO\s+(" + IDENT + r")\s*\(([^)]*)\)", texto, re.I):
        for c in re.findall(IDENT, m.group(2)):
            salida[m.group(1).upper()].add(c.upper())
    m = re.search(r"\bUPDATE\s+(" + IDENT + r")(?:\s+" + IDENT + r")?\s+SET\s+(.*?)(?:\bWHERE\b|$)", texto, re.I | re.S)
    if m:
        for c in re.findall(r"(" + IDENT + r")\s*=", m.group(2)):
            salida[m.group(1).upper()].add(c.upper())
    if len(tablas) == 1:
        (t,) = tablas
        sin_cadenas = re.sub(r"'[^']*'", "''", texto)
        for c in re.findall(r"(?<![.:\w$])(" + IDENT + r")\s*(?:=|<>|<|>|\bis\b|\bin\b)", sin_cadenas, re.I):
            salida[t].add(c.upper())
        m = re.match(r"\s*select\s+(?:first\s+\S+\s+)?(.*?)\bfrom\b", sin_cadenas, re.I | re.S)
        if m:
            for parte in m.group(1).split(","):
                palabras = re.findall(IDENT, parte)
                if len(palabras) in (1, 2) and not re.search(r"[(*]", parte):
                    salida[t].add(palabras[0].upper())


def filas_markdown(documento):
    """(header cells, row cells) of every Markdown table row."""
    cabecera = None
    for linea in documento.splitlines():
        if not linea.startswith("|"):
            cabecera = None
            continue
        celdas = [c.strip() for c in linea.strip().strip("|").split("|")]
        if cabecera is None:
            cabecera = celdas
        elif not set("".join(celdas)) <= set("-: "):
            yield cabecera, celdas


def lista_de_nombres(celda):
    """The identifiers of a cell that holds only upper-case names (`A`, `B` or A B)."""
    limpia = celda.replace("`", " ").replace(",", " ")
    nombres = limpia.split()
    if nombres and all(re.fullmatch(r"[A-Z][A-Z0-9_]*", n) for n in nombres):
        return nombres
    return []


def nombres_en_tablas_markdown(documento, salida):
    """Table names in the columns headed "table" (ERP table, Master table ...);
    the names in the other cells of such a row are its columns."""
    for cabecera, celdas in filas_markdown(documento):
        columnas_tabla = [i for i, c in enumerate(cabecera)
                          if re.fullmatch(r"(ERP |Master )?[Tt]able( and kind)?|Detail tables.*", c)]
        for i in columnas_tabla:
            if i >= len(celdas):
                continue
            tablas = re.findall(r"`([A-Za-z][A-Za-z0-9_]+)`", celdas[i])
            for t in tablas:
                salida[t.upper()]
            if len(tablas) != 1 or "Detail" in cabecera[i]:
                continue
            for j, celda in enumerate(celdas):
                if j != i and not re.search(r"[Tt]rigger|Id$|^Name$", cabecera[j]):
                    for c in lista_de_nombres(celda):
                        salida[tablas[0].upper()].add(c)


def vocabulario_erp(documento):
    """Table names of the seeded table catalogue ("NOMBRE" column and the
    "13 ACTIVOS_FIJOS; 14 ..." list)."""
    nombres = set()
    for cabecera, celdas in filas_markdown(documento):
        if "NOMBRE" in cabecera and "GRUPO" in cabecera:
            nombres.add(celdas[cabecera.index("NOMBRE")])
    for m in re.finditer(r"(?:^|; )\d+ ([A-Z][A-Z0-9_]+)(?=;|$)", documento, re.M):
        nombres.add(m.group(1))
    return nombres


def tablas_en_prosa(documento, salida):
    vocabulario = vocabulario_erp(documento)
    for m in re.finditer(r"`([A-Za-z][A-Za-z0-9_]+)`", documento):
        if m.group(1).upper() in vocabulario:
            salida[m.group(1).upper()]


def nombres_calificados(documento, salida):
    for m in re.finditer(r"`([A-Z][A-Z0-9_]+)\.([A-Z][A-Z0-9_]+)`", documento):
        salida[m.group(1)].add(m.group(2))


def lista_revisada(ruta):
    with open(ruta, encoding="utf-8") as f:
        return {tuple(l.rstrip("\n").split("\t")) for l in f if l.strip() and not l.startswith("#")}


def main():
    documento = open(sys.argv[1], encoding="utf-8").read()
    revisada = lista_revisada(sys.argv[2]) if len(sys.argv) > 2 else set()
    salida = defaultdict(set)
    for texto in textos_sql(documento):
        alias = tablas_de(texto)
        for t in alias.values():
            salida[t]
        columnas_de(texto, alias, salida)
    nombres_en_tablas_markdown(documento, salida)
    nombres_calificados(documento, salida)
    tablas_en_prosa(documento, salida)
    for tabla in sorted(salida):
        if not es_tabla_erp(tabla):
            continue
        filas = [("tabla", tabla)] + [("columna", tabla, c) for c in sorted(salida[tabla])
                                      if c not in PALABRAS and not c.startswith(("RDB$", ":")) and re.fullmatch(IDENT, c)]
        for fila in filas:
            if fila not in revisada:
                print("\t".join(fila))


if __name__ == "__main__":
    main()
