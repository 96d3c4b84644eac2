-- A module parameter has one value column, Value, which the set-up rows write.
-- Rows written before keep what they held in ParameterValue.
UPDATE engModuleParameter SET Value = ParameterValue WHERE Value IS NULL AND ParameterValue IS NOT NULL;
ALTER TABLE engModuleParameter DROP COLUMN ParameterValue;
