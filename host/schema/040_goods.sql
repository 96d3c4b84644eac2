-- Goods of a transport document with their customs documents, identification guides
-- and quantities carried; the road, sea, air and rail rows with containers, cars and
-- rights of way; and the host tables they read (products, SAT key catalogues, code lists).
-- Child rows go with their parent row.

CREATE TABLE docTransportMercancia (
  TransportMercanciaID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  ProductID INTEGER,
  BienesTransp TEXT,
  ClaveSTCC TEXT,
  Descripcion TEXT,
  Cantidad DOUBLE,
  ClaveUnidad TEXT,
  Unidad TEXT,
  Dimensiones TEXT,
  MaterialPeligroso TEXT,
  CveMaterialPeligroso TEXT,
  Embalaje TEXT,
  DescripEmbalaje TEXT,
  PesoEnKg DOUBLE,
  ValorMercancia DOUBLE,
  Moneda TEXT,
  FraccionArancelaria TEXT,
  UUIDComercioExt TEXT,
  Productkey TEXT,
  DimensionUnidad TEXT,
  DimensionLongitud DOUBLE,
  DimensionAltura DOUBLE,
  DimensionAnchura DOUBLE,
  UnidadPesoMerc TEXT,
  PesoBruto DOUBLE,
  PesoNeto DOUBLE,
  PesoTara DOUBLE,
  NumPiezas INTEGER
);
CREATE INDEX ixTransportMercancia ON docTransportMercancia (TransportID);

CREATE TABLE docTransportMercanciaPedimento (
  TransportMercanciaPedimentoID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportMercanciaID INTEGER NOT NULL REFERENCES docTransportMercancia(TransportMercanciaID) ON DELETE CASCADE,
  Pedimento TEXT
);
CREATE INDEX ixTransportMercanciaPedimento ON docTransportMercanciaPedimento (TransportMercanciaID);

CREATE TABLE docTransportMercanciaGuia (
  TransportMercanciaGuiaID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportMercanciaID INTEGER NOT NULL REFERENCES docTransportMercancia(TransportMercanciaID) ON DELETE CASCADE,
  NumeroGuiaIdentificacion TEXT,
  DescripGuiaIdentificacion TEXT,
  PesoGuiaIdentificacion DOUBLE
);
CREATE INDEX ixTransportMercanciaGuia ON docTransportMercanciaGuia (TransportMercanciaID);

CREATE TABLE docTransportMercanciaCantidadTransporta (
  TransportMercanciaCantidadTransportaID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportMercanciaID INTEGER NOT NULL REFERENCES docTransportMercancia(TransportMercanciaID) ON DELETE CASCADE,
  Cantidad DOUBLE,
  IDOrigen TEXT,
  IDDestino TEXT,
  CvesTransporte SMALLINT,
  OrigenUbicacionID INTEGER,
  DestinoUbicacionID INTEGER
);
CREATE INDEX ixTransportMercanciaCantidad ON docTransportMercanciaCantidadTransporta (TransportMercanciaID);

-- One row per document in each mode table, whatever modes the document uses.
CREATE TABLE docTransportAutotransporte (
  TransportID INTEGER PRIMARY KEY REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  VehicleID INTEGER,
  PermSCT TEXT,
  NumPermisoSCT TEXT,
  ConfigVehicular TEXT,
  PlacaVM TEXT,
  AnioModeloVM TEXT,
  AseguraRespCivil TEXT,
  PolizaRespCivil TEXT,
  AseguraMedAmbiente TEXT,
  PolizaMedAmbiente TEXT,
  AseguraCarga TEXT,
  PolizaCarga TEXT,
  PrimaSeguro DOUBLE,
  Remolque1SubTipoRem TEXT,
  Remolque1Placa TEXT,
  Remolque1VehicleID INTEGER,
  Remolque2SubTipoRem TEXT,
  Remolque2Placa TEXT,
  Remolque2VehicleID INTEGER
);

CREATE TABLE docTransportTransporteMaritimo (
  TransportID INTEGER PRIMARY KEY REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  VehicleID INTEGER,
  PermSCT TEXT,
  NumPermisoSCT TEXT,
  NombreAseg TEXT,
  NumPolizaSeguro TEXT,
  TipoEmbarcacion TEXT,
  Matricula TEXT,
  NumeroOMI TEXT,
  AnioEmbarcacion INTEGER,
  NombreEmbarc TEXT,
  NacionalidadEmbarc TEXT,
  UnidadesDeArqBruto DOUBLE,
  TipoCarga TEXT,
  NumCertITC TEXT,
  Eslora DOUBLE,
  Manga DOUBLE,
  Calado DOUBLE,
  LineaNaviera TEXT,
  NombreAgenteNaviero TEXT,
  NumAutorizacionNaviero TEXT,
  NumViaje TEXT,
  NumConocEmbarc TEXT,
  LineaNavieraBusinessEntityID INTEGER
);

CREATE TABLE docTransportTransporteMaritimoContenedor (
  TransportTransporteMaritimoContenedorID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  MatriculaContenedor TEXT,
  TipoContenedor TEXT,
  NumPrecinto TEXT,
  VehicleID INTEGER
);
CREATE INDEX ixTransportMaritimoContenedor ON docTransportTransporteMaritimoContenedor (TransportID);

CREATE TABLE docTransportTransporteAereo (
  TransportID INTEGER PRIMARY KEY REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  VehicleID INTEGER,
  PermSCT TEXT,
  NumPermisoSCT TEXT,
  MatriculaAeronave TEXT,
  NombreAseg TEXT,
  NumPolizaSeguro TEXT,
  NumeroGuia TEXT,
  LugarContrato TEXT,
  CodigoTransportista TEXT,
  RFCEmbarcador TEXT,
  NumRegIdTribEmbarc TEXT,
  ResidenciaFiscalEmbarc TEXT,
  NombreEmbarcador TEXT,
  EmbarcadorBusinessEntityID INTEGER
);

CREATE TABLE docTransportTransporteFerroviario (
  TransportID INTEGER PRIMARY KEY REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  TipoDeServicio TEXT,
  TipoDeTrafico TEXT,
  NombreAseg TEXT,
  NumPolizaSeguro TEXT
);

CREATE TABLE docTransportTransporteFerroviarioDerechoDePaso (
  TransportTransporteFerroviarioDerechoDePasoID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  TipoDerechoDePaso TEXT,
  KilometrajePagado DOUBLE
);
CREATE INDEX ixTransportFerroviarioDerechoDePaso ON docTransportTransporteFerroviarioDerechoDePaso (TransportID);

CREATE TABLE docTransportTransporteFerroviarioCarro (
  TransportTransporteFerroviarioCarroID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportID INTEGER NOT NULL REFERENCES docTransport(TransportID) ON DELETE CASCADE,
  TipoCarro TEXT,
  MatriculaCarro TEXT,
  GuiaCarro TEXT,
  ToneladasNetasCarro DOUBLE
);
CREATE INDEX ixTransportFerroviarioCarro ON docTransportTransporteFerroviarioCarro (TransportID);

CREATE TABLE docTransportTransporteFerroviarioCarroContenedor (
  TransportTransporteFerroviarioCarroContenedorID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransportTransporteFerroviarioCarroID INTEGER NOT NULL
    REFERENCES docTransportTransporteFerroviarioCarro(TransportTransporteFerroviarioCarroID) ON DELETE CASCADE,
  TipoContenedor TEXT,
  PesoContenedorVacio DOUBLE,
  PesoNetoMercancia DOUBLE
);
CREATE INDEX ixTransportFerroviarioCarroContenedor
  ON docTransportTransporteFerroviarioCarroContenedor (TransportTransporteFerroviarioCarroID);

-- Host tables read here (other modules may define them first with more columns).
CREATE TABLE IF NOT EXISTS orgProduct (
  ProductID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductTypeID INTEGER,
  ProductKey TEXT,
  ProductName TEXT,
  ApplyGlobalDiscount BIT,
  Unit TEXT,
  CurrencyID INTEGER,
  ClaveProdServ TEXT,
  ClaveUnidad TEXT,
  TaxTypeID INTEGER,
  TaxPerc DOUBLE,
  ProductWidth DOUBLE,
  ProductHeight DOUBLE,
  ProductLength DOUBLE,
  ProductWeight DOUBLE,
  MaterialPeligroso TEXT,
  Embalaje TEXT,
  CveMaterialPeligroso TEXT,
  DescripEmbalaje TEXT,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixProductKey ON orgProduct (ProductKey);
CREATE INDEX IF NOT EXISTS ixProductName ON orgProduct (ProductName);

-- The SAT product and service keys: a tree of groups, segments, families, classes and keys.
CREATE TABLE IF NOT EXISTS engRefClaveProdServ (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  [1Grupo] TEXT,
  [2Segmento] TEXT,
  [3Familia] TEXT,
  [4Clase] TEXT,
  Clave INTEGER,
  Descripcion TEXT,
  Nivel INTEGER,
  ParentID INTEGER,
  ClaveCompleta TEXT,
  MaterialPeligroso TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixClaveProdServClave ON engRefClaveProdServ (Clave);

CREATE TABLE IF NOT EXISTS orgClaveProdServFavorite (
  ClaveProdServFavoriteID INTEGER PRIMARY KEY AUTOINCREMENT,
  ClaveProdServID INTEGER,
  IsFavorite BIT,
  BusinessEntityID INTEGER
);

CREATE TABLE IF NOT EXISTS engRefClaveUnidad (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT,
  Nombre TEXT,
  Descripcion TEXT,
  Simbolo TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);

-- The host's code lists (engRefCombo: one group per list, the SAT code in Custom1) come
-- with the engine tables.
