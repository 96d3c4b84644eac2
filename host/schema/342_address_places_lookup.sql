-- A company's or a contact's addresses in the order of their rows, with what a lookup of the
-- same place asks of each (whether it is live, its name) in the index itself: the import asks it
-- for every location of every file, over every address the owner has at the postal code.
CREATE INDEX IF NOT EXISTS ixOrgAddressEntityPlaces ON orgAddress (BusinessEntityID, AddressDetailID, DeletedOn, AddressName);
CREATE INDEX IF NOT EXISTS ixOrgAddressContactPlaces ON orgAddress (ContactID, AddressDetailID, DeletedOn, AddressName);
