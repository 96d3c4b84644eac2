-- "Productos": the host's products, listed beside the other modules and opened in the
-- product window, with the tax type each one hands to the document lines that bill it.
INSERT INTO engModule (ModuleName, DLL, ProductID)
  SELECT 'Productos', 'Product', 1 WHERE NOT EXISTS (SELECT 1 FROM engModule WHERE DLL = 'Product');
CREATE VIEW IF NOT EXISTS vwProductList AS
  SELECT p.ProductID, p.ProductKey AS Clave, p.ProductName AS Nombre, p.Unit AS Unidad,
         p.ClaveProdServ AS [Clave SAT], t.TaxTypeName AS Impuesto
  FROM orgProduct p
  LEFT JOIN engTaxType t ON t.TaxTypeID = p.TaxTypeID
  WHERE p.DeletedOn is Null;

-- VAT 16 % with 4 % of it withheld, as a company withholds it on road freight it hires. Its ID
-- is 6 unless a database already gave 6 to a type of its own; a database that has the type
-- under this name keeps it.
INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA)
  SELECT CASE WHEN EXISTS (SELECT 1 FROM engTaxType WHERE TaxTypeID = 6) THEN NULL ELSE 6 END,
         'IVA 16 % con retención 4 %', 0.16, 0.04
  WHERE NOT EXISTS (SELECT 1 FROM engTaxType WHERE TaxTypeName = 'IVA 16 % con retención 4 %' AND DeletedOn is Null);
