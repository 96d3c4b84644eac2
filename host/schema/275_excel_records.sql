-- The workbook records that "Generar Documentos" made into documents, seen by every
-- session: a record is known by its contents (a hash of the texts of its rows), so the
-- same workbook imported again, by any session, or saved again unchanged, is known. A
-- record is generated once per round: the first generation is round 1, each generation
-- the user confirms again takes the next. The key makes a record that two sessions
-- generate at once stored once.
CREATE TABLE docExcelRecord (
  RecordHash TEXT NOT NULL,
  Round INTEGER NOT NULL,
  DocumentID INTEGER,
  BookName TEXT,
  RecordName TEXT,
  CreatedOn DATETIME,
  UserID INTEGER,
  PRIMARY KEY (RecordHash, Round)
);
