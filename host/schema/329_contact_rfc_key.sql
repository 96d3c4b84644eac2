-- The key of a contact's RFC as it compares, for the lookup of a person by RFC (a transport
-- figure, a receiver): as for the companies' (328), an index serves the key where none serves
-- the normalising of every contact's RFC. Only the lookup writes it; a row added with a key,
-- or whose RFC anything writes, is left without one, which the lookup gives it before it
-- asks. The column itself is added before these statements where the file has none yet
-- (HostDatabase: kContactRfcKeyVersion).
CREATE INDEX IF NOT EXISTS ixOrgContactMainInfoRfcKey ON orgContactMainInfo (OfficialNumberKey);
CREATE TRIGGER IF NOT EXISTS clave_rfc_orgContactMainInfo_alta AFTER INSERT ON orgContactMainInfo
  WHEN NEW.OfficialNumberKey IS NOT NULL
BEGIN
  UPDATE orgContactMainInfo SET OfficialNumberKey = NULL WHERE ContactMainInfoID = NEW.ContactMainInfoID;
END;
CREATE TRIGGER IF NOT EXISTS clave_rfc_orgContactMainInfo AFTER UPDATE OF OfficialNumber ON orgContactMainInfo
  WHEN NEW.OfficialNumberKey IS NOT NULL AND NEW.OfficialNumber IS NOT OLD.OfficialNumber
BEGIN
  UPDATE orgContactMainInfo SET OfficialNumberKey = NULL WHERE ContactMainInfoID = NEW.ContactMainInfoID;
END;
