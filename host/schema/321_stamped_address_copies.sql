-- A stamped waybill keeps its own copy of every address it states, which names the waybill
-- and the row it was made of; every other address row is changed in place by its editors.
-- The stamped waybills of the previous version get their copies in this file's transaction
-- (HostDatabase.cpp).
ALTER TABLE orgAddressDetail ADD COLUMN StampedTransportID INTEGER;
ALTER TABLE orgAddressDetail ADD COLUMN StampedFromAddressDetailID INTEGER;
CREATE INDEX IF NOT EXISTS ixOrgAddressDetailStamped ON orgAddressDetail (StampedTransportID, StampedFromAddressDetailID);
