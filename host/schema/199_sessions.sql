-- Sessions of the host: one row per running host process. The in-use mark of a record
-- carries the session beside the user (UserSessionID), so that one user's two sessions
-- do not both edit a record. A session that ends removes its row and its marks; a start
-- removes those of this computer's sessions whose process is gone.
CREATE TABLE engSession (
  SessionID INTEGER PRIMARY KEY AUTOINCREMENT,
  UserID INTEGER,
  ProcessID INTEGER,
  HostName TEXT,
  StartedOn DATETIME
);
ALTER TABLE docTransport ADD COLUMN UserSessionID INTEGER;
ALTER TABLE cEstrava ADD COLUMN UserSessionID INTEGER;
ALTER TABLE orgVehicle ADD COLUMN UserSessionID INTEGER;
ALTER TABLE docDocument ADD COLUMN UserSessionID INTEGER;
