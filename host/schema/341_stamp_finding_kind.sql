-- What kind of finding each named issued CFDI is (IssuedCfdi::ProveEarlierRows), so that the
-- administrator's note lists it under what it is: 1, a file nothing proves the CFDI stamped or
-- registered; 2, a file that is no longer that CFDI (changed since, or not to be read); 3, a stamp
-- whose database rows say otherwise than its file, which is still its CFDI. A row named before has
-- none: it is told as it was (by whether its row keeps its file's hash).
ALTER TABLE engStampUnproven ADD COLUMN Kind INTEGER;
