-- Transport documents and the location catalogue, with the list views the host shows.
CREATE TABLE docTransport (
  TransportID INTEGER PRIMARY KEY AUTOINCREMENT,
  DocumentID INTEGER,
  TransportDescription TEXT,
  TransportDate DATETIME,
  XMLComplemento TEXT,
  UserID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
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
