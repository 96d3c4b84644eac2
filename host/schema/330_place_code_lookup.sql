-- Whether a municipality's or a locality's key is in its state's list, by one probe rather
-- than a read of the state's rows.
CREATE INDEX IF NOT EXISTS ixCountryAddressMunicipality ON engRefCountryAddress (CountryID, StateCode, MunicipalityCode);
CREATE INDEX IF NOT EXISTS ixCountryAddressLocality ON engRefCountryAddress (CountryID, StateCode, AutonomiaCode);
