// Codes read from a workbook as the SAT writes them, by the rule the boxes a clerk types
// them into follow (InputRules.h): an RFC and the key of a SAT catalogue in capitals, a
// Sí/No cell from any of its usual spellings, or the cell is named as refused.
#include "ExcelFixture.h"
#include "ExcelMappers.h"
#include "clsDocument.h"

namespace exceltest {
namespace {

// The short names are the first two header texts of each field's section, joined with "|"; a
// field's full key has three parts, one for each of the template's three header rows, as the
// second test writes them.
const QString G = "Documento|General|", O = "Ubicaciones|Ubicacion Origen|", OD = "Ubicaciones|Domicilio Origen|",
              D = "Ubicaciones|Ubicacion Destino|", M = "Mercancias|Mercancia|", A = "Autotransporte|",
              T = "TransporteMaritimo|", F = "FiguraTransporte|";
// Every column a case writes, and those that open the items it is read into.
const QStringList kHeader = {G + "ID", G + "Modulo", G + "RFCReceptor", O + "Fecha Salida", O + "RFC Remitente",
                             OD + "Pais", OD + "Estado", D + "Fecha Llegada", D + "RFC Destinatario",
                             "Mercancias|Mercancia|UnidadPeso", M + "Cantidad", M + "Descripcion", M + "ClaveUnidad",
                             M + "MaterialPeligroso", M + "CveMaterialPeligroso", M + "Embalaje", M + "Moneda",
                             M + "UnidadPesoMerc", A + "General|Nombre", A + "General|PermSCT",
                             A + "IdentificacionVehicular|ConfigVehicular", A + "Remolque 1|Nombre",
                             A + "Remolque 1|SubTipoRem", T + "General|Nombre", T + "General|TipoEmbarcacion",
                             T + "General|NacionalidadEmbarc", T + "General|TipoCarga",
                             T + "Contenedores|MatriculaContenedor", T + "Contenedores|TipoContenedor",
                             F + "TiposFigura|TipoFigura", F + "TiposFigura|RFCFigura",
                             F + "PartesTransporte|ParteTransporte"};

using Reading = std::function<QString(clsCartaPorte&)>;
// One case: the cell written, the text written into it, a reading that takes the value back out of
// the document read, and what that reading or the refusal must give.
struct Code {
    QString field;
    const char* text;
    Reading read;
    // For a refused row the message is compared whole: this prefix with N = case index + 4, then
    // expected; a case meant to read that is refused fails on that comparison.
    QString expected;  // the reading, or the failure after "Hoja 'Plantilla', fila N, columna "
    // Cells inserted after the case's own, so they override both the defaults and the field; the
    // Petén case sets Pais to GTM so Estado is kept as a name rather than a SAT key.
    Row also = {};     // other cells of the case
};

// The first goods line; Item is 1-based here, and every row writes Cantidad and Descripcion, so
// each document has that line.
clsMercancia& line(clsCartaPorte& d) { return *d.Mercancias()->Item(1); }
// Shared by all the Sí/No cases, which differ only in the text written and the expected result.
QString hazard(clsCartaPorte& d) { return line(d).MaterialPeligroso; }

TEST_F(ExcelTest, CodesAreReadAsTheSatWritesThem) {
    // A company with this RFC must exist for the lower-case RFCReceptor case to find it; the case
    // expects that company's id as text.
    exec("INSERT INTO orgBusinessEntity (OfficialName) VALUES ('Cliente')");
    const int32_t entity = dl().LastInsertID();
    exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'CACX7605101P8')",
         {corvane::Variant(entity)});
    // Reaches the first location, the origin; the destination case reads Item 2.
    const auto origin = [](clsCartaPorte& d) { return d.Ubicaciones()->Item(1); };
    const auto road = [](clsCartaPorte& d) { return d.Mercancias()->Autotransporte(); };
    const auto sea = [](clsCartaPorte& d) { return d.Mercancias()->TransporteMaritimo(); };
    // Joins every ParteTransporte of the first figure with a blank, so the cell "pt05, Pt01" must
    // give two entries, in order and in capitals: "PT05 PT01".
    const Reading partes = [](clsCartaPorte& d) {
        QStringList out;
        for (const auto& p : *d.FigurasTransporte()->Item(1)->PartesTransporte()) out << p->ParteTransporte;
        return out.join(' ');
    };
    // The tail after "columna ": N is MaterialPeligroso's column, the 14th of kHeader (index 13),
    // so reordering kHeader changes this letter.
    const QString peligroso = "N 'MaterialPeligroso' (Mercancias / Mercancia): el texto '%1' no es 'Sí' ni 'No'.";
    // The nine accepted spellings of Sí and No come back as exactly "Sí" or "No"; "S" and "Sí."
    // are refused, so a match is on the whole word.
    const std::vector<Code> cases = {
        {G + "RFCReceptor", "cacx7605101p8",
         [](clsCartaPorte& d) { return QString::number(d.Document()->BusinessEntityID); }, QString::number(entity)},
        {O + "RFC Remitente", "cacx7605101p8", [&](clsCartaPorte& d) { return origin(d)->RFCRemitenteDestinatario; },
         "CACX7605101P8"},
        {D + "RFC Destinatario", "xexx010101000",
         [](clsCartaPorte& d) { return d.Ubicaciones()->Item(2)->RFCRemitenteDestinatario; }, "XEXX010101000"},
        {OD + "Pais", "usa", [&](clsCartaPorte& d) { return origin(d)->Domicilio()->CountryCode + " " + origin(d)->ResidenciaFiscal; },
         "USA USA"},
        // The states of Mexico, the United States and Canada are the SAT's keys; elsewhere
        // a state is a name.
        {OD + "Estado", "cmx", [&](clsCartaPorte& d) { return origin(d)->Domicilio()->EstadoCode; }, "CMX"},
        {OD + "Estado", "Petén", [&](clsCartaPorte& d) { return origin(d)->Domicilio()->EstadoCode; }, "Petén",
         {{OD + "Pais", "GTM"}}},
        {M + "ClaveUnidad", "h87", [](clsCartaPorte& d) { return line(d).ClaveUnidad; }, "H87"},
        {"Mercancias|Mercancia|UnidadPeso", "kgm", [](clsCartaPorte& d) { return d.Mercancias()->UnidadPeso; }, "KGM"},
        {M + "CveMaterialPeligroso", "m0001", [](clsCartaPorte& d) { return line(d).CveMaterialPeligroso; }, "M0001"},
        {M + "Embalaje", "4h2", [](clsCartaPorte& d) { return line(d).Embalaje; }, "4H2"},
        {M + "Moneda", "mxn", [](clsCartaPorte& d) { return line(d).Moneda; }, "MXN"},
        {M + "UnidadPesoMerc", "kgm", [](clsCartaPorte& d) { return line(d).DetalleMercancia()->UnidadPesoMerc; }, "KGM"},
        {A + "General|PermSCT", "tpaf01", [&](clsCartaPorte& d) { return road(d)->PermSCT; }, "TPAF01"},
        {A + "IdentificacionVehicular|ConfigVehicular", "t3s2",
         [&](clsCartaPorte& d) { return road(d)->IdentificacionVehicular()->ConfigVehicular; }, "T3S2"},
        {A + "Remolque 1|SubTipoRem", "ctr004", [&](clsCartaPorte& d) { return road(d)->Remolques()->Item(1)->SubTipoRem; },
         "CTR004"},
        {T + "General|TipoEmbarcacion", "b01", [&](clsCartaPorte& d) { return sea(d)->TipoEmbarcacion; }, "B01"},
        {T + "General|NacionalidadEmbarc", "mex", [&](clsCartaPorte& d) { return sea(d)->NacionalidadEmbarc; }, "MEX"},
        {T + "General|TipoCarga", "cgs", [&](clsCartaPorte& d) { return sea(d)->TipoCarga; }, "CGS"},
        {T + "Contenedores|TipoContenedor", "cm001",
         [&](clsCartaPorte& d) { return sea(d)->Contenedores()->Item(1)->TipoContenedor; }, "CM001"},
        {F + "TiposFigura|RFCFigura", "pepj800101ab1",
         [](clsCartaPorte& d) { return d.FigurasTransporte()->Item(1)->RFCFigura; }, "PEPJ800101AB1"},
        {F + "PartesTransporte|ParteTransporte", "pt05, Pt01", partes, "PT05 PT01"},
        {M + "MaterialPeligroso", "Sí", hazard, "Sí"},
        {M + "MaterialPeligroso", "Si", hazard, "Sí"},
        {M + "MaterialPeligroso", "SI", hazard, "Sí"},
        {M + "MaterialPeligroso", "sí", hazard, "Sí"},
        {M + "MaterialPeligroso", "si", hazard, "Sí"},
        {M + "MaterialPeligroso", "SÍ", hazard, "Sí"},
        {M + "MaterialPeligroso", "No", hazard, "No"},
        {M + "MaterialPeligroso", "NO", hazard, "No"},
        {M + "MaterialPeligroso", "no", hazard, "No"},
        {M + "MaterialPeligroso", "tal vez", hazard, peligroso.arg("tal vez")},
        {M + "MaterialPeligroso", "S", hazard, peligroso.arg("S")},
        {M + "MaterialPeligroso", "Sí.", hazard, peligroso.arg("Sí.")},
    };
    QList<Row> rows;
    // One row per case, in case order, so document i + 1 is case i.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Defaults that give each document the origin, destination, goods line, road and sea
        // transport, trailer, container and figure the readings reach.
        Row r{{"ID", QString::number(i + 1)},
              {G + "Modulo", "Documentos"},
              {O + "Fecha Salida", "05/03/2024"},
              {D + "Fecha Llegada", "06/03/2024"},
              {M + "Cantidad", "1"},
              {M + "Descripcion", "Cajas"},
              {A + "General|Nombre", "Torton"},
              {A + "Remolque 1|Nombre", "Caja"},
              {T + "General|Nombre", "Barco"},
              {T + "Contenedores|MatriculaContenedor", "MSCU1234567"},
              {F + "TiposFigura|TipoFigura", "01"}};
        // fromUtf8 because case texts carry accented letters; the field is inserted after the
        // defaults so it replaces one where they share a key.
        r.insert(cases[i].field, QString::fromUtf8(cases[i].text));
        r.insert(cases[i].also);
        rows << r;
    }
    QMap<QString, QString> fallidos;
    // Refused rows still yield a document; fallidos maps its Key to the reason, which is why the
    // count below equals the number of cases.
    auto docs = read(kHeader, rows, &fallidos);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Code& c = cases[i];
        SCOPED_TRACE(c.field.toStdString() + " " + c.text);
        auto doc = docs->Item(int(i) + 1);
        if (fallidos.contains(doc->Key)) {
            // Data starts on sheet row 4, after the three header rows: case 0 is fila 4.
            EXPECT_EQ(fallidos.value(doc->Key), QString("Hoja 'Plantilla', fila %1, columna ").arg(i + 4) + c.expected);
        } else {
            EXPECT_EQ(c.read(*doc), c.expected);
        }
    }
}

// The widths of the SAT keys the template's fields give come from the SAT's types: the
// catalogue's codes, the postal code's pattern, the address places' catalogues.
TEST(ExcelKeys, KeyWidthsComeFromTheSatTypes) {
    // widths lists each length a numeric key may take; empty means no padding for that field.
    const struct {
        QString key;
        QList<int> widths;
    } cases[] = {
        {OD + "Municipio", {3}},          {OD + "Localidad", {2}},           {OD + "Colonia", {4}},
        {OD + "CP", {5}},                 {F + "Domicilio|Municipio", {3}},  {F + "Domicilio|CP", {5}},
        {M + "BienesTransp", {8}},        {M + "FraccionArancelaria", {8, 10}}, {F + "TiposFigura|TipoFigura", {2}},
        // Lists of keys of digits and of letters: the SAT's "0004" and "119", "05" and "H87".
        {M + "CveMaterialPeligroso", {3, 4}}, {M + "ClaveUnidad", {2}},
        // Keys of letters, or letters and digits, and texts of no key.
        {M + "Embalaje", {}},              {OD + "Pais", {}},
        {M + "Descripcion", {}},          {OD + "Calle", {}},
    };
    // Compared as ordered lists, so FraccionArancelaria must give 8 before 10.
    for (const auto& c : cases) EXPECT_EQ(excel::KeyWidths(c.key), c.widths) << c.key.toStdString();
}

// A key of fixed width that a spreadsheet turned into a number (a clerk's CSV opened in
// LibreOffice: Municipio "014" becomes 14) gets its zeros back, for every key of the
// template; a number wider than its key, or a key of letters and digits, stays as written.
TEST_F(ExcelTest, KeysReadAsNumbersKeepTheirZeros) {
    // Prefix of the figure's address fields, giving them keys of their own apart from the
    // origin's.
    const QString FD = F + "Domicilio|";
    const QStringList header = {G + "ID", O + "Fecha Salida", OD + "Municipio", OD + "Localidad", OD + "Colonia",
                                OD + "CP", M + "Cantidad", M + "Descripcion", M + "BienesTransp",
                                M + "CveMaterialPeligroso", M + "FraccionArancelaria", M + "ClaveUnidad",
                                F + "TiposFigura|TipoFigura", FD + "Municipio", FD + "Localidad", FD + "Colonia", FD + "CP"};
    // The origin's address; every address case reads Ubicaciones Item 1.
    const auto address = [](clsCartaPorte& d) { return d.Ubicaciones()->Item(1)->Domicilio(); };
    const auto figure = [](clsCartaPorte& d) { return d.FigurasTransporte()->Item(1)->Domicilio(); };
    const struct {
        QString field;
        double number;
        Reading read;
        QString expected;
    } cases[] = {
        {OD + "Municipio", 14, [&](clsCartaPorte& d) { return address(d)->MunicipioCode; }, "014"},
        {OD + "Localidad", 1, [&](clsCartaPorte& d) { return address(d)->LocalidadCode; }, "01"},
        {OD + "Colonia", 12, [&](clsCartaPorte& d) { return address(d)->ColoniaCode; }, "0012"},
        {OD + "CP", 6700, [&](clsCartaPorte& d) { return address(d)->CodigoPostal; }, "06700"},
        {FD + "Municipio", 7, [&](clsCartaPorte& d) { return figure(d)->MunicipioCode; }, "007"},
        {FD + "Localidad", 3, [&](clsCartaPorte& d) { return figure(d)->LocalidadCode; }, "03"},
        {FD + "Colonia", 1, [&](clsCartaPorte& d) { return figure(d)->ColoniaCode; }, "0001"},
        {FD + "CP", 1234, [&](clsCartaPorte& d) { return figure(d)->CodigoPostal; }, "01234"},
        {M + "BienesTransp", 1010101, [](clsCartaPorte& d) { return line(d).BienesTransp; }, "01010101"},
        {M + "CveMaterialPeligroso", 4, [](clsCartaPorte& d) { return line(d).CveMaterialPeligroso; }, "0004"},
        {M + "FraccionArancelaria", 1022901, [](clsCartaPorte& d) { return line(d).FraccionArancelaria; }, "01022901"},
        {M + "FraccionArancelaria", 102290100, [](clsCartaPorte& d) { return line(d).FraccionArancelaria; }, "0102290100"},
        {F + "TiposFigura|TipoFigura", 1, [](clsCartaPorte& d) { return d.FigurasTransporte()->Item(1)->TipoFigura; }, "01"},
        {OD + "Municipio", 1234, [&](clsCartaPorte& d) { return address(d)->MunicipioCode; }, "1234"},
        {FD + "CP", 123456, [&](clsCartaPorte& d) { return figure(d)->CodigoPostal; }, "123456"},
        {M + "CveMaterialPeligroso", 119, [](clsCartaPorte& d) { return line(d).CveMaterialPeligroso; }, "119"},
        {M + "ClaveUnidad", 5, [](clsCartaPorte& d) { return line(d).ClaveUnidad; }, "05"},
        {M + "ClaveUnidad", 10, [](clsCartaPorte& d) { return line(d).ClaveUnidad; }, "10"},
    };
    // A real workbook is written here, not rows handed to the fixture's read, so numeric cells
    // reach the reader as numbers.
    Xlsx x(file("claves.xlsx"));
    for (int c = 0; c < header.size(); ++c)
        for (int r = 0; r < 3; ++r) x.Text(r + 1, c + 1, header[c].split('|')[r]);
    // 1-based column of a key in header; a key not in the list gives 0.
    const auto at = [&header](const QString& key) { return int(header.indexOf(key)) + 1; };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Below the three header rows, matching the fila numbering of the other tests.
        const int row = i + 4;
        x.Number(row, 1, i + 1);
        x.Text(row, at(O + "Fecha Salida"), "05/03/2024");
        x.Number(row, at(M + "Cantidad"), 1);
        x.Text(row, at(M + "Descripcion"), "Cajas");
        // Every other case still gets a figure, with type "02", so the figure-address readings
        // have an item; the TipoFigura case writes its own number instead.
        if (cases[i].field != F + "TiposFigura|TipoFigura") x.Text(row, at(F + "TiposFigura|TipoFigura"), "02");
        // The key is stored as a number: 6700 under CP comes back "06700" (width 5), 1010101 under
        // BienesTransp "01010101" (width 8); FraccionArancelaria pads to the smallest width that
        // fits (1022901 to 8, 102290100 to 10); 1234 under Municipio and 10 under ClaveUnidad are
        // wider than or equal to their width and stay as written.
        x.Number(row, at(cases[i].field), cases[i].number);
    }
    QMap<QString, QString> fallidos;
    auto docs = excel::LeerCartaPortes(*excel::OpenWorkbook(x.Save()), &fallidos);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), int(std::size(cases)));
    // No case here is meant to be refused; every number must be accepted, padded or not.
    EXPECT_TRUE(fallidos.isEmpty()) << fallidos.first().toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(cases[i].read(*docs->Item(i + 1)), cases[i].expected) << cases[i].field.toStdString() << " "
                                                                        << cases[i].number;
}

}  // namespace
}  // namespace exceltest
