// Saving and loading the goods of a large waybill: the goods lines with their customs
// documents, guides and quantities carried, and the road and rail data with 20 cars.
// What the document's save adds (its header row, locations, figures, XML) is not here.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "HostEngine.h"
#include "ModuleEngine.h"
#include "clsMercancias.h"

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
    int32_t NewTransport() {
        DataLayer& dl = *engine->dataLayer();
        dl.ExecuteNonQuery("INSERT INTO docTransport (TransportDescription) VALUES ('banco de pruebas')");
        return dl.ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong();
    }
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

// The goods part of the document's save, in one transaction as the document runs it.
void SaveGoods(Store& s, clsMercancias& goods, int32_t transportId) {
    DataLayer& dl = *s.engine->dataLayer();
    TransactionScope tx(dl);
    bool ok = goods.Save(transportId) && goods.Autotransporte()->Save(transportId) &&
              goods.TransporteMaritimo()->Save(transportId) && goods.TransporteAereo()->Save(transportId) &&
              goods.TransporteFerroviario()->Save(transportId);
    if (!ok) throw std::runtime_error("the goods were not saved");
    tx.Commit();
}

void BM_SaveGoodsInsert(benchmark::State& state) {
    Store s;
    for (auto _ : state) {
        state.PauseTiming();
        auto goods = BuildGoods(static_cast<int>(state.range(0)));
        const int32_t t = s.NewTransport();
        state.ResumeTiming();
        SaveGoods(s, *goods, t);
    }
    state.SetComplexityN(state.range(0));
}

void BM_SaveGoodsUpdate(benchmark::State& state) {
    Store s;
    auto goods = BuildGoods(static_cast<int>(state.range(0)));
    const int32_t t = s.NewTransport();
    SaveGoods(s, *goods, t);
    for (auto _ : state) SaveGoods(s, *goods, t);  // every row exists: each one is updated
    state.SetComplexityN(state.range(0));
}

void BM_LoadGoods(benchmark::State& state) {
    Store s;
    int32_t t = s.NewTransport();
    SaveGoods(s, *BuildGoods(static_cast<int>(state.range(0))), t);
    for (auto _ : state) {
        clsMercancias goods;
        goods.Autotransporte()->LoadRow(t);
        goods.TransporteFerroviario()->LoadRow(t);
        if (!goods.Load(t) || goods.Count() != state.range(0)) throw std::runtime_error("the goods were not loaded");
        benchmark::DoNotOptimize(goods.PesoBrutoTotal(false));
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SaveGoodsInsert)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_SaveGoodsUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadGoods)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
