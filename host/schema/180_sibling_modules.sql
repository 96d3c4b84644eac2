-- The host's business-entity and vehicle modules, listed beside the plug-ins, and the
-- list views their windows open from. (An entity's foreign tax identifier,
-- orgBusinessEntity.NumRegIdTrib, comes with the documents' schema.)

INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Empresas', 'BusinessEntity', 1);
INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Vehículos', 'Vehicle', 1);

CREATE VIEW vwBusinessEntityList AS
  SELECT e.BusinessEntityID, e.OfficialName AS Nombre, m.OfficialNumber AS RFC, c.CountryName AS País
  FROM orgBusinessEntity e
  LEFT JOIN orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID
  LEFT JOIN engRefCountry c ON c.CountryID = e.CountryID
  WHERE e.DeletedOn is Null;

CREATE VIEW vwVehicleList AS
  SELECT VehicleID, VehicleName AS Nombre,
         CASE ViaTransporteID * 10 + SubViaTransporteID
           WHEN 11 THEN 'Vehículo de autotransporte' WHEN 12 THEN 'Remolque' WHEN 21 THEN 'Embarcación'
           WHEN 22 THEN 'Contenedor marítimo' WHEN 31 THEN 'Aeronave' ELSE '' END AS Tipo,
         COALESCE(PlateNumber, AutotransporteRemolquePlaca, MaritimoMatricula, MaritimoMatriculaContenedor,
                  AereoMatriculaAeronave) AS Placa
  FROM orgVehicle WHERE DeletedOn is Null;
