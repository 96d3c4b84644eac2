-- Host addresses: the postal data of an address (orgAddressDetail), the owner's named
-- link to it (orgAddress), the SAT postal catalogue the address editor completes Mexican
-- places from (engRefCountryAddress: a host that runs the modules loads the SAT's; the
-- stand-in host its states, municipalities and localities, 195_master_data.sql), and the
-- contact's country of citizenship.
-- Postal codes and SAT codes are text, so "01000" keeps its leading zero.
CREATE TABLE orgAddressDetail (
  AddressDetailID INTEGER PRIMARY KEY AUTOINCREMENT,
  Street TEXT,
  ExtNumber TEXT,
  IntNumber TEXT,
  City TEXT,
  CityCode TEXT,
  Region TEXT,
  ProvinceCode TEXT,
  Comments TEXT,
  Municipality TEXT,
  MunicipalityCode TEXT,
  StateProvince TEXT,
  StateProvinceCode TEXT,
  CountryID INTEGER,
  CountryCode TEXT,
  ZipCode TEXT,
  CreatedOn DATETIME,
  CreatedBy INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE TABLE orgAddress (
  AddressID INTEGER PRIMARY KEY AUTOINCREMENT,
  BusinessEntityID INTEGER,
  ContactID INTEGER,
  AddressDetailID INTEGER,
  AddressTypeID INTEGER,
  AddressName TEXT,
  IsMainAddress BIT,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
CREATE INDEX ixOrgAddressDetail ON orgAddress (AddressDetailID);
CREATE INDEX ixOrgAddressOwner ON orgAddress (BusinessEntityID, ContactID);

CREATE TABLE engRefCountryAddress (
  CountryAddressID INTEGER PRIMARY KEY AUTOINCREMENT,
  CountryID INTEGER,
  Zipcode TEXT,
  State TEXT,
  StateCode TEXT,
  City TEXT,
  CityCode TEXT,
  Autonomia TEXT,
  AutonomiaCode TEXT,
  Municipality TEXT,
  MunicipalityCode TEXT
);
CREATE INDEX ixCountryAddressZip ON engRefCountryAddress (Zipcode);
CREATE INDEX ixCountryAddressState ON engRefCountryAddress (State, City);

-- Other parts of the host add their contact columns to this table.
CREATE TABLE IF NOT EXISTS orgContact (
  ContactID INTEGER PRIMARY KEY AUTOINCREMENT,
  CountryCityzenshipID INTEGER,
  DeletedOn DATETIME,
  DeletedBy INTEGER
);
