-- The station and maritime-traffic columns of a catalogue location, which only the
-- catalogue's location editor writes: the station's code (the Custom1 of its
-- CartaPorte_Estaciones entry) and name, the station type as two-digit text ("01"),
-- and "Altura" or "Cabotaje" for sea. Null where the way of transport has none.
ALTER TABLE cEstrava ADD COLUMN NumEstacion TEXT;
ALTER TABLE cEstrava ADD COLUMN NombreEstacion TEXT;
ALTER TABLE cEstrava ADD COLUMN TipoEstacion TEXT;
ALTER TABLE cEstrava ADD COLUMN NavegacionTrafico TEXT;
