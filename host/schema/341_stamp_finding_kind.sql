-- What kind of finding each named issued CFDI is (IssuedCfdi::ProveEarlierRows), so that the
-- administrator's note lists it under what it is: 1, a file nothing proves the CFDI stamped or
-- registered; 2, a file that is no longer that CFDI (changed since, or not to be read); 3, a stamp
-- whose database rows say otherwise than its file, which is still its CFDI. A row named before has
-- none: it is told as it was (by whether its row keeps its file's hash). The table is made again
-- with the column, its rows kept (so that the step applied again to a file that has it keeps the
-- same shape).
CREATE TABLE engStampUnprovenKind (
  IssuedRow INTEGER PRIMARY KEY,
  FilePath TEXT,
  Reason TEXT,
  RecordedOn DATETIME,
  ShownOn DATETIME,
  ShownBy INTEGER,
  Kind INTEGER
);
INSERT INTO engStampUnprovenKind (IssuedRow, FilePath, Reason, RecordedOn, ShownOn, ShownBy)
  SELECT IssuedRow, FilePath, Reason, RecordedOn, ShownOn, ShownBy FROM engStampUnproven;
DROP TABLE engStampUnproven;
ALTER TABLE engStampUnprovenKind RENAME TO engStampUnproven;
