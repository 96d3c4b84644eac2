-- Extra fields that an administrator defines for a module, in screen order
-- (FieldOrder). ControlTypeID: 1 edit box, 2 combo box, 3 date picker, 4 check box.
-- DataTypeID: 1 text, 2 number (edit boxes), 2 time of day (date pickers).
-- A combo takes its items from KeyList (an engRefCombo group), SimpleList
-- ("code=text;..." or "text;...") or SQL (code, text), in that order.
-- ShowFieldCondition names the field whose value ValueFieldCondition tests.
-- The values themselves live in the table the module names in its parameter
-- TableExtraFields, one row per document keyed by IDExtra; the panel creates it.
CREATE TABLE engModuleExtraField (
  ModuleExtraFieldID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER NOT NULL REFERENCES engModule(ModuleID),
  FieldOrder INTEGER DEFAULT 0,
  FieldName TEXT NOT NULL,
  Label TEXT,
  ControlTypeID INTEGER NOT NULL DEFAULT 1,
  DataTypeID INTEGER DEFAULT 1,
  DataSize INTEGER,
  minLength INTEGER DEFAULT 0,
  FieldMandatory BIT DEFAULT 0,
  BloqueadoSiDocTimbrado BIT DEFAULT 0,
  Defaultvalue TEXT,
  FieldFormat TEXT,
  Description TEXT,
  Section TEXT,
  KeyList TEXT,
  SimpleList TEXT,
  SQL TEXT,
  ShowFieldCondition TEXT,
  ValueFieldCondition TEXT,
  AddendaDefinicionID INTEGER DEFAULT 0,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixModuleExtraFieldModule ON engModuleExtraField (ModuleID, FieldOrder);

-- The addenda and complement models a module's documents use by default.
CREATE TABLE IF NOT EXISTS engDRLGridProperties (
  DRLGridPropertiesID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER,
  DefaultAddendaID INTEGER DEFAULT 0,
  DefaultComplementoID INTEGER DEFAULT 0
);
