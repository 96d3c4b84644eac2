-- The transport documents that the migration of addenda-kept waybills created carry the
-- addenda model they came from; a waybill of the same commercial document without it was
-- made otherwise (by hand, by an import) and is not the migration's.
ALTER TABLE docTransport ADD COLUMN MigracionAddendaDefinicionID INTEGER;
