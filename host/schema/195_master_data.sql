-- What a fresh database needs before anyone opens a module: the company's stamping module
-- (the default CFDI_DLL) and the module whose documents are the transfers to customers
-- (type 44, recipient 1), the host's "Documentos". Values already set are kept.
INSERT INTO engDefaultValue (OwnedBusinessEntityID, DefaultKey, DefaultValue)
  SELECT BusinessEntityID, 'CFDI_DLL', 'CFDI3' FROM orgBusinessEntity
  WHERE IsOwned <> 0 AND DeletedOn is Null
    AND BusinessEntityID NOT IN (SELECT OwnedBusinessEntityID FROM engDefaultValue
                                 WHERE DefaultKey = 'CFDI_DLL' AND OwnedBusinessEntityID is not Null);
INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient)
  SELECT ModuleID, 44, 1 FROM engModule
  WHERE DLL = 'Document' AND DeletedOn is Null
    AND ModuleID NOT IN (SELECT ModuleID FROM docDocumentMainParameter WHERE DocumentTypeID = 44 AND ModuleID is not Null);

-- The product-key catalogue is made again without its generated search text: the word
-- search gets an index of its own (196_claveprodserv_words.sql), which reads the key's
-- columns themselves; the keys' similar words are searched with them (a catalogue that
-- has them fills the column). The rows are carried over.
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
  PalabrasSimilares TEXT
);
INSERT INTO engRefClaveProdServNueva (ID, [1Grupo], [2Segmento], [3Familia], [4Clase], Clave, Descripcion, Nivel,
                                      ParentID, ClaveCompleta, MaterialPeligroso, DeletedOn, DeletedBy, CartaPorte,
                                      AplicaIVA8)
  SELECT ID, [1Grupo], [2Segmento], [3Familia], [4Clase], Clave, Descripcion, Nivel, ParentID, ClaveCompleta,
         MaterialPeligroso, DeletedOn, DeletedBy, CartaPorte, AplicaIVA8
  FROM engRefClaveProdServ;
DROP TABLE engRefClaveProdServ;
ALTER TABLE engRefClaveProdServNueva RENAME TO engRefClaveProdServ;
CREATE INDEX ixClaveProdServClave ON engRefClaveProdServ (Clave);
CREATE INDEX ixClaveProdServParent ON engRefClaveProdServ (ParentID);

-- With these statements the host loads the states, municipalities and localities of
-- Mexico into engRefCountryAddress and the SAT's Carta Porte product keys into
-- engRefClaveProdServ (host/SatPlaces.cpp, host/SatProductKeys.cpp), in this file's
-- transaction.
