-- The host's addenda models: a model (engAddendaDefinicion) with its fields
-- (engAddendaDefinicionItem), the values stored per field and owner record
-- (orgAddendaValor: ID is the owner's identifier, of the kind the field's ModuleTypeID
-- names), and the model assigned to a customer. Earlier versions kept road waybills as
-- values of the model "Carta Porte Autotransporte Federal"; the migration reads them from
-- here together with the commercial documents and their lines.
CREATE TABLE IF NOT EXISTS engAddendaDefinicion (
  AddendaDefinicionID INTEGER PRIMARY KEY AUTOINCREMENT,
  NombreModelo TEXT,
  TipoModeloID INTEGER,
  Activado BIT DEFAULT 0,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE IF NOT EXISTS engAddendaDefinicionItem (
  AddendaDefinicionItemID INTEGER PRIMARY KEY AUTOINCREMENT,
  AddendaDefinicionID INTEGER,
  ModuleTypeID INTEGER,
  NombreCampo TEXT,
  Referencia TEXT,
  TipoControlID INTEGER,
  TipoDatoID INTEGER,
  FormatoCampo TEXT,
  CampoObligatorio BIT DEFAULT 0,
  LongitudMin INTEGER,
  LongitudMax INTEGER,
  ListaSencilla TEXT,
  ClaveLista TEXT,
  Orden INTEGER,
  Descripcion TEXT,
  CampoExistente TEXT
);
CREATE INDEX IF NOT EXISTS ixAddendaDefinicionItemModel ON engAddendaDefinicionItem (AddendaDefinicionID, Orden);

CREATE TABLE IF NOT EXISTS orgAddendaValor (
  AddendaValorID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID INTEGER,
  ModuleTypeID INTEGER,
  AddendaDefinicionItemID INTEGER,
  Valor TEXT
);
CREATE INDEX IF NOT EXISTS ixAddendaValorOwner ON orgAddendaValor (AddendaDefinicionItemID, ModuleTypeID, ID);

-- Host tables read here. Other parts of the host may define them first with more columns;
-- the columns only the addenda and the migration use are added below, so that they come
-- whichever file made the table.
CREATE TABLE IF NOT EXISTS orgCustomer (
  CustomerID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER,
  OwnedBusinessEntityID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
ALTER TABLE orgCustomer ADD COLUMN AddendaDefinicionID INTEGER;

CREATE TABLE IF NOT EXISTS docDocument (
  DocumentID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentTypeID INTEGER,
  DateDocument DATETIME,
  CancelledOn DATETIME,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE IF NOT EXISTS docDocumentItem (
  DocumentItemID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentID INTEGER,
  ProductID INTEGER,
  ProductKey TEXT,
  Description TEXT,
  Quantity DOUBLE
);
CREATE INDEX IF NOT EXISTS ixDocumentItemDocument ON docDocumentItem (DocumentID);
-- The lines an invoice carried as its consignment note, and their soft deletion.
ALTER TABLE docDocumentItem ADD COLUMN IsConsignmentNote BIT DEFAULT 0;
ALTER TABLE docDocumentItem ADD COLUMN DeletedOn DATETIME;
ALTER TABLE docDocumentItem ADD COLUMN DeletedBy INTEGER;

-- The RFC of a business entity is one of its identification keys (type 1).
ALTER TABLE orgIdentificationKey ADD COLUMN BusinessEntityID INTEGER;
