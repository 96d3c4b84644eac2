-- The issued CFDIs an earlier version listed without the hash of their file's content: at the
-- first start of this version each gets it from its file once the file is shown to be its CFDI
-- (HostDatabase.cpp, IssuedCfdi::ProveEarlierRows); one that is not stays without it, which no
-- reader takes as proof, and is named here, with why, to be told once to an administrator.
CREATE TABLE IF NOT EXISTS engStampUnproven (
  IssuedRow INTEGER PRIMARY KEY,  -- the issued-CFDI row (docDocumentCFDiSAT.DocSATID): a plain number, as engStampFile.IssuedRow
  FilePath TEXT,
  Reason TEXT,
  RecordedOn DATETIME,
  ShownOn DATETIME,
  ShownBy INTEGER
);
