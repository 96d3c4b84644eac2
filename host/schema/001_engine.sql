-- Host engine tables: users, modules, parameters, defaults, rights, countries,
-- and the owned business entity.
CREATE TABLE engGroup (
  GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
  GroupName TEXT NOT NULL
);
CREATE TABLE engUser (
  UserID INTEGER PRIMARY KEY AUTOINCREMENT,
  UserName TEXT NOT NULL,
  GroupID INTEGER REFERENCES engGroup(GroupID),
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE engModule (
  ModuleID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleName TEXT NOT NULL,
  DLL TEXT NOT NULL,
  ProductID INTEGER,
  DLLVersion TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE engModuleParameter (
  ModuleParameterID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER NOT NULL REFERENCES engModule(ModuleID),
  ParameterKey TEXT NOT NULL,
  ParameterValue TEXT
);
CREATE TABLE engDefaultValue (
  DefaultValueID INTEGER PRIMARY KEY AUTOINCREMENT,
  OwnedBusinessEntityID INTEGER,
  UserID INTEGER,
  DefaultKey TEXT NOT NULL,
  DefaultValue TEXT
);
CREATE TABLE engSecurityModule (
  SecurityModuleID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModuleID INTEGER,
  GroupID INTEGER,
  BusinessEntityID INTEGER,
  AllowAdd BIT,
  AllowEdit BIT,
  AllowDelete BIT
);
CREATE TABLE engRefCountry (
  CountryID INTEGER PRIMARY KEY AUTOINCREMENT,
  CountryName TEXT,
  ISO3 TEXT,
  ISO2 TEXT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE orgBusinessEntity (
  BusinessEntityID INTEGER PRIMARY KEY AUTOINCREMENT,
  OfficialName TEXT,
  IsOwned BIT DEFAULT 0,
  CountryID INTEGER,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);

INSERT INTO engGroup (GroupID, GroupName) VALUES (1, 'Administradores');
INSERT INTO engUser (UserID, UserName, GroupID) VALUES (1, 'Administrador', 1);
INSERT INTO engRefCountry (CountryID, CountryName, ISO3, ISO2) VALUES (412, 'México', 'MEX', 'MX');
INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, IsOwned, CountryID) VALUES (1, 'Empresa', -1, 412);
INSERT INTO engModule (ModuleID, ModuleName, DLL, ProductID) VALUES (1, 'Transporte', 'Transport', 1);
INSERT INTO engModule (ModuleID, ModuleName, DLL, ProductID) VALUES (2, 'Ubicaciones', 'Estrava', 1);
