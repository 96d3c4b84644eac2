// A workbook's departure is the wall clock its cells state: the hour a zone's clocks skip
// is imported, stored and written as stated, whatever this computer's zone.
#include "ExcelRunFixture.h"
#include "TimeZone.h"

namespace exceltest {
namespace {

// Each case imports a one-waybill workbook under the given zone, generates its document, then
// checks the origin departure both as stored and as written in the complement's XML.
TEST_F(RunTest, ADepartureInTheHourTheClocksSkipIsStoredAndWrittenAsStated) {
    // fecha and hora are the two cells as typed; in the third case the date cell holds the time
    // too and the hour cell is empty. stored is the expected database text.
    const struct {
        const char* zone;
        const char* fecha;
        const char* hora;
        const char* stored;
    } cases[] = {
        {"America/Tijuana", "13/03/2022", "02:15", "2022-03-13 02:15:00"},
        {"America/Mexico_City", "03/04/2022", "02:30", "2022-04-03 02:30:00"},
        {"America/Tijuana", "2022-03-13 02:45", "", "2022-03-13 02:45:00"},
    };
    // Numbering the cases gives each its own waybill id and workbook file name.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.fecha + " " + c.hora);
        // The zone object lives only for this iteration, so each case runs under its own zone.
        const testsupport::TimeZone zone(c.zone);
        const QString id = QString::number(++made);
        Row row = Waybill(id, "Madrugada");
        row["Ubicaciones|Ubicacion Origen|Fecha Salida"] = c.fecha;
        row["Ubicaciones|Ubicacion Origen|Hora Salida"] = c.hora;
        choose(workbook({row}, "madrugada" + id + ".xlsx"));
        ImportarExcel(nullptr, 0);
        ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
        frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
        EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documentos creados")) << corvane::Boxes::Last().text.toStdString();
        frmImportExcelStatus::Unload();

        // The highest TransportID is taken as the waybill this iteration just generated.
        const int32_t transport = dl().ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong();
        EXPECT_EQ(dl().ExecuteScalar("SELECT FechaHoraSalidaLlegada FROM docTransportUbicacion WHERE TransportID=? AND "
                                     "TipoUbicacion='Origen'",
                                     {corvane::Variant(transport)})
                      .text(),
                  c.stored);
        transport::clsCartaPorte loaded;
        loaded.Load(transport);
        const QString xml = loaded.GetXML(false);
        // The XML form swaps the space for 'T', so "2022-03-13 02:15:00" must appear as
        // "2022-03-13T02:15:00".
        EXPECT_TRUE(xml.contains("FechaHoraSalidaLlegada=\"" + QString(c.stored).replace(' ', 'T') + "\""))
            << xml.left(600).toStdString();
        EXPECT_FALSE(xml.contains("1899-12-30"));
    }
}

}  // namespace
}  // namespace exceltest
