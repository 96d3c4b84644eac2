-- Issued CFDIs: the company's CFDI settings (the folder of issued XML files) and the list
-- of issued CFDI files, each with the administrative document (docDocument) it belongs to.
CREATE TABLE orgBusinessEntityCFD (
  BusinessEntityCFDID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER NOT NULL,
  RutaXMLEmitidos TEXT
);
CREATE UNIQUE INDEX ixBusinessEntityCFD ON orgBusinessEntityCFD (BusinessEntityID);

CREATE TABLE docDocumentCFDiSAT (
  DocSATID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentID INTEGER,
  XMLFileName TEXT,
  UUID TEXT,
  TipoDeComprobante TEXT,
  Serie TEXT,
  Folio TEXT,
  Fecha DATETIME,
  RFCReceptor TEXT,
  NombreReceptor TEXT,
  Total DOUBLE,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixDocumentCFDiSATDocument ON docDocumentCFDiSAT (DocumentID);

-- The host's list of issued CFDIs, with the waybill made from each, if any.
CREATE VIEW vwQELDocumentCFDiSATList AS
  SELECT s.DocSATID, s.XMLFileName,
         (SELECT MAX(t.TransportID) FROM docTransport t
           WHERE t.DeletedOn is Null AND t.DocumentID = s.DocumentID) AS TransportID,
         s.DocumentID, s.Fecha, s.Serie, s.Folio, s.TipoDeComprobante, s.RFCReceptor, s.NombreReceptor, s.Total, s.UUID
  FROM docDocumentCFDiSAT s WHERE s.DeletedOn is Null;
