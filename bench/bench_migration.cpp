// The migration of the road waybills an older version kept as addenda values, as a start
// runs it: a document whose stored texts are far past their SAT types (the environmental
// insurer and a guide's description of 1, 20, 40 and 60 MB), which fails naming them, and
// documents of 100, 1,000 and 10,000 consignment lines, migrated, and of 20,000, which fail
// before any line is read. Each reports the process's peak memory during the run beside its time.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include "HostEngine.h"
#include "Migration.h"
#include "ModuleEngine.h"
#include "RowRules.h"

using namespace corvane;

namespace {

constexpr int kDocumento = 2, kPartida = 4;

// The process's peak resident memory since the last ResetPeak (Linux's VmHWM), in MB: what
// the run itself holds, not what setting the database up took.
double PeakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
void ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// A database with the model of the kept waybills, a product, a sender and one document.
struct Kept {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    int32_t model = 0, product = 0, sender = 0, document = 0, line = 0;
    QMap<QString, int32_t> items;

    Kept() {
        engine = std::make_unique<HostEngine>(dir.filePath("kept.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut);
        transport::SetEngine(engine.get());
        model = insert("INSERT INTO engAddendaDefinicion (NombreModelo, TipoModeloID, Activado) VALUES (?, 3, -1)",
                       {Variant(transport::migration::kModelName)});
        for (const char* r : {"FechaHoraSalida", "CartaPorte_RemitenteID", "AseguraMedAmbiente"}) field(r, kDocumento);
        for (const char* r : {"NumeroGuiaIdentificacion1", "DescripGuiaIdentificacion1"}) field(r, kPartida);
        product = insert("INSERT INTO orgProduct (ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad) VALUES "
                         "('P-1', 'Tornillos', 'Pieza', '01010101', 'H87')");
        sender = insert("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Remitente SA', 412)");
        document = insert("INSERT INTO docDocument (DocumentTypeID, DateDocument) VALUES (44, '2022-05-01 08:00:00')");
        set("FechaHoraSalida", document, "2022-05-01 07:15:00");
        set("CartaPorte_RemitenteID", document, QString::number(sender));
    }
    ~Kept() {
        transport::SetEngine(nullptr);
        engine.reset();
    }
    // A row written as the older program left it, each versioned record it touches claimed.
    int32_t insert(const QString& sql, const Params& params = {}) {
        DataLayer& dl = *engine->dataLayer();
        TransactionScope tx(dl);
        for (const QString& table : RowRules::VersionedTables())
            if (dl.TableExists(table))
                dl.ExecuteNonQuery("INSERT OR IGNORE INTO engRowClaim (Token, TableName, RowID) SELECT k.Token, '" + table +
                                   "', " + RowRules::VersionedKey(table) + " FROM " + table + ", engRowClaimToken k");
        dl.ExecuteNonQuery(sql, params);
        const int32_t id = dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
        tx.Commit();
        return id;
    }
    void field(const QString& reference, int moduleType) {
        items[reference] = insert("INSERT INTO engAddendaDefinicionItem (AddendaDefinicionID, ModuleTypeID, NombreCampo, "
                                  "Referencia, Orden) VALUES (?, ?, ?, ?, ?)",
                                  {Variant(model), Variant(int32_t(moduleType)), Variant(reference), Variant(reference),
                                   Variant(int32_t(items.size() + 1))});
    }
    int moduleOf(const QString& reference) const {
        return reference.startsWith("NumeroGuia") || reference.startsWith("DescripGuia") ? kPartida : kDocumento;
    }
    void set(const QString& reference, int32_t owner, const QString& value) {
        insert("INSERT INTO orgAddendaValor (ID, ModuleTypeID, AddendaDefinicionItemID, Valor) VALUES (?, ?, ?, ?)",
               {Variant(owner), Variant(int32_t(moduleOf(reference))), Variant(items.value(reference)), Variant(value)});
    }
    // A value of `megabytes` million characters, made by the database as a stored one is.
    void setLong(const QString& reference, int32_t owner, int megabytes) {
        set(reference, owner, QString());
        insert("UPDATE orgAddendaValor SET Valor=replace(hex(zeroblob(?)), '0', 'A') WHERE ID=? AND "
               "AddendaDefinicionItemID=?",
               {Variant(int32_t(megabytes * 1024 * 512)), Variant(owner), Variant(items.value(reference))});
    }
    void lines(int count) {
        insert("INSERT INTO docDocumentItem (DocumentID, ProductID, ProductKey, Description, Quantity, IsConsignmentNote) "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) SELECT ?, ?, 'P-1', "
               "'Tornillos', 1, -1 FROM n",
               {Variant(int32_t(count)), Variant(document), Variant(product)});
        line = engine->dataLayer()->ExecuteScalar("SELECT MIN(DocumentItemID) FROM docDocumentItem").toLong();
    }
    transport::migration::MigrationRun run() {
        transport::migration::MigrationRun r(*engine);
        r.Run();
        return r;
    }
};

// The stored texts past their types: the document fails, every run alike (it stays to be
// mended), so the same database serves each iteration.
void BM_MigrateValuesPastTheirType(benchmark::State& state) {
    const int megabytes = int(state.range(0));
    Kept kept;
    kept.lines(1);
    kept.set("NumeroGuiaIdentificacion1", kept.line, "G1");
    kept.setLong("AseguraMedAmbiente", kept.document, megabytes);
    kept.setLong("DescripGuiaIdentificacion1", kept.line, megabytes);
    ResetPeak();
    for (auto _ : bench::Counted(state)) {
        const auto r = kept.run();
        if (r.Failed().size() != 1) state.SkipWithError("the document was not refused");
    }
    state.counters["run_peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MigrateValuesPastTheirType)
    ->Arg(1)
    ->Arg(20)
    ->Arg(40)
    ->Arg(60)
    ->Iterations(bench::Repeats(3))
    ->Unit(benchmark::kMillisecond);

// A document of consignment lines: migrated up to the goods a waybill takes, refused past them.
void BM_MigrateConsignmentLines(benchmark::State& state) {
    const int count = int(state.range(0));
    double peak = 0, migrated = 0;
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto kept = std::make_unique<Kept>();
        kept->lines(count);
        ResetPeak();
        bench::ResumeTiming(state);
        const auto r = kept->run();
        bench::PauseTiming(state);
        if (r.Migrated().size() + r.Failed().size() != 1) state.SkipWithError("the document was not migrated");
        peak = std::max(peak, PeakMegabytes());
        migrated = double(r.Migrated().size());
        kept.reset();
        bench::ResumeTiming(state);
    }
    state.counters["run_peak_MB"] = peak;
    state.counters["migrated"] = migrated;  // 1: the waybill was made; 0: the document was refused
}
BENCHMARK(BM_MigrateConsignmentLines)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
