-- This database's own identity, made once when the file is made or brought up to date and
-- kept in it: the mark of its pending stamped files (see IssuedCfdi::PendingName). Moved or
-- restored to another path, the database is still itself; another database made apart
-- never has the same one.
CREATE TABLE engDatabaseIdentity (
  Identity TEXT NOT NULL
);
INSERT INTO engDatabaseIdentity (Identity) VALUES (lower(hex(randomblob(16))));
