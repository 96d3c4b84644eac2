-- The modules' ribbons, as their set-up rows install them, the host's code lists the
-- catalogue picker reads, and the columns the set-up rows give module parameters.
CREATE TABLE engRibbonTab (
  RibbonTabID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductID INTEGER,
  ModuleID INTEGER,
  TabCaption TEXT,
  TabOrder INTEGER
);
CREATE TABLE engRibbonGroup (
  RibbonGroupID INTEGER PRIMARY KEY AUTOINCREMENT,
  RibbonTabID INTEGER REFERENCES engRibbonTab(RibbonTabID),
  GroupCaption TEXT,
  GroupOrder INTEGER,
  ShowOptionButton INTEGER DEFAULT 0
);
CREATE TABLE engRibbonControl (
  ControlID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductID INTEGER,
  ModuleID INTEGER,
  ControlCaption TEXT,
  ControlExecute TEXT,
  IconFile TEXT,
  ControlDescription TEXT,
  Shortcut TEXT,
  QuickAccessShow INTEGER DEFAULT 0,
  QuickAccessOrder INTEGER DEFAULT 0,
  SystemButton INTEGER DEFAULT 0,
  SystemButtonOrder INTEGER DEFAULT 0,
  SystemButtonBeginGroup INTEGER DEFAULT 0,
  SystemButtonParentID INTEGER DEFAULT 0
);
CREATE TABLE engRibbonMenu (
  RibbonMenuID INTEGER PRIMARY KEY AUTOINCREMENT,
  RibbonGroupID INTEGER REFERENCES engRibbonGroup(RibbonGroupID),
  ControlID INTEGER REFERENCES engRibbonControl(ControlID),
  ControlOrder INTEGER,
  ControlType INTEGER
);
CREATE INDEX ixRibbonControlModule ON engRibbonControl (ProductID, ModuleID);
CREATE INDEX ixRibbonMenuGroup ON engRibbonMenu (RibbonGroupID);

ALTER TABLE engModuleParameter ADD COLUMN Section TEXT;
ALTER TABLE engModuleParameter ADD COLUMN ParameterCaption TEXT;
ALTER TABLE engModuleParameter ADD COLUMN Value TEXT;
ALTER TABLE engModuleParameter ADD COLUMN Hide INTEGER DEFAULT 0;

CREATE TABLE IF NOT EXISTS engRefCombo (
  RefComboID INTEGER PRIMARY KEY AUTOINCREMENT,
  cboGroupName TEXT,
  ItemData INTEGER,
  ItemValue TEXT,
  Custom1 TEXT,
  Custom2 TEXT,
  Custom3 TEXT,
  cboOrder INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX IF NOT EXISTS ixRefComboGroupCode ON engRefCombo (cboGroupName, Custom1);
