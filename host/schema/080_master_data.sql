-- Host master data the modules read and complete: vehicles of every way of transport,
-- employees of the owned company, the contact list, contacts' identification keys, each
-- module's main document type, and the way of transport of a catalogue location.

-- One table for every kind of vehicle, told apart by way and sub-way of transport:
-- 1/1 road motor vehicle, 1/2 trailer, 2/1 vessel, 2/2 maritime container, 3/1 aircraft.
-- Each kind fills its own group of columns; codes and plates are text.
CREATE TABLE orgVehicle (
  VehicleID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER,
  VehicleName TEXT,
  VehicleTypeID INTEGER,
  ViaTransporteID INTEGER,
  SubViaTransporteID INTEGER,
  PlateNumber TEXT,
  Model INTEGER,
  -- road vehicle
  AutotransportePermSCT TEXT,
  AutotransporteNumPermisoSCT TEXT,
  AutotransporteConfigVehicular TEXT,
  AutotransporteAnioModeloVM TEXT,
  AutotransporteAseguraRespCivil TEXT,
  AutotransportePolizaRespCivil TEXT,
  AutotransporteAseguraMedAmbiente TEXT,
  AutotransportePolizaMedAmbiente TEXT,
  AutotransporteAseguraCarga TEXT,
  AutotransportePolizaCarga TEXT,
  AutotransportePrimaSeguro DOUBLE,
  -- trailer
  AutotransporteSubTipoRem TEXT,
  AutotransporteRemolquePlaca TEXT,
  -- insurance of a vessel or an aircraft
  NombreAseg TEXT,
  NumPolizaSeguro TEXT,
  -- vessel
  MaritimoPermSCT TEXT,
  MaritimoNumPermisoSCT TEXT,
  MaritimoTipoEmbarcacion TEXT,
  MaritimoMatricula TEXT,
  MaritimoNumeroOMI TEXT,
  MaritimoAnioEmbarcacion INTEGER,
  MaritimoNacionalidadEmbarcCountryID INTEGER,
  MaritimoUnidadesDeArqBruto DOUBLE,
  MaritimoNumCertITC TEXT,
  MaritimoEslora DOUBLE,
  MaritimoManga DOUBLE,
  MaritimoCalado DOUBLE,
  MaritimoNombreAgenteNaviero TEXT,
  MaritimoNumAutorizacionNaviero TEXT,
  MaritimoLineaNavieraBusinessEntityID INTEGER,
  -- maritime container
  MaritimoTipoContenedor TEXT,
  MaritimoMatriculaContenedor TEXT,
  -- aircraft
  AereoPermSCT TEXT,
  AereoNumPermisoSCT TEXT,
  AereoCodigoTransportista TEXT,
  AereoNumeroGuia TEXT,
  AereoLugarContrato TEXT,
  AereoMatriculaAeronave TEXT,
  AereoEmbarcadorBusinessEntityID INTEGER,
  UserID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixOrgVehicleWayName ON orgVehicle (ViaTransporteID, SubViaTransporteID, VehicleName);

-- A contact who works for a business entity (the operators are the owned company's).
CREATE TABLE orgEmployee (
  EmployeeID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER,
  ContactID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixOrgEmployeeContact ON orgEmployee (ContactID, BusinessEntityID);

-- Identification keys of a contact (type 1 the RFC, 5 the driving licence).
CREATE TABLE orgIdentificationKey (
  IdentificationKeyID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContactID INTEGER,
  IdentificationTypeID INTEGER,
  IdentificationName TEXT,
  IdentificationValue TEXT,
  IsMainIdentification BIT,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixOrgIdentificationKeyContact ON orgIdentificationKey (ContactID, IdentificationTypeID);

-- The host's list of live contacts. The name is the stored parts joined by one blank,
-- so a name split into parts and stored reads back as it was written.
CREATE VIEW vwQELContactList AS
  SELECT c.ContactID,
         IFNULL(c.FirstName, '') || IFNULL(' ' || c.LastNameFather, '') || IFNULL(' ' || c.LastNameMother, '')
           AS ContactName,
         m.OfficialNumber
  FROM orgContact c LEFT JOIN orgContactMainInfo m ON m.ContactID = c.ContactID
  WHERE c.DeletedOn is Null;

-- The main document type of each document module (44: the transfer document).
CREATE TABLE docDocumentMainParameter (
  DocumentMainParameterID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER,
  DocumentTypeID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE VIEW vwQELDocumentMainParameters AS
  SELECT ModuleID, DocumentTypeID FROM docDocumentMainParameter WHERE DeletedOn is Null;

-- The way of transport of a catalogue location (1 road).
ALTER TABLE cEstrava ADD COLUMN TipoTransporteID INTEGER;
