-- Transport figures of a waybill (operators, owners, lessors, notified parties) and the
-- parts of transport an owner or lessor provides; the host contact and business-entity
-- rows a figure's save creates; the SAT lists of figure types and parts of transport.
CREATE TABLE docTransportFigura (
  TransportFiguraID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  TipoFigura TEXT,
  RFCFigura TEXT,
  NumLicencia TEXT,
  NombreFigura TEXT,
  NumRegIdTribFigura TEXT,
  ResidenciaFiscalFigura TEXT,
  BusinessEntityID INTEGER,
  ContactID INTEGER,
  AddressDetailID INTEGER
);
CREATE INDEX ixDocTransportFiguraTransport ON docTransportFigura (TransportID);

CREATE TABLE docTransportFiguraParte (
  TransportFiguraParteID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportFiguraID INTEGER NOT NULL REFERENCES docTransportFigura(TransportFiguraID) ON DELETE CASCADE,
  ParteTransporte TEXT
);
CREATE INDEX ixDocTransportFiguraParteFigura ON docTransportFiguraParte (TransportFiguraID);

-- The contact an unlinked operator becomes.
ALTER TABLE orgContact ADD COLUMN FirstName TEXT;
ALTER TABLE orgContact ADD COLUMN LastNameFather TEXT;
ALTER TABLE orgContact ADD COLUMN LastNameMother TEXT;
ALTER TABLE orgContact ADD COLUMN GenderID INTEGER;
ALTER TABLE orgContact ADD COLUMN NationalityID INTEGER;
ALTER TABLE orgContact ADD COLUMN LanguageID INTEGER;
ALTER TABLE orgContact ADD COLUMN CreatedOn DATETIME;
ALTER TABLE orgContact ADD COLUMN CreatedBy INTEGER;

-- One summary row per contact: its official number and main address as text.
CREATE TABLE orgContactMainInfo (
  ContactMainInfoID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContactID INTEGER NOT NULL UNIQUE,
  OfficialNumber TEXT,
  AddressName TEXT,
  CountryName TEXT,
  StateProvince TEXT,
  City TEXT,
  Zipcode TEXT,
  Municipality TEXT,
  Street TEXT,
  ExtNumber TEXT,
  IntNumber TEXT,
  AddressComments TEXT
);

-- The business entity any other unlinked figure becomes.
ALTER TABLE orgBusinessEntity ADD COLUMN BusinessEntityTypeID INTEGER;
ALTER TABLE orgBusinessEntity ADD COLUMN CategoryTypeID INTEGER;
ALTER TABLE orgBusinessEntity ADD COLUMN LanguageID INTEGER;
ALTER TABLE orgBusinessEntity ADD COLUMN Comments TEXT;

-- One summary row per business entity: its official number and delivery address as text.
CREATE TABLE orgBusinessEntityMainInfo (
  BusinessEntityMainInfoID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER NOT NULL UNIQUE,
  OfficialNumber TEXT,
  AddressDeliveryDetailID INTEGER,
  AddressDeliveryName TEXT,
  AddressDeliveryCountryName TEXT,
  AddressDeliveryStateProvince TEXT,
  AddressDeliveryCity TEXT,
  AddressDeliveryZipCode TEXT,
  AddressDeliveryMunicipality TEXT,
  AddressDeliveryStreet TEXT,
  AddressDeliveryExtNumber TEXT,
  AddressDeliveryIntNumber TEXT,
  AddressDeliveryComments TEXT
);

-- SAT list of transport-figure types: ID is the code's number (1 for "01").
CREATE TABLE engRefCCPFiguraTransporte (
  ID INTEGER PRIMARY KEY,
  Codigo TEXT NOT NULL,
  Value TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
INSERT INTO engRefCCPFiguraTransporte (ID, Codigo, Value) VALUES (1, '01', 'Operador');
INSERT INTO engRefCCPFiguraTransporte (ID, Codigo, Value) VALUES (2, '02', 'Propietario');
INSERT INTO engRefCCPFiguraTransporte (ID, Codigo, Value) VALUES (3, '03', 'Arrendador');
INSERT INTO engRefCCPFiguraTransporte (ID, Codigo, Value) VALUES (4, '04', 'Notificado');
CREATE VIEW IF NOT EXISTS vwcboCCP_FiguraTransporte AS
  SELECT ID, Value, Codigo FROM engRefCCPFiguraTransporte WHERE DeletedOn is Null;

-- SAT list of parts of transport.
CREATE TABLE engRefCCPParteTransporte (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT NOT NULL,
  Value TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (1, 'PT01', 'Camión unitario');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (2, 'PT02', 'Camión');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (3, 'PT03', 'Tractocamión');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (4, 'PT04', 'Remolque');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (5, 'PT05', 'Semirremolque');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (6, 'PT06', 'Vehículo ligero de carga');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (7, 'PT07', 'Grúa');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (8, 'PT08', 'Aeronave');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (9, 'PT09', 'Barco o buque');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (10, 'PT10', 'Carro o vagón');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (11, 'PT11', 'Contenedor');
INSERT INTO engRefCCPParteTransporte (ID, Codigo, Value) VALUES (12, 'PT12', 'Locomotora');
CREATE VIEW IF NOT EXISTS vwcboCCP_ParteTransporte AS
  SELECT ID, Value, Codigo FROM engRefCCPParteTransporte WHERE DeletedOn is Null;
