-- Each issued CFDI's file is found in the folder it was written to or registered from
-- (XMLFolder: the folder that holds it, its "Procesado" folder), not in the one the
-- company names now: registering another folder leaves every earlier file reachable.
ALTER TABLE docDocumentCFDiSAT ADD COLUMN XMLFolder TEXT;

-- The rows listed before were all read from the own company's folder as it is now.
UPDATE docDocumentCFDiSAT SET XMLFolder = (
  SELECT RTRIM(c.RutaXMLEmitidos, '/\') ||
         CASE WHEN INSTR(c.RutaXMLEmitidos, '\') > 0 THEN '\' ELSE '/' END || 'Procesado'
  FROM orgBusinessEntityCFD c
  WHERE IFNULL(TRIM(c.RutaXMLEmitidos), '') <> '' AND c.BusinessEntityID = (
    SELECT BusinessEntityID FROM orgBusinessEntity WHERE IsOwned<>0 AND DeletedOn is Null
    ORDER BY BusinessEntityID LIMIT 1))
WHERE XMLFolder is Null;

-- The host's list of issued CFDIs shows where each file is.
DROP VIEW vwQELDocumentCFDiSATList;
CREATE VIEW vwQELDocumentCFDiSATList AS
  SELECT s.DocSATID, s.XMLFileName,
         (SELECT MAX(t.TransportID) FROM docTransport t
           WHERE t.DeletedOn is Null AND t.DocumentID = s.DocumentID) AS TransportID,
         s.DocumentID, s.Fecha, s.Serie, s.Folio, s.TipoDeComprobante, s.RFCReceptor, s.NombreReceptor, s.Total, s.UUID,
         s.XMLFolder
  FROM docDocumentCFDiSAT s WHERE s.DeletedOn is Null;
