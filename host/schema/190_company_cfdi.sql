-- The host's contacts module, the company data a CFDI needs and the names of the
-- document types in the host's list of documents.

-- "Contactos": the host's people (drivers among them), listed beside the other modules.
INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Contactos', 'Contact', 1);
CREATE VIEW vwContactList AS
  SELECT l.ContactID, l.ContactName AS Nombre, l.OfficialNumber AS RFC,
         (SELECT k.IdentificationValue FROM orgIdentificationKey k
           WHERE k.ContactID = l.ContactID AND k.DeletedOn is Null AND k.IdentificationName = 'Licencia Manejo'
           ORDER BY k.IdentificationKeyID DESC LIMIT 1) AS Licencia,
         CASE WHEN EXISTS (SELECT 1 FROM orgEmployee e WHERE e.ContactID = l.ContactID AND e.DeletedOn is Null)
              THEN 'Sí' ELSE 'No' END AS Chofer
  FROM vwQELContactList l;

-- The issuing company's tax regime (a code of the SAT's c_RegimenFiscal) and the postal
-- code of the place of issue, beside its other CFDI settings. Its RFC and name stay in
-- orgBusinessEntityMainInfo.OfficialNumber and orgBusinessEntity.OfficialName.
ALTER TABLE orgBusinessEntityCFD ADD COLUMN RegimenFiscal TEXT;
ALTER TABLE orgBusinessEntityCFD ADD COLUMN LugarExpedicion TEXT;

-- The SAT's tax regimes (c_RegimenFiscal of CFDI 3.3) with their public names.
INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, cboOrder) VALUES
  ('CFDI_RegimenFiscal', 1, '601 - General de Ley Personas Morales', '601', 1),
  ('CFDI_RegimenFiscal', 2, '603 - Personas Morales con Fines no Lucrativos', '603', 2),
  ('CFDI_RegimenFiscal', 3, '605 - Sueldos y Salarios e Ingresos Asimilados a Salarios', '605', 3),
  ('CFDI_RegimenFiscal', 4, '606 - Arrendamiento', '606', 4),
  ('CFDI_RegimenFiscal', 5, '607 - Régimen de Enajenación o Adquisición de Bienes', '607', 5),
  ('CFDI_RegimenFiscal', 6, '608 - Demás ingresos', '608', 6),
  ('CFDI_RegimenFiscal', 7, '609 - Consolidación', '609', 7),
  ('CFDI_RegimenFiscal', 8, '610 - Residentes en el Extranjero sin Establecimiento Permanente en México', '610', 8),
  ('CFDI_RegimenFiscal', 9, '611 - Ingresos por Dividendos (socios y accionistas)', '611', 9),
  ('CFDI_RegimenFiscal', 10, '612 - Personas Físicas con Actividades Empresariales y Profesionales', '612', 10),
  ('CFDI_RegimenFiscal', 11, '614 - Ingresos por intereses', '614', 11),
  ('CFDI_RegimenFiscal', 12, '615 - Régimen de los ingresos por obtención de premios', '615', 12),
  ('CFDI_RegimenFiscal', 13, '616 - Sin obligaciones fiscales', '616', 13),
  ('CFDI_RegimenFiscal', 14, '620 - Sociedades Cooperativas de Producción que optan por diferir sus ingresos', '620', 14),
  ('CFDI_RegimenFiscal', 15, '621 - Incorporación Fiscal', '621', 15),
  ('CFDI_RegimenFiscal', 16, '622 - Actividades Agrícolas, Ganaderas, Silvícolas y Pesqueras', '622', 16),
  ('CFDI_RegimenFiscal', 17, '623 - Opcional para Grupos de Sociedades', '623', 17),
  ('CFDI_RegimenFiscal', 18, '624 - Coordinados', '624', 18),
  ('CFDI_RegimenFiscal', 19, '625 - Régimen de las Actividades Empresariales con ingresos a través de Plataformas Tecnológicas', '625', 19),
  ('CFDI_RegimenFiscal', 20, '626 - Régimen Simplificado de Confianza', '626', 20),
  ('CFDI_RegimenFiscal', 21, '628 - Hidrocarburos', '628', 21),
  ('CFDI_RegimenFiscal', 22, '629 - De los Regímenes Fiscales Preferentes y de las Empresas Multinacionales', '629', 22),
  ('CFDI_RegimenFiscal', 23, '630 - Enajenación de acciones en bolsa de valores', '630', 23);

-- The host's list of documents names each document's type.
DROP VIEW IF EXISTS vwQELDocumentList;
CREATE VIEW vwQELDocumentList AS
  SELECT d.DocumentID, IFNULL(t.Value, d.DocumentTypeID) AS Tipo,
         IFNULL(d.FolioPrefix, '') || IFNULL(d.Folio, '') AS Folio,
         d.DateDocument AS Fecha, b.OfficialName AS [Razón social], d.Total
  FROM docDocument d
  LEFT JOIN orgBusinessEntity b ON b.BusinessEntityID = d.BusinessEntityID
  LEFT JOIN engRefDocumentType t ON t.ID = d.DocumentTypeID AND t.DeletedOn is Null
  WHERE d.DeletedOn is Null;
