// One pass of the complement writer and validator over a large waybill: road and rail,
// 20 locations, 5 figures, and N goods lines with distinct SAT product keys, two customs
// documents, two guides and two quantities carried each. The pass includes the check
// against the SAT schema. The panels run this pass after every edit.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "HostEngine.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

// The first n product keys of the SAT's catalogue, as the embedded schema lists them.
QStringList productKeys(int n) {
    // Reads the catalogue schema from the Qt resources; if it cannot be opened the list is empty,
    // and BuildWaybill then gets an empty key for every line through keys.value(i).
    QFile f(":/sat/catalogos/CartaPorte/catCartaPorte.xsd");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    // Only the text between the product-key type and its closing tag is searched, so enumerations
    // of other types are not taken.
    const qsizetype begin = text.indexOf("<xs:simpleType name=\"c_ClaveProdServCP\">");
    const qsizetype end = text.indexOf("</xs:simpleType>", begin);
    // Captures exactly eight digits per value; static, so the pattern is compiled once for all
    // calls.
    static const QRegularExpression value("<xs:enumeration value=\"([0-9]{8})\"");
    QStringList keys;
    // Stops at n keys or when the matches run out, so fewer than n keys come back if the catalogue
    // lists fewer.
    for (auto it = value.globalMatch(text.mid(begin, end - begin)); it.hasNext() && keys.size() < n;)
        keys << it.next().captured(1);
    return keys;
}

// dir is declared before engine, so the directory exists when the database file is created in it
// and is removed only after the engine is destroyed.
struct Host {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    Host() {
        // The benchmark brings its own catalogue rows.
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"), 1,
                                              HostDatabase::LargeCatalogues::LeaveOut);
        // The destructor sets the engine back to nullptr; BM_GetXML declares host before doc, so
        // the waybill is destroyed while the engine is still set.
        SetEngine(engine.get());
        DataLayer& dl = *engine->dataLayer();
        // These rows carry the vehicle configuration "T3S2" and the service type "TS02" that
        // BuildWaybill uses.
        dl.ExecuteNonQuery("INSERT INTO engRefCombo (cboGroupName, Custom1, Custom2) VALUES "
                           "('CartaPorte20_ConfigAutotransporte', 'T3S2', '1'), ('CartaPorte_TipoDeServicio', 'TS02', '1')");
        // Every key of the waybill is in the host's catalogue; one in ten may be hazardous.
        dl.BeginTrans();
        const QStringList keys = productKeys(kMaxLines);
        for (int i = 0; i < keys.size(); ++i)
            dl.ExecuteNonQuery("INSERT INTO engRefClaveProdServ (Clave, MaterialPeligroso) VALUES (?, ?)",
                               {Variant(int32_t(keys[i].toInt())), Variant(i % 10 == 0 ? "1" : "0")});
        dl.CommitTrans();
    }
    // Equal to the largest benchmark size, so each line's key is in the host's catalogue.
    static constexpr int kMaxLines = 10000;
    ~Host() { SetEngine(nullptr); }
};

std::shared_ptr<clsCartaPorte> BuildWaybill(int lines) {
    const QStringList keys = productKeys(lines);
    auto d = std::make_shared<clsCartaPorte>();
    // An international exit to the USA with both road and rail enabled, so both transport parts
    // are written.
    d->TranspInternac = "Sí";
    d->EntradaSalidaMerc = "Salida";
    d->PaisOrigenDestino = "USA";
    d->ViaEntradaSalida = "01";
    d->Autotransporte = true;
    d->TransporteFerroviario = true;
    for (int i = 1; i <= 20; ++i) {
        auto u = d->Ubicaciones()->Add("IDNew");
        // Locations 1 and 2 are origins and 3 to 20 destinations; their UbicacionID values are
        // what the carried quantities point to.
        const bool origen = i <= 2;
        u->TipoUbicacion = origen ? "Origen" : "Destino";
        u->UbicacionID = i;
        // Six zero-padded digits after the prefix: "OR000001" for i = 1 and "DE000003" for i = 3.
        u->IDUbicacion = (origen ? "OR" : "DE") + QString::number(i).rightJustified(6, '0');
        u->UbicacionNombre = QString("Ubicación %1").arg(i);
        u->RFCRemitenteDestinatario = "AAA010101AAA";
        // The '&' here and the quotes and angle brackets in Descripcion are characters that XML
        // output has to escape.
        u->NombreRemitenteDestinatario = QString("Cliente & Hijos %1").arg(i);
        u->ResidenciaFiscal = "MEX";
        // Each location is i hours after the base time: location 1 one hour, location 20 twenty
        // hours.
        u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2023, 5, 10), QTime(8, 0)).addSecs(3600 * i);
        // Origins carry no distance; each destination carries 25.5.
        u->DistanciaRecorrida = origen ? 0 : 25.5;
        auto a = u->Domicilio();
        a->CountryID = 412;
        a->CountryCode = "MEX";
        a->Estado = "Ciudad de México";
        a->EstadoCode = "DIF";
        a->MunicipioCode = "015";
        a->ColoniaCode = "0001";
        a->Calle = "Reforma";
        a->CodigoPostal = "06600";
    }
    auto goods = d->Mercancias();
    goods->UnidadPeso = "KGM";
    for (int i = 0; i < lines; ++i) {
        auto m = goods->Add("IDNew");
        m->BienesTransp = keys.value(i);
        m->Descripcion = QString("Producto \"%1\" <caja>").arg(i);
        m->Cantidad = 2;
        m->ClaveUnidad = "H87";
        m->Unidad = "Pieza";
        m->PesoEnKg = 10.5;
        m->FraccionArancelaria = "01011001";
        // One line in ten is hazardous, at the same indices the host marks in its catalogue.
        m->MaterialPeligroso = i % 10 == 0 ? "Sí" : "No";
        m->CveMaterialPeligroso = "0004";
        m->Embalaje = "1A1";
        // Two customs documents, two guides and two quantities per line.
        for (int k = 1; k <= 2; ++k) {
            m->Pedimentos()->Add("IDNew")->Pedimento = QString("21  47  3807  %1").arg(i * 10 + k, 7, 10, QChar('0'));
            auto g = m->GuiasIdentificacion()->Add("IDNew");
            g->NumeroGuiaIdentificacion = QString("GUIA-%1-%2").arg(i, 6, 10, QChar('0')).arg(k);
            g->DescripGuiaIdentificacion = "Guía de embarque";
            g->PesoGuiaIdentificacion = 5.25;
            auto q = m->CantidadesTransporta()->Add("IDNew");
            q->Cantidad = 1;
            // Quantity k goes from origin k (1 or 2) to destination 10 + k (11 or 12), with
            // transport key 1 for the first and 4 for the second.
            q->OrigenUbicacionID = k;
            q->DestinoUbicacionID = 10 + k;
            q->CvesTransporte = k == 1 ? 1 : 4;
        }
    }
    auto road = goods->Autotransporte();
    road->PermSCT = "TPAF01";
    road->NumPermisoSCT = "PERM-001";
    road->IdentificacionVehicular()->ConfigVehicular = "T3S2";
    road->IdentificacionVehicular()->PlacaVM = "ABC1234";
    road->IdentificacionVehicular()->AnioModeloVM = "2020";
    road->Seguros()->AseguraRespCivil = "Seguros del Norte";
    road->Seguros()->PolizaRespCivil = "POL-123";
    road->Seguros()->AseguraMedAmbiente = "Ambiental SA";
    road->Seguros()->PolizaMedAmbiente = "AMB-456";
    auto r = road->Remolques()->Add("ID1");
    r->SubTipoRem = "CTR004";
    r->Placa = "REM123";
    auto rail = goods->TransporteFerroviario();
    rail->TipoDeServicio = "TS02";
    rail->TipoDeTrafico = "TT01";
    auto derecho = rail->DerechosDePaso()->Add("IDNew");
    derecho->TipoDerechoDePaso = "CDP001";
    derecho->KilometrajePagado = 12.5;
    // Twenty rail cars, each with one container: "CARRO001" to "CARRO020".
    for (int c = 1; c <= 20; ++c) {
        auto carro = rail->Carros()->Add("IDNew");
        carro->TipoCarro = "TC01";
        carro->MatriculaCarro = QString("CARRO%1").arg(c, 3, 10, QChar('0'));
        carro->GuiaCarro = QString("G-%1").arg(c);
        auto k = carro->CarroContenedores()->Add("IDNew");
        k->TipoContenedor = "TC01";
        k->PesoContenedorVacio = 2000;
        k->PesoNetoMercancia = 1500;
    }
    for (int f = 1; f <= 5; ++f) {
        auto fig = d->FigurasTransporte()->Add("IDNew");
        // The first figure has type "01" and the other four "02".
        fig->TipoFigura = f == 1 ? "01" : "02";
        fig->RFCFigura = "AAAA010101AAA";
        fig->NumLicencia = "LIC1234567";
        fig->NombreFigura = QString("Figura %1").arg(f);
        fig->ResidenciaFiscalFigura = "MEX";
        fig->PartesTransporte()->Add("IDNew")->ParteTransporte = "PT01";
        auto a = fig->Domicilio();
        a->CountryID = 412;
        a->CountryCode = "MEX";
        a->EstadoCode = "JAL";
        a->CodigoPostal = "44100";
    }
    return d;
}

// The host and the waybill are built before the timed loop, so only GetXML is measured.
void BM_GetXML(benchmark::State& state) {
    Host host;
    auto doc = BuildWaybill(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : bench::Counted(state)) {
        const QString xml = doc->GetXML(true);
        // Only the last pass's length is kept; DoNotOptimize keeps the call from being optimized
        // away.
        size = static_cast<size_t>(xml.size());
        benchmark::DoNotOptimize(size);
    }
    // "chars" is the length of the last output in UTF-16 units; "entries" is the error count read
    // after all passes.
    state.counters["chars"] = static_cast<double>(size);
    state.counters["entries"] = doc->Errores()->Count();
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Runs with 100, 1000 and 10000 lines, reports in milliseconds and fits the times against linear
// growth in the line count.
BENCHMARK(BM_GetXML)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
