-- A company is made only of a name someone stated: a row of no name (empty, or blanks) lists
-- blank in "Empresas" and is taken for any other of no name. The windows and the plug-ins make
-- none; this holds for every other writer too. Rows stored before stay as they are.
DROP TRIGGER IF EXISTS empresa_con_nombre;
CREATE TRIGGER empresa_con_nombre BEFORE INSERT ON orgBusinessEntity
WHEN TRIM(IFNULL(NEW.OfficialName, ''), ' ' || char(9, 10, 13)) = '' BEGIN
  SELECT RAISE(ABORT, 'Una empresa sin nombre no se guarda: escriba el nombre de la empresa.');
END;
