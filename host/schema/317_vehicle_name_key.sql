-- The key of a vehicle's name as it compares (letter case and blank runs make no other
-- name), for the lookup of an imported waybill's vehicle, trailer, vessel or container by
-- its way and name: an index serves the key where no index serves the folding of every
-- name of the way, which a workbook of a vehicle each did for every waybill. As for an
-- address's name, only the lookup writes the key, from the name it reads. The triggers
-- that empty a key whenever anything else writes the name are made, for the addresses and
-- the vehicles alike, with this file (HostDatabase: kNameKeysVersion).
ALTER TABLE orgVehicle ADD COLUMN VehicleNameKey TEXT;
CREATE INDEX IF NOT EXISTS ixOrgVehicleWayNameKey ON orgVehicle (ViaTransporteID, SubViaTransporteID, VehicleNameKey);
DROP TRIGGER IF EXISTS clave_nombre_orgAddress_alta;
DROP TRIGGER IF EXISTS clave_nombre_orgAddress;
