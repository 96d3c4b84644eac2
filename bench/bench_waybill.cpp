// Saving and loading a large waybill: 20 locations, goods lines (each with its own product
// key, two customs documents, two guides and two quantities carried), road and rail data
// with 20 cars, and 5 transport figures. The whole document's save (one transaction,
// including its complement text) into a fresh database, its save again, and its load;
// 100, 1,000 and 10,000 lines.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchSupport.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

// The directory is declared before the engine, so the engine closes before the folder goes; the
// destructor clears the global engine while it still exists.
struct Store {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    Store() {
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"));
        SetEngine(engine.get());
    }
    ~Store() { SetEngine(nullptr); }
};

// Each line gets two customs documents, two guides and two carried quantities, so 10,000 lines
// bring 60,000 child records.
std::unique_ptr<clsMercancias> BuildGoods(int lines) {
    auto goods = std::make_unique<clsMercancias>();
    for (int i = 0; i < lines; ++i) {
        auto m = goods->Add(QStringLiteral("IDNew"));
        m->BienesTransp = QString::number(10101500 + i * 7);  // one product key per line
        m->ProductKey = QString("PRD-%1").arg(i);
        m->Descripcion = QString("Producto %1").arg(i);
        m->Cantidad = 2;
        m->ClaveUnidad = "H87";
        m->PesoEnKg = 10.5;
        m->MaterialPeligroso = "No";
        m->Detalle().PesoBruto = 11;
        for (int k = 1; k <= 2; ++k) {
            m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = QString("21  47  3807  %1").arg(i * 10 + k, 7, 10, QChar('0'));
            auto g = m->GuiasIdentificacion()->Add(QStringLiteral("IDNew"));
            g->NumeroGuiaIdentificacion = QString("G%1-%2").arg(i).arg(k);
            g->PesoGuiaIdentificacion = 5.25;
            auto q = m->CantidadesTransporta()->Add(QStringLiteral("IDNew"));
            q->Cantidad = 1;
            q->OrigenUbicacionID = k;
            q->DestinoUbicacionID = 10 + k;
            q->CvesTransporte = 1;
        }
    }
    auto road = goods->Autotransporte();
    road->PermSCT = "TPAF01";
    road->IdentificacionVehicular()->ConfigVehicular = "T3S2";
    road->Remolques()->Add("ID1")->SubTipoRem = "CTR004";
    auto rail = goods->TransporteFerroviario();
    rail->TipoDeServicio = "TS01";
    // The rail part keeps one size for every line count: twenty cars with one container each and
    // one right of way.
    for (int c = 0; c < 20; ++c) {
        auto car = rail->Carros()->Add(QStringLiteral("IDNew"));
        car->TipoCarro = "TC01";
        car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 20000;
    }
    rail->DerechosDePaso()->Add(QStringLiteral("IDNew"))->KilometrajePagado = 100;
    return goods;
}

std::unique_ptr<clsCartaPorte> BuildDocument(int lines) {
    auto doc = std::make_unique<clsCartaPorte>();
    doc->TranspInternac = "No";
    doc->Autotransporte = true;
    doc->TransporteFerroviario = true;
    // The goods' unique_ptr is released into a shared_ptr, handing ownership to the document.
    doc->SetMercancias(std::shared_ptr<clsMercancias>(BuildGoods(lines).release()));
    for (int u = 0; u < 20; ++u) {
        auto loc = doc->Ubicaciones()->Add(QStringLiteral("IDNew"));
        // The first ten locations are origins OR000001 to OR000010 with no distance; the rest are
        // destinations DE000011 to DE000020 at 12.5 each, with times one hour apart.
        loc->TipoUbicacion = u < 10 ? "Origen" : "Destino";
        loc->IDUbicacion = QString("%1%2").arg(u < 10 ? "OR" : "DE").arg(u + 1, 6, 10, QChar('0'));
        loc->RFCRemitenteDestinatario = "AAA010101AAA";
        loc->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2022, 3, 1), QTime(8, 0)).addSecs(u * 3600);
        loc->DistanciaRecorrida = u < 10 ? 0 : 12.5;
    }
    for (int f = 0; f < 5; ++f) {
        auto fig = doc->FigurasTransporte()->Add(QStringLiteral("IDNew"));
        // Figure 0 is type 01 (ID 1) and the other four are type 02 (ID 2), each with an address
        // and one transport part.
        fig->TipoFigura = f == 0 ? "01" : "02";
        fig->TipoFiguraID = f == 0 ? 1 : 2;
        fig->RFCFigura = "AAA010101AAA";
        fig->NombreFigura = QString("Figura %1").arg(f);
        fig->NumLicencia = "LIC123";
        fig->Domicilio()->Calle = "Reforma";
        fig->Domicilio()->Nombre = "Principal";
        fig->PartesTransporte()->Add(QStringLiteral("IDNew"))->ParteTransporte = "PT01";
    }
    return doc;
}

// A failed save throws, which stops the benchmark instead of timing a save that did nothing.
void SaveDocument(clsCartaPorte& doc) {
    if (!doc.Save()) throw std::runtime_error("the waybill was not saved");
}

// Only Save is timed: building the store and document, and tearing them down, run with the timer
// paused.
void BM_SaveWaybillInsert(benchmark::State& state) {
    for (auto _ : bench::Counted(state)) {
        // Every iteration saves into a database of its own, as the first save of a waybill does.
        bench::PauseTiming(state);
        auto s = std::make_unique<Store>();
        auto doc = BuildDocument(static_cast<int>(state.range(0)));
        bench::ResumeTiming(state);
        SaveDocument(*doc);
        bench::PauseTiming(state);
        // The document goes before the store, while its engine is still registered.
        doc.reset();
        s.reset();
        bench::ResumeTiming(state);
    }
    // Passes the line count so Complexity(oN) can fit the time against it.
    state.SetComplexityN(state.range(0));
}

void BM_SaveWaybillUpdate(benchmark::State& state) {
    Store s;
    auto doc = BuildDocument(static_cast<int>(state.range(0)));
    // This first save, outside the timed loop, inserts every row.
    SaveDocument(*doc);
    for (auto _ : bench::Counted(state)) SaveDocument(*doc);  // every row exists: each one is updated
    state.SetComplexityN(state.range(0));
}

void BM_LoadWaybill(benchmark::State& state) {
    Store s;
    auto stored = BuildDocument(static_cast<int>(state.range(0)));
    SaveDocument(*stored);
    for (auto _ : bench::Counted(state)) {
        // A fresh object each iteration, so no loaded state carries over from one load to the
        // next.
        clsCartaPorte doc;
        doc.Load(stored->TransportID);
        // A load that comes back short throws; PesoBrutoTotal goes to DoNotOptimize so the loaded
        // goods are used.
        if (doc.Mercancias()->Count() != state.range(0)) throw std::runtime_error("the waybill was not loaded");
        benchmark::DoNotOptimize(doc.Mercancias()->PesoBrutoTotal(false));
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Three sizes a decade apart give Complexity(oN) its fit; all three benchmarks run the same sizes.
BENCHMARK(BM_SaveWaybillInsert)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3))->Complexity(benchmark::oN);
BENCHMARK(BM_SaveWaybillUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3))->Complexity(benchmark::oN);
BENCHMARK(BM_LoadWaybill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3))->Complexity(benchmark::oN);
