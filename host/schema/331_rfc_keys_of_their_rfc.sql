-- The key of a company's or a contact's RFC is the RFC's, whoever writes the row: after every
-- write of the RFC or of its key the row is given the key of the RFC it holds, so that a
-- statement of another program can neither give it another RFC's key (the lookup by RFC asks
-- the key first, and would find the company no more) nor leave it without one. Made in plain
-- SQL, which every writer has, as the program makes it (RfcKey): the RFC without the blanks at
-- its ends (spaces, tabs, line ends), its letters a-z and "ñ" in capitals. The triggers before
-- these only cleared a key another writer gave, and a key written alone stayed.
DROP TRIGGER IF EXISTS clave_rfc_orgBusinessEntityMainInfo_alta;
DROP TRIGGER IF EXISTS clave_rfc_orgBusinessEntityMainInfo;
DROP TRIGGER IF EXISTS clave_rfc_orgContactMainInfo_alta;
DROP TRIGGER IF EXISTS clave_rfc_orgContactMainInfo;

CREATE TRIGGER clave_rfc_orgBusinessEntityMainInfo_alta AFTER INSERT ON orgBusinessEntityMainInfo
  WHEN NEW.OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(NEW.OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
BEGIN
  UPDATE orgBusinessEntityMainInfo
    SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
    WHERE BusinessEntityMainInfoID = NEW.BusinessEntityMainInfoID;
END;
CREATE TRIGGER clave_rfc_orgBusinessEntityMainInfo AFTER UPDATE OF OfficialNumber, OfficialNumberKey
  ON orgBusinessEntityMainInfo
  WHEN NEW.OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(NEW.OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
BEGIN
  UPDATE orgBusinessEntityMainInfo
    SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
    WHERE BusinessEntityMainInfoID = NEW.BusinessEntityMainInfoID;
END;

CREATE TRIGGER clave_rfc_orgContactMainInfo_alta AFTER INSERT ON orgContactMainInfo
  WHEN NEW.OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(NEW.OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
BEGIN
  UPDATE orgContactMainInfo
    SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
    WHERE ContactMainInfoID = NEW.ContactMainInfoID;
END;
CREATE TRIGGER clave_rfc_orgContactMainInfo AFTER UPDATE OF OfficialNumber, OfficialNumberKey ON orgContactMainInfo
  WHEN NEW.OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(NEW.OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
BEGIN
  UPDATE orgContactMainInfo
    SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
    WHERE ContactMainInfoID = NEW.ContactMainInfoID;
END;

-- The rows some writer gave another key, or none, take their RFC's.
UPDATE orgBusinessEntityMainInfo
  SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
  WHERE OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'));
UPDATE orgContactMainInfo
  SET OfficialNumberKey = UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'))
  WHERE OfficialNumberKey IS NOT UPPER(REPLACE(TRIM(IFNULL(OfficialNumber, ''), ' ' || char(9, 10, 13)), 'ñ', 'Ñ'));
