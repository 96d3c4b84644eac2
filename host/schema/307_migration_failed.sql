-- Documents the migration of addenda-kept waybills could not migrate, with the reason it
-- met: the run tries each again at every start, and tells of each (with what the clerk can
-- do) once per reason (ShownOn), not at every start.
CREATE TABLE docTransportMigracionFallido (
    DocumentID INTEGER PRIMARY KEY,
    AddendaDefinicionID INTEGER NOT NULL,
    Reason TEXT NOT NULL,
    RecordedOn DATETIME NOT NULL,
    ShownOn DATETIME,
    ShownBy INTEGER
);
