// What each record row sets in its waybill: grouping, locations, goods, road and sea
// transport, containers and figures.
#include "ExcelFixture.h"
#include "ExcelMappers.h"
#include "InputRules.h"

namespace exceltest {
namespace {

// Drives the workbook import through the fixture's read and readOne helpers and checks the
// waybills they build. Each call gets a header list and one or more rows keyed by header. The
// checks cover how column A's ID groups rows, which cells open locations, goods lines, road and
// sea steps, containers and figures, how later rows of a waybill fill or contradict earlier ones,
// and how bad cells are reported. Two outcomes are kept apart: a RuntimeError ends the whole read,
// while a per-waybill failure only lands in the fallidos map under that waybill's key and the
// other waybills are still read. Headers are Group|Subgroup|Field paths built from the prefixes
// declared here.
const QString O = "Ubicaciones|Ubicacion Origen|", OD = "Ubicaciones|Domicilio Origen|";
// Each prefix ends in '|', so appending a field name gives a full header path; O and D are the
// location groups, and OD and DD are their address groups.
const QString D = "Ubicaciones|Ubicacion Destino|", DD = "Ubicaciones|Domicilio Destino|";
const QString M = "Mercancias|Mercancia|", A = "Autotransporte|", T = "TransporteMaritimo|", F = "FiguraTransporte|";

// Puts the ID header first, so the ID sits in column A and the first data header is h[1]. Column
// letters in the expected messages count from there: in kUbicaciones the third entry after the ID,
// 'Nombre Ubicacion', is column D.
QStringList withId(QStringList h) {
    h.prepend("Documento|General|ID");
    return h;
}

// --- Grouping of records into waybills

TEST_F(ExcelTest, RecordsGroupByTheirIdInColumnA) {
    const QStringList h = withId({"Documento|General|Titulo"});
    // A row with an empty ID stays in the current waybill, and before any ID it opens IDNew. Here
    // rows a and b make IDNew, c opens ID3 and d joins it, and e and f make ID7: three waybills.
    auto docs = read(h, {{{"ID", ""}, {h[1], "a"}},
                         {{"ID", ""}, {h[1], "b"}},
                         {{"ID", "3"}, {h[1], "c"}},
                         {{"ID", ""}, {h[1], "d"}},
                         {{"ID", "7"}, {h[1], "e"}},
                         {{"ID", "7"}, {h[1], "f"}}});
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), 3);
    // The waybill opened before any ID keeps the key IDNew and DocID 0. Numbered IDs give the keys
    // ID3 and ID7, with their numbers as DocID.
    EXPECT_EQ(docs->Item(1)->Key, "IDNew");
    EXPECT_EQ(docs->Item(1)->DocID, 0);
    EXPECT_EQ(docs->Item(2)->Key, "ID3");
    EXPECT_EQ(docs->Item(2)->DocID, 3);
    EXPECT_EQ(docs->Item(3)->Key, "ID7");
    // Every waybill, however it was opened, starts with the same defaults checked here and owns a
    // Document().
    for (const auto& d : *docs) {
        EXPECT_EQ(d->TranspInternac, "No");
        EXPECT_EQ(d->PaisOrigenDestinoID, 412);
        EXPECT_TRUE(d->Document());
    }
}

// A negative ID on the first row makes no key of its own: it opens IDNew and keeps the number as
// DocID.
TEST_F(ExcelTest, ANegativeFirstIdOpensIDNewWithThatDocId) {
    const QStringList h = withId({"Documento|General|Titulo"});
    auto docs = read(h, {{{"ID", "-2"}, {h[1], "a"}}});
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->Item(1)->Key, "IDNew");
    EXPECT_EQ(docs->Item(1)->DocID, -2);
}

// An ID that comes back after another waybill began (7, then 8, then 7 again) throws and stops the
// whole read, instead of failing only one waybill like a cell fault does.
TEST_F(ExcelTest, AnIdThatComesBackEndsTheRead) {
    const QStringList h = withId({M + "Cantidad"});
    EXPECT_THROW(read(h, {{{"ID", "7"}, {h[1], "1"}}, {{"ID", "8"}, {h[1], "1"}}, {{"ID", "7"}, {h[1], "1"}}}),
                 corvane::RuntimeError);
}

// A row with only its ID ends the records; records after it are refused, never dropped,
// and the row is said to hold its ID alone, not to be empty.
TEST_F(ExcelTest, ARowWithOnlyItsIdEndsTheRecords) {
    const QStringList h = withId({M + "Cantidad", M + "Descripcion"});
    // A trailing row with only its ID just ends the records: ID2 is never created, so one waybill
    // is read.
    auto docs = read(h, {{{"ID", "1"}, {h[1], "1"}}, {{"ID", "2"}}});
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->Count(), 1);
    try {
        // With data after the ID-only row, the read throws instead. Records start at sheet row 4,
        // so the three rows here are rows 4, 5 and 6 in the message.
        read(h, {{{"ID", "1"}, {h[1], "1"}}, {{"ID", "2"}}, {{"ID", "3"}, {h[1], "1"}}});
        // This is reached only if read returned without throwing, which the test counts as a
        // failure.
        ADD_FAILURE() << "read";
    } catch (const corvane::RuntimeError& e) {
        EXPECT_EQ(e.Description(), "Hoja 'Plantilla', fila 5: la fila solo tiene su ID (2), sin ningún dato en las demás "
                                   "columnas, y termina los registros, pero la fila 6 tiene datos. Escriba los datos de "
                                   "esa fila o quítela. No se importó nada.");
    }
}

// --- Locations

const QStringList kUbicaciones = withId({O + "Fecha Salida", O + "Hora Salida", O + "Nombre Ubicacion",
                                         O + "Nombre Remitente", O + "RFC Remitente", O + "NavegacionTrafico",
                                         OD + "Calle", OD + "NumeroExterior", OD + "NumeroInterior", OD + "Colonia",
                                         OD + "Localidad", OD + "Referencia", OD + "Municipio", OD + "Pais",
                                         OD + "Estado", OD + "CP", D + "Fecha Llegada", D + "Hora Llegada",
                                         D + "Nombre Ubicacion", D + "Nombre Destinatario", D + "RFC Destinatario",
                                         DD + "Calle", DD + "Colonia", DD + "Pais", DD + "CP",
                                         DD + "Distancia Recorrida", "Autotransporte|General|Nombre"});

TEST_F(ExcelTest, OriginAndDestinationFields) {
    // readOne reads one record and gives its waybill. A single row that holds both origin and
    // destination cells makes two locations, with the origin first.
    auto doc = readOne(kUbicaciones,
                       {{"ID", "1"},
                        {O + "Fecha Salida", "05/03/2024"},
                        {O + "Hora Salida", "14:35:50"},
                        {O + "Nombre Ubicacion", "Planta Querétaro"},
                        {O + "RFC Remitente", "AAA010101AAA"},
                        {O + "NavegacionTrafico", "Altura"},
                        {OD + "Calle", "Av. Juárez"},
                        {OD + "NumeroExterior", "10"},
                        {OD + "NumeroInterior", "B"},
                        {OD + "Colonia", "0012"},
                        {OD + "Localidad", "01"},
                        {OD + "Referencia", "Junto al OXXO"},
                        {OD + "Municipio", "014"},
                        {OD + "Estado", "QUE"},
                        {OD + "CP", "1234"},
                        {D + "Fecha Llegada", "6/3/2024"},
                        {D + "Nombre Ubicacion", "Bodega"},
                        {D + "Nombre Destinatario", "Cliente SA"},
                        {D + "RFC Destinatario", "BBB010101BB1"},
                        {DD + "Calle", "Reforma"},
                        {DD + "Pais", "USA"},
                        {DD + "CP", "C.P. 1234"},
                        {DD + "Distancia Recorrida", "215.5"},
                        {"Autotransporte|General|Nombre", "Torton"}});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Ubicaciones()->Count(), 2);
    auto o = doc->Ubicaciones()->Item(1);
    // Location keys count within the waybill, starting at ID-1.
    EXPECT_EQ(o->Key, "ID-1");
    EXPECT_EQ(o->TipoUbicacion, "Origen");
    EXPECT_EQ(o->TipoUbicacionID, 0);
    EXPECT_EQ(o->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(14, 35, 50)));  // its seconds
    EXPECT_EQ(o->UbicacionNombre, "Planta Querétaro");
    EXPECT_EQ(o->NombreRemitenteDestinatario, "Planta Querétaro");  // empty sender: the location's name
    EXPECT_EQ(o->RFCRemitenteDestinatario, "AAA010101AAA");
    EXPECT_EQ(o->NavegacionTrafico, "Altura");
    EXPECT_EQ(o->TipoTransporteID, 1);  // road data in the same record
    auto od = o->Domicilio();
    EXPECT_EQ(od->Calle, "Av. Juárez");
    EXPECT_EQ(od->NumeroExterior, "10");
    EXPECT_EQ(od->NumeroInterior, "B");
    EXPECT_EQ(od->ColoniaCode, "0012");
    EXPECT_EQ(od->LocalidadCode, "01");
    EXPECT_EQ(od->MunicipioCode, "014");
    EXPECT_EQ(od->Referencia, "Junto al OXXO");
    EXPECT_EQ(od->EstadoCode, "QUE");
    // A Mexican postcode written as 1234 is left-padded to five digits. The destination's 'C.P.
    // 1234', under a foreign country, is kept as written.
    EXPECT_EQ(od->CodigoPostal, "01234");
    // With no Pais given, CountryCode stays empty while ResidenciaFiscal still reads MEX.
    EXPECT_EQ(od->CountryCode, "");
    EXPECT_EQ(o->ResidenciaFiscal, "MEX");
    EXPECT_EQ(od->Colonia, "");  // names are the reconciliation's
    // Distancia Recorrida is a destination column, so the origin keeps zero.
    EXPECT_EQ(o->DistanciaRecorrida, 0);

    auto d = doc->Ubicaciones()->Item(2);
    EXPECT_EQ(d->TipoUbicacion, "Destino");
    EXPECT_EQ(d->TipoUbicacionID, 1);
    // No Hora Llegada was given, so the date reads as midnight.
    EXPECT_EQ(d->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    EXPECT_EQ(d->NombreRemitenteDestinatario, "Cliente SA");
    EXPECT_EQ(d->RFCRemitenteDestinatario, "BBB010101BB1");
    EXPECT_EQ(d->Domicilio()->CountryCode, "USA");
    // ResidenciaFiscal follows the address country when one is given.
    EXPECT_EQ(d->ResidenciaFiscal, "USA");
    EXPECT_EQ(d->Domicilio()->CodigoPostal, "C.P. 1234");
    EXPECT_DOUBLE_EQ(d->DistanciaRecorrida, 215.5);
    // Boxes::Shown stays empty, so the read shows no message box; faults come back only as text.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// A location is opened by its date: its other cells without it would be lost, and fail
// the waybill naming the first of them.
TEST_F(ExcelTest, ALocationNeedsItsDate) {
    // fallidos collects each failed waybill's message under its key, and the read still returns
    // the other waybills.
    QMap<QString, QString> fallidos;
    auto docs = read(kUbicaciones,
                     {{{"ID", "1"}, {O + "Nombre Ubicacion", "Planta"}, {OD + "Calle", "Juárez"}, {D + "Fecha Llegada", "06/03/2024"}},
                      {{"ID", "2"}, {D + "Fecha Llegada", "06/03/2024"}}},
                     &fallidos);
    ASSERT_TRUE(docs);
    // Only the first orphaned cell in column order is named: 'Nombre Ubicacion' in D, not 'Calle'
    // further right.
    EXPECT_EQ(fallidos.value("ID1"),
              "Hoja 'Plantilla', fila 4, columna D 'Nombre Ubicacion' (Ubicaciones / Ubicacion Origen): el texto 'Planta' "
              "no se importa: la fila no tiene 'Fecha Salida' (Ubicaciones / Ubicacion Origen), sin la cual no hay "
              "origen. Escriba lo que falta, o deje vacía la celda.");
    auto doc = docs->Item("ID2");
    // ID2's destination date alone opens one location, so each end of the trip is opened by its
    // own date.
    ASSERT_EQ(doc->Ubicaciones()->Count(), 1);
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->TipoUbicacion, "Destino");
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->TipoTransporteID, 4);  // no mode in the record
}

// A date or hour that does not read is no longer taken as today nor ends the read: its
// waybill is not imported, with the cell named; the others are read.
TEST_F(ExcelTest, AnUnreadableDateOrHourFailsOnlyItsWaybill) {
    QMap<QString, QString> fallidos;
    auto docs = read(kUbicaciones,
                     {{{"ID", "1"}, {O + "Fecha Salida", "31/02/2024"}, {O + "Nombre Ubicacion", "P"}},
                      {{"ID", "2"}, {O + "Fecha Salida", "05/03/2024"}, {O + "Hora Salida", "tarde"}},
                      {{"ID", "3"}, {O + "Fecha Salida", "05/03/2024"}, {O + "Hora Salida", "14:35"}}},
                     &fallidos);
    ASSERT_TRUE(docs);
    // Failed waybills stay in the returned collection; their failure is recorded only in fallidos.
    ASSERT_EQ(docs->Count(), 3);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    // 31 February is not a calendar date, so the cell is refused by its text.
    EXPECT_TRUE(fallidos.value("ID1").endsWith("el texto '31/02/2024' no es una fecha.")) << fallidos.value("ID1").toStdString();
    EXPECT_TRUE(fallidos.value("ID2").endsWith("el texto 'tarde' no es una hora.")) << fallidos.value("ID2").toStdString();
    EXPECT_FALSE(fallidos.contains("ID3"));
    // An hour without seconds reads with zero seconds.
    EXPECT_EQ(docs->Item("ID3")->Ubicaciones()->Item(1)->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(14, 35)));
}

// A Mexican colonia, locality or municipality written as a description, where the catalogue
// holds no list to find its key in, is refused naming its cell; the other waybills go on.
TEST_F(ExcelTest, AddressCodesMustBeCodes) {
    // Each case pairs a field and its text with the part of the message that names the cell.
    struct C {
        QString field, text, cell;
    } cases[] = {{OD + "Colonia", "Centro", "'Colonia' (Ubicaciones / Domicilio Origen): el texto 'Centro'"},
                 {OD + "Localidad", "Santiago", "'Localidad' (Ubicaciones / Domicilio Origen): el texto 'Santiago'"},
                 {OD + "Municipio", "Querétaro", "'Municipio' (Ubicaciones / Domicilio Origen): el texto 'Querétaro'"},
                 {DD + "Colonia", "Centro", "'Colonia' (Ubicaciones / Domicilio Destino): el texto 'Centro'"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        // Boxes are reset for each case, so the Shown check below sees only this case's read.
        corvane::Boxes::Reset();
        // ID2 carries both dates, so both locations open and the code cell is its only fault. ID1
        // is left clean to show that the failure does not spread to other waybills.
        Row row{{"ID", "2"}, {O + "Fecha Salida", "05/03/2024"}, {D + "Fecha Llegada", "06/03/2024"}, {c.field, c.text}};
        QMap<QString, QString> fallidos;
        auto docs = read(kUbicaciones, {{{"ID", "1"}, {O + "Fecha Salida", "05/03/2024"}}, row}, &fallidos);
        ASSERT_TRUE(docs);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        EXPECT_FALSE(fallidos.contains("ID1"));
        // The message names the cell and its text, then says the text must be a code.
        EXPECT_TRUE(fallidos.value("ID2").contains(c.cell + " tiene que ser un código en lugar de una descripción"))
            << fallidos.value("ID2").toStdString();
    }
}

// --- Goods

const QStringList kMercancias =
    withId({"Mercancias|Mercancia|UnidadPeso", M + "Cantidad", M + "ID Producto", M + "SKU/Clave", M + "Descripcion",
            M + "PesoUnitario", M + "PesoEnKg", M + "Unidad", M + "BienesTransp", M + "ClaveUnidad",
            M + "MaterialPeligroso", M + "CveMaterialPeligroso", M + "Embalaje", M + "DescripEmbalaje",
            M + "Dimensiones", M + "Moneda", M + "FraccionArancelaria", M + "UUIDComercioExt", M + "UnidadPesoMerc",
            M + "PesoBruto", M + "PesoNeto", M + "ValorMercancia", M + "NumPiezas", "Mercancias|Pedimentos|Lista"});

TEST_F(ExcelTest, GoodsLineFields) {
    // A real product row is inserted so that its ID can be written in the ID Producto cell and
    // come back as ProductID.
    exec("INSERT INTO orgProduct (ProductName) VALUES ('Tornillos')");
    const int32_t product = dl().LastInsertID();
    auto doc = readOne(kMercancias, {{"ID", "1"},
                                     {"Mercancias|Mercancia|UnidadPeso", "KGM"},
                                     {M + "Cantidad", "3"},
                                     {M + "ID Producto", QString::number(product)},
                                     {M + "SKU/Clave", "SKU-1"},
                                     {M + "Descripcion", "Tornillos"},
                                     {M + "PesoUnitario", "99"},
                                     {M + "PesoEnKg", "10.25"},
                                     {M + "Unidad", "Pieza"},
                                     {M + "BienesTransp", "1010101"},
                                     {M + "ClaveUnidad", "H87"},
                                     {M + "MaterialPeligroso", "No"},
                                     {M + "CveMaterialPeligroso", "1090"},
                                     {M + "Embalaje", "4G"},
                                     {M + "DescripEmbalaje", "Cajas"},
                                     {M + "Dimensiones", "30/20/10cm"},
                                     {M + "Moneda", "MXN"},
                                     {M + "FraccionArancelaria", "73181501"},
                                     {M + "UUIDComercioExt", "2f1e3a4b-1c2d-4e5f-8a9b-0c1d2e3f4a5b"},
                                     {M + "UnidadPesoMerc", "KGM"},
                                     {M + "PesoBruto", "11"},
                                     {M + "PesoNeto", "10"},
                                     {M + "ValorMercancia", "1500.75"},
                                     {M + "NumPiezas", "40"},
                                     {"Mercancias|Pedimentos|Lista", "21  47  3807  8003832, 21  47  3807  8003833,,21  47  3807  8003834"}});
    ASSERT_TRUE(doc);
    // UnidadPeso is set on the goods group, not on the line.
    EXPECT_EQ(doc->Mercancias()->UnidadPeso, "KGM");
    ASSERT_EQ(doc->Mercancias()->Count(), 1);
    auto m = doc->Mercancias()->Item(1);
    EXPECT_EQ(m->Key, "ID-1");
    EXPECT_DOUBLE_EQ(m->Cantidad, 3);
    EXPECT_EQ(m->ProductID, product);
    EXPECT_EQ(m->ProductKey, "SKU-1");
    EXPECT_EQ(m->Descripcion, "Tornillos");
    EXPECT_DOUBLE_EQ(m->PesoEnKg, 10.25);
    EXPECT_EQ(m->Unidad, "Pieza");
    // BienesTransp given as seven digits is left-padded to eight.
    EXPECT_EQ(m->BienesTransp, "01010101");
    EXPECT_EQ(m->ClaveUnidad, "H87");
    EXPECT_EQ(m->MaterialPeligroso, "No");
    EXPECT_EQ(m->CveMaterialPeligroso, "1090");
    EXPECT_EQ(m->Embalaje, "4G");
    EXPECT_EQ(m->DescripEmbalaje, "Cajas");
    EXPECT_EQ(m->Dimensiones, "30/20/10cm");
    EXPECT_EQ(m->Moneda, "MXN");
    EXPECT_EQ(m->FraccionArancelaria, "73181501");
    EXPECT_EQ(m->UUIDComercioExt, "2f1e3a4b-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
    EXPECT_DOUBLE_EQ(m->ValorMercancia, 1500.75);
    EXPECT_EQ(m->DetalleMercancia()->UnidadPesoMerc, "KGM");
    EXPECT_DOUBLE_EQ(m->DetalleMercancia()->PesoBruto, 11);
    EXPECT_DOUBLE_EQ(m->DetalleMercancia()->PesoNeto, 10);
    EXPECT_EQ(m->DetalleMercancia()->NumPiezas, 40);
    // PesoTara had no column, so it stays zero.
    EXPECT_DOUBLE_EQ(m->DetalleMercancia()->PesoTara, 0);
    QStringList pedimentos;
    for (const auto& p : *m->Pedimentos()) pedimentos << p->Pedimento;
    // Pedimentos split on commas with the spaces around items trimmed; the empty item between two
    // commas is kept as an empty pedimento.
    EXPECT_EQ(pedimentos, QStringList({"21  47  3807  8003832", "21  47  3807  8003833", "", "21  47  3807  8003834"}));
}

TEST_F(ExcelTest, GoodsLinesOnlyForAPositiveQuantity) {
    const QString cant = M + "Cantidad", unidad = "Mercancias|Mercancia|UnidadPeso";
    const QString bienes = M + "BienesTransp", ped = "Mercancias|Pedimentos|Lista";
    // A row without goods data makes no line, whatever its quantity (one with goods data
    // and no quantity above zero fails its waybill: see the hostile workbooks).
    auto docs = read(kMercancias, {{{"ID", "1"}, {cant, "0"}, {unidad, "KGM"}},
                                   {{"ID", "1"}, {cant, "-3"}},
                                   {{"ID", "1"}, {cant, ""}, {unidad, "KGM"}},
                                   {{"ID", "1"}, {cant, "1"}, {bienes, "24101500"}, {ped, "21  47  3807  8003832,"}},
                                   {{"ID", "1"}, {cant, "2"}, {ped, ",21  47  3807  8003833"}},
                                   {{"ID", "1"}, {cant, "2.5"}, {unidad, "TNE"}}});
    // Rows 1 to 3 have no quantity above zero and make no line, while rows 4 to 6 make three.
    // Their keys are ID-1 to ID-3 in order, so keys count the lines made, not the rows read.
    ASSERT_TRUE(docs);
    auto goods = docs->Item(1)->Mercancias();
    EXPECT_EQ(goods->UnidadPeso, "TNE");  // the last one given
    ASSERT_EQ(goods->Count(), 3);
    EXPECT_EQ(goods->Item(1)->Key, "ID-1");
    EXPECT_EQ(goods->Item(2)->Key, "ID-2");
    EXPECT_EQ(goods->Item(3)->Key, "ID-3");
    EXPECT_EQ(goods->Item(1)->BienesTransp, "24101500");
    // A list ending in a comma gives one pedimento, because a trailing empty item is dropped; a
    // list starting with a comma keeps its leading empty item.
    EXPECT_EQ(goods->Item(1)->Pedimentos()->Count(), 1);
    ASSERT_EQ(goods->Item(2)->Pedimentos()->Count(), 2);
    EXPECT_EQ(goods->Item(2)->Pedimentos()->Item(1)->Pedimento, "");
    EXPECT_EQ(goods->Item(2)->Pedimentos()->Item(2)->Pedimento, "21  47  3807  8003833");
}

TEST_F(ExcelTest, ANumberFieldWithTextFailsItsWaybill) {
    QMap<QString, QString> fallidos;
    // The text in a number column fails only ID1, and read still returns; the message ends with
    // the cell's text.
    ASSERT_TRUE(read(kMercancias, {{{"ID", "1"}, {M + "Cantidad", "1"}, {M + "PesoEnKg", "diez"}}}, &fallidos));
    EXPECT_TRUE(fallidos.value("ID1").endsWith("el texto 'diez' no es un número.")) << fallidos.value("ID1").toStdString();
}

// --- Road transport and trailers

const QStringList kAuto = withId({A + "General|Nombre", A + "General|PermSCT", A + "General|NumPermisoSCT",
                                  A + "IdentificacionVehicular|ConfigVehicular", A + "IdentificacionVehicular|PlacaVM",
                                  A + "IdentificacionVehicular|AnioModeloVM", A + "Seguros|AseguraRespCivil",
                                  A + "Seguros|PolizaRespCivil", A + "Seguros|AseguraMedAmbiente",
                                  A + "Seguros|PolizaMedAmbiente", A + "Seguros|AseguraCarga", A + "Seguros|PolizaCarga",
                                  A + "Seguros|PrimaSeguro", A + "Remolque 1|Nombre", A + "Remolque 1|SubTipoRem",
                                  A + "Remolque 1|Placa", A + "Remolque 2|Nombre", A + "Remolque 2|SubTipoRem",
                                  A + "Remolque 2|Placa"});

TEST_F(ExcelTest, RoadTransportFields) {
    auto doc = readOne(kAuto, {{"ID", "1"},
                               {A + "General|Nombre", "Torton 1"},
                               {A + "General|PermSCT", "TPAF01"},
                               {A + "General|NumPermisoSCT", "123"},
                               {A + "IdentificacionVehicular|ConfigVehicular", "C2"},
                               {A + "IdentificacionVehicular|PlacaVM", "ABC1234"},
                               {A + "IdentificacionVehicular|AnioModeloVM", "2020"},
                               {A + "Seguros|AseguraRespCivil", "Seguros SA"},
                               {A + "Seguros|PolizaRespCivil", "POL1"},
                               {A + "Seguros|AseguraMedAmbiente", "Eco SA"},
                               {A + "Seguros|PolizaMedAmbiente", "POL2"},
                               {A + "Seguros|AseguraCarga", "Carga SA"},
                               {A + "Seguros|PolizaCarga", "POL3"},
                               {A + "Seguros|PrimaSeguro", "1200.5"},
                               {A + "Remolque 1|Nombre", "Caja 1"},
                               {A + "Remolque 1|SubTipoRem", "CTR004"},
                               {A + "Remolque 1|Placa", "REM001"}});
    ASSERT_TRUE(doc);
    // The waybill's Autotransporte flag is set once its road step opens.
    EXPECT_TRUE(doc->Autotransporte);
    auto a = doc->Mercancias()->Autotransporte();
    EXPECT_EQ(a->NombreVehiculo, "Torton 1");
    EXPECT_EQ(a->PermSCT, "TPAF01");
    EXPECT_EQ(a->NumPermisoSCT, "123");
    EXPECT_EQ(a->IdentificacionVehicular()->ConfigVehicular, "C2");
    EXPECT_EQ(a->IdentificacionVehicular()->PlacaVM, "ABC1234");
    EXPECT_EQ(a->IdentificacionVehicular()->AnioModeloVM, "2020");
    auto s = a->Seguros();
    EXPECT_EQ(s->AseguraRespCivil, "Seguros SA");
    EXPECT_EQ(s->PolizaRespCivil, "POL1");
    EXPECT_EQ(s->AseguraMedAmbiente, "Eco SA");
    EXPECT_EQ(s->PolizaMedAmbiente, "POL2");
    EXPECT_EQ(s->AseguraCarga, "Carga SA");
    EXPECT_EQ(s->PolizaCarga, "POL3");
    EXPECT_DOUBLE_EQ(s->PrimaSeguro, 1200.5);
    ASSERT_EQ(a->Remolques()->Count(), 1);
    // The Remolque 1 group becomes the trailer keyed ID1: trailers are keyed by their slot, not by
    // the order they arrive in.
    auto r = a->Remolques()->Item("ID1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Nombre, "Caja 1");
    EXPECT_EQ(r->SubTipoRem, "CTR004");
    EXPECT_EQ(r->Placa, "REM001");
}

// The road step opens with the truck's name or permit: road data without either, on the
// row or an earlier one of the waybill, fails the waybill naming its first cell.
TEST_F(ExcelTest, RoadStepOpensOnlyWithNameOrPermit) {
    QMap<QString, QString> fallidos;
    auto docs = read(kAuto, {{{"ID", "1"}, {A + "IdentificacionVehicular|PlacaVM", "ABC1234"}, {A + "Remolque 1|Nombre", "Caja 1"}}},
                     &fallidos);
    ASSERT_TRUE(docs);
    EXPECT_FALSE(docs->Item(1)->Autotransporte);
    // PlacaVM in column F is named because it is the first road cell; the trailer name in column O
    // is not mentioned, and the flag stays false.
    EXPECT_EQ(fallidos.value("ID1"),
              "Hoja 'Plantilla', fila 4, columna F 'PlacaVM' (Autotransporte / IdentificacionVehicular): el texto "
              "'ABC1234' no se importa: la fila no tiene 'Nombre' ni 'PermSCT' (Autotransporte / General), ni los dio una "
              "fila anterior del documento. Escriba lo que falta, o deje vacía la celda.");
}

// One truck per waybill: a later row of the waybill (a clerk filling the name down) fills
// what is still empty, erases nothing, takes the same value again, and is refused naming
// the cell where it contradicts an earlier row.
TEST_F(ExcelTest, LaterRoadRecordsFillButNeverEraseOrContradict) {
    const QString n = A + "General|Nombre", placa = A + "IdentificacionVehicular|PlacaVM";
    const Row first{{"ID", "1"},
                    {n, "Torton"},
                    {A + "General|PermSCT", "TPAF01"},
                    {A + "General|NumPermisoSCT", "123"},
                    {A + "IdentificacionVehicular|ConfigVehicular", "C2"},
                    {placa, "ABC1234"},
                    {A + "IdentificacionVehicular|AnioModeloVM", "2020"},
                    {A + "Seguros|AseguraRespCivil", "Seguros SA"},
                    {A + "Seguros|PolizaRespCivil", "POL1"},
                    {A + "Seguros|PrimaSeguro", "1200.5"},
                    {A + "Remolque 1|Nombre", "Caja 1"},
                    {A + "Remolque 1|Placa", "REM001"}};
    // Every contradiction is found on the second record, which is sheet row 5.
    const QString row5 = "Hoja 'Plantilla', fila 5, columna ";
    struct Case {
        const char* name;
        Row second;
        QString expected;  // the road step as read, or the waybill's failure
    };
    // kept is the first row's road data, joined in the same order as the check below. A trailing '
    // -' means PolizaCarga is still empty, and ' POL3' means the later row filled it.
    const QString kept = "Torton TPAF01 123 C2 ABC1234 2020 Seguros SA POL1 1200.5 Caja 1 REM001";
    // The premium written as 1,200.50 counts as the same value as 1200.5, so number cells are
    // compared by value, not by text.
    const Case cases[] = {
        {"the name filled down", {{"ID", "1"}, {n, "Torton"}}, kept + " -"},
        {"the same values, a number written otherwise",
         {{"ID", "1"}, {n, "Torton"}, {placa, "ABC1234"}, {A + "Seguros|PrimaSeguro", "1,200.50"}}, kept + " -"},
        {"a field still empty", {{"ID", "1"}, {A + "General|PermSCT", "TPAF01"}, {A + "Seguros|PolizaCarga", "POL3"}},
         kept + " POL3"},
        {"a trailer's name filled down", {{"ID", "1"}, {n, "Torton"}, {A + "Remolque 1|Nombre", "Caja 1"}}, kept + " -"},
        {"the insurance alone", {{"ID", "1"}, {A + "Seguros|PolizaCarga", "POL3"}}, kept + " POL3"},
        {"another plate of the trailer, alone",
         {{"ID", "1"}, {A + "Remolque 1|Placa", "REM999"}},
         row5 + "Q 'Placa' (Autotransporte / Remolque 1): el texto 'REM999' contradice 'REM001', que la fila 4 dio al "
                "mismo documento. Deje la celda vacía o escriba el mismo valor."},
        {"another plate",
         {{"ID", "1"}, {n, "Torton"}, {placa, "XYZ9876"}},
         row5 + "F 'PlacaVM' (Autotransporte / IdentificacionVehicular): el texto 'XYZ9876' contradice 'ABC1234', que "
                "la fila 4 dio al mismo documento. Deje la celda vacía o escriba el mismo valor."},
        {"another truck",
         {{"ID", "1"}, {n, "Rabón"}},
         row5 + "B 'Nombre' (Autotransporte / General): el texto 'Rabón' contradice 'Torton', que la fila 4 dio al "
                "mismo documento. Deje la celda vacía o escriba el mismo valor."},
        {"another premium",
         {{"ID", "1"}, {n, "Torton"}, {A + "Seguros|PrimaSeguro", "1200.75"}},
         row5 + "N 'PrimaSeguro' (Autotransporte / Seguros): el texto '1200.75' contradice '1200.5', que la fila 4 dio "
                "al mismo documento. Deje la celda vacía o escriba el mismo valor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QString> fallidos;
        // The next waybill starts afresh: the same fields with other values are no contradiction.
        Row next = c.second;
        next["ID"] = "2";
        // Setting the name makes ID2 open its own road step even when the case's row has only
        // other cells. Its plate and trailer name differ from ID1's on purpose.
        next[n] = "Rabón";
        next[placa] = "OTRA001";
        next[A + "Remolque 1|Nombre"] = "Caja 9";
        // The first row is sheet row 4, the case's row is row 5, and ID2's row is row 6.
        auto docs = read(kAuto, {first, c.second, next}, &fallidos);
        ASSERT_TRUE(docs);
        ASSERT_EQ(docs->Count(), 2);
        // ID2 must never fail: each waybill's road step starts empty, so values that contradict
        // ID1 are not checked against it.
        EXPECT_FALSE(fallidos.contains("ID2"));
        EXPECT_EQ(docs->Item(2)->Mercancias()->Autotransporte()->IdentificacionVehicular()->PlacaVM, "OTRA001");
        // A failure is matched against the expected text. A case that expects a failure but reads
        // cleanly still fails, because the joined road text can never equal a message.
        if (fallidos.contains("ID1")) {
            EXPECT_EQ(fallidos.value("ID1"), c.expected);
            continue;
        }
        auto a = docs->Item(1)->Mercancias()->Autotransporte();
        auto v = a->IdentificacionVehicular();
        auto s = a->Seguros();
        auto r = a->Remolques()->Item("ID1");
        ASSERT_TRUE(r);
        // The fields are joined in kept's order; QString::number turns the premium 1200.5 back
        // into '1200.5'.
        const QString road = QStringList{a->NombreVehiculo, a->PermSCT, a->NumPermisoSCT, v->ConfigVehicular,
                                         v->PlacaVM, v->AnioModeloVM, s->AseguraRespCivil, s->PolizaRespCivil,
                                         QString::number(s->PrimaSeguro), r->Nombre, r->Placa,
                                         s->PolizaCarga.isEmpty() ? "-" : s->PolizaCarga}
                                 .join(' ');
        EXPECT_EQ(road, c.expected);
    }
}

// Each trailer group fills its own slot; neither overwrites the other nor ends the read.
TEST_F(ExcelTest, TrailersAreAddressedByTheirSlot) {
    const QString n = A + "General|Nombre";
    // Row one fills slot 2 before slot 1 exists, row two opens slot 1, and row three adds
    // SubTipoRem to slot 2.
    auto docs = read(kAuto, {{{"ID", "1"}, {n, "Torton"}, {A + "Remolque 2|Nombre", "Caja 2"}, {A + "Remolque 2|Placa", "REM02"}},
                             {{"ID", "1"}, {n, "Torton"}, {A + "Remolque 1|Nombre", "Caja 1"}},
                             {{"ID", "1"}, {n, "Torton"}, {A + "Remolque 2|SubTipoRem", "CTR001"}}});
    ASSERT_TRUE(docs);
    auto trailers = docs->Item(1)->Mercancias()->Autotransporte()->Remolques();
    ASSERT_EQ(trailers->Count(), 2);
    // The two trailers are keyed by their slot numbers, ID1 and ID2.
    ASSERT_TRUE(trailers->Item("ID1"));
    ASSERT_TRUE(trailers->Item("ID2"));
    EXPECT_EQ(trailers->Item("ID1")->Nombre, "Caja 1");
    // The third record filled the slot's empty field and erased nothing.
    EXPECT_EQ(trailers->Item("ID2")->Nombre, "Caja 2");
    EXPECT_EQ(trailers->Item("ID2")->Placa, "REM02");
    EXPECT_EQ(trailers->Item("ID2")->SubTipoRem, "CTR001");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// --- Sea transport and containers

const QStringList kMar = withId({T + "General|Nombre", T + "General|PermSCT", T + "General|NumPermisoSCT",
                                 T + "General|NombreAseg", T + "General|NumPolizaSeguro", T + "General|TipoEmbarcacion",
                                 T + "General|Matricula", T + "General|NumeroOMI", T + "General|AnioEmbarcacion",
                                 T + "General|NacionalidadEmbarc", T + "General|NombreEmbarc",
                                 T + "General|UnidadesDeArqBruto", T + "General|TipoCarga", T + "General|NumCertITC",
                                 T + "General|Eslora", T + "General|Manga", T + "General|Calado",
                                 T + "General|LineaNaviera", T + "General|NombreAgenteNaviero",
                                 T + "General|NumAutorizacionNaviero", T + "General|NumViaje",
                                 T + "General|NumConocEmbarc", T + "Contenedores|Nombre",
                                 T + "Contenedores|MatriculaContenedor", T + "Contenedores|TipoContenedor",
                                 T + "Contenedores|NumPrecinto", O + "Fecha Salida"});

TEST_F(ExcelTest, SeaTransportFieldsAndContainers) {
    Row first{{"ID", "1"}, {T + "General|Nombre", "Barco"}, {T + "General|PermSCT", "TPTM01"},
              {T + "General|NumPermisoSCT", "77"}, {T + "General|NombreAseg", "Aseg"},
              {T + "General|NumPolizaSeguro", "PZ1"}, {T + "General|TipoEmbarcacion", "B01"},
              {T + "General|Matricula", "MAT0001"}, {T + "General|NumeroOMI", "IMO1234567"},
              {T + "General|AnioEmbarcacion", "2010"}, {T + "General|NacionalidadEmbarc", "MEX"},
              {T + "General|NombreEmbarc", "Estrella"}, {T + "General|UnidadesDeArqBruto", "1000.5"},
              {T + "General|TipoCarga", "CGC"}, {T + "General|NumCertITC", "ITC"}, {T + "General|Eslora", "120.5"},
              {T + "General|Manga", "20"}, {T + "General|Calado", "8.25"}, {T + "General|LineaNaviera", "Naviera"},
              {T + "General|NombreAgenteNaviero", "Agente"}, {T + "General|NumAutorizacionNaviero", "ANC001/2022"},
              {T + "General|NumViaje", "V1"}, {T + "General|NumConocEmbarc", "CE1"},
              {T + "Contenedores|Nombre", "Caja A"}, {T + "Contenedores|MatriculaContenedor", "MSCU1234567"},
              {T + "Contenedores|TipoContenedor", "CM001"}, {T + "Contenedores|NumPrecinto", "PRE01"},
              {O + "Fecha Salida", "05/03/2024"}};
    // The second row gives only a container registration, which adds a second container to the
    // vessel the first row opened.
    auto docs = read(kMar, {first, {{"ID", "1"}, {T + "Contenedores|MatriculaContenedor", "MSCU7654321"}}});
    ASSERT_TRUE(docs);
    auto doc = docs->Item(1);
    EXPECT_TRUE(doc->TransporteMaritimo);
    // The first row's Fecha Salida opens an origin, which takes 2 here with sea data in the
    // record, where road data gave 1.
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->TipoTransporteID, 2);
    auto v = doc->Mercancias()->TransporteMaritimo();
    EXPECT_EQ(v->PermSCT, "TPTM01");
    EXPECT_EQ(v->NumPermisoSCT, "77");
    EXPECT_EQ(v->NombreAseg, "Aseg");
    EXPECT_EQ(v->NumPolizaSeguro, "PZ1");
    EXPECT_EQ(v->TipoEmbarcacion, "B01");
    EXPECT_EQ(v->Matricula, "MAT0001");
    EXPECT_EQ(v->NumeroOMI, "IMO1234567");
    // AnioEmbarcacion is read as a number.
    EXPECT_EQ(v->AnioEmbarcacion, 2010);
    EXPECT_EQ(v->NacionalidadEmbarc, "MEX");
    EXPECT_EQ(v->NombreEmbarc, "Estrella");
    EXPECT_DOUBLE_EQ(v->UnidadesDeArqBruto, 1000.5);
    EXPECT_EQ(v->TipoCarga, "CGC");
    EXPECT_EQ(v->NumCertITC, "ITC");
    EXPECT_DOUBLE_EQ(v->Eslora, 120.5);
    EXPECT_DOUBLE_EQ(v->Manga, 20);
    EXPECT_DOUBLE_EQ(v->Calado, 8.25);
    EXPECT_EQ(v->LineaNaviera, "Naviera");
    EXPECT_EQ(v->NombreAgenteNaviero, "Agente");
    EXPECT_EQ(v->NumAutorizacionNaviero, "ANC001/2022");
    EXPECT_EQ(v->NumViaje, "V1");
    EXPECT_EQ(v->NumConocEmbarc, "CE1");
    ASSERT_EQ(v->Contenedores()->Count(), 2);
    auto c = v->Contenedores()->Item(1);
    EXPECT_EQ(c->Key, "ID-1");
    EXPECT_EQ(c->NombreContenedor, "Caja A");
    EXPECT_EQ(c->MatriculaContenedor, "MSCU1234567");
    EXPECT_EQ(c->TipoContenedor, "CM001");
    EXPECT_EQ(c->NumPrecinto, "PRE01");
    // Container keys count per vessel, in reading order.
    EXPECT_EQ(v->Contenedores()->Item(2)->Key, "ID-2");
    EXPECT_EQ(v->Contenedores()->Item(2)->MatriculaContenedor, "MSCU7654321");
}

// A container row feeds its own waybill's vessel, never the vessel of an earlier waybill;
// a waybill without a vessel is refused naming the container.
TEST_F(ExcelTest, AContainerStaysWithItsOwnWaybill) {
    const QString matricula = T + "Contenedores|MatriculaContenedor";
    QMap<QString, QString> fallidos;
    // ID1 opens its vessel with a name and ID2 has only a container. ID3 opens its vessel by
    // PermSCT on one row and adds its container on a later row.
    auto docs = read(kMar, {{{"ID", "1"}, {T + "General|Nombre", "Barco"}, {matricula, "MSCU1111111"}},
                            {{"ID", "2"}, {matricula, "MSCU2222222"}},
                            {{"ID", "3"}, {T + "General|PermSCT", "TPTM01"}},
                            {{"ID", "3"}, {matricula, "MSCU3333333"}}},
                     &fallidos);
    EXPECT_EQ(fallidos.value("ID2"),
              "Hoja 'Plantilla', fila 5, columna Y 'MatriculaContenedor' (TransporteMaritimo / Contenedores): el texto "
              "'MSCU2222222' no se importa: el documento no tiene transporte marítimo ('Nombre' o 'PermSCT' de "
              "TransporteMaritimo / General, en esta fila o en una anterior del documento). Escriba lo que falta, o deje "
              "vacía la celda.");
    // Only ID2 fails: ID3's container finds the vessel that ID3's own earlier row opened.
    EXPECT_EQ(fallidos.size(), 1);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), 3);
    // containers(i) gives the i-th waybill's container list, which is reached even where no vessel
    // was opened.
    auto containers = [&](int i) { return docs->Item(i)->Mercancias()->TransporteMaritimo()->Contenedores(); };
    ASSERT_EQ(containers(1)->Count(), 1);
    EXPECT_EQ(containers(1)->Item(1)->MatriculaContenedor, "MSCU1111111");
    // ID2's container went neither into its own list nor into ID1's vessel, which still holds only
    // one container.
    EXPECT_EQ(containers(2)->Count(), 0);
    EXPECT_FALSE(docs->Item(2)->TransporteMaritimo);
    ASSERT_EQ(containers(3)->Count(), 1);
    EXPECT_EQ(containers(3)->Item(1)->MatriculaContenedor, "MSCU3333333");
}

// --- Transport figures

const QStringList kFig = withId({F + "TiposFigura|TipoFigura", F + "TiposFigura|NombreFigura",
                                 F + "TiposFigura|NumLicencia", F + "TiposFigura|RFCFigura",
                                 F + "PartesTransporte|ParteTransporte", F + "Domicilio|Nombre", F + "Domicilio|Calle",
                                 F + "Domicilio|NumeroExterior", F + "Domicilio|NumeroInterior", F + "Domicilio|Colonia",
                                 F + "Domicilio|Localidad", F + "Domicilio|Referencia", F + "Domicilio|Municipio",
                                 F + "Domicilio|Pais", F + "Domicilio|Estado", F + "Domicilio|CP"});

TEST_F(ExcelTest, TransportFigureFields) {
    // The second record adds a second figure to the same waybill rather than changing the first
    // one.
    auto docs = read(kFig, {{{"ID", "1"}, {F + "TiposFigura|TipoFigura", "1"}, {F + "TiposFigura|NombreFigura", "Juan Pérez"},
                             {F + "TiposFigura|NumLicencia", "LIC001"}, {F + "TiposFigura|RFCFigura", "PEPJ800101AB1"},
                             {F + "Domicilio|Nombre", "Casa"}, {F + "Domicilio|Calle", "Insurgentes"},
                             {F + "Domicilio|NumeroExterior", "5"}, {F + "Domicilio|NumeroInterior", "2"},
                             {F + "Domicilio|Colonia", "0001"}, {F + "Domicilio|Localidad", "01"},
                             {F + "Domicilio|Referencia", "Esquina"}, {F + "Domicilio|Municipio", "014"},
                             {F + "Domicilio|Pais", "MEX"}, {F + "Domicilio|Estado", "QUE"}, {F + "Domicilio|CP", "1000"}},
                            {{"ID", "1"}, {F + "TiposFigura|TipoFigura", "04"}, {F + "PartesTransporte|ParteTransporte", "PT01, PT02"}}});
    ASSERT_TRUE(docs);
    auto figs = docs->Item(1)->FigurasTransporte();
    ASSERT_EQ(figs->Count(), 2);
    auto f = figs->Item(1);
    EXPECT_EQ(f->Key, "ID-1");
    // The figure type '1' is padded to '01', and TipoFiguraID holds its number.
    EXPECT_EQ(f->TipoFigura, "01");
    EXPECT_EQ(f->TipoFiguraID, 1);
    EXPECT_EQ(f->NombreFigura, "Juan Pérez");
    EXPECT_EQ(f->NumLicencia, "LIC001");
    EXPECT_EQ(f->RFCFigura, "PEPJ800101AB1");
    auto d = f->Domicilio();
    EXPECT_EQ(d->Nombre, "Casa");
    EXPECT_EQ(d->Calle, "Insurgentes");
    EXPECT_EQ(d->NumeroExterior, "5");
    EXPECT_EQ(d->NumeroInterior, "2");
    EXPECT_EQ(d->ColoniaCode, "0001");
    EXPECT_EQ(d->LocalidadCode, "01");
    EXPECT_EQ(d->Referencia, "Esquina");
    EXPECT_EQ(d->MunicipioCode, "014");
    EXPECT_EQ(d->CountryCode, "MEX");
    EXPECT_EQ(d->EstadoCode, "QUE");
    // CP 1000 is padded to 01000, as with location addresses.
    EXPECT_EQ(d->CodigoPostal, "01000");
    // ResidenciaFiscalFigura stays empty even though the address gives MEX as Pais.
    EXPECT_EQ(f->ResidenciaFiscalFigura, "");
    EXPECT_EQ(f->PartesTransporte()->Count(), 0);
    auto g = figs->Item(2);
    EXPECT_EQ(g->TipoFigura, "04");
    EXPECT_EQ(g->TipoFiguraID, 4);
    // The parts cell is split on commas with spaces trimmed, giving one part per item.
    ASSERT_EQ(g->PartesTransporte()->Count(), 2);
    EXPECT_EQ(g->PartesTransporte()->Item(1)->ParteTransporte, "PT01");
    EXPECT_EQ(g->PartesTransporte()->Item(2)->ParteTransporte, "PT02");
}

// --- Texts held to the SAT's types

// Every text the workbook gives the complement is held to its attribute's SAT type by the
// one check the window's boxes read by: a text at the type's limit is taken, one past it
// fails its waybill naming the cell, in the words the box would refuse it with. Air and
// rail have no columns in the template: their boxes' rule is read the same way.
TEST_F(ExcelTest, TextsAreHeldToTheirSatTypesAsTheBoxesHoldThem) {
    // Each cell here opens a step: both locations, a goods line, the truck, trailer slot 1, the
    // vessel, a figure and a container. Whatever column a case sets therefore lands in an open
    // group, so it is checked against its type instead of being refused as orphaned.
    const Row opens = {{O + "Fecha Salida", "05/03/2024"},     {D + "Fecha Llegada", "06/03/2024"},
                       {M + "Cantidad", "1"},                  {A + "General|Nombre", "Torton"},
                       {A + "Remolque 1|Nombre", "Caja"},      {T + "General|Nombre", "Buque"},
                       {F + "TiposFigura|TipoFigura", "01"}, {T + "Contenedores|MatriculaContenedor", "ABCU7654321"}};
    struct Case {
        const char* what;
        QString key;  // the template's column; empty: no column (a box only)
        QString atLimit, past;
        const char* box;  // the window's field of the same attribute; nullptr: none
    };
    // Each case pairs a value its type takes with one just past the type. Some differ by length,
    // such as 50 and 51 characters for the road permit number; others by one character of shape.
    const Case cases[] = {
        {"road permit number", A + "General|NumPermisoSCT", QString(50, 'P'), QString(51, 'P'), "NumPermisoSCT"},
        {"truck plate", A + "IdentificacionVehicular|PlacaVM", "ABC1234", "ABC12345", "PlacaVM"},
        {"truck model year", A + "IdentificacionVehicular|AnioModeloVM", "2024", "224", "AnioModeloVM"},
        {"liability policy", A + "Seguros|PolizaRespCivil", "POL", "PO", "PolizaRespCivil"},
        {"trailer plate", A + "Remolque 1|Placa", "REM12", "REM1", "RemolquePlaca1"},
        {"vessel registration", T + "General|Matricula", "MAT0001", "MAT-01", "Matricula"},
        {"sea permit number", T + "General|NumPermisoSCT", QString(30, 'P'), QString(31, 'P'), "MaritimoNumPermisoSCT"},
        {"IMO number", T + "General|NumeroOMI", "IMO1234567", "IMO123456", "NumeroOMI"},
        {"voyage", T + "General|NumViaje", QString(30, 'V'), QString(31, 'V'), "NumViaje"},
        {"container registration", T + "Contenedores|MatriculaContenedor", "ABCU1234567", "ABCU123456",
         "MatriculaContenedor"},
        {"container seal", T + "Contenedores|NumPrecinto", "PRE01", "PRE1", "NumPrecinto"},
        {"aircraft registration", "", "XA-AB", "XA-A", "MatriculaAeronave"},
        {"air waybill number", "", "AWB123456789", "AWB12345678", "NumeroGuia"},
        {"rail car registration", "", "CAR123", "CAR12", "MatriculaCarro"},
        {"rail car waybill", "", QString(15, 'G'), QString(16, 'G'), "GuiaCarro"},
        {"sender's name", O + "Nombre Remitente", QString(254, 'N'), QString(255, 'N'), nullptr},
        {"receiver's RFC", D + "RFC Destinatario", "BBB010101BB1", "BBB010101BB", "RFCRemitenteDestinatario"},
        // A list of words the schema writes itself: a word not on it.
        {"sea traffic", O + "NavegacionTrafico", "Cabotaje", "Costera", nullptr},
        {"street", OD + "Calle", QString(100, 'C'), QString(101, 'C'), nullptr},
        {"reference", DD + "Referencia", QString(250, 'R'), QString(251, 'R'), nullptr},
        {"goods description", M + "Descripcion", QString(1000, 'D'), QString(1001, 'D'), "Descripcion"},
        {"dimensions", M + "Dimensiones", "30/20/10cm", "30x20x10cm", "Dimensiones"},
        {"customs document", "Mercancias|Pedimentos|Pedimento", "21  47  3807  8003832", "21 47 3807 8003832",
         "Pedimento"},
        {"licence", F + "TiposFigura|NumLicencia", "LIC123", "LIC12", "NumLicencia"},
        {"figure's name", F + "TiposFigura|NombreFigura", QString(254, 'N'), QString(255, 'N'), "NombreFigura"},
        {"part of transport", F + "PartesTransporte|ParteTransporte", "PT01", "PT99", nullptr},
        {"figure's street", F + "Domicilio|Calle", QString(100, 'C'), QString(101, 'C'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is the path's third part. For 'Autotransporte|Remolque 1|Placa' that is
        // 'Placa', although its box is named RemolquePlaca1.
        const QString field = c.key.section('|', 2, 2);
        // The box the message names: the field, or the group of a column of any name.
        const QString recognised =
            c.key.isEmpty() ? QString() : excel::Recognise(c.key.section('|', 0, 0), c.key.section('|', 1, 1), field);
        // When the recognised path ends in '|*', the column belongs to a group that takes any
        // field name, and the second part of that path names the box instead of the field.
        const QString box = recognised.endsWith("|*") ? recognised.section('|', 1, 1) : field;
        if (c.box) {
            // The window's box is checked first, so the box and the import are held to the same
            // rule.
            EXPECT_EQ(corvane::SatTextFault(c.atLimit, field, c.box), QString());
            EXPECT_NE(corvane::SatTextFault(c.past, field, c.box), QString());
        }
        // Air and rail cases have no template column, so only the box check applies to them.
        if (c.key.isEmpty()) continue;
        QStringList columns = opens.keys();
        // A case column that is already among the opening cells, such as MatriculaContenedor, is
        // not added twice; the row below overrides its value.
        if (!columns.contains(c.key)) columns << c.key;
        const QStringList h = withId(columns);
        // Each case is read twice, once at the limit and once past it, each time with a fresh
        // fallidos.
        for (const bool past : {false, true}) {
            SCOPED_TRACE(past ? "past the limit" : "at the limit");
            Row row = opens;
            row["ID"] = "1";
            row[c.key] = past ? c.past : c.atLimit;
            QMap<QString, QString> fallidos;
            // There is only one record, so a failure names sheet row 4.
            auto docs = read(h, {row}, &fallidos);
            ASSERT_TRUE(docs);
            const QString why = fallidos.value("ID1");
            if (!past) {
                EXPECT_EQ(why, QString());
                continue;
            }
            // The cell, and the words of the box's own check.
            const QString words = c.box ? corvane::SatTextFault(c.past, box, c.box)
                                        : corvane::SatTextFault(c.past, box, excel::SatTextRule(recognised));
            EXPECT_FALSE(words.isEmpty());
            EXPECT_TRUE(why.startsWith("Hoja 'Plantilla', fila 4, columna ")) << why.toStdString();
            // The column is named by its field, quoted and followed by its group in parentheses.
            EXPECT_TRUE(why.contains("'" + field + "' (")) << why.toStdString();
            EXPECT_TRUE(why.endsWith(": " + words)) << why.toStdString();
        }
    }
}

TEST(ExcelCommaList, ItemsOfACommaList) {
    // Items are trimmed and empty items between commas are kept.
    EXPECT_EQ(excel::CommaList("A, B,,C"), QStringList({"A", "B", "", "C"}));
    // A trailing empty item is dropped.
    EXPECT_EQ(excel::CommaList("A,"), QStringList({"A"}));
    // A leading empty item is kept.
    EXPECT_EQ(excel::CommaList(",A"), QStringList({"", "A"}));
    EXPECT_EQ(excel::CommaList(" A "), QStringList({"A"}));
}

}  // namespace
}  // namespace exceltest
