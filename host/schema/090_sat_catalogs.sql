-- The SAT catalogues the stand-in host ships. The code lists (engRefCombo groups), the
-- unit keys (engRefClaveUnidad), the countries (engRefCountry) and the currencies
-- (engRefCurrency) are read from the CSV files in host/catalogs by SatCatalogs when this
-- file is applied, in the same transaction. What follows are the tables and views they
-- need beyond the earlier files.

-- Currencies, by their SAT code (IntlSymbol). 3 is the base currency of the host, the
-- peso, which the modules fall back to; the loader numbers the others after it.
CREATE TABLE IF NOT EXISTS engRefCurrency (
  CurrencyID INTEGER PRIMARY KEY AUTOINCREMENT,
  Currency TEXT,
  IntlSymbol TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixRefCurrencySymbol ON engRefCurrency (IntlSymbol);
INSERT INTO engRefCurrency (CurrencyID, Currency, IntlSymbol) VALUES (3, 'Peso Mexicano', 'MXN');

CREATE INDEX IF NOT EXISTS ixRefCountryISO3 ON engRefCountry (ISO3);
CREATE INDEX IF NOT EXISTS ixClaveUnidadClave ON engRefClaveUnidad (Clave);

-- SAT station types: the location editor stores the ID written with two digits.
CREATE TABLE IF NOT EXISTS engRefCCPTipoEstacion (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT NOT NULL,
  Value TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
INSERT INTO engRefCCPTipoEstacion (ID, Codigo, Value) VALUES (1, '01', 'Origen Nacional');
INSERT INTO engRefCCPTipoEstacion (ID, Codigo, Value) VALUES (2, '02', 'Intermedia');
INSERT INTO engRefCCPTipoEstacion (ID, Codigo, Value) VALUES (3, '03', 'Destino Final Nacional');
CREATE VIEW IF NOT EXISTS vwcboCCP_TipoEstacion AS
  SELECT ID, Value, Codigo FROM engRefCCPTipoEstacion WHERE DeletedOn is Null;

-- Stations, ports and airports: the code list CartaPorte_Estaciones, whose text is the
-- code, " - " and the name, and whose Custom2 is the two-digit way of transport.
CREATE VIEW IF NOT EXISTS vwcboCCP_Estaciones AS
  SELECT ItemData AS ID, ItemValue AS Value, Custom1 AS Codigo
  FROM engRefCombo WHERE cboGroupName = 'CartaPorte_Estaciones' AND DeletedOn is Null;

-- The ways of entry or exit for the general panel, which lists them by Value and takes
-- the position in that order as the way: the code leads the text so that the order of
-- the texts is the order of the codes.
CREATE VIEW IF NOT EXISTS vwcboCartaPorteCveTransporte AS
  SELECT ID, Codigo || ' - ' || Value AS Value, Codigo FROM vwcboCCP_CveTransporte;
