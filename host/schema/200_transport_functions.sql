-- The Transport module's command for the host's list: a workbook of several waybills,
-- read into the import status list, from which they are saved and stamped.
INSERT INTO engModuleFunction (ModuleID, FunctionCaption, FunctionDLL, FunctionName)
  SELECT ModuleID, 'Importar Excel (varios documentos)', 'Transport', 'ImportarExcelVariosDocumentos'
  FROM engModule
  WHERE DLL = 'Transport' AND DeletedOn IS NULL
    AND ModuleID NOT IN (SELECT ModuleID FROM engModuleFunction WHERE FunctionName = 'ImportarExcelVariosDocumentos');
