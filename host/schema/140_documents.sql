-- The host's commercial documents (header, CFDI payment data, lines), the customers whose
-- payment data fill a new document, depots, tax types, currency rates, the series and
-- folios of the document modules, the "Documentos" module that lists them, and the
-- list-level functions the host offers on a module's records.

CREATE TABLE IF NOT EXISTS docDocument (
  DocumentID INTEGER PRIMARY KEY AUTOINCREMENT,
  OwnedBusinessEntityID INTEGER,
  ModuleID INTEGER,
  DocumentTypeID INTEGER,
  DocRecipientID INTEGER,
  BusinessEntityID INTEGER,
  DateDocument DATETIME,
  DateDocDelivery DATETIME,
  DepotID INTEGER,
  DepotIDFrom INTEGER,
  DepotIDTo INTEGER,
  DeliverToAddressID INTEGER,
  VehicleID INTEGER,
  FolioPrefix TEXT,
  Folio TEXT,
  Title TEXT,
  DiscountGlobalPerc DOUBLE DEFAULT 0,
  CurrencyID INTEGER,
  Rate DOUBLE,
  SalesRepContactID INTEGER,
  CostCenterID INTEGER,
  PaymentTermID INTEGER,
  SourceDocumentID INTEGER,
  Custom1 TEXT,
  Custom2 TEXT,
  ExportID INTEGER,
  CancelledOn DATETIME,
  -- totals, written by the recalculation only
  SubTotal DOUBLE DEFAULT 0,
  Discount DOUBLE DEFAULT 0,
  TaxTotal DOUBLE DEFAULT 0,
  RetentionTotal DOUBLE DEFAULT 0,
  Total DOUBLE DEFAULT 0,
  UserID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixDocDocumentSource ON docDocument (SourceDocumentID, DocumentTypeID);

CREATE TABLE IF NOT EXISTS docDocumentCFD (
  DocumentCFDID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentID INTEGER,
  FinancialOperationID INTEGER,
  MetodoPago TEXT,
  FormaPago TEXT,
  ReceptorUsoCFDI TEXT,
  ExportID TEXT,
  CFDStatusID INTEGER  -- 3: stamped
);
CREATE INDEX IF NOT EXISTS ixDocDocumentCFDDocument ON docDocumentCFD (DocumentID);

CREATE TABLE IF NOT EXISTS docDocumentItem (
  DocumentItemID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentID INTEGER,
  LineNumber INTEGER,
  DateItem DATETIME,
  ProductID INTEGER,
  ProductKey TEXT,
  Description TEXT,
  Unit TEXT,
  Quantity DOUBLE DEFAULT 0,
  UnitPrice DOUBLE DEFAULT 0,
  DiscountPerc DOUBLE DEFAULT 0,
  ApplyGlobalDiscount BIT,
  TaxTypeID INTEGER,
  TaxPerc DOUBLE DEFAULT 0,
  RetentionPerc DOUBLE DEFAULT 0,
  Total DOUBLE DEFAULT 0,
  Comments TEXT
);
CREATE INDEX IF NOT EXISTS ixDocDocumentItemDocument ON docDocumentItem (DocumentID, LineNumber);

-- A business entity as a customer of one owned company, with its CFDI payment data.
CREATE TABLE IF NOT EXISTS orgCustomer (
  CustomerID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER,
  OwnedBusinessEntityID INTEGER,
  MetodoPago TEXT,
  FormaPago TEXT,
  ReceptorUsoCFDI TEXT,
  PaymentTermID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixOrgCustomerEntity ON orgCustomer (BusinessEntityID, OwnedBusinessEntityID);

-- Warehouses and branches, each at one address.
CREATE TABLE IF NOT EXISTS orgDepot (
  DepotID INTEGER PRIMARY KEY AUTOINCREMENT,
  DepotName TEXT,
  AddressDetailID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);

-- Tax types with their VAT and VAT-retention rates, as fractions (5: VAT 16 %).
CREATE TABLE IF NOT EXISTS engTaxType (
  TaxTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
  TaxTypeName TEXT,
  IVA_Perc DOUBLE DEFAULT 0,
  Retencion_IVA DOUBLE DEFAULT 0,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA) VALUES (1, 'Exento', 0, 0);
INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA) VALUES (2, 'IVA 0 %', 0, 0);
INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA) VALUES (5, 'IVA 16 %', 0.16, 0);
CREATE VIEW vwQELTaxPerc AS
  SELECT TaxTypeID, IVA_Perc, Retencion_IVA FROM engTaxType WHERE DeletedOn is Null;

-- Exchange rates of the currencies other than the base one; the latest rate on or
-- before a moment applies.
CREATE TABLE IF NOT EXISTS engCurrencyRate (
  CurrencyRateID INTEGER PRIMARY KEY AUTOINCREMENT,
  CurrencyID INTEGER,
  RateDate DATETIME,
  Rate DOUBLE
);
CREATE INDEX IF NOT EXISTS ixEngCurrencyRate ON engCurrencyRate (CurrencyID, RateDate);

-- Series and folios of the document modules: one series per module, or per module and
-- depot; LastFolio is the last folio handed out.
CREATE TABLE IF NOT EXISTS engFolioSerie (
  FolioSerieID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER NOT NULL,
  DepotID INTEGER,
  FolioPrefix TEXT,
  LastFolio INTEGER DEFAULT 0,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);

-- Columns of the master data that the transfer reads.
ALTER TABLE orgBusinessEntity ADD COLUMN NumRegIdTrib TEXT;
ALTER TABLE orgBusinessEntityMainInfo ADD COLUMN AddressFiscalDetailID INTEGER;

-- The main document type of a module, now per kind of recipient (1: customer).
ALTER TABLE docDocumentMainParameter ADD COLUMN DocRecipient INTEGER;
DROP VIEW vwQELDocumentMainParameters;
CREATE VIEW vwQELDocumentMainParameters AS
  SELECT ModuleID, DocumentTypeID, DocRecipient FROM docDocumentMainParameter WHERE DeletedOn is Null;

-- The host's document module and its list.
INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Documentos', 'Document', 1);
CREATE VIEW vwQELDocumentList AS
  SELECT d.DocumentID, d.DocumentTypeID AS Tipo,
         IFNULL(d.FolioPrefix, '') || IFNULL(d.Folio, '') AS Folio,
         d.DateDocument AS Fecha, b.OfficialName AS [Razón social], d.Total
  FROM docDocument d LEFT JOIN orgBusinessEntity b ON b.BusinessEntityID = d.BusinessEntityID
  WHERE d.DeletedOn is Null;

-- Commands the host's list offers on the records selected in one module's list: the
-- host hands the selection to the module named by FunctionDLL and runs FunctionName.
CREATE TABLE IF NOT EXISTS engModuleFunction (
  ModuleFunctionID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER NOT NULL,
  FunctionCaption TEXT NOT NULL,
  FunctionDLL TEXT NOT NULL,
  FunctionName TEXT NOT NULL
);
INSERT INTO engModuleFunction (ModuleID, FunctionCaption, FunctionDLL, FunctionName)
  SELECT ModuleID, 'Crear traslado', 'Transport', 'CrearTraslado' FROM engModule WHERE DLL = 'Document';
