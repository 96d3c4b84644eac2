-- Documents the migration of addenda-kept waybills left alone because they already had a
-- waybill made otherwise: kept here for an administrator, who is told of each once
-- (ShownOn), instead of a box at every start of every user.
CREATE TABLE docTransportMigracionOmitido (
    DocumentID INTEGER PRIMARY KEY,
    AddendaDefinicionID INTEGER NOT NULL,
    TransportID INTEGER NOT NULL,
    RecordedOn DATETIME NOT NULL,
    ShownOn DATETIME,
    ShownBy INTEGER
);
