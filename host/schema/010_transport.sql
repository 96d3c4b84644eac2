-- Transport documents, their locations and the location catalogue, with the list views
-- the host shows.
CREATE TABLE docTransport (
  TransportID INTEGER PRIMARY KEY AUTOINCREMENT,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  TransportDate DATETIME,
  TransportDescription TEXT,
  TranspInternac INTEGER,
  EntradaSalidaMerc TEXT,
  PaisOrigenDestinoID INTEGER,
  PaisOrigenDestino TEXT,
  ViaEntradaSalida TEXT,
  TotalDistRec TEXT,
  MercanciasUnidadPeso TEXT,
  MercanciasCargoPorTasacion DOUBLE,
  MercanciasPesoBrutoTotal DOUBLE,
  MercanciasPesoNetoTotal DOUBLE,
  MercanciasNumTotalMercancias INTEGER,
  ViaTranspNacAutotransporte INTEGER,
  ViaTranspNacMaritimo INTEGER,
  ViaTranspNacAereo INTEGER,
  ViaTranspNacFerroviario INTEGER,
  DocumentID INTEGER,
  XMLComplemento TEXT,
  TransportStatusID INTEGER,
  ClientTypeID INTEGER,
  UserID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixDocTransportDocument ON docTransport (DocumentID);

CREATE TABLE docTransportUbicacion (
  TransportUbicacionID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  TipoUbicacion TEXT,
  UbicacionID INTEGER,
  IDUbicacion TEXT,
  RFCRemitenteDestinatario TEXT,
  NombreRemitenteDestinatario TEXT,
  NumRegIdTrib TEXT,
  ResidenciaFiscal TEXT,
  NumEstacion TEXT,
  NombreEstacion TEXT,
  NavegacionTrafico TEXT,
  TipoTransporteID INTEGER,
  FechaHoraSalidaLlegada DATETIME,
  TipoEstacion TEXT,
  DistanciaRecorrida DOUBLE,
  UbicacionNombre TEXT,
  AddressDetailID INTEGER,
  BusinessEntityID INTEGER
);
CREATE INDEX ixDocTransportUbicacionTransport ON docTransportUbicacion (TransportID);

CREATE VIEW vwQELDocTransportList AS
  SELECT TransportID, TransportDescription AS [Descripción], TransportDate AS Fecha
  FROM docTransport WHERE DeletedOn is Null;
CREATE VIEW vwQELDocTransportPrint AS
  SELECT * FROM docTransport WHERE DeletedOn is Null;

CREATE TABLE cEstrava (
  UbicacionID INTEGER PRIMARY KEY AUTOINCREMENT,
  UbicacionNombre TEXT,
  BusinessEntityID INTEGER,
  AddressDetailID INTEGER,
  UserID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE VIEW vwQELUbicacionList AS
  SELECT UbicacionID, UbicacionNombre AS Nombre FROM cEstrava WHERE DeletedOn is Null;
CREATE VIEW vwQELUbicacionPrint AS
  SELECT * FROM cEstrava WHERE DeletedOn is Null;
