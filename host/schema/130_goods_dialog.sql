-- What the goods dialog and its SAT key pickers read of the host.
--
-- The product-key catalogue: the entries usable in a Carta Porte, the 8 % VAT stimulus,
-- and the search text of each entry (its complete key, description and key joined by
-- blanks, in small letters, without the accents of Spanish and with ñ as n), kept by the database itself so that a
-- word search compares one column and finds "camion" in "CAMIÓN". The table is made
-- again with that column; its rows are carried over.
CREATE TABLE engRefClaveProdServNueva (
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
  DeletedBy INTEGER,
  CartaPorte BIT,
  AplicaIVA8 BIT,
  Busqueda TEXT GENERATED ALWAYS AS (
    lower(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(IFNULL(ClaveCompleta, '') || ' ' || IFNULL(Descripcion, '') || ' ' || IFNULL(CAST(Clave AS TEXT), ''), 'á', 'a'), 'é', 'e'), 'í', 'i'), 'ó', 'o'), 'ú', 'u'), 'ü', 'u'), 'ñ', 'n'), 'Á', 'a'), 'É', 'e'), 'Í', 'i'), 'Ó', 'o'), 'Ú', 'u'), 'Ü', 'u'), 'Ñ', 'n'))
  ) STORED
);
INSERT INTO engRefClaveProdServNueva (ID, [1Grupo], [2Segmento], [3Familia], [4Clase], Clave, Descripcion, Nivel,
                                      ParentID, ClaveCompleta, MaterialPeligroso, DeletedOn, DeletedBy)
  SELECT ID, [1Grupo], [2Segmento], [3Familia], [4Clase], Clave, Descripcion, Nivel, ParentID, ClaveCompleta,
         MaterialPeligroso, DeletedOn, DeletedBy
  FROM engRefClaveProdServ;
DROP TABLE engRefClaveProdServ;
ALTER TABLE engRefClaveProdServNueva RENAME TO engRefClaveProdServ;
CREATE INDEX IF NOT EXISTS ixClaveProdServClave ON engRefClaveProdServ (Clave);
CREATE INDEX IF NOT EXISTS ixClaveProdServParent ON engRefClaveProdServ (ParentID);
-- The word search reads the search text of the entries it may list from this index
-- alone, and the row only of an entry that matches.
CREATE INDEX IF NOT EXISTS ixClaveProdServBusqueda ON engRefClaveProdServ (Busqueda)
  WHERE Nivel in(-1,4,5) AND CartaPorte<>0 AND DeletedOn is null;
CREATE INDEX IF NOT EXISTS ixClaveProdServFavorite ON orgClaveProdServFavorite (BusinessEntityID, ClaveProdServID);

-- The list price of a product, which the goods dialog takes as the goods' value.
ALTER TABLE orgProduct ADD COLUMN PriceList DOUBLE;

-- The units a product is sold in besides its base unit (orgProduct.Unit): Factor base
-- units make one unit of that name. Rows without a product only name a unit for the lists.
CREATE TABLE IF NOT EXISTS orgProductUnit (
  ProductUnitID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductID INTEGER,
  UnitName TEXT NOT NULL,
  Factor DOUBLE,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixProductUnitProduct ON orgProductUnit (ProductID, UnitName);
INSERT INTO orgProductUnit (UnitName) VALUES ('Pieza');
INSERT INTO orgProductUnit (UnitName) VALUES ('Caja');
INSERT INTO orgProductUnit (UnitName) VALUES ('Tarima');
INSERT INTO orgProductUnit (UnitName) VALUES ('Kilogramo');
INSERT INTO orgProductUnit (UnitName) VALUES ('Tonelada');
INSERT INTO orgProductUnit (UnitName) VALUES ('Litro');
INSERT INTO orgProductUnit (UnitName) VALUES ('Metro');

-- The unit names the goods dialog offers: every unit of the list and every product's base unit.
CREATE VIEW IF NOT EXISTS vwcboProductUnit AS
  SELECT UnitName FROM orgProductUnit WHERE DeletedOn is Null AND UnitName <> ''
  UNION
  SELECT Unit FROM orgProduct WHERE DeletedOn is Null AND Unit is not Null AND Unit <> '';
