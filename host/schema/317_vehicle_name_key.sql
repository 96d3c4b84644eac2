-- The key of a vehicle's name as it compares (letter case and blank runs make no other
-- name), for the lookup of an imported waybill's vehicle, trailer, vessel or container by
-- its way and name: an index serves the key where no index serves the folding of every
-- name of the way, which a workbook of a vehicle each did for every waybill. As for an
-- address's name, only the lookup writes the key, from the name it reads: a row written
-- with a key, or renamed, is left without one until the lookup gives it one.
ALTER TABLE orgVehicle ADD COLUMN VehicleNameKey TEXT;
CREATE INDEX IF NOT EXISTS ixOrgVehicleWayNameKey ON orgVehicle (ViaTransporteID, SubViaTransporteID, VehicleNameKey);
CREATE TRIGGER clave_nombre_orgVehicle_alta AFTER INSERT ON orgVehicle WHEN NEW.VehicleNameKey IS NOT NULL
BEGIN
  UPDATE orgVehicle SET VehicleNameKey = NULL WHERE VehicleID = NEW.VehicleID;
END;
CREATE TRIGGER clave_nombre_orgVehicle AFTER UPDATE OF VehicleName ON orgVehicle
  WHEN NEW.VehicleNameKey IS NOT NULL AND NEW.VehicleName IS NOT OLD.VehicleName
BEGIN
  UPDATE orgVehicle SET VehicleNameKey = NULL WHERE VehicleID = NEW.VehicleID;
END;
