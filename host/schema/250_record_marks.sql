-- The host's own record windows (Empresas, Contactos, Productos) mark their record in use
-- and keep its version, as the waybill, location, vehicle and document windows do.
ALTER TABLE orgBusinessEntity ADD COLUMN UserID INTEGER;
ALTER TABLE orgBusinessEntity ADD COLUMN UserSessionID INTEGER;
ALTER TABLE orgBusinessEntity ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orgContact ADD COLUMN UserID INTEGER;
ALTER TABLE orgContact ADD COLUMN UserSessionID INTEGER;
ALTER TABLE orgContact ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orgProduct ADD COLUMN UserID INTEGER;
ALTER TABLE orgProduct ADD COLUMN UserSessionID INTEGER;
ALTER TABLE orgProduct ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0;
