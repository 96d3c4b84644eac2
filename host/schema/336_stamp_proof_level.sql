-- How strong a proof the stamped CFDIs of the database were last brought to their files by
-- (IssuedCfdi::BringToFiles): a start of a version whose proof is stronger brings them again,
-- whichever schema steps the database has already. One row; none before the first such start.
CREATE TABLE IF NOT EXISTS engStampProofLevel (
  Level INTEGER NOT NULL,
  ReachedOn DATETIME
);
