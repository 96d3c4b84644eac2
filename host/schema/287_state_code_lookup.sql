-- A location's state named from its SAT code: the lookup read the whole postal
-- catalogue for each location of an imported waybill.
CREATE INDEX IF NOT EXISTS ixCountryAddressStateCode ON engRefCountryAddress (StateCode);
