-- A company's name is kept by the rules now (RowRules), with a contact's, on insert and on
-- update, for every blank the windows know: the first rule of it goes. Rows stored before
-- stay as they are.
DROP TRIGGER IF EXISTS empresa_con_nombre;
