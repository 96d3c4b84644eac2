-- A live extra field's name is its column in the module's table of values: one live
-- definition per name and module, whatever the letter case (SQLite's column names ignore
-- it too). Two windows that defined the same name at once left two definitions behind:
-- the first stays, the later ones are taken out (their values share the one column).
UPDATE engModuleExtraField SET DeletedOn = datetime('now')
WHERE DeletedOn IS NULL AND EXISTS (
  SELECT 1 FROM engModuleExtraField AS earlier
  WHERE earlier.ModuleID = engModuleExtraField.ModuleID AND earlier.DeletedOn IS NULL
    AND lower(earlier.FieldName) = lower(engModuleExtraField.FieldName)
    AND earlier.ModuleExtraFieldID < engModuleExtraField.ModuleExtraFieldID);
CREATE UNIQUE INDEX uxModuleExtraFieldName ON engModuleExtraField (ModuleID, lower(FieldName))
  WHERE DeletedOn IS NULL;
