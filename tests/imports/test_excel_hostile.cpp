// Workbooks no spreadsheet program writes: each is read by namespace or refused with its
// reason, and a refused one stores nothing; a zip bomb costs neither memory nor time.
#include <QProcess>

#include "AllocatedPeak.h"
#include "ExcelReaders.h"
#include "ExcelRunFixture.h"
#include "HostileBooks.h"
#include "XlsxPackage.h"

namespace exceltest {
namespace {

// Every refusal in these tests begins with this prefix; a case's refusal is checked as kRefused
// followed by its own reason.
const QString kRefused = "El libro es demasiado grande o está dañado: ";

// A whole package (packageSpec) written to `path`.
QString package(const QString& path, const QString& p, const QString& body, const QString& prolog = QString(),
                qint64 blanks = 0, const Extras& extras = {}) {
    // Returns the path the writer reports; blanks is the count of blank bytes the cases use to
    // inflate the sheet part (64 << 20, that is 64 MiB, for the bomb case and 400 << 20 below).
    return RunWriter({"--package", path}, packageSpec(p, body, prolog, blanks, extras), path);
}

// An Extras that changes only the relationship target naming the sheet, leaving every other part
// at its default.
Extras target(const QString& sheetTarget) {
    Extras e;
    e.sheetTarget = sheetTarget;
    return e;
}

// A hostile case: its writer takes the destination path and returns the path written; an empty
// refusal means the workbook must be read.
struct Hostile {
    const char* name;
    std::function<QString(const QString& path)> write;
    QString refusal;  // the box's reason; empty when the workbook is read
};

class HostileTest : public RunTest {
protected:
    // Imports the workbook: the first waybill's reading (`read`), "No importado: " and the
    // status list's reason, "Caja: " and the box's text, or "Nada".
    QString outcome(const QString& path, const std::function<QString(clsCartaPorte&)>& read) {
        // Boxes and the status form outlive one import, so both are cleared first, or a previous
        // case's box or list would be read as this case's outcome.
        corvane::Boxes::Reset();
        frmImportExcelStatus::Unload();
        choose(path);
        ImportarExcel(nullptr, 0);
        // A box is checked first because a refusal stops the import before any list; the temporary
        // path becomes "<libro>" so expected texts do not depend on the file name.
        if (!corvane::Boxes::Shown().isEmpty()) return "Caja: " + QString(corvane::Boxes::Last().text).replace(path, "<libro>");
        if (!frmImportExcelStatus::IsLoaded()) return "Nada";
        frmImportExcelStatus* status = frmImportExcelStatus::Instance();
        // Item(1) is the first waybill, since the collection counts from 1; its failure reason is
        // found under its Key, and an empty reason means it was imported.
        auto doc = status->CartaPortes()->Item(1);
        const QString reason = status->Fallidos().value(doc->Key);
        return reason.isEmpty() ? read(*doc) : "No importado: " + reason;
    }
    // Row counts of six tables before and after an import; equal maps show that a refused workbook
    // stored nothing in any of them.
    QMap<QString, int> stored() {
        QMap<QString, int> m;
        for (const char* t : {"docTransport", "docDocument", "orgBusinessEntity", "orgAddress", "cEstrava", "orgProduct"})
            m[t] = count(t);
        return m;
    }
};

TEST_F(HostileTest, HostileWorkbooksAreReadByNamespaceOrRefusedStoringNothing) {
    // For a read case the check below requires the first waybill to hold one goods line of
    // quantity 2.5 described as "Cajas", the record goodRecord writes.
    const std::vector<Hostile> cases = {
        {"prefixed SpreadsheetML", [](const QString& f) { return package(f, "x:", rows("x:", goodRecord("x:"))); }, ""},
        {"a reference past XFD",
         [](const QString& f) { return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "CRXQ4", "9")))); },
         "la referencia de celda 'CRXQ4' queda fuera de la hoja (A1:XFD1048576)."},
        {"a reference longer than any row",
         [](const QString& f) {
             // The row number has 21 digits, past 1048576 and past what a 64-bit integer holds, so
             // the reference must be refused and not wrapped into a small row.
             return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "B123456789012345678901", "9"))));
         },
         "la referencia de celda 'B123456789012345678901' queda fuera de la hoja (A1:XFD1048576)."},
        {"a DOCTYPE declaring an entity",
         [](const QString& f) {
             // The entity is declared and would resolve, yet the DOCTYPE itself is refused, so no
             // declared entity is ever expanded.
             return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "C4", "&i;"))),
                            "<!DOCTYPE worksheet [<!ENTITY i \"Empresa inventada\">]>");
         },
         "la parte 'xl/worksheets/sheet1.xml' trae una declaración DOCTYPE, que un libro de Excel nunca lleva."},
        {"an entity nobody declared",
         [](const QString& f) { return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "C4", "&i;")))); },
         "la parte 'xl/worksheets/sheet1.xml' no es XML válido (línea 2). Detalle del lector: Entity 'i' not defined"},
        {"rows out of order",
         [](const QString& f) { return package(f, "", rows("", goodRecord("") + "<row r=\"2\"/>")); },
         "las filas de la hoja no están en orden (la fila 2 viene después de la 4)."},
        // Only a tag's own attributes count toward their bound.
        {"'=' in comments, instructions and attribute values",
         [](const QString& f) {
             // Each run of 1500 is past the 1000 attributes allowed per element (the limit the
             // ManyAttributes probe hits), so counting '=' in a value, an instruction or a comment
             // would refuse a sheet that has to be read.
             return package(f, "",
                            rows("", "<row r=\"4\" spans=\"" + QString("=").repeated(1500) + "\">" +
                                         cell("", "A4", "1") + cell("", "B4", "2.5") + cell("", "C4", "Cajas") + "</row>"),
                            "<?nota " + QString("b=2 ").repeated(1500) + "?><!-- " + QString("a=1 ").repeated(1500) +
                                "-->");
         },
         ""},
        // A relationship's target is a path from the workbook's folder, or from the root.
        {"the sheet named from above the workbook's folder",
         [](const QString& f) { return package(f, "", rows("", goodRecord("")), {}, 0, target("../xl/worksheets/sheet1.xml")); },
         ""},
        {"the sheet named from the package's root",
         [](const QString& f) { return package(f, "", rows("", goodRecord("")), {}, 0, target("/xl/worksheets/sheet1.xml")); },
         ""},
        {"the sheet named outside the package",
         [](const QString& f) { return package(f, "", rows("", goodRecord("")), {}, 0, target("../../worksheets/sheet1.xml")); },
         "la hoja 'Hoja1' apunta a '../../worksheets/sheet1.xml', fuera del libro."},
        {"a zip bomb of blanks",
         [](const QString& f) { return package(f, "", rows("", goodRecord("")), QString(), qint64(64) << 20); },
         "la parte 'xl/worksheets/sheet1.xml' crece"},
    };
    // SCOPED_TRACE names the case on every failure inside this loop body.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::Boxes::Reset();
        frmImportExcelStatus::Unload();
        const auto before = stored();
        // The pointer difference is the case's index, so each case writes its own file,
        // hostil0.xlsx, hostil1.xlsx and so on.
        choose(c.write(file(QString("hostil%1.xlsx").arg(&c - cases.data()))));
        // The import asks for the workbook exactly once per run, whether the workbook is then read
        // or refused.
        const int asked = engine.asked;
        ImportarExcel(nullptr, 0);
        EXPECT_EQ(engine.asked, asked + 1);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_TRUE(frmImportExcelStatus::IsLoaded());
            // Null guards let a missing list or waybill fail the expectation below instead of
            // crashing the test.
            auto docs = frmImportExcelStatus::IsLoaded() ? frmImportExcelStatus::Instance()->CartaPortes() : nullptr;
            auto doc = docs ? docs->Item(1) : nullptr;
            EXPECT_TRUE(doc && doc->Mercancias()->Count() == 1 && doc->Mercancias()->Item(1)->Cantidad == 2.5 &&
                        doc->Mercancias()->Item(1)->Descripcion == "Cajas");
            continue;
        }
        // A refused workbook shows exactly one box, loads no status list and leaves every counted
        // table as it was.
        EXPECT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(kRefused + c.refusal)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(HostileTest, ACellHoldingAnErrorValueFailsOnlyItsWaybill) {
    // Row 4 (ID 1) holds #N/A in B4 and row 5 holds ID 2 with quantity 3 "Bultos", so one bad cell
    // must fail waybill ID1 and leave ID 2 imported.
    const QString path = package(file("error.xlsx"), "",
                                 rows("", record("", cell("", "A4", "1") +
                                                         "<c r=\"B4\" t=\"e\"><v>#N/A</v></c>" + cell("", "C4", "Cajas")) +
                                              "<row r=\"5\">" + cell("", "A5", "2") + cell("", "B5", "3") +
                                              cell("", "C5", "Bultos") + "</row>"));
    choose(path);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* status = frmImportExcelStatus::Instance();
    status->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(status->Fallidos().value("ID1"),
              "Hoja 'Hoja1', fila 4, columna B 'Cantidad' (Mercancias / Mercancia): la celda B4 contiene el error #N/A.");
    // Column 2 of the status list holds one state per waybill, in row order.
    const QStringList errores = rowTexts(status->List(), 2);
    ASSERT_EQ(errores.size(), 2);
    EXPECT_EQ(errores[0], "No importado");
    EXPECT_TRUE(errores[1].endsWith(" Errores"));  // the second waybill was imported and checked
}

// ---- A workbook reads as the user sees it, or is refused saying why

const QString O = "Ubicaciones|Ubicacion Origen|", DO = "Ubicaciones|Domicilio Origen|", M = "Mercancias|Mercancia|";
// Columns A to L.
const QStringList kShown = {"Documento|General|ID", O + "Fecha Salida", O + "Hora Salida", DO + "Municipio",
                            DO + "Colonia",         DO + "Localidad",   M + "Cantidad",    M + "Descripcion",
                            M + "FraccionArancelaria", M + "NumPiezas", DO + "CP",       M + "BienesTransp"};
// The 1-based column of a header in kShown, so at(O + "Fecha Salida") is 2 (column B); a header
// not in the list gives 0.
int at(const QString& header) { return int(kShown.indexOf(header)) + 1; }

// The header in rows 1 to 3, and a record of ID 1 in `row` (a departure, a box of goods).
void shownSheet(Xlsx& x, int row = 4, const QString& goods = "Cajas") {
    // Rows 1 to 3 carry section, group and field of each of the 12 columns, A to L.
    for (int c = 0; c < kShown.size(); ++c)
        for (int r = 0; r < 3; ++r) x.Text(r + 1, c + 1, kShown[c].split('|')[r]);
    // A row below 4 writes the header alone, which "the header without records" uses by passing 0.
    if (row < 4) return;
    // ID 1 goes in column A; the date is text "05/03/2024" and reads as 5 March, which cases that
    // expect "2024-03-05 00:00" rely on.
    x.Number(row, 1, 1);
    x.Text(row, at(O + "Fecha Salida"), "05/03/2024");
    x.Number(row, at(M + "Cantidad"), 1);
    x.Text(row, at(M + "Descripcion"), goods);
}

// A writer of the header and its record, changed by `change`.
std::function<QString(const QString&)> changed(std::function<void(Xlsx&)> change) {
    // The standard sheet is written before change runs, so a case only overwrites the cells it is
    // about.
    return [change](const QString& f) {
        Xlsx x(f);
        shownSheet(x);
        change(x);
        return x.Save();
    };
}

// The same header as a raw package's rows, and a record whose cells are `cells`.
QString shownHeader(const QString& cells) {
    QString out;
    for (int r = 1; r <= 3; ++r) {
        out += QString("<row r=\"%1\">").arg(r);
        // ColumnName(c + 1) plus the row number gives the references A1 to L3, matching the cells
        // shownSheet writes through the Xlsx writer.
        for (int c = 0; c < kShown.size(); ++c)
            out += cell("", excel::ColumnName(c + 1) + QString::number(r), kShown[c].split('|')[r - 1]);
        out += "</row>";
    }
    return out + record("", cells);
}
// A record of ID 1 and one box of goods whose other cells are `cells`.
QString shownRows(const QString& cells) {
    // Column G is Cantidad and H is Descripcion in kShown, so these cells give ID 1 one box of
    // goods; the extra cells are appended to the same record.
    return shownHeader(cell("", "A4", "1") + cell("", "G4", "1") + cell("", "H4", "Cajas") + cells);
}

QString when(clsCartaPorte& d) {
    // Item(1) returns null when the waybill has no location, and the function then returns "sin
    // origen" instead of dereferencing it.
    auto u = d.Ubicaciones()->Item(1);
    return u ? u->FechaHoraSalidaLlegada.toString("yyyy-MM-dd HH:mm") : "sin origen";
}
QString goods(clsCartaPorte& d) {
    auto m = d.Mercancias()->Item(1);
    return m ? m->Descripcion : "sin mercancías";
}

// A writer of a zip of the given parts (name, text).
std::function<QString(const QString&)> zipOf(const QList<QPair<QString, QString>>& parts) {
    // Writes exactly the given parts and nothing else, so a case controls which workbook parts are
    // present or missing.
    return [parts](const QString& f) {
        PackageSpec pk;
        for (const auto& [name, text] : parts) {
            pk.Begin(name);
            pk.Text(text);
        }
        return RunWriter({"--package", f}, pk.Spec(), f);
    };
}

// The refusal of a formula whose stored result the workbook declares stale, as the
// status list ends it.
QString stale(const QString& cell) {
    // Ends the text a refused stale formula shows in the status list; the cell reference is the
    // only part that varies.
    return "la celda " + cell + " tiene una fórmula cuyo valor guardado no vale: el libro pide calcular de nuevo sus "
           "fórmulas al abrirlo; guarde el libro en Excel antes de importarlo.";
}
// A package whose workbook says fullCalcOnLoad="`full`".
Extras calc(const QString& full) {
    // Only fullCalcOnLoad varies between cases; "true" makes a stored result refused and "0" lets
    // it be read.
    Extras e;
    e.calcPr = "<calcPr calcId=\"124519\" fullCalcOnLoad=\"" + full + "\"/>";
    return e;
}

// A case of what the user sees: its writer, how to read the first waybill, and the outcome text
// that outcome() must return.
struct Shown {
    const char* name;
    std::function<QString(const QString& path)> write;
    std::function<QString(clsCartaPorte&)> read;
    // The first waybill's reading; "No importado: " and the status list's reason; "Caja: "
    // and the box's text.
    QString expected;
};

TEST_F(HostileTest, WorkbooksReadAsTheUserSeesThemOrAreRefused) {
    const QString row4 = "Hoja 'Plantilla', fila 4, columna ";
    const QString dated = "<c r=\"B4\" s=\"1\"><v>43894</v></c>";  // 05/03/2024 counted from 1904
    // Declares the 1904 date system and gives style 1 the built-in date format 14, so B4 with
    // s="1" is a date cell while the bare serial of the next case is a plain number.
    const Extras in1904{"<workbookPr date1904=\"1\"/>",
                        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>", {}, false};
    const std::vector<Shown> cases = {
        {"digits written as text in a date column",
         changed([](Xlsx& x) {
             // Six digits written as text are refused in a date column and not guessed as ddmmyy.
             x.Text(4, at(O + "Fecha Salida"), "050324");
         }),
         when,
         "No importado: " + row4 +
             "B 'Fecha Salida' (Ubicaciones / Ubicacion Origen): el texto '050324' no es una fecha: son dígitos escritos "
             "como texto; escriba la fecha como dd/mm/aaaa."},
        {"a date of the 1904 system",
         [&](const QString& f) { return package(f, "", shownRows(dated), QString(), 0, in1904); }, when,
         "2024-03-05 00:00"},
        {"a serial of the 1904 system in a number cell",
         [&](const QString& f) { return package(f, "", shownRows("<c r=\"B4\"><v>43894</v></c>"), QString(), 0, in1904); },
         when, "2024-03-05 00:00"},
        {"codes shown with their leading zeros",
         changed([](Xlsx& x) {
             // Each number is read as its format shows it: 14 formatted "000" gives "014", 1
             // formatted "0000" gives "0001".
             x.Number(4, at(DO + "Municipio"), 14, "000");
             x.Number(4, at(DO + "Colonia"), 1, "0000");
             x.Number(4, at(DO + "Localidad"), 1, "00");
             x.Number(4, at(M + "FraccionArancelaria"), 102290100, "0000000000");
         }),
         [](clsCartaPorte& d) {
             auto a = d.Ubicaciones()->Item(1)->Domicilio();
             return QStringList{a->MunicipioCode, a->ColoniaCode, a->LocalidadCode,
                                d.Mercancias()->Item(1)->FraccionArancelaria}
                 .join(' ');
         },
         "014 0001 01 0102290100"},
        {"IDs that are no whole numbers",
         [](const QString& f) {
             // IDs 1.5, 2 and 2.5 in rows 4 to 6; the first non-whole ID, in row 4, stops the
             // whole import with a box and not only its waybill.
             Xlsx x(f);
             shownSheet(x);
             shownSheet(x, 5);
             shownSheet(x, 6);
             x.Number(4, 1, 1.5);
             x.Number(5, 1, 2);
             x.Number(6, 1, 2.5);
             return x.Save();
         },
         goods, "Caja: " + row4 + "A 'ID' (Documento / General): el ID '1.5' no es un número entero de documento."},
        {"a hidden first sheet",
         [](const QString& f) {
             Xlsx x(f);
             // A "sheet" line starts a new sheet, and a third tab field marks it hidden; with the
             // first sheet hidden, the visible "Cargas" is read, giving "Visible".
             x.Raw("sheet\tOculta\thidden\n");
             shownSheet(x, 4, "Oculto");
             x.Raw("sheet\tCargas\n");
             shownSheet(x, 4, "Visible");
             return x.Save();
         },
         goods, "Visible"},
        {"the template's sheet after another",
         [](const QString& f) {
             Xlsx x(f);
             // A notes sheet comes first; the sheet named Plantilla after it is still the one
             // read, giving "Cajas".
             x.Raw("sheet\tNotas\n");
             x.Text(1, 1, "Instrucciones de llenado");
             x.Raw("sheet\tPlantilla\n");
             shownSheet(x);
             return x.Save();
         },
         goods, "Cajas"},
        {"a formula whose value was never stored",
         [](const QString& f) {
             // The G4 formula has no stored value, so the waybill fails and is not read as an
             // empty quantity.
             return package(f, "", shownHeader(cell("", "A4", "1") + "<c r=\"G4\"><f>2*3</f></c>" + cell("", "H4", "Cajas")));
         },
         goods,
         "No importado: Hoja 'Hoja1', fila 4, columna G 'Cantidad' (Mercancias / Mercancia): la celda G4 tiene una "
         "fórmula sin valor calculado; guarde el libro en Excel antes de importarlo."},
        {"a package with two parts of one name",
         [](const QString& f) {
             // The last Extras field asks the writer to store the sheet part twice under one name.
             return package(f, "", shownRows(cell("", "G4", "1")), QString(), 0, Extras{{}, {}, {}, true});
         },
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\n" + kRefused +
             "el paquete tiene dos partes con el nombre 'xl/worksheets/sheet1.xml'; un libro de Excel nunca repite una "
             "parte."},
        {"the header without records",
         [](const QString& f) {
             Xlsx x(f);
             // Header only; the file is mostrado9.xlsx because this is case 9 of the list, and the
             // box names that file.
             shownSheet(x, 0);
             return x.Save();
         },
         goods,
         "Caja: La hoja 'Plantilla' del libro 'mostrado9.xlsx' tiene los encabezados de la plantilla pero ningún "
         "registro desde la fila 4. No se importó ningún documento."},
        {"pieces with a fraction",
         changed([](Xlsx& x) {
             // Pieces must be whole, so the text "2.5" is refused and not truncated to 2.
             x.Text(4, at(M + "NumPiezas"), "2.5");
         }),
         goods, "No importado: " + row4 + "J 'NumPiezas' (Mercancias / Mercancia): el texto '2.5' no es un número entero."},
        {"a workbook encrypted with a password",
         [](const QString& f) {
             // The "--ole" mode writes a compound file; EncryptionInfo and EncryptedPackage
             // streams are how a password-protected workbook is stored.
             Xlsx x(f, "--ole");
             x.Raw("stream\tEncryptionInfo\nclave\nstream\tEncryptedPackage\ncifrado\n");
             return x.Save();
         },
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl libro '<libro>' está protegido con contraseña. Ábralo en "
         "Excel, quite la contraseña (Archivo > Información > Proteger libro) y guárdelo antes de importarlo."},
        {"an hour shown as 24:00",
         changed([](Xlsx& x) {
             // The value 1 is one whole day, which "[h]:mm" shows as 24:00, and that is refused as
             // an hour.
             x.Number(4, at(O + "Hora Salida"), 1, "[h]:mm");
         }),
         when,
         "No importado: " + row4 + "C 'Hora Salida' (Ubicaciones / Ubicacion Origen): el texto '24:00:00' no es una hora."},
        // A date cell's own time counts when the hour column is empty.
        {"a date-time cell with the hour empty",
         changed([](Xlsx& x) {
             // The date cell carries 10:30 under a format that shows it, and with the hour column
             // empty that time is the one read.
             x.Date(4, at(O + "Fecha Salida"), corvane::CivilDateTime(QDate(2024, 3, 5), QTime(10, 30)), "dd/mm/yyyy hh:mm");
         }),
         when, "2024-03-05 10:30"},
        {"a date-time written as text with the hour empty",
         changed([](Xlsx& x) { x.Text(4, at(O + "Fecha Salida"), "05/03/2024 10:30"); }), when, "2024-03-05 10:30"},
        // A code column's number is padded, never rounded into another code.
        {"a postal code with decimals",
         changed([](Xlsx& x) { x.Number(4, at(DO + "CP"), 7600.6); }), goods,
         "No importado: " + row4 +
             "K 'CP' (Ubicaciones / Domicilio Origen): el texto '7600.6' no es un código: es un número con decimales."},
        {"a municipality with decimals written as text",
         changed([](Xlsx& x) { x.Text(4, at(DO + "Municipio"), "14.5"); }), goods,
         "No importado: " + row4 +
             "D 'Municipio' (Ubicaciones / Domicilio Origen): el texto '14.5' no es un código: es un número con decimales."},
        {"a product key with decimals",
         changed([](Xlsx& x) { x.Number(4, at(M + "BienesTransp"), 24101500.5); }), goods,
         "No importado: " + row4 +
             "L 'BienesTransp' (Mercancias / Mercancia): el texto '24101500.5' no es un código: es un número con "
             "decimales."},
        // A goods row whose quantity is not above zero loses no goods in silence.
        {"a negative quantity on a goods row",
         changed([](Xlsx& x) { x.Number(4, at(M + "Cantidad"), -2); }), goods,
         "No importado: " + row4 +
             "G 'Cantidad' (Mercancias / Mercancia): la cantidad '-2' no es mayor que cero, y la fila tiene datos de la "
             "mercancía en la columna H 'Descripcion' (Mercancias / Mercancia). Escriba una cantidad mayor que cero, o "
             "deje vacíos los datos de la mercancía."},
        {"an empty quantity on a goods row",
         [](const QString& f) {
             // Quantity G4 is empty while J4 (NumPiezas) holds 3, so the row has goods data and
             // the empty quantity refuses the waybill.
             return package(f, "", shownHeader(cell("", "A4", "1") + cell("", "H4", "Cajas") + cell("", "J4", "3")));
         },
         goods,
         "No importado: Hoja 'Hoja1', fila 4, columna G 'Cantidad' (Mercancias / Mercancia): la cantidad está vacía, y "
         "la fila tiene datos de la mercancía en la columna H 'Descripcion' (Mercancias / Mercancia). Escriba una "
         "cantidad mayor que cero, o deje vacíos los datos de la mercancía."},
        {"a zero quantity on a row without goods",
         [](const QString& f) {
             Xlsx x(f);
             // The description is empty text and the quantity is 0, so the row has no goods data
             // and the waybill is read with no goods, not refused.
             shownSheet(x, 4, "");
             x.Number(4, at(M + "Cantidad"), 0);
             return x.Save();
         },
         [](clsCartaPorte& d) { return when(d) + " " + goods(d); }, "2024-03-05 00:00 sin mercancías"},
        {"two columns of one field",
         changed([](Xlsx& x) {
             const QStringList names = (DO + "Municipio").split('|');
             // Column kShown.size() + 1 is 13 (M), repeating the Municipio header of column D, so
             // the import cannot pick one column and refuses the whole workbook.
             for (int r = 0; r < 3; ++r) x.Text(r + 1, kShown.size() + 1, names[r]);
         }),
         goods,
         "Caja: Las columnas D y M de la hoja 'Plantilla' nombran el mismo campo 'Municipio' (Ubicaciones / Domicilio "
         "Origen) en las filas 1 a 3; no se sabe cuál de las dos leer. Quite o renombre una de ellas. No se importó "
         "nada."},
        // A zip that is no workbook, and a cell of column A holding an error.
        {"a Word document renamed .xlsx",
         zipOf({{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                {"word/document.xml",
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"}}),
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl archivo '<libro>' no es un libro de Excel: es un archivo "
         "comprimido (zip) sin la parte 'xl/workbook.xml' que todo libro lleva."},
        {"a zipped text",
         zipOf({{"notas.txt", "Embarques de marzo"}}),
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl archivo '<libro>' no es un libro de Excel: es un archivo "
         "comprimido (zip) sin la parte 'xl/workbook.xml' que todo libro lleva."},
        // LibreOffice's own format, chosen in place of the .xlsx it can save.
        {"an OpenDocument sheet",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml", "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}}),
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl archivo '<libro>' es una hoja de cálculo de OpenDocument "
         "(.ods), no un libro de Excel. Ábralo en LibreOffice o en Excel, guárdelo como libro de Excel (.xlsx) e "
         "impórtelo de nuevo."},
        // A workbook cut short, or left without the part that names its sheets, is damaged.
        {"a workbook cut short",
         [](const QString& f) {
             Xlsx x(f);
             shownSheet(x);
             QFile file(x.Save());
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             // Halving the file cuts off the end of the zip, where its central directory sits, so
             // the file no longer opens as a zip at all.
             file.resize(file.size() / 2);
             return f;
         },
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl archivo '<libro>' está dañado o incompleto: es un archivo "
         "comprimido (zip) cuyo índice de partes, que va al final, falta o no se puede leer; así queda un archivo "
         "cortado al copiarlo o descargarlo. Pida el archivo completo, o ábralo en Excel y guárdelo de nuevo."},
        {"a workbook without the part naming its sheets",
         zipOf({{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kMain + "\"><sheetData/></worksheet>"}}),
         goods,
         "Caja: No se pudo abrir el archivo de Excel.\nEl archivo '<libro>' es un libro de Excel dañado o incompleto: "
         "tiene partes de un libro (como 'xl/worksheets/sheet1.xml'), pero le falta 'xl/workbook.xml', la que nombra "
         "sus hojas. Pida el archivo completo, o ábralo en Excel y guárdelo de nuevo."},
        {"an ID cell holding #REF!",
         [](const QString& f) {
             // An error in the ID cell stops the whole import with a box, since without the ID the
             // row cannot be assigned to any waybill.
             return package(f, "", shownHeader("<c r=\"A4\" t=\"e\"><v>#REF!</v></c>" + cell("", "H4", "Cajas")));
         },
         goods,
         "Caja: Hoja 'Hoja1', fila 4, columna A 'ID' (Documento / General): no se puede leer el ID del documento: la "
         "celda A4 contiene el error #REF!."},
        // XlsxWriter (and pandas through it) stores 0 for every formula and marks the
        // workbook to compute them on opening; so does the libxlsxwriter the tests write with.
        {"a formula's stored 0 in a workbook that computes its formulas on opening",
         changed([](Xlsx& x) {
             // The writer stores 0 as the formula's result and marks the workbook to compute on
             // opening, so that stored 0 must not be read as the quantity.
             x.Formula(4, at(M + "Cantidad"), "=5*2", 0);
         }),
         goods, "No importado: " + row4 + "G 'Cantidad' (Mercancias / Mercancia): " + stale("G4")},
        {"a formula's stored text in the same",
         changed([](Xlsx& x) {
             x.FormulaText(4, at(M + "Descripcion"), "=\"Ca\"&\"jas\"", "Cajas");
         }),
         goods, "No importado: " + row4 + "H 'Descripcion' (Mercancias / Mercancia): " + stale("H4")},
        {"a formula's stored result, the workbook asking for it to be computed",
         [](const QString& f) {
             // The stored 2 is present, but fullCalcOnLoad="true" says it may be stale, so I4 is
             // refused.
             return package(f, "", shownRows("<c r=\"I4\"><f>A4*2</f><v>2</v></c>"), QString(), 0, calc("true"));
         },
         goods, "No importado: Hoja 'Hoja1', fila 4, columna I 'FraccionArancelaria' (Mercancias / Mercancia): " + stale("I4")},
        {"a formula's stored result, the workbook not asking for it to be computed",
         [](const QString& f) {
             // With fullCalcOnLoad="0" the stored text result is read as is; &amp; is the escaped
             // ampersand of the formula text.
             return package(f, "", shownRows("<c r=\"I4\" t=\"str\"><f>\"0102\"&amp;\"290100\"</f><v>0102290100</v></c>"),
                            QString(), 0, calc("0"));
         },
         [](clsCartaPorte& d) { return d.Mercancias()->Item(1)->FraccionArancelaria; }, "0102290100"},
    };
    // Files are named mostrado<index>.xlsx after the case's position, which the header-only case's
    // expected text depends on.
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.write(file(QString("mostrado%1.xlsx").arg(&c - cases.data()))), c.read), c.expected);
    }
}

// Sheets in order, each ("NAME" or "NAME<TAB>hidden", goods) with the header and a record.
std::function<void(Xlsx&)> sheets(const QList<QPair<QString, QString>>& named) {
    // Each pair adds a sheet with the header and a record of ID 1 whose goods description names
    // the sheet, so the reading shows which sheet was read.
    return [named](Xlsx& x) {
        for (const auto& [name, goods] : named) {
            x.Raw("sheet\t" + name + "\n");
            shownSheet(x, 4, goods);
        }
    };
}

// The same workbook saved as .xls and as .xlsx gives the same waybills or the same
// refusals: a formula's stored result, booleans as no number, error values refused naming
// their cell, number formats and hidden sheets.
TEST_F(HostileTest, TheSameWorkbookAsXlsAndAsXlsxReadsTheSame) {
    const QString row4 = "Hoja 'Plantilla', fila 4, columna ";
    // Count of the first waybill's goods lines followed by the first line's description; "1 Cajas"
    // shows that row 5 did not join waybill 1.
    const auto lines = [](clsCartaPorte& d) {
        return QString::number(d.Mercancias()->Count()) + " " + goods(d);
    };
    const auto quantity = [](clsCartaPorte& d) { return QString::number(d.Mercancias()->Item(1)->Cantidad); };
    const auto twoTemplates = [](const QString& names) {
        // The refusal when two sheets could each be the template; names lists the two sheets as
        // the expected text words them.
        return "Caja: No se pudo abrir el archivo de Excel.\nEl libro tiene 2 hojas que pueden ser la plantilla de "
               "importación: " + names + ". No se sabe cuál leer. Deje una sola hoja llamada 'Plantilla' (cambie el "
               "nombre de las otras o bórrelas) e importe el libro de nuevo.";
    };
    const auto afterBlank = [](int row) {
        // The refusal when a row after blank row 5 holds data; row is the first such row, for
        // example 6 or 9.
        return QString("Caja: Hoja 'Plantilla', fila 5: la fila está vacía y termina los registros, pero la fila %1 tiene "
                       "datos. Quite las filas vacías entre los registros. No se importó nada.")
            .arg(row);
    };
    // A case run once per file format, expecting the same outcome from each.
    struct Both {
        const char* name;
        std::function<void(Xlsx&)> write;
        std::function<QString(clsCartaPorte&)> read;
        QString expected;  // as in WorkbooksReadAsTheUserSeesThemOrAreRefused
        // Error cells: the .xlsx writer has none; formulas: it marks them to be computed
        // on opening (refused, see WorkbooksReadAsTheUserSeesThemOrAreRefused).
        bool xlsOnly = false;
    };
    const std::vector<Both> cases = {
        {"a formula's stored number as the quantity",
         [](Xlsx& x) {
             shownSheet(x);
             // The formula's stored result, 10, is read as the quantity in the .xls.
             x.Formula(4, at(M + "Cantidad"), "=5*2", 10);
         },
         quantity, "10", true},
        // Read as empty, the second ID would merge the second waybill into the first.
        {"a formula's stored number as the next ID",
         [](Xlsx& x) {
             shownSheet(x);
             shownSheet(x, 5, "Bultos");
             // The stored 2 keeps row 5 as waybill 2, so the first waybill still has its one line
             // "Cajas".
             x.Formula(5, 1, "=A4+1", 2);
         },
         lines, "1 Cajas", true},
        {"a formula's stored text",
         [](Xlsx& x) {
             shownSheet(x, 4, "");
             x.FormulaText(4, at(M + "Descripcion"), "=\"Ca\"&\"jas\"", "Cajas");
         },
         goods, "Cajas", true},
        {"a boolean as the quantity",
         [](Xlsx& x) {
             shownSheet(x);
             // A boolean is read as its shown text VERDADERO and refused as no number, in both
             // formats.
             x.Bool(4, at(M + "Cantidad"), true);
         },
         goods, "No importado: " + row4 + "G 'Cantidad' (Mercancias / Mercancia): el texto 'VERDADERO' no es un número."},
        {"#N/A as the quantity",
         [](Xlsx& x) {
             shownSheet(x);
             x.Error(4, at(M + "Cantidad"), "#N/A");
         },
         goods, "No importado: " + row4 + "G 'Cantidad' (Mercancias / Mercancia): la celda G4 contiene el error #N/A.", true},
        {"#DIV/0! as the postal code",
         [](Xlsx& x) {
             shownSheet(x);
             x.Error(4, at(DO + "CP"), "#DIV/0!");
         },
         goods, "No importado: " + row4 + "K 'CP' (Ubicaciones / Domicilio Origen): la celda K4 contiene el error #DIV/0!.",
         true},
        {"#NULL! as the ID",
         [](Xlsx& x) {
             shownSheet(x);
             x.Error(4, 1, "#NULL!");
         },
         goods,
         "Caja: " + row4 + "A 'ID' (Documento / General): no se puede leer el ID del documento: la celda A4 contiene el "
                           "error #NULL!.",
         true},
        {"a date cell with its time and the hour empty",
         [](Xlsx& x) {
             shownSheet(x);
             x.Date(4, at(O + "Fecha Salida"), corvane::CivilDateTime(QDate(2024, 3, 5), QTime(10, 30)));
         },
         when, "2024-03-05 10:30"},
        {"codes shown with their leading zeros",
         [](Xlsx& x) {
             shownSheet(x);
             x.Number(4, at(DO + "Municipio"), 14, "000");
             x.Number(4, at(DO + "Colonia"), 1, "0000");
             x.Number(4, at(M + "FraccionArancelaria"), 102290100, "0000000000");
         },
         [](clsCartaPorte& d) {
             auto a = d.Ubicaciones()->Item(1)->Domicilio();
             return QStringList{a->MunicipioCode, a->ColoniaCode, d.Mercancias()->Item(1)->FraccionArancelaria}.join(' ');
         },
         "014 0001 0102290100"},
        {"a hidden first sheet", sheets({{"Oculta\thidden", "Oculto"}, {"Cargas", "Visible"}}), goods, "Visible"},
        // Two sheets that could each be the template: which one the clerk means is a guess.
        {"a hidden sheet of the template's name", sheets({{"Cargas", "Visible"}, {"Plantilla\thidden", "Oculto"}}), goods,
         twoTemplates("'Cargas' (la primera hoja visible) y 'Plantilla' (oculta)")},
        {"a copy of the template before it", sheets({{"Plantilla (2)", "Nuevo"}, {"Plantilla", "Viejo"}}), goods,
         twoTemplates("'Plantilla (2)' y 'Plantilla'")},
        {"the template's copy after a sheet of notes", sheets({{"Notas", "Notas"}, {"PLANTILLA_2", "Copia"}}), goods,
         "Copia"},
        // The spreadsheet finds a sheet by its name whatever its case.
        {"the template's sheet named in lower case",
         [](Xlsx& x) {
             // The sheet named in lower case is still taken as the template behind a notes sheet.
             x.Raw("sheet\tNotas\n");
             x.Text(1, 1, "Instrucciones de llenado");
             x.Raw("sheet\tplantilla\n");
             shownSheet(x);
         },
         goods, "Cajas"},
        // Waybills after a blank row are never dropped in silence.
        {"a record after a blank row",
         [](Xlsx& x) {
             shownSheet(x);
             // Records in rows 4 and 6 leave row 5 blank; the data in row 6 refuses the whole
             // import instead of reading row 4 alone.
             shownSheet(x, 6, "Bultos");
             x.Number(6, 1, 2);
         },
         goods, afterBlank(6)},
        {"an ID alone after a blank row",
         [](Xlsx& x) {
             shownSheet(x);
             // Only the ID in row 9, with rows 5 to 8 blank, is enough to refuse.
             x.Number(9, 1, 2);
         },
         goods, afterBlank(9)},
        {"a text beyond the template's columns after a blank row",
         [](Xlsx& x) {
             shownSheet(x);
             // Column kShown.size() + 2 is 14 (N), outside the template's columns, so this text
             // after a blank row does not refuse and "Cajas" is read.
             x.Text(7, kShown.size() + 2, "nota");
         },
         goods, "Cajas"},
    };
    for (const Both& c : cases)
        for (const QString mode : {"", "--xls"}) {
            // xlsOnly cases skip the .xlsx run: the empty mode is the .xlsx writer, and "--xls"
            // the .xls one.
            if (c.xlsOnly && mode.isEmpty()) continue;
            SCOPED_TRACE(std::string(c.name) + (mode.isEmpty() ? " (.xlsx)" : " (.xls)"));
            // One file per case and format, ambos<index>.xlsx or ambos<index>.xls.
            Xlsx x(file(QString("ambos%1.%2").arg(&c - cases.data()).arg(mode.isEmpty() ? "xlsx" : "xls")), mode);
            c.write(x);
            EXPECT_EQ(outcome(x.Save(), c.read), c.expected);
        }
}

// A sheet longer than the rows kept is read again from its start when an earlier row is
// asked for; header rows stay.
TEST_F(ExcelTest, RowsLetGoAreReadAgain) {
    Xlsx x(file("largo.xlsx"));
    // Row r of column B holds "fila r", so each read shows which row it came from.
    for (int r = 1; r <= 400; ++r) x.Text(r, 2, QString("fila %1").arg(r));
    const QString path = x.Save();
    auto small = excel::OpenXlsx(path, 1);  // keeps one row besides the header
    // Reads go back and forth (350, then 2, then 10) past the one kept row, so earlier rows must
    // be read again from the start; row 1 stays as a header row.
    for (int r : {350, 2, 10, 400, 5, 399, 1})
        EXPECT_EQ(small->CellText(r, 2), QString("fila %1").arg(r)) << r;
    // Row 401 lies past the sheet and reads as empty text.
    EXPECT_EQ(small->CellText(401, 2), "");
}

// What a run keeps is bounded: past a limit the read stops with the reason.
TEST_F(ExcelTest, ARunPastItsLimitsIsRefused) {
    // Three identical record lines with ID 1 fill rows 4 to 6 as one waybill of three goods lines.
    const QStringList header = {"Documento|General|ID", "Mercancias|Mercancia|Cantidad", "Mercancias|Mercancia|Descripcion"};
    const Row line{{"ID", "1"}, {"Mercancias|Mercancia|Cantidad", "1"}, {"Mercancias|Mercancia|Descripcion", "Cajas"}};
    struct Limit {
        const char* name;
        excel::ReadLimits limits;
        QString error;
    } cases[] = {
        {"record rows", {2, 100, 1000},
         "La hoja 'Plantilla' tiene más de 2 registros (filas 4 a 5). No se importó nada; importe el libro en partes de "
         "hasta 2 registros."},
        {"goods lines of one waybill", {100, 2, 1000},
         "Hoja 'Plantilla', fila 6: el documento 1 pasa de 2 mercancías, más de las que lleva un transporte. No se "
         "importó nada; revise el ID de las filas."},
        {"characters of text", {100, 100, 8},
         "Los textos de la hoja 'Plantilla' pasan de 8 caracteres en la fila 5. No se importó nada; importe el libro en "
         "partes."},
    };
    // The book is opened once and read with each limit in turn.
    auto book = excel::OpenWorkbook(WriteTemplate(file("limites.xlsx"), header, {line, line, line}));
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every read must throw; reaching the next line records a failure, and the thrown text
            // must be the limit's reason.
            excel::LeerCartaPortes(*book, nullptr, nullptr, c.limits);
            ADD_FAILURE() << "read";
        } catch (const corvane::RuntimeError& e) {
            EXPECT_EQ(e.Description(), c.error);
        }
    }
}

// A writer of one of the small files whose cost is measured.
std::function<QString(const QString&)> costly(const CostlyBook& book) {
    // The writer's arguments end with the destination path, and its input is the book's own
    // description.
    return [book](const QString& f) { return RunWriter(book.args + QStringList{f}, book.input, f); };
}

// Small files that declare or repeat much, each read in a process of its own: refused or
// read, never past 300 MB of memory allocated, touched or not (their time is measured in
// bench_excel).
TEST_F(ExcelTest, SmallFilesThatWouldTakeGigabytesStayUnder300MB) {
    // 32767 characters, the most one cell of Excel holds.
    const QString a = QString(32767, 'A');
    QString shared;  // one row of the ID, a quantity and 998 cells of the one shared text
    shared += "<row><c t=\"inlineStr\"><is><t>1</t></is></c><c t=\"inlineStr\"><is><t>1</t></is></c>";
    // Shared string index 1 is the long text, since index 0 is "Cajas"; 40 rows of 998 references
    // give 39920 cells that, expanded, would hold 1,308,058,640 characters.
    for (int i = 0; i < 998; ++i) shared += "<c t=\"s\"><v>1</v></c>";
    shared += "</row>";
    QString formats;
    // Format ids 200 to 70199, past the 65536 formats the reader accepts.
    for (int i = 0; i < 70000; ++i) formats += QString("<numFmt numFmtId=\"%1\" formatCode=\"000\"/>").arg(i + 200);
    struct Probe {
        const char* name;
        std::function<QString(const QString&)> write;
        QString error;  // what the probe says after "error="; empty: read
        // Peak in MB, compared as peak_kb below; most probes keep the default 300.
        qint64 peakMb = 300;
    } cases[] = {
        {"one long shared text in a thousand cells a row",
         [&](const QString& f) {
             Extras e;
             e.sharedStrings = "<si><t>Cajas</t></si><si><t>" + a + "</t></si>";
             QString body = rows("", goodRecord(""));
             for (int r = 0; r < 40; ++r) body += shared;
             return package(f, "", body, QString(), 0, e);
         },
         ""},
        {"seventy thousand number formats",
         [&](const QString& f) {
             Extras e;
             e.styles = "<numFmts>" + formats + "</numFmts>";
             return package(f, "", rows("", goodRecord("")), QString(), 0, e);
         },
         kRefused + "tiene más de 65536 formatos de número."},
        // Its 19 MB of text held once: some 40 MB besides the process's own 20.
        {"600 long shared texts in the header rows", costly(LongSharedHeader()), "", 85},
        {"an element of 400,000 attributes", costly(ManyAttributes()),
         kRefused + "la parte 'xl/worksheets/sheet1.xml' tiene un elemento con más de 1000 atributos; un libro de Excel "
                    "no lleva tantos."},
        // Read: the reader keeps the cells the sheet has, not the size it declares.
        {"an .xls that declares 65,536 rows by 256 columns", costly(DeclaredHugeXls()), "", 100},
    };
    for (const Probe& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name uses the probe's index in the array.
        const QString path = c.write(file(QString("sonda%1.xlsx").arg(&c - cases)));
        // Each file stays under 1 MiB, so any large cost comes from what the reader does with it
        // and not from its size on disk.
        EXPECT_LT(QFileInfo(path).size(), 1 << 20);
        QProcess probe;
        // The probe runs in its own process so its peak allocation is measured apart from the
        // test's.
        probe.setProcessEnvironment(corvane::test::AllocationTouchingEnvironment());
        probe.start(CORVANE_EXCEL_PROBE, {path});
        ASSERT_TRUE(probe.waitForFinished(120000));
        // The path becomes "<libro>" so the error text matches without the temporary name.
        const QString out = QString::fromUtf8(probe.readAllStandardOutput()).replace(path, "<libro>");
        const auto m = QRegularExpression("peak_kb=(\\d+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(m.captured(1).toLongLong(), c.peakMb * 1024) << out.toStdString();
#endif
        // An empty expected error means a line of exactly "error=" and a newline, the probe's
        // report of a read workbook.
        EXPECT_TRUE(out.contains("error=" + c.error + "\n")) << out.toStdString();
    }
}

// The bomb in a process of its own: refused, and its peak memory far below the file's
// inflated size.
TEST_F(ExcelTest, AZipBombIsRefusedWithoutTakingTheMachine) {
    // The sheet part grows by 400 MiB of blanks, while the file itself must stay under 1 MiB.
    const QString path = package(file("bomba.xlsx"), "", rows("", goodRecord("")), QString(), qint64(400) << 20);
    EXPECT_LT(QFileInfo(path).size(), 1 << 20);
    QProcess probe;
    probe.setProcessEnvironment(corvane::test::AllocationTouchingEnvironment());
    probe.start(CORVANE_EXCEL_PROBE, {path});
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const QRegularExpression peak("peak_kb=(\\d+)");
    const auto m = peak.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own shadow memory and quarantine inflate the peak
    EXPECT_LT(m.captured(1).toLongLong(), 300 * 1024) << out.toStdString();
#endif
    EXPECT_TRUE(out.contains("error=" + kRefused + "la parte 'xl/worksheets/sheet1.xml' crece")) << out.toStdString();
}

}  // namespace
}  // namespace exceltest
