-- Host data the complement writer reads that the other schema files do not define.
-- The writer's own lookups go to tables defined there: the product-key catalogue
-- engRefClaveProdServ (column MaterialPeligroso: "0", "1" or "0,1") and the code lists in
-- engRefCombo (group CartaPorte20_ConfigAutotransporte, Custom2: "1" a trailer is
-- required, "0,1" allowed; group CartaPorte_TipoDeServicio, Custom2: 1 when the rail
-- service carries containers). Their rows are the SAT catalogues the host ships.

-- The ways of transport, by the number the waybill stores (TipoTransporteID) and the
-- two-digit SAT code the complement writes.
CREATE VIEW IF NOT EXISTS vwcboCCP_CveTransporte AS
  SELECT 1 AS ID, '01' AS Codigo, 'Autotransporte' AS Value
  UNION ALL SELECT 2, '02', 'Transporte Marítimo'
  UNION ALL SELECT 3, '03', 'Transporte Aéreo'
  UNION ALL SELECT 4, '04', 'Transporte Ferroviario';
