-- With this file the host loads what an international waybill needs of the SAT's
-- catalogues (host/SatPlaces.cpp, host/SatCatalogs.cpp), in its transaction: the states of
-- the United States and Canada into engRefCountryAddress, and, with the large catalogues,
-- the tariff items of foreign trade as the code list CCE11_FraccionArancelaria.
CREATE INDEX IF NOT EXISTS ixCountryAddressCountryState ON engRefCountryAddress (CountryID, StateCode);
