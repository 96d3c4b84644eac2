-- One address row serves several owners and windows (a company's delivery address, a
-- catalogue location, the locations of waybills): every write checks and moves its version.
ALTER TABLE orgAddressDetail ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
