-- The key of an address's name as it compares (letter case and blank runs make no other
-- name), for the lookup of a location's address by its company and name: an index serves
-- the key where no index serves the folding of every name of the company. Only the lookup
-- writes the key, from the name it reads; a row whose name is written by anything else
-- (a new row, a renamed one, whatever program writes it) is left without a key, and the
-- lookup gives it one before it asks.
ALTER TABLE orgAddress ADD COLUMN AddressNameKey TEXT;
CREATE INDEX IF NOT EXISTS ixOrgAddressEntityNameKey ON orgAddress (BusinessEntityID, AddressNameKey);
CREATE INDEX IF NOT EXISTS ixOrgAddressContactNameKey ON orgAddress (ContactID, AddressNameKey);
CREATE TRIGGER clave_nombre_orgAddress_alta AFTER INSERT ON orgAddress WHEN NEW.AddressNameKey IS NOT NULL
BEGIN
  UPDATE orgAddress SET AddressNameKey = NULL WHERE AddressID = NEW.AddressID;
END;
CREATE TRIGGER clave_nombre_orgAddress AFTER UPDATE OF AddressName ON orgAddress
  WHEN NEW.AddressNameKey IS NOT NULL AND NEW.AddressName IS NOT OLD.AddressName
BEGIN
  UPDATE orgAddress SET AddressNameKey = NULL WHERE AddressID = NEW.AddressID;
END;
