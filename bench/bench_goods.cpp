// The word search of the SAT product-key browser over a catalogue of the real one's size:
// 52,000 generated keys over five levels (10 groups, 60 segments, 430 families, 3,500
// classes, 48,000 keys) with Spanish-like descriptions, one in ten not for Carta Porte and
// one in fifty not selectable. One search of one, two and three words, the query and the
// filling of the list (the typing delay left out), as the browser runs it.
#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "BenchSupport.h"

#include "ClaveProdServSearch.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "frmClavesProductosSAT.h"

using namespace corvane;
using namespace transport;

namespace {

// Descriptions draw from these four lists (30 nouns, 18 adjectives, 12 materials, 8 uses); several
// words carry accents that kSearches drops or writes in capitals.
const char* const kNouns[] = {"tubo",   "cable",    "caja",    "bolsa",   "aceite",  "harina",  "cemento", "tablero",
                              "lámina", "botella",  "papel",   "tornillo", "válvula", "bomba",   "motor",   "llanta",
                              "refacción", "fruta", "verdura", "leche",   "queso",   "carne",   "pescado", "medicamento",
                              "jabón",  "pintura",  "resina",  "fibra",   "tela",    "herramienta"};
const char* const kAdjectives[] = {"industrial", "eléctrico", "refinado",   "congelado", "fresco",   "reforzado",
                                   "galvanizado", "orgánico", "sintético",  "líquido",   "seco",     "comprimido",
                                   "térmico",    "flexible",  "desechable", "importado", "reciclado", "doméstico"};
const char* const kMaterials[] = {"acero",  "cobre",   "aluminio", "algodón", "poliéster", "vidrio",
                                  "madera", "cartón",  "hule",     "cerámica", "nylon",    "bronce"};
const char* const kUses[] = {"para construcción", "para uso agrícola", "de laboratorio", "para transporte",
                             "de oficina",        "para cocina",       "automotriz",     "hospitalario"};

// N is deduced from the array, so bounded(int(N)) picks an index from 0 to N-1; the literal is
// decoded as UTF-8 so accented letters stay whole.
template <size_t N>
QString pick(const char* const (&words)[N], QRandomGenerator& r) {
    return QString::fromUtf8(words[r.bounded(int(N))]);
}

// The directory is declared before the engine, so members are destroyed engine first and the
// database closes before its folder is removed.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    Catalogue() {
        // The benchmark brings its own catalogue rows.
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"), 1,
                                              HostDatabase::LargeCatalogues::LeaveOut);
        SetEngine(engine.get());
        DataLayer& dl = *engine->dataLayer();
        // A fixed seed builds the same catalogue on every run, so row counts and times compare;
        // braced argument lists are evaluated left to right, which keeps the order of draws fixed.
        QRandomGenerator r(2022);
        TransactionScope tx(dl);
        // IDs run from 1 to 52,000 (10 + 60 + 430 + 3,500 + 48,000) in insertion order, so every
        // parent has a lower ID than its children.
        int32_t id = 0;
        const QString insert =
            "INSERT INTO engRefClaveProdServ (ID, Clave, Descripcion, Nivel, ParentID, ClaveCompleta, CartaPorte, "
            "AplicaIVA8, MaterialPeligroso) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        // Each row draws Carta Porte (off 1 in 10), IVA 8 (on 1 in 20) and hazardous material ("1"
        // in 1 in 30); ClaveCompleta keeps the first 2×nivel digits, e.g. 13000000 at level 1
        // gives "13", 10000500 at level 3 gives "100005".
        const auto add = [&](int nivel, int32_t parent, int32_t clave, const QString& descripcion) {
            ++id;
            const bool cartaPorte = r.bounded(10) != 0;
            dl.ExecuteNonQuery(insert, {Variant(id), Variant(clave), Variant(descripcion), Variant(int32_t(nivel)),
                                        Variant(parent), Variant(QString::number(clave).left(2 * nivel)),
                                        Variant(int32_t(cartaPorte)), Variant(int32_t(r.bounded(20) == 0)),
                                        Variant(QString(r.bounded(30) == 0 ? "1" : "0"))});
            return id;
        };
        // Yields e.g. "Tubo galvanizado de bronce", with a use added half the time; only the first
        // letter is capitalised, and one in fifty gets the "[No seleccionable]" suffix.
        const auto text = [&] {
            QString d = pick(kNouns, r) + " " + pick(kAdjectives, r) + " de " + pick(kMaterials, r);
            if (r.bounded(2)) d += " " + pick(kUses, r);
            d[0] = d[0].toUpper();
            if (r.bounded(50) == 0) d += " [No seleccionable]";
            return d;
        };
        // Parents spread evenly: 10 groups, 6 segments each, then 430 families, 3,500
        // classes and 48,000 keys over the level above.
        std::vector<int32_t> groups, segments, families, classes;
        for (int g = 0; g < 10; ++g) groups.push_back(add(1, 0, (10 + g) * 1000000, "Grupo " + text()));
        // Segment s hangs under group s/6 and shares its first two digits: s = 13 gives group 2
        // and 12000000 + 11×10000 = 12110000.
        for (int s = 0; s < 60; ++s)
            segments.push_back(add(2, groups[s / 6], (10 + s / 6) * 1000000 + (s % 6 + 10) * 10000, text()));
        // f*60/430 gives each segment about seven families, the last at 429*60/430 = 59; levels 3
        // to 5 number their keys in their own ranges, not from the parent's digits.
        for (int f = 0; f < 430; ++f)
            families.push_back(add(3, segments[f * 60 / 430], 10000000 + f * 100, text()));
        for (int c = 0; c < 3500; ++c) classes.push_back(add(4, families[c * 430 / 3500], 20000000 + c * 10, text()));
        // k*3500/48000 peaks at 47,999 × 3,500 = 167,996,500, inside int range, and maps the last
        // key to class 3,499; each class gets 13 or 14 keys.
        for (int k = 0; k < 48000; ++k) add(5, classes[k * 3500 / 48000], 30000000 + k, text());
        tx.Commit();
    }
    // The destructor body runs before members are destroyed, so the global engine is cleared while
    // the engine still exists.
    ~Catalogue() { SetEngine(nullptr); }
};

// Made on first use and closed before the application ends (see main).
std::unique_ptr<Catalogue> g_catalogue;
// Both benchmarks call this before their timed loop, so building the catalogue is never timed.
Catalogue& catalogue() {
    if (!g_catalogue) g_catalogue = std::make_unique<Catalogue>();
    return *g_catalogue;
}

// Indexes 0 to 5 match DenseRange(0, 5) below.
const char* const kSearches[] = {"galvanizado bronce", "tubo", "válvula térmico", "bomba flexible cobre", "LAMINA carton",
                                 "jabon desechable de uso"};

void BM_SearchClaves(benchmark::State& state) {
    catalogue();
    // One browser serves every iteration; rows keeps the top-level item count from the last
    // search.
    frmClavesProductosSAT browser;
    const QString words = QString::fromUtf8(kSearches[state.range(0)]);
    int rows = 0;
    for (auto _ : bench::Counted(state)) {
        browser.SearchClaves(words);
        rows = browser.lv->topLevelItemCount();
    }
    state.SetLabel(words.toStdString());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchClaves)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The query alone, without the list.
void BM_SearchQueryOnly(benchmark::State& state) {
    catalogue();
    const QString words = QString::fromUtf8(kSearches[state.range(0)]);
    int rows = 0;
    for (auto _ : bench::Counted(state)) {
        // Builds and reads the query directly, with no widget, and counts the rows read.
        rows = ReadClaveProdServRows(*catalogue().engine->dataLayer(),
                                     BuildClaveProdServQuery(words, false, 0, DataLayer::kDBEngineSqlServer))
                   .size();
    }
    state.SetLabel(words.toStdString());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchQueryOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Resetting g_catalogue runs its destructor, which clears the global engine and removes the
    // temporary database folder.
    return bench::RunWithApplication(argc, argv, [] { g_catalogue.reset(); });
}
