-- The rules' mark names the fingerprint of the texts installed apart from the build that
-- made them (each of its sources by its hash): a start of another build makes the texts again
-- and compares them with those installed.
ALTER TABLE engRowRulesMark ADD COLUMN Build TEXT;
