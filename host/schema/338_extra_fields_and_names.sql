-- The waybill's extra-field values (the transport module's table, one row per waybill by
-- IDExtra, a column per field), made with the schema so that the rules keep it from the start:
-- its rows name a waybill there is, and a stamped waybill's stay as stamped. Its window adds the
-- columns as the fields are defined.
CREATE TABLE IF NOT EXISTS docTransportExt ([IDExtra] int NOT NULL);
CREATE INDEX IF NOT EXISTS ixDocTransportExt ON docTransportExt (IDExtra);
-- A company's name is kept by the rules now (RowRules), with a contact's, on insert and on
-- update, for every blank the windows know: the first rule of it goes.
DROP TRIGGER IF EXISTS empresa_con_nombre;
