-- The SAT product-and-service keys a carrier bills its freight with, for the concepts of
-- an invoice: they are no goods, so the product-key catalogue of the Carta Porte (which
-- the goods dialog browses) does not hold them. The SAT's whole c_ClaveProdServ is too
-- large to ship; these are its keys of freight by road, with the SAT's texts.
CREATE TABLE engRefClaveProdServServicio (
  Clave TEXT PRIMARY KEY,
  Descripcion TEXT NOT NULL
);
INSERT INTO engRefClaveProdServServicio (Clave, Descripcion) VALUES
  ('78101800', 'Transporte de carga por carretera'),
  ('78101801', 'Servicios de transporte de carga por carretera (en camión) en área local'),
  ('78101802', 'Servicios transporte de carga por carretera (en camión) a nivel regional y nacional');
