-- The claims of rows (see 300_row_rules.sql) count only under the token of the program's
-- open write transaction: engRowClaimToken holds it (one row) from the transaction's first
-- claim until just before its commit, which removes it with the claims. A claim row left by
-- anything else (another program, the sqlite3 shell, an older version of this program)
-- carries no token that is current, and never lets a write through.
DROP TABLE IF EXISTS engRowClaim;
CREATE TABLE engRowClaim (
  Token INTEGER NOT NULL,
  TableName TEXT NOT NULL,
  RowID INTEGER NOT NULL,
  Inserted INTEGER NOT NULL DEFAULT 0,  -- added by this transaction
  PRIMARY KEY (Token, TableName, RowID)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS engRowClaimToken (
  Only INTEGER PRIMARY KEY CHECK (Only = 1),
  Token INTEGER NOT NULL
);
