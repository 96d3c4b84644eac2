-- A registered CFDI is known by its stamp's UUID or, without one, by its whole content
-- (a SHA-256 of the file); its row says why its document lacks what the CFDI says, or why
-- it has none.
ALTER TABLE docDocumentCFDiSAT ADD COLUMN ContentHash TEXT;
ALTER TABLE docDocumentCFDiSAT ADD COLUMN Observaciones TEXT;

DROP VIEW vwQELDocumentCFDiSATList;
CREATE VIEW vwQELDocumentCFDiSATList AS
  SELECT s.DocSATID, s.XMLFileName,
         (SELECT MAX(t.TransportID) FROM docTransport t
           WHERE t.DeletedOn is Null AND t.DocumentID = s.DocumentID) AS TransportID,
         s.DocumentID, s.Fecha, s.Serie, s.Folio, s.TipoDeComprobante, s.RFCReceptor, s.NombreReceptor, s.Total, s.UUID,
         s.XMLFolder, s.Observaciones
  FROM docDocumentCFDiSAT s WHERE s.DeletedOn is Null;
