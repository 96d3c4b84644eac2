// Saving and loading a large waybill: goods lines with their customs documents, guides
// and quantities carried, and road and rail data with 20 cars. The whole document's save
// (one transaction, including its complement text) and its load.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "HostEngine.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    Store() {
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"));
        SetEngine(engine.get());
    }
    ~Store() { SetEngine(nullptr); }
};

std::unique_ptr<clsMercancias> BuildGoods(int lines) {
    auto goods = std::make_unique<clsMercancias>();
    for (int i = 0; i < lines; ++i) {
        auto m = goods->Add(QStringLiteral("IDNew"));
        m->BienesTransp = "24112700";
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
    doc->SetMercancias(std::shared_ptr<clsMercancias>(BuildGoods(lines).release()));
    return doc;
}

void SaveDocument(clsCartaPorte& doc) {
    if (!doc.Save()) throw std::runtime_error("the waybill was not saved");
}

void BM_SaveWaybillInsert(benchmark::State& state) {
    Store s;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = BuildDocument(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        SaveDocument(*doc);
    }
    state.SetComplexityN(state.range(0));
}

void BM_SaveWaybillUpdate(benchmark::State& state) {
    Store s;
    auto doc = BuildDocument(static_cast<int>(state.range(0)));
    SaveDocument(*doc);
    for (auto _ : state) SaveDocument(*doc);  // every row exists: each one is updated
    state.SetComplexityN(state.range(0));
}

void BM_LoadWaybill(benchmark::State& state) {
    Store s;
    auto stored = BuildDocument(static_cast<int>(state.range(0)));
    SaveDocument(*stored);
    for (auto _ : state) {
        clsCartaPorte doc;
        doc.Load(stored->TransportID);
        if (doc.Mercancias()->Count() != state.range(0)) throw std::runtime_error("the waybill was not loaded");
        benchmark::DoNotOptimize(doc.Mercancias()->PesoBrutoTotal(false));
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SaveWaybillInsert)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_SaveWaybillUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadWaybill)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
