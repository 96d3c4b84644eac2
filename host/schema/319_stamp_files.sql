-- The keys of this database's stamps and the pending files they wrote. A stamp makes its
-- key and commits a row of it (FileName empty) before it writes any file; each file, whose
-- pending name carries the key, gets a row in the stamp's own transaction with the hash of
-- what was written and its issued-CFDI row. A copy of the database shares its identity but
-- never the key of a stamp made after the copy; and a key without a file's row is a stamp
-- that never committed. The rows go once the stamp's files took their final names.
CREATE TABLE engStampFile (
  StampFileID INTEGER PRIMARY KEY,
  StampKey TEXT NOT NULL,
  Folder TEXT NOT NULL,
  FileName TEXT,
  ContentHash TEXT,
  IssuedRow INTEGER,  -- the file's issued-CFDI row (docDocumentCFDiSAT.DocSATID)
  CreatedOn DATETIME
);
CREATE INDEX ixStampFileKey ON engStampFile (StampKey);
