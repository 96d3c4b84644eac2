// The workbook import in its several-documents mode, up to the status list: a generated
// workbook of 1,000 record rows (100 documents of 10 goods lines each, with origin,
// destination, road data with a trailer and an operator) read, its waybills bound to the
// host's master data and validated, on a fresh database each time; and the small hostile
// workbooks that would cost much, opened and read; an .xls listing many sheets.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "BenchSupport.h"
#include "BoxService.h"
#include "ExcelImport.h"
#include "HostileBooks.h"
#include "HostEngine.h"
#include "Imports.h"
#include "ModuleEngine.h"
#include "RowRules.h"
#include "clsCartaPorte.h"
#include "clsMain.h"
#include "frmImportExcelStatus.h"

using namespace corvane;
using namespace transport;

namespace {

QStringList header() {
    return {"Documento|General|ID", "Documento|General|Modulo", "Documento|General|Serie", "Documento|General|Folio",
            "Documento|General|Titulo", "Ubicaciones|Ubicacion Origen|Fecha Salida",
            "Ubicaciones|Ubicacion Origen|Hora Salida", "Ubicaciones|Ubicacion Origen|Nombre Ubicacion",
            "Ubicaciones|Ubicacion Origen|RFC Remitente", "Ubicaciones|Domicilio Origen|Calle",
            "Ubicaciones|Domicilio Origen|Municipio", "Ubicaciones|Domicilio Origen|Estado",
            "Ubicaciones|Domicilio Origen|CP",
            "Ubicaciones|Ubicacion Destino|Fecha Llegada", "Ubicaciones|Ubicacion Destino|Nombre Ubicacion",
            "Ubicaciones|Ubicacion Destino|RFC Destinatario", "Ubicaciones|Domicilio Destino|Calle",
            "Ubicaciones|Domicilio Destino|Municipio", "Ubicaciones|Domicilio Destino|Estado",
            "Ubicaciones|Domicilio Destino|CP",
            "Ubicaciones|Domicilio Destino|Distancia Recorrida", "Mercancias|Mercancia|UnidadPeso",
            "Mercancias|Mercancia|Cantidad", "Mercancias|Mercancia|SKU/Clave", "Mercancias|Mercancia|Descripcion",
            "Mercancias|Mercancia|BienesTransp", "Mercancias|Mercancia|ClaveUnidad", "Mercancias|Mercancia|PesoEnKg",
            "Mercancias|Pedimentos|Pedimentos", "Autotransporte|General|Nombre", "Autotransporte|General|PermSCT",
            "Autotransporte|General|NumPermisoSCT", "Autotransporte|IdentificacionVehicular|ConfigVehicular",
            "Autotransporte|IdentificacionVehicular|PlacaVM", "Autotransporte|IdentificacionVehicular|AnioModeloVM",
            "Autotransporte|Seguros|AseguraRespCivil", "Autotransporte|Seguros|PolizaRespCivil",
            "Autotransporte|Remolque 1|Nombre", "Autotransporte|Remolque 1|SubTipoRem", "Autotransporte|Remolque 1|Placa",
            "FiguraTransporte|TiposFigura|TipoFigura", "FiguraTransporte|TiposFigura|NombreFigura",
            "FiguraTransporte|TiposFigura|RFCFigura", "FiguraTransporte|TiposFigura|NumLicencia"};
}

// Which of a workbook's master data its waybills share.
enum class Places {
    // Ten origins of the company, twenty vehicles and trailers, fifteen operators.
    Shared,
    // Every waybill its own origin of the company ("Planta i"), its own destination of the
    // one customer ("Cliente i") and its own vehicle and trailer: the company's and the
    // customer's addresses, the catalogue's locations and the vehicles grow with the count.
    OwnEach,
    // As OwnEach, the places typed as a clerk names them: the states and municipalities by
    // name ("Querétaro", "ciudad de méxico", "Cuauhtémoc") rather than by their SAT keys.
    OwnEachNamed,
};

// The cells of the workbook in the xlsx_writer tool's line format.
QString cells(int documents, int lines, Places places) {
    const QStringList h = header();
    QString out;
    auto put = [&out](int r, int c, const QString& v) {
        if (!v.isEmpty()) out += QString("%1\t%2\ts\t%3\n").arg(r).arg(c).arg(v);
    };
    for (int c = 0; c < h.size(); ++c) {
        const QStringList p = h[c].split('|');
        for (int r = 0; r < 3; ++r) put(r + 1, c + 1, p[r]);
    }
    int row = 4;
    for (int d = 1; d <= documents; ++d) {
        const bool own = places != Places::Shared, named = places == Places::OwnEachNamed;
        const int origin = own ? d : d % 10, vehicle = own ? d : d % 20;
        for (int l = 1; l <= lines; ++l, ++row) {
            QMap<QString, QString> v{{"Documento|General|ID", QString::number(d)},
                                     {"Mercancias|Mercancia|Cantidad", QString::number(l)},
                                     {"Mercancias|Mercancia|SKU/Clave", QString("SKU-%1").arg(l)},
                                     {"Mercancias|Mercancia|Descripcion", QString("Producto %1").arg(l)},
                                     {"Mercancias|Mercancia|BienesTransp", QString::number(24101500 + l)},
                                     {"Mercancias|Mercancia|ClaveUnidad", "H87"},
                                     {"Mercancias|Mercancia|PesoEnKg", "12.5"},
                                     {"Mercancias|Pedimentos|Pedimentos", "21  47  3807  0000001"}};
            if (l == 1)
                v.insert({{"Documento|General|Modulo", "Documentos"}, {"Documento|General|Serie", "T"},
                          {"Documento|General|Folio", QString::number(d)},
                          {"Documento|General|Titulo", QString("Embarque %1").arg(d)},
                          {"Ubicaciones|Ubicacion Origen|Fecha Salida", "05/03/2024"},
                          {"Ubicaciones|Ubicacion Origen|Hora Salida", "08:30"},
                          {"Ubicaciones|Ubicacion Origen|Nombre Ubicacion", QString("Planta %1").arg(origin)},
                          {"Ubicaciones|Ubicacion Origen|RFC Remitente", "AAA010101AAA"},
                          {"Ubicaciones|Domicilio Origen|Calle", "Av. Juárez"},
                          {"Ubicaciones|Domicilio Origen|Estado", named ? "Querétaro" : "QUE"},
                          {"Ubicaciones|Domicilio Origen|Municipio", named ? "Querétaro" : ""},
                          {"Ubicaciones|Domicilio Origen|CP", "76000"},
                          {"Ubicaciones|Ubicacion Destino|Fecha Llegada", "06/03/2024"},
                          {"Ubicaciones|Ubicacion Destino|Nombre Ubicacion", QString("Cliente %1").arg(d)},
                          {"Ubicaciones|Ubicacion Destino|RFC Destinatario", "BBB010101BB1"},
                          {"Ubicaciones|Domicilio Destino|Calle", "Reforma"},
                          {"Ubicaciones|Domicilio Destino|Estado", named ? "ciudad de méxico" : "CMX"},
                          {"Ubicaciones|Domicilio Destino|Municipio", named ? "Cuauhtémoc" : ""},
                          {"Ubicaciones|Domicilio Destino|CP", "6600"},
                          {"Ubicaciones|Domicilio Destino|Distancia Recorrida", "215"},
                          {"Mercancias|Mercancia|UnidadPeso", "KGM"},
                          {"Autotransporte|General|Nombre", QString("Torton %1").arg(vehicle)},
                          {"Autotransporte|General|PermSCT", "TPAF01"},
                          {"Autotransporte|General|NumPermisoSCT", "SCT-1"},
                          {"Autotransporte|IdentificacionVehicular|ConfigVehicular", "T3S2"},
                          {"Autotransporte|IdentificacionVehicular|PlacaVM", QString("PL%1").arg(vehicle, 4, 10, QChar('0'))},
                          {"Autotransporte|IdentificacionVehicular|AnioModeloVM", "2020"},
                          {"Autotransporte|Seguros|AseguraRespCivil", "Seguros MX"},
                          {"Autotransporte|Seguros|PolizaRespCivil", "POL-1"},
                          {"Autotransporte|Remolque 1|Nombre", QString("Caja %1").arg(vehicle)},
                          {"Autotransporte|Remolque 1|SubTipoRem", "CTR004"},
                          {"Autotransporte|Remolque 1|Placa", QString("RM%1").arg(vehicle, 4, 10, QChar('0'))},
                          {"FiguraTransporte|TiposFigura|TipoFigura", "1"},
                          {"FiguraTransporte|TiposFigura|NombreFigura", QString("Operador Número %1").arg(d % 15)},
                          {"FiguraTransporte|TiposFigura|RFCFigura", "PEPJ800101AB1"},
                          {"FiguraTransporte|TiposFigura|NumLicencia", QString("LIC-%1").arg(d % 15, 2, 10, QChar('0'))}});
            for (auto it = v.begin(); it != v.end(); ++it) put(row, int(h.indexOf(it.key())) + 1, it.value());
        }
    }
    return out;
}

// The host's file dialog picks the generated workbook.
class ChoosingEngine : public HostEngine {
public:
    using HostEngine::HostEngine;
    QString chosen;
    QString CmdlgShowOpen(const QString&, const QString&, const QString&) override { return chosen; }
};

// Runs the workbook writer with `args` and `input`; the path written, empty on failure.
QString runWriter(const QStringList& args, const QByteArray& input, const QString& path) {
    QProcess p;
    p.start(CORVANE_XLSX_WRITER, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? path : QString();
}

QString writeWorkbook(const QString& path, int documents, int lines, Places places = Places::Shared) {
    return runWriter({path}, cells(documents, lines, places).toUtf8(), path);
}

// A fresh database whose host's file dialog picks `book`, the module's engine for as long
// as it lives; the status window goes with it.
struct FreshHost {
    explicit FreshHost(const QString& book) : engine(std::make_unique<ChoosingEngine>(db.filePath("bench.sqlite"))) {
        engine->chosen = book;
        SetEngine(engine.get());
        InitModuleConstants();
        engine->dataLayer()->ExecuteNonQuery(
            "INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (3, 44, 1)");
        Boxes::Reset();
    }
    ~FreshHost() {
        frmImportExcelStatus::Unload();
        SetEngine(nullptr);
    }
    QTemporaryDir db;
    std::unique_ptr<ChoosingEngine> engine;
};

void BM_ImportExcelToStatusList(benchmark::State& state) {
    const int documents = int(state.range(0)), lines = int(state.range(1));
    QTemporaryDir dir;
    const QString book = writeWorkbook(dir.filePath("carga.xlsx"), documents, lines);
    if (book.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    int listed = 0;
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto host = std::make_unique<FreshHost>(book);
        bench::ResumeTiming(state);

        ImportarExcel(nullptr, 0);

        bench::PauseTiming(state);
        listed = frmImportExcelStatus::IsLoaded() ? frmImportExcelStatus::Instance()->CartaPortes()->Count() : 0;
        host.reset();
        bench::ResumeTiming(state);
    }
    state.counters["waybills"] = listed;
    state.counters["rows"] = documents * lines;
}
BENCHMARK(BM_ImportExcelToStatusList)->Args({10, 10})->Args({100, 10})->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3));

// A large workbook of one-row waybills, the most a workbook may hold: "Importar" up to
// the status list, then "Generar Documentos", on a fresh database each time. The time
// should grow with the count (10 times the records, about 10 times the time); each
// phase's seconds are counters of their own.
void importAndGenerate(benchmark::State& state, Places places) {
    const int documents = bench::SmokeRun() ? 10 : int(state.range(0));
    QTemporaryDir dir;
    const QString book = writeWorkbook(dir.filePath("carga.xlsx"), documents, 1, places);
    if (book.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    double importing = 0, generating = 0;
    qint64 generated = 0;
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto host = std::make_unique<FreshHost>(book);
        // The origins are the issuing company's own plants.
        if (places != Places::Shared) {
            DataLayer& dl = *host->engine->dataLayer();
            const int32_t own = host->engine->OwnedBusinessEntityID();
            TransactionScope tx(dl);
            ClaimRow(dl, "orgBusinessEntity", own);
            dl.ExecuteNonQuery(
                "INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'AAA010101AAA')",
                {Variant(own)});
            tx.Commit();
        }
        bench::ResumeTiming(state);

        QElapsedTimer clock;
        clock.start();
        ImportarExcel(nullptr, 0);
        importing += clock.restart() / 1000.0;
        if (frmImportExcelStatus::IsLoaded()) frmImportExcelStatus::Instance()->GenerarDocumentos(false);
        generating += clock.elapsed() / 1000.0;

        bench::PauseTiming(state);
        generated = host->engine->dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong();
        host.reset();
        bench::ResumeTiming(state);
    }
    if (generated != documents) state.SkipWithError("not every waybill was generated");
    state.counters["waybills"] = double(generated);
    state.counters["importar_s"] = benchmark::Counter(importing, benchmark::Counter::kAvgIterations);
    state.counters["generar_s"] = benchmark::Counter(generating, benchmark::Counter::kAvgIterations);
}
void BM_ImportAndGenerateOneRowWaybills(benchmark::State& state) { importAndGenerate(state, Places::Shared); }
BENCHMARK(BM_ImportAndGenerateOneRowWaybills)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);
// The same where every waybill has its own origin, destination and vehicle: no lookup may
// read all the company's or the customer's addresses, or all the vehicles, for each one.
void BM_ImportAndGenerateOwnPlaces(benchmark::State& state) { importAndGenerate(state, Places::OwnEach); }
BENCHMARK(BM_ImportAndGenerateOwnPlaces)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);
// The same with the states and municipalities typed as names: no lookup of a place by its
// name may read all of the country's or the state's rows of the catalogue for each address.
void BM_ImportAndGenerateOwnPlacesNamed(benchmark::State& state) { importAndGenerate(state, Places::OwnEachNamed); }
BENCHMARK(BM_ImportAndGenerateOwnPlacesNamed)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

// The small files that would cost much (HostileBooks.h), opened and read as the import
// does: each refused or read in well under 10 s. Their peak memory is checked in a process
// of its own by test_excel.
void BM_CostlyWorkbook(benchmark::State& state) {
    const int which = int(state.range(0));
    const exceltest::CostlyBook book = which == 0   ? exceltest::LongSharedHeader()
                                       : which == 1 ? exceltest::ManyAttributes()
                                                    : exceltest::DeclaredHugeXls();
    QTemporaryDir dir;
    const QString path = dir.filePath(which == 2 ? "costoso.xls" : "costoso.xlsx");
    if (runWriter(book.args + QStringList{path}, book.input, path).isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    int refused = 0;
    for (auto _ : bench::Counted(state)) {
        try {
            auto workbook = excel::OpenWorkbook(path);
            excel::LeerCartaPortes(*workbook);
        } catch (const std::exception&) {
            ++refused;
        }
    }
    state.SetLabel(book.name);
    state.counters["refused"] = refused > 0;
}
BENCHMARK(BM_CostlyWorkbook)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3));

// An .xls whose globals list many sheets (HostileBooks.h: all of them its one sheet, the
// last the template's), opened and read: the time should grow with the count of entries
// (10 times the entries, about 10 times the time).
void BM_XlsSheetEntries(benchmark::State& state) {
    const int entries = int(state.range(0));
    const exceltest::CostlyBook book = exceltest::ManySheetEntries(entries);
    QTemporaryDir dir;
    const QString path = dir.filePath("hojas.xls");
    if (runWriter(book.args + QStringList{path}, book.input, path).isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    int waybills = 0;
    for (auto _ : bench::Counted(state)) {
        auto workbook = excel::OpenWorkbook(path);
        const auto docs = excel::LeerCartaPortes(*workbook);
        waybills = docs ? docs->Count() : 0;
    }
    if (waybills != 1) state.SkipWithError("the workbook's waybill was not read");
    state.counters["entries"] = entries;
}
BENCHMARK(BM_XlsSheetEntries)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(3));

// ---- .xls workbooks at and past the reader's bounds, each opened and read as the import
// does: read or refused in under 10 s and 300 MB, a refusal before the memory is spent.

// The shared-text table of `count` texts of `chars` letters each, in an SST record and the
// CONTINUE records after it (each under the 8,224 bytes of a record), stating `declared`.
QByteArray sharedTexts(qint64 declared, qint64 count, int chars) {
    using exceltest::BiffRecord;
    using exceltest::Le;
    QByteArray out, body = Le(quint64(declared), 4) + Le(quint64(declared), 4);
    quint16 type = 0x00FC;
    const QByteArray text = Le(quint64(chars), 2) + Le(0, 1) + QByteArray(chars, 'a');
    for (qint64 i = 0; i < count; ++i) {
        if (body.size() + text.size() > 8224) {
            out += BiffRecord(type, body);
            type = 0x003C;
            body.clear();
        }
        body += text;
    }
    return out + BiffRecord(type, body);
}
// `cells` numbers in MULRK records of 256 columns a row.
QByteArray manyCells(qint64 cells) {
    using exceltest::BiffRecord;
    using exceltest::Le;
    QByteArray out;
    for (qint64 row = 0; cells > 0; ++row) {
        const int n = int(std::min<qint64>(cells, 256));
        QByteArray body = Le(quint64(row), 2) + Le(0, 2);
        for (int c = 0; c < n; ++c) body += Le(15, 2) + Le(quint64(c) << 2 | 2, 4);
        out += BiffRecord(0x00BD, body + Le(quint64(n - 1), 2));
        cells -= n;
    }
    return out;
}

struct XlsBound {
    const char* name;
    std::function<QByteArray()> stream;
};
const std::vector<XlsBound>& xlsBounds() {
    static const std::vector<XlsBound> bounds = {
        {"6,000,000 one-letter shared texts (refused by the table's count)",
         [] {
             exceltest::XlsContent s;
             s.globals = sharedTexts(6'000'000, 6'000'000, 1);
             return exceltest::XlsStream(s);
         }},
        {"999,999 shared texts of 24 letters (at the bounds: read)",
         [] {
             exceltest::XlsContent s;
             s.globals = sharedTexts(999'999, 999'999, 24);
             s.cells = exceltest::XlsTemplateCells();
             return exceltest::XlsStream(s);
         }},
        {"1,000,000 shared texts of 30 letters (refused by their size, as they are read)",
         [] {
             exceltest::XlsContent s;
             s.globals = sharedTexts(1'000'000, 1'000'000, 30);
             return exceltest::XlsStream(s);
         }},
        {"a sheet of 3,990,000 cells (read)",
         [] {
             exceltest::XlsContent s;
             s.cells = manyCells(3'990'000);
             return exceltest::XlsStream(s);
         }},
        {"a sheet of 4,000,001 cells (refused before they are kept)",
         [] {
             exceltest::XlsContent s;
             s.cells = manyCells(4'000'001);
             return exceltest::XlsStream(s);
         }},
    };
    return bounds;
}

// The peak memory of reading `path` in a process of its own (the probe's VmHWM), in MB.
double probePeakMb(const QString& path) {
    QProcess probe;
    probe.start(CORVANE_EXCEL_PROBE, {path});
    if (!probe.waitForFinished(120000)) return -1;
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const qsizetype at = out.indexOf("peak_kb=");
    return at < 0 ? -1 : out.mid(at + 8, out.indexOf('\n', at) - at - 8).toDouble() / 1024;
}

void BM_XlsBounds(benchmark::State& state) {
    const XlsBound& bound = xlsBounds()[size_t(state.range(0))];
    QTemporaryDir dir;
    const QString path = dir.filePath("limites.xls");
    if (runWriter({"--ole", path}, exceltest::OleInput(bound.stream()), path).isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    int refused = 0;
    std::string why;
    for (auto _ : bench::Counted(state)) {
        try {
            auto workbook = excel::OpenWorkbook(path);
            excel::LeerCartaPortes(*workbook);
        } catch (const std::exception& e) {
            ++refused;
            why = e.what();
        }
    }
    state.SetLabel(std::string(bound.name) + (why.empty() ? "" : ": " + why.substr(0, 160)));
    state.counters["refused"] = refused > 0;
    state.counters["file_mb"] = double(QFileInfo(path).size()) / (1 << 20);
    // In a process of its own: this one's high-water mark holds every case before.
    state.counters["peak_mb"] = probePeakMb(path);
}
BENCHMARK(BM_XlsBounds)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::RunWithApplication(argc, argv, nullptr); }
