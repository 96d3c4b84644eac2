-- Computers cloned from one image share their host name: a session names its computer by
-- its machine identifier too, so that a start clears only the sessions of its own
-- computer whose process is gone. Sessions written before carry none and are left to
-- their lease.
ALTER TABLE engSession ADD COLUMN MachineID TEXT;
