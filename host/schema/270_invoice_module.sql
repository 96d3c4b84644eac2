-- Documents of the host's "Documentos": its sales are the customer invoices (type 5,
-- recipient 1) that the waybill's "Crear Factura Cliente" and the stamping dialog's "Factura"
-- create there; a database that names another invoice module keeps it.
INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient)
  SELECT ModuleID, 5, 1 FROM engModule
  WHERE DLL = 'Document' AND DeletedOn is Null
    AND NOT EXISTS (SELECT 1 FROM docDocumentMainParameter WHERE DocumentTypeID = 5 AND DocRecipient = 1
                    AND DeletedOn is Null);

-- The purchases that "Documentos" makes by hand are named in its list, as the sales are.
INSERT INTO engRefDocumentType (ID, Value)
  SELECT 6, 'Compra' WHERE NOT EXISTS (SELECT 1 FROM engRefDocumentType WHERE ID = 6);
