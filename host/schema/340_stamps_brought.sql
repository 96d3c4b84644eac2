-- The waybills a start brought to their stamped CFDI's file, or compared with it, at the strength
-- of the proof it brought them by: each written in the transaction that did it, so a start cut
-- short goes on with the first not yet done. What it found of one, to be named with the rest
-- once the whole work ends (empty Reason: nothing).
CREATE TABLE IF NOT EXISTS engStampBrought (
  TransportID INTEGER NOT NULL PRIMARY KEY,
  Level INTEGER NOT NULL,
  IssuedRow INTEGER,
  FilePath TEXT,
  Reason TEXT
);
