/* Repairs of data left by older versions, run after the seed rows of the
   catalogue on every upgrade. Each statement may run any number of times. */

/* The offers' detail tables are no longer replicated row by row. */
DELETE FROM ORB_SYNC_ID WHERE TABLA_ID IN (338, 339);

UPDATE ORB_SYNC_SUCURSALES SET ESTATUS = 'A' WHERE ESTATUS IS NULL;

/* Invoices of sales and sales of the point of sale that lost the link to the
   receivables document made for them (same folio, the concept the ERP uses
   for them). */
INSERT INTO DOCTOS_ENTRE_SIS (DOCTO_FTE_ID, CLAVE_SIS_FTE, DOCTO_DEST_ID, CLAVE_SIS_DEST, TIPO_DOCTO)
SELECT V.DOCTO_VE_ID, 'VE', C.DOCTO_CC_ID, 'CC', 'C'
FROM DOCTOS_VE V
  JOIN DOCTOS_CC C ON C.FOLIO = V.FOLIO
  JOIN CONCEPTOS_CC K ON K.CONCEPTO_CC_ID = C.CONCEPTO_CC_ID AND K.ID_INTERNO = 'F'
WHERE V.TIPO_DOCTO = 'F' AND COALESCE(V.ESTATUS, 'N') <> 'C'
  AND NOT EXISTS (SELECT 1 FROM DOCTOS_ENTRE_SIS S
                  WHERE S.DOCTO_FTE_ID = V.DOCTO_VE_ID AND S.CLAVE_SIS_FTE = 'VE' AND S.CLAVE_SIS_DEST = 'CC');

INSERT INTO DOCTOS_ENTRE_SIS (DOCTO_FTE_ID, CLAVE_SIS_FTE, DOCTO_DEST_ID, CLAVE_SIS_DEST, TIPO_DOCTO)
SELECT P.DOCTO_PV_ID, 'PV', C.DOCTO_CC_ID, 'CC', 'C'
FROM DOCTOS_PV P
  JOIN DOCTOS_CC C ON C.FOLIO = P.FOLIO
  JOIN CONCEPTOS_CC K ON K.CONCEPTO_CC_ID = C.CONCEPTO_CC_ID AND K.ID_INTERNO = 'f'
WHERE P.TIPO_DOCTO = 'V' AND COALESCE(P.ESTATUS, 'N') <> 'C'
  AND NOT EXISTS (SELECT 1 FROM DOCTOS_ENTRE_SIS S
                  WHERE S.DOCTO_FTE_ID = P.DOCTO_PV_ID AND S.CLAVE_SIS_FTE = 'PV' AND S.CLAVE_SIS_DEST = 'CC');

/* Queue rows of versions that numbered nothing, and the marks that go with
   them. */
UPDATE ORB_SYNC_ID SET VEXLOR_ORDEN = GEN_ID(gen_vx_sync_orden, 1)
WHERE VEXLOR_ORDEN IS NULL
ORDER BY ORB_SYNC_ID;

UPDATE ORB_SYNC_TMAX T
SET T.MAX_VEXLOR = COALESCE((SELECT MAX(Q.VEXLOR_ORDEN) FROM ORB_SYNC_ID Q
                             WHERE Q.TABLA_ID = T.TABLA_ID AND Q.ORB_SYNC_ID <= T.MAX_CONS), 0)
WHERE T.MAX_VEXLOR IS NULL;

/* A receivables document has one total amount: the first of its total rows
   stays, its other total rows go. */
DELETE FROM IMPORTES_DOCTOS_CC I
WHERE I.TIPO_IMPTE = 'C'
  AND EXISTS (SELECT 1 FROM IMPORTES_DOCTOS_CC P
              WHERE P.DOCTO_CC_ID = I.DOCTO_CC_ID AND P.TIPO_IMPTE = 'C'
                AND P.IMPTE_DOCTO_CC_ID < I.IMPTE_DOCTO_CC_ID);
