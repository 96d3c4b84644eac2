-- The key of a company's RFC as it compares (RfcKey: blanks at its ends, letter case), for
-- the lookup of a company by its RFC: an index serves the key where no index serves the
-- normalising of every company's RFC, which each waybill of a workbook did. As for a name's
-- key, only the lookup writes it, from the RFC it reads; a row added with a key, or whose
-- RFC anything writes, is left without one, which the lookup gives it before it asks. The
-- column itself is added before these statements where the file has none yet
-- (HostDatabase: kCompanyRfcKeyVersion).
CREATE INDEX IF NOT EXISTS ixOrgBusinessEntityMainInfoRfcKey ON orgBusinessEntityMainInfo (OfficialNumberKey);
CREATE TRIGGER IF NOT EXISTS clave_rfc_orgBusinessEntityMainInfo_alta AFTER INSERT ON orgBusinessEntityMainInfo
  WHEN NEW.OfficialNumberKey IS NOT NULL
BEGIN
  UPDATE orgBusinessEntityMainInfo SET OfficialNumberKey = NULL WHERE BusinessEntityMainInfoID = NEW.BusinessEntityMainInfoID;
END;
CREATE TRIGGER IF NOT EXISTS clave_rfc_orgBusinessEntityMainInfo AFTER UPDATE OF OfficialNumber ON orgBusinessEntityMainInfo
  WHEN NEW.OfficialNumberKey IS NOT NULL AND NEW.OfficialNumber IS NOT OLD.OfficialNumber
BEGIN
  UPDATE orgBusinessEntityMainInfo SET OfficialNumberKey = NULL WHERE BusinessEntityMainInfoID = NEW.BusinessEntityMainInfoID;
END;
