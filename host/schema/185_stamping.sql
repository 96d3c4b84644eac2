-- Stamping and the related document of a waybill: the company's CFDI settings that the
-- stamping reads, the host's list of document types, and the list of documents a waybill
-- may be related to.

-- One row per issuing company. OnTest: stamp in test mode (the stand-in host reaches no
-- certified provider, so its own company starts in test mode). Another part of the host
-- may have made the table first; the columns the stamping reads are added here.
CREATE TABLE IF NOT EXISTS orgBusinessEntityCFD (
  BusinessEntityCFDID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER NOT NULL
);
ALTER TABLE orgBusinessEntityCFD ADD COLUMN CFDIBusinessEntityID INTEGER;
ALTER TABLE orgBusinessEntityCFD ADD COLUMN LogoEmpresa TEXT;
ALTER TABLE orgBusinessEntityCFD ADD COLUMN OnTest BIT DEFAULT -1;
INSERT INTO orgBusinessEntityCFD (BusinessEntityID, CFDIBusinessEntityID, OnTest)
  SELECT BusinessEntityID, BusinessEntityID, -1 FROM orgBusinessEntity
  WHERE IsOwned <> 0 AND BusinessEntityID NOT IN (SELECT BusinessEntityID FROM orgBusinessEntityCFD);
UPDATE orgBusinessEntityCFD SET CFDIBusinessEntityID = BusinessEntityID, OnTest = -1
  WHERE CFDIBusinessEntityID IS NULL;

-- The kinds of commercial document (5: customer invoice, 44: transfer).
CREATE TABLE engRefDocumentType (
  ID INTEGER PRIMARY KEY,
  Value TEXT NOT NULL,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
INSERT INTO engRefDocumentType (ID, Value) VALUES (5, 'Factura');
INSERT INTO engRefDocumentType (ID, Value) VALUES (44, 'Traslado');
CREATE VIEW vwcboDocumentType AS
  SELECT ID, Value FROM engRefDocumentType WHERE DeletedOn is Null;

-- Customer documents of the kinds a waybill goes with, neither deleted nor cancelled,
-- each with the waybill that relates to it, its CFDI's stamped status and its series
-- and folio run together.
DROP VIEW IF EXISTS vwQELTransportDocuments;
CREATE VIEW vwQELTransportDocuments AS
  SELECT docDocument.OwnedBusinessEntityID, docDocument.DocumentID, docDocument.DateDocument,
         docDocument.DocumentTypeID, vwcboDocumentType.Value AS DocumentType, engModule.ModuleName,
         orgBusinessEntity.OfficialName, docDocument.Total,
         CASE WHEN docDocumentCFD.CFDStatusID = 3 THEN 1 ELSE 0 END AS Timbrado, docTransport.TransportID,
         IFNULL(docDocument.FolioPrefix, '') || IFNULL(docDocument.Folio, '') AS DocNo
  FROM docDocument
  INNER JOIN engModule ON docDocument.ModuleID = engModule.ModuleID
  INNER JOIN vwcboDocumentType ON docDocument.DocumentTypeID = vwcboDocumentType.ID
  INNER JOIN orgBusinessEntity ON docDocument.BusinessEntityID = orgBusinessEntity.BusinessEntityID
  LEFT OUTER JOIN docTransport ON docDocument.DocumentID = docTransport.DocumentID
  LEFT OUTER JOIN docDocumentCFD ON docDocumentCFD.DocumentID = docDocument.DocumentID
  WHERE docDocument.DeletedOn IS NULL AND docDocument.CancelledOn IS NULL
    AND docDocument.DocumentTypeID IN (5, 6, 7, 44) AND docDocument.DocRecipientID = 1;
