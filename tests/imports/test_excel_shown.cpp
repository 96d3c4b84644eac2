// A workbook's records read as the sheet shows them, .xlsx and .xls alike: a merged range
// says one value once (beside the rows of several waybills, to each; over two fields, two
// lines of one waybill, or header and records, it is refused naming the range), a row of
// parts of transport goes with the figure above it; what a row states that no waybill can keep (data of an item the row
// does not open, a product ID no product has) fails its waybill naming the cell, never
// lost in silence.
#include "ExcelFixture.h"

namespace exceltest {
namespace {

const QString O = "Ubicaciones|Ubicacion Origen|", M = "Mercancias|Mercancia|", F = "FiguraTransporte|";
// Columns A to I.
const QStringList kHeader = {"Documento|General|ID",         O + "Fecha Salida",
                             O + "Nombre Ubicacion",         M + "Cantidad",
                             M + "Descripcion",              M + "ID Producto",
                             F + "TiposFigura|TipoFigura",   F + "TiposFigura|NombreFigura",
                             F + "PartesTransporte|ParteTransporte"};
int at(const QString& field) { return int(kHeader.indexOf(field)) + 1; }

// A record row: its ID, and a box of goods.
void record(Xlsx& x, int row, int id) {
    x.Number(row, 1, id);
    x.Number(row, at(M + "Cantidad"), 1);
    x.Text(row, at(M + "Descripcion"), "Cajas");
}

// The origin's date and name in row 4, each merged down to row `last`.
void mergedOrigin(Xlsx& x, int last) {
    x.Raw(QString("4\t2\tm\t%1\t2\n4\t3\tm\t%1\t3\n").arg(last));
    x.Text(4, at(O + "Fecha Salida"), "05/03/2024");
    x.Text(4, at(O + "Nombre Ubicacion"), "Planta Norte");
}

// Each waybill: its origins (name and date), its figures' parts, its goods' products; or
// why it was not imported.
QString described(const clsCartaPortes& docs, const QMap<QString, QString>& fallidos) {
    QStringList out;
    for (const auto& d : docs) {
        if (fallidos.contains(d->Key)) {
            out << d->Key + ": " + fallidos.value(d->Key);
            continue;
        }
        QStringList parts;
        for (const auto& u : *d->Ubicaciones())
            parts << u->UbicacionNombre + " " + u->FechaHoraSalidaLlegada.toString("dd/MM/yyyy");
        for (const auto& f : *d->FigurasTransporte()) {
            QStringList partes;
            for (const auto& p : *f->PartesTransporte()) partes << p->ParteTransporte;
            parts << "figura " + f->TipoFigura + " [" + partes.join(' ') + "]";
        }
        for (const auto& m : *d->Mercancias())
            if (m->ProductID) parts << "producto " + QString::number(m->ProductID);
        out << d->Key + ": " + parts.join(", ");
    }
    return out.join(" | ");
}

TEST_F(ExcelTest, RecordsReadAsTheSheetShowsThemOrTheirWaybillIsRefused) {
    exec("INSERT INTO orgProduct (ProductName) VALUES ('Cajas')");
    const int32_t product = dl().LastInsertID();
    const QString row5 = "Hoja 'Plantilla', fila 5, columna ";
    const QString date = "B 'Fecha Salida' (Ubicaciones / Ubicacion Origen)";
    // A range over two rows of one waybill: which of its lines the value is for is a guess.
    const auto twoLines = [](int row, const QString& column, const QString& range, int first) {
        return QString("Hoja 'Plantilla', fila %1, columna %2: las celdas combinadas %3 muestran un solo valor en las "
                       "filas %4 y %1 del mismo documento; no se sabe si es de una de ellas o de cada una. Separe las "
                       "celdas en Excel y escriba el valor en cada fila que lo lleve.")
            .arg(row)
            .arg(column, range)
            .arg(first);
    };
    struct Case {
        const char* name;
        std::function<void(Xlsx&)> write;  // after the header and a record of ID 1 in row 4
        QString expected;                  // described(), or "Caja: " and the box's text
    };
    const std::vector<Case> cases = {
        {"origin cells merged over the rows of two waybills",
         [](Xlsx& x) {
             record(x, 5, 2);
             mergedOrigin(x, 5);
         },
         "ID1: Planta Norte 05/03/2024 | ID2: Planta Norte 05/03/2024"},
        {"origin cells merged over the rows of one waybill",
         [](Xlsx& x) {
             record(x, 5, 1);
             mergedOrigin(x, 5);
         },
         "ID1: " + twoLines(5, date, "B4:B5", 4)},
        {"origin cells merged over two rows of one waybill and two of the next",
         [](Xlsx& x) {
             record(x, 5, 1);
             record(x, 6, 2);
             record(x, 7, 2);
             mergedOrigin(x, 7);
         },
         "ID1: " + twoLines(5, date, "B4:B7", 4) + " | ID2: " + twoLines(7, date, "B4:B7", 6)},
        {"a quantity merged down two goods lines of one waybill",
         [](Xlsx& x) {
             record(x, 5, 1);
             x.Raw("4\t4\tm\t5\t4\n");
         },
         "ID1: " + twoLines(5, "D 'Cantidad' (Mercancias / Mercancia)", "D4:D5", 4)},
        {"two fields merged across",
         [](Xlsx& x) {
             x.Text(4, at(O + "Fecha Salida"), "05/03/2024");
             x.Raw("4\t2\tm\t4\t3\n");
         },
         "ID1: Hoja 'Plantilla', fila 4, columna " + date +
             ": las celdas combinadas B4:C4 muestran un solo valor sobre las columnas B a C de la plantilla, que son "
             "campos distintos; no se sabe de cuál es. Separe las celdas en Excel y escriba cada valor en su columna."},
        {"a header cell merged with the record below it",
         [](Xlsx& x) { x.Raw("3\t3\tm\t4\t3\n"); },
         "ID1: Hoja 'Plantilla', fila 4, columna C 'Nombre Ubicacion' (Ubicaciones / Ubicacion Origen): las celdas "
         "combinadas C3:C4 unen el encabezado de la plantilla (filas 1 a 3) con los registros; la celda mostraría un "
         "nombre de campo como su valor. Separe las celdas en Excel."},
        // The ID says which rows are one waybill; merged down them it says so once.
        {"the ID merged down the rows of its waybill",
         [](Xlsx& x) {
             x.Raw("4\t1\tm\t5\t1\n");
             x.Number(5, at(M + "Cantidad"), 1);
             x.Text(5, at(M + "Descripcion"), "Bultos");
         },
         "ID1: "},
        // A title over the header's columns is how the template groups them.
        {"a section title merged over its columns",
         [](Xlsx& x) { x.Raw("1\t4\tm\t1\t6\n2\t4\tm\t2\t6\n"); },
         "ID1: "},
        {"a row of parts of transport under its figure's row",
         [](Xlsx& x) {
             x.Text(4, at(F + "TiposFigura|TipoFigura"), "02");
             x.Text(4, at(F + "PartesTransporte|ParteTransporte"), "PT01");
             x.Number(5, 1, 1);
             x.Text(5, at(F + "PartesTransporte|ParteTransporte"), "PT05, PT06");
         },
         "ID1: figura 02 [PT01 PT05 PT06]"},
        {"parts of transport of no figure",
         [](Xlsx& x) { x.Text(4, at(F + "PartesTransporte|ParteTransporte"), "PT05"); },
         "ID1: Hoja 'Plantilla', fila 4, columna I 'ParteTransporte' (FiguraTransporte / PartesTransporte): el texto "
         "'PT05' no se importa: la fila no tiene 'TipoFigura' (FiguraTransporte / TiposFigura), ni hay una figura en una "
         "fila anterior del documento. Escriba lo que falta, o deje vacía la celda."},
        {"a figure's name without its type",
         [](Xlsx& x) {
             x.Text(4, at(F + "TiposFigura|TipoFigura"), "01");
             record(x, 5, 1);
             x.Text(5, at(F + "TiposFigura|NombreFigura"), "Juan Pérez");
         },
         "ID1: " + row5 +
             "H 'NombreFigura' (FiguraTransporte / TiposFigura): el texto 'Juan Pérez' no se importa: la fila no tiene "
             "'TipoFigura' (FiguraTransporte / TiposFigura). Escriba lo que falta, o deje vacía la celda."},
        {"an origin's name without its date",
         [](Xlsx& x) { x.Text(4, at(O + "Nombre Ubicacion"), "Planta Norte"); },
         "ID1: Hoja 'Plantilla', fila 4, columna C 'Nombre Ubicacion' (Ubicaciones / Ubicacion Origen): el texto "
         "'Planta Norte' no se importa: la fila no tiene 'Fecha Salida' (Ubicaciones / Ubicacion Origen), sin la cual "
         "no hay origen. Escriba lo que falta, o deje vacía la celda."},
        {"a product ID that no product has",
         [](Xlsx& x) { x.Number(4, at(M + "ID Producto"), 99); },
         "ID1: Hoja 'Plantilla', fila 4, columna F 'ID Producto' (Mercancias / Mercancia): el texto '99' no es el ID de "
         "ningún producto."},
        {"a product's ID",
         [product](Xlsx& x) { x.Number(4, at(M + "ID Producto"), product); },
         "ID1: producto " + QString::number(product)},
        // No spreadsheet saves two merged ranges over one cell: which value it shows would
        // be a guess.
        {"merged ranges that overlap",
         [](Xlsx& x) {
             record(x, 5, 1);
             record(x, 6, 1);
             x.Raw("4\t3\tm\t5\t3\n5\t3\tm\t6\t3\n");
         },
         "Caja: El libro '<libro>' tiene celdas combinadas que se superponen (C4:C5 y C5:C6); Excel no guarda un libro "
         "así. Separe esas celdas en Excel e impórtelo de nuevo."},
    };
    for (const Case& c : cases)
        for (const QString mode : {"", "--xls"}) {
            SCOPED_TRACE(std::string(c.name) + (mode.isEmpty() ? " (.xlsx)" : " (.xls)"));
            const QString path = file(QString("mostrado%1.%2").arg(&c - cases.data()).arg(mode.isEmpty() ? "xlsx" : "xls"));
            Xlsx x(path, mode);
            for (int col = 0; col < kHeader.size(); ++col)
                for (int r = 0; r < 3; ++r) x.Text(r + 1, col + 1, kHeader[col].split('|')[r]);
            record(x, 4, 1);
            c.write(x);
            QString got;
            try {
                auto book = excel::OpenWorkbook(x.Save());
                QMap<QString, QString> fallidos;
                auto docs = excel::LeerCartaPortes(*book, &fallidos);
                ASSERT_TRUE(docs);
                got = described(*docs, fallidos);
            } catch (const corvane::RuntimeError& e) {
                got = "Caja: " + e.Description().replace(path, "<libro>");
            }
            EXPECT_EQ(got, c.expected);
        }
}

}  // namespace
}  // namespace exceltest
