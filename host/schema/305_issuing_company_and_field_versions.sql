-- The company that issues the CFDIs (IsOwned) is never deleted: every new document is
-- made and stamped in its name, and no window chooses another one or brings it back. The
-- windows say so first; these hold for every other writer too.
CREATE TRIGGER emisor_no_se_elimina BEFORE UPDATE OF DeletedOn ON orgBusinessEntity
WHEN IFNULL(OLD.IsOwned, 0) <> 0 AND OLD.DeletedOn IS NULL AND NEW.DeletedOn IS NOT NULL BEGIN
  SELECT RAISE(ABORT, 'La empresa es la que emite los CFDI: no se elimina, porque sin ella no se puede hacer ni timbrar ningún documento.');
END;
CREATE TRIGGER emisor_no_se_borra BEFORE DELETE ON orgBusinessEntity
WHEN IFNULL(OLD.IsOwned, 0) <> 0 AND OLD.DeletedOn IS NULL BEGIN
  SELECT RAISE(ABORT, 'La empresa es la que emite los CFDI: no se elimina, porque sin ella no se puede hacer ni timbrar ningún documento.');
END;

-- Two administrators may edit one extra field's definition: each save moves its version.
ALTER TABLE engModuleExtraField ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
