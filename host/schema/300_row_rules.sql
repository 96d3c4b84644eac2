-- The rows claimed for writing by the open write transaction (see the rule triggers, which
-- the host makes with the schema): a claimed versioned record, and the rows that are part
-- of it, may be written by every statement of that transaction. Emptied before each commit.
CREATE TABLE IF NOT EXISTS engRowClaim (
  TableName TEXT NOT NULL,
  RowID INTEGER NOT NULL,
  Inserted INTEGER NOT NULL DEFAULT 0,  -- added by this transaction
  PRIMARY KEY (TableName, RowID)
) WITHOUT ROWID;

-- What the rules look up on every write of a waybill's rows and of an address.
CREATE INDEX IF NOT EXISTS ixDocTransportUbicacionAddress ON docTransportUbicacion (AddressDetailID);
CREATE INDEX IF NOT EXISTS ixDocTransportFiguraAddress ON docTransportFigura (AddressDetailID);
CREATE INDEX IF NOT EXISTS ixCEstravaAddress ON cEstrava (AddressDetailID);
CREATE INDEX IF NOT EXISTS ixDocTransportUbicacionCatalogue ON docTransportUbicacion (UbicacionID);
