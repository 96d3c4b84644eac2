// A text column takes the text the sheet shows: a number cell in it is written digit for
// digit as its number format shows it, or its waybill is refused naming the cell; and the
// document's and the vessel's texts are held to their SAT types and taken in the form the
// SAT writes them.
#include "ExcelFixture.h"
#include "clsAutotransporte.h"
#include "clsDocument.h"
#include "clsTransporteMaritimo.h"

namespace exceltest {
namespace {

const QString kPoliza = "Autotransporte|Seguros|PolizaRespCivil", kPermiso = "Autotransporte|General|NumPermisoSCT",
              kDescripcion = "Mercancias|Mercancia|Descripcion", kLicencia = "FiguraTransporte|TiposFigura|NumLicencia",
              kFolio = "Documento|General|Folio", kExterior = "Ubicaciones|Domicilio Origen|NumeroExterior",
              kSeaPoliza = "TransporteMaritimo|General|NumPolizaSeguro", kFecha = "Ubicaciones|Ubicacion Origen|Fecha Salida";
// Columns A onwards; each record opens every section the cases write in.
const QStringList kHeader = {"Documento|General|ID",
                             "Documento|General|Modulo",
                             kFolio,
                             "Ubicaciones|Ubicacion Origen|Fecha Salida",
                             kExterior,
                             "Mercancias|Mercancia|Cantidad",
                             kDescripcion,
                             "Autotransporte|General|Nombre",
                             kPermiso,
                             kPoliza,
                             "TransporteMaritimo|General|Nombre",
                             kSeaPoliza,
                             "FiguraTransporte|TiposFigura|TipoFigura",
                             kLicencia};
int column(const QString& key) { return int(kHeader.indexOf(key)) + 1; }

// The text the waybill keeps of a field.
QString stored(clsCartaPorte& d, const QString& key) {
    auto goods = d.Mercancias();
    if (key == kPoliza) return goods->Autotransporte()->Seguros()->PolizaRespCivil;
    if (key == kPermiso) return goods->Autotransporte()->NumPermisoSCT;
    if (key == kDescripcion) return goods->Item(1)->Descripcion;
    if (key == kLicencia) return d.FigurasTransporte()->Item(1)->NumLicencia;
    if (key == kFolio) return d.Document()->Folio;
    if (key == kExterior) return d.Ubicaciones()->Item(1)->Domicilio()->NumeroExterior;
    if (key == kSeaPoliza) return goods->TransporteMaritimo()->NumPolizaSeguro;
    if (key == kFecha) return d.Ubicaciones()->Item(1)->FechaHoraSalidaLlegada.toString("dd/MM/yyyy HH:mm");
    return "?";
}

TEST_F(ExcelTest, ANumberInATextColumnIsTheTextItsFormatShows) {
    struct Case {
        const char* what;
        QString key;
        double number;
        const char* format;  // nullptr: General
        QString expected;    // the text stored; or, after "!", the start of the refusal's reason
    };
    const Case cases[] = {
        {"a policy of sixteen digits", kPoliza, 1234567890123456, nullptr, "1234567890123456"},
        {"a permit of a one and fifteen zeros", kPermiso, 1e15, nullptr, "1000000000000000"},
        {"a small fraction", kPermiso, 0.00001, nullptr, "0.00001"},
        {"the largest integer a double keeps whole", kLicencia, 9007199254740991, nullptr, "9007199254740991"},
        {"a street number", kExterior, 5, nullptr, "5"},
        {"a fraction at fifteen digits", kDescripcion, 0.1 + 0.2, nullptr, "0.3"},
        {"decimals a format keeps", kPoliza, 123.4, "0.00", "123.40"},
        {"zeros a format keeps", kDescripcion, 42, "0000000", "0000042"},
        {"a format that rounds", kExterior, 12.5, "0", "13"},
        {"thousands", kLicencia, 1234567, "#,##0", "1,234,567"},
        {"a percent", kFolio, 0.125, "0.0%", "12.5%"},
        {"a literal text before the digits", kSeaPoliza, 1234.5, "\"POL-\"00000", "POL-01235"},
        {"an exponent the format asks for", kDescripcion, 1.5e20, "0.00E+00", "1.50E+20"},
        {"a negative in its own section", kDescripcion, -3.25, "0.0;(0.0)", "(3.3)"},
        {"texts between the digits", kPermiso, 1234, "000-000", "001-234"},
        {"escaped texts between the digits", kLicencia, 123456789, R"(000\-000\-000)", "123-456-789"},
        {"a date's digits", kFolio, 20241231, "0000-00-00", "2024-12-31"},
        {"a fraction", kPoliza, 1.5, "# ?/?", "1 1/2"},
        // The blanks a "?" pads with: at the ends no part of the text, inside it collapsed
        // as the SAT reads its texts.
        {"digits padded with blanks", kExterior, 5, "???", "5"},
        {"decimals padded with blanks", kDescripcion, 1.5, "0.0??", "1.5"},
        {"a fraction padded with blanks", kLicencia, 1234.5, R"(# ??/??)", "1234 1/2"},
        // A date or a time as its format shows it, as every program shows it.
        {"a date under an ISO format", kPermiso, 45000, "yyyy-mm-dd", "2023-03-15"},
        {"a date as digits", kFolio, 45000, "yyyymmdd", "20230315"},
        {"a date with its hour", kDescripcion, 45000.604166666664, "dd/mm/yyyy hh:mm", "15/03/2023 14:30"},
        {"elapsed hours", kDescripcion, 1.5, "[h]:mm", "36:00"},
        // A text section shows no number; a section a condition chooses does.
        {"a text section after", kPoliza, 1234, R"(@" kg")", "1234"},
        {"a text section before", kSeaPoliza, 1234, R"("PZ-"@)", "1234"},
        {"a telephone's format", kLicencia, 5551234, "[<=9999999]###-####;(###) ###-####", "555-1234"},
        // A date column reads the date, whatever its format shows.
        {"a departure's date under a weekday's name", kFecha, 45000.25, "dddd", "15/03/2023 06:00"},
        {"a month's name", kPermiso, 45000, "d-mmm-yy",
         "!la fecha 15/03/2023 no se lee como lo muestra la hoja: su formato 'd-mmm-yy' escribe el nombre del mes o "
         "del día, que cada programa escribe en su idioma."},
        {"a weekday's name", kFolio, 45000, "dddd", "!la fecha 15/03/2023 no se lee como lo muestra la hoja"},
        {"a time cut by one program and rounded by another", kDescripcion, 45000.60486111, "hh:mm",
         "!la fecha 15/03/2023 14:31:00 no se lee como lo muestra la hoja: su formato 'hh:mm' no muestra la fracción "
         "de segundo de este tiempo, que unos programas redondean y otros cortan."},
        {"a fraction each program chooses its own", kPoliza, 0.27, "# ?/?",
         "!el número 0.27 no se lee como lo muestra la hoja: su formato '# ?/?' muestra para este número una fracción "
         "que no todos los programas eligen igual."},
        {"a fill as wide as the column", kPermiso, 5, "*-0",
         "!el número 5 no se lee como lo muestra la hoja: su formato '*-0' rellena la celda con '-' según el ancho de "
         "la columna. Escríbalo como texto (con un apóstrofo delante) o dele otro formato a la celda."},
        {"twenty digits", kPermiso, 12345678901234567890.0, nullptr,
         "!el número 1.23456789012346E+19 tiene más cifras de las que un número de Excel guarda exactamente"},
        {"past the integers a double keeps", kFolio, 9007199254740994, nullptr,
         "!el número 9.00719925474099E+15 tiene más cifras"},
    };
    for (const QString mode : {"", "--xls"}) {
        SCOPED_TRACE(mode.isEmpty() ? ".xlsx" : ".xls");
        const QString path = file(mode.isEmpty() ? "numeros.xlsx" : "numeros.xls");
        Xlsx x(path, mode);
        for (int c = 0; c < kHeader.size(); ++c)
            for (int r = 0; r < 3; ++r) x.Text(r + 1, c + 1, kHeader[c].split('|')[r]);
        int row = 4;
        for (const Case& c : cases) {
            x.Number(row, 1, row - 3);
            x.Text(row, column("Documento|General|Modulo"), "Documentos");
            if (c.key != kFecha) x.Text(row, column(kFecha), "05/03/2024");
            x.Number(row, column("Mercancias|Mercancia|Cantidad"), 1);
            x.Text(row, column("Autotransporte|General|Nombre"), "Torton");
            x.Text(row, column("TransporteMaritimo|General|Nombre"), "Buque");
            x.Text(row, column("FiguraTransporte|TiposFigura|TipoFigura"), "01");
            x.Number(row, column(c.key), c.number, c.format);
            ++row;
        }
        auto book = excel::OpenWorkbook(x.Save());
        QMap<QString, QString> fallidos;
        auto docs = excel::LeerCartaPortes(*book, &fallidos);
        ASSERT_TRUE(docs);
        ASSERT_EQ(docs->Count(), int(std::size(cases)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const int n = int(&c - cases) + 1;
            const QString key = "ID" + QString::number(n);
            if (!c.expected.startsWith('!')) {
                EXPECT_EQ(fallidos.value(key), QString());
                EXPECT_EQ(stored(*docs->Item(key), c.key), c.expected);
                continue;
            }
            const QString where = QString("Hoja 'Plantilla', fila %1, columna %2 '%3' (")
                                      .arg(n + 3)
                                      .arg(excel::ColumnName(column(c.key)), c.key.section('|', 2, 2));
            const QString why = fallidos.value(key);
            EXPECT_TRUE(why.startsWith(where)) << why.toStdString();
            EXPECT_TRUE(why.contains(": " + c.expected.mid(1))) << why.toStdString();
        }
    }
}

// The document's series and folio are the CFDI's, and the vessel's texts the complement's:
// each is held at the import to its SAT type and taken as the SAT writes it (a catalogue's
// key in capitals, a word of the schema's list as the list writes it), or its waybill is
// refused naming the cell and the words of the box's own check.
TEST_F(ExcelTest, TheDocumentsAndTheVesselsTextsAreTakenAsTheSatWritesThem) {
    const QString serie = "Documento|General|Serie", autorizacion = "TransporteMaritimo|General|NumAutorizacionNaviero",
                  navegacion = "Ubicaciones|Ubicacion Origen|NavegacionTrafico";
    const QStringList header = {"Documento|General|ID", "Documento|General|Modulo", serie, kFolio,
                                "Ubicaciones|Ubicacion Origen|Fecha Salida", navegacion,
                                "TransporteMaritimo|General|Nombre", autorizacion};
    struct Case {
        const char* what;
        QString key, text;
        QString expected;  // stored; or, after "!", the end of the refusal
    };
    const Case cases[] = {
        {"a series of 25 characters", serie, QString(25, 'S'), QString(25, 'S')},
        {"a series of 26", serie, QString(26, 'S'),
         "!«Serie» admite hasta 25 caracteres y «" + QString(26, 'S') + "» tiene 26. Acórtelo."},
        {"a series with a bar", serie, "A|B", "!El valor «A|B» de «Serie» no tiene la forma que pide el SAT"},
        {"a folio of 40", kFolio, QString(40, '7'), QString(40, '7')},
        {"a folio of 41", kFolio, QString(41, '7'),
         "!«Folio» admite hasta 40 caracteres y «" + QString(41, '7') + "» tiene 41. Acórtelo."},
        {"an authorization in lower case", autorizacion, "anc002/2024", "ANC002/2024"},
        {"an authorization not on the list", autorizacion, "anc999/2024",
         "!La clave «ANC999/2024» de «NumAutorizacionNaviero» no está en el catálogo del SAT."},
        {"a traffic in lower case", navegacion, "cabotaje", "Cabotaje"},
        {"a traffic in capitals", navegacion, "ALTURA", "Altura"},
        {"a traffic not on the list", navegacion, "costera", "!La clave «costera» de «NavegacionTrafico» no está en el catálogo del SAT."},
    };
    QList<Row> rows;
    for (const Case& c : cases) {
        Row r{{"ID", QString::number(&c - cases + 1)}, {"Documento|General|Modulo", "Documentos"},
              {"Ubicaciones|Ubicacion Origen|Fecha Salida", "05/03/2024"}, {"TransporteMaritimo|General|Nombre", "Buque"}};
        r[c.key] = c.text;
        rows << r;
    }
    QMap<QString, QString> fallidos;
    auto docs = read(header, rows, &fallidos);
    ASSERT_TRUE(docs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = "ID" + QString::number(&c - cases + 1);
        const QString why = fallidos.value(key);
        if (c.expected.startsWith('!')) {
            EXPECT_TRUE(why.startsWith(QString("Hoja 'Plantilla', fila %1, columna %2 '%3' (")
                                           .arg(&c - cases + 4)
                                           .arg(excel::ColumnName(int(header.indexOf(c.key)) + 1), c.key.section('|', 2, 2))))
                << why.toStdString();
            EXPECT_TRUE(why.contains(": " + c.expected.mid(1))) << why.toStdString();
            continue;
        }
        ASSERT_EQ(why, QString());
        auto d = docs->Item(key);
        const QString got = c.key == serie                 ? d->Document()->FolioPrefix
                            : c.key == kFolio              ? d->Document()->Folio
                            : c.key == autorizacion        ? d->Mercancias()->TransporteMaritimo()->NumAutorizacionNaviero
                                                           : d->Ubicaciones()->Item(1)->NavegacionTrafico;
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace exceltest
