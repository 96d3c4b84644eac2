-- The word search of the product-key browser: a full-text index over each key's complete
-- key, description, key and similar words. Tokens lose their accents and letter case, so
-- "camion" finds "CAMIÓN"; a typed word finds the keys that hold a word beginning with it.
-- The index reads the texts from the catalogue itself and follows every change of it
-- through the triggers below; it is built once here, after the catalogue's rows are in.
CREATE VIRTUAL TABLE engRefClaveProdServPalabras USING fts5(
  ClaveCompleta, Descripcion, Clave, PalabrasSimilares,
  content = 'engRefClaveProdServ', content_rowid = 'ID',
  tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3'
);
INSERT INTO engRefClaveProdServPalabras (engRefClaveProdServPalabras) VALUES ('rebuild');
CREATE TRIGGER trClaveProdServPalabrasInsert AFTER INSERT ON engRefClaveProdServ BEGIN
  INSERT INTO engRefClaveProdServPalabras (rowid, ClaveCompleta, Descripcion, Clave, PalabrasSimilares)
    VALUES (new.ID, new.ClaveCompleta, new.Descripcion, new.Clave, new.PalabrasSimilares);
END;
CREATE TRIGGER trClaveProdServPalabrasDelete AFTER DELETE ON engRefClaveProdServ BEGIN
  INSERT INTO engRefClaveProdServPalabras (engRefClaveProdServPalabras, rowid, ClaveCompleta, Descripcion, Clave,
                                           PalabrasSimilares)
    VALUES ('delete', old.ID, old.ClaveCompleta, old.Descripcion, old.Clave, old.PalabrasSimilares);
END;
CREATE TRIGGER trClaveProdServPalabrasUpdate AFTER UPDATE OF ID, ClaveCompleta, Descripcion, Clave, PalabrasSimilares
  ON engRefClaveProdServ BEGIN
  INSERT INTO engRefClaveProdServPalabras (engRefClaveProdServPalabras, rowid, ClaveCompleta, Descripcion, Clave,
                                           PalabrasSimilares)
    VALUES ('delete', old.ID, old.ClaveCompleta, old.Descripcion, old.Clave, old.PalabrasSimilares);
  INSERT INTO engRefClaveProdServPalabras (rowid, ClaveCompleta, Descripcion, Clave, PalabrasSimilares)
    VALUES (new.ID, new.ClaveCompleta, new.Descripcion, new.Clave, new.PalabrasSimilares);
END;
