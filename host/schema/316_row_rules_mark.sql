-- For which schema (its version, which every change of the schema moves) and which code
-- the rule triggers were last made: a start that finds both unchanged does not make their
-- texts again to compare them.
CREATE TABLE engRowRulesMark (
  SchemaVersion INTEGER NOT NULL,
  Fingerprint TEXT NOT NULL
);
