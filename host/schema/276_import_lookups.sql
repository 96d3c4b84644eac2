-- The lookups that bind each imported waybill to the master data and save its locations:
-- a location's address by its company and name or by its company and detail row, and
-- the catalogue location of a company's address. Without an index each one read every
-- address of the company, so a workbook's import and generation took time that grew
-- with the square of its waybills.
CREATE INDEX IF NOT EXISTS ixOrgAddressEntityName ON orgAddress (BusinessEntityID, AddressName);
CREATE INDEX IF NOT EXISTS ixOrgAddressEntityDetail ON orgAddress (BusinessEntityID, AddressDetailID);
CREATE INDEX IF NOT EXISTS ixOrgAddressContactName ON orgAddress (ContactID, AddressName);
CREATE INDEX IF NOT EXISTS ixEstravaEntityAddress ON cEstrava (BusinessEntityID, AddressDetailID);
