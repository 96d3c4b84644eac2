-- A product's hazardous-material mark is written in one form, "Sí" or "No", as a goods line
-- keeps it: the marks "Productos" stored as 1 and 0 (and any other spelling of Sí or No)
-- become that form once, each product's version moving on as for any other writer. The
-- program reads every form alike all the same, for a mark a writer stores otherwise.
UPDATE orgProduct
   SET MaterialPeligroso = CASE WHEN lower(trim(MaterialPeligroso)) IN ('no', '0', 'false') THEN 'No' ELSE 'Sí' END,
       RowVersion = RowVersion + 1
 WHERE MaterialPeligroso NOT IN ('Sí', 'No')
   AND lower(trim(MaterialPeligroso)) IN ('si', 'sí', 'sÍ', 'no', '0', '1', '-1', 'true', 'false');
