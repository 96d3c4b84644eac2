-- Sessions hold their in-use marks on a lease: a running session writes LastSeen (seconds
-- since 1970, UTC) every few seconds, and a mark whose session has not written it for
-- longer than the lease is free for everyone, on any computer. Sessions open when this
-- file is applied start their lease now.
ALTER TABLE engSession ADD COLUMN LastSeen INTEGER;
UPDATE engSession SET LastSeen = CAST(strftime('%s', 'now') AS INTEGER);
-- Each save of a record moves its version on; a window that loaded an older version, or
-- whose mark was released or taken over meanwhile, may not write over it.
ALTER TABLE docTransport ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
ALTER TABLE cEstrava ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orgVehicle ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
ALTER TABLE docDocument ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
