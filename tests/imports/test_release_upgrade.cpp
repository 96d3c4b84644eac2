// The first start of this version on a database the last release wrote through its own windows
// (its large catalogues left out, as the tests' databases leave them): "Registrar carpeta..."
// listed a file whose locations go by identifiers of their own (OR000101, DE000202), with a
// stated gross weight other than its goods' sum, a weight detail and a hazard mark, and "Crear
// transporte desde XML" made waybill 1 of it; waybills 2 and 3, copies of it, were stamped into
// CFDI_2.xml and CFDI_3.xml. That release renamed the locations, restated the weight and wrote
// the complement again of what it kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quagzipfile.h>
#include <sqlite3.h>

#include <memory>

#include "BoxService.h"
#include "CartaPorteText.h"
#include "CfdiTransportes.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "IssuedCfdi.h"
#include "FileSizeLimit.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

namespace {

using corvane::Variant;

QString data(const QString& name) { return QStringLiteral(CORVANE_CFDI_DATA "/release_77b5799/") + name; }

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's complement as a waybill stores it: its element's text, as the file writes it.
QByteArray complementOf(const QByteArray& file) {
    const qsizetype from = file.indexOf("<cartaporte20:CartaPorte ");
    const QByteArray end = "</cartaporte20:CartaPorte>";
    const qsizetype to = file.indexOf(end);
    return from < 0 || to < from ? QByteArray() : file.mid(from, to + end.size() - from);
}

class ReleaseUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::EnsureApplication();
        corvane::test::UsePluginsFromBuild();
        load();
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // The database and its folder as the release left them, in a new folder of their own.
    void load() {
        corvane::Boxes::Reset();
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(QDir().mkpath(processed()));
        for (const char* name : {"T101.xml", "CFDI_2.xml", "CFDI_3.xml"})
            ASSERT_TRUE(QFile::copy(data(name), processed() + "/" + name));
        QuaGzipFile gz(data("base.sql.gz"));
        ASSERT_TRUE(gz.open(QIODevice::ReadOnly));
        QByteArray dump = gz.readAll();
        ASSERT_TRUE(dump.endsWith("COMMIT;\n"));
        dump.replace("@EMITIDOS@", QDir(dir->filePath("emitidos")).absolutePath().toUtf8());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, dump.constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    QString path() const { return dir->filePath("anterior.sqlite"); }
    QString processed() const { return dir->filePath("emitidos/Procesado"); }

    // A value of the file read as another program reads it.
    QString raw(const char* sql) const {
        sqlite3* db = nullptr;
        if (sqlite3_open(path().toUtf8().constData(), &db) != SQLITE_OK) return QString();
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // Another program's statements on the file as the release left it: the rules of that release
    // (which ask functions only the program has) dropped for them, and put back as they were.
    void otherProgram(const QStringList& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        QList<QByteArray> rules;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name LIKE 'regla%'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) rules << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        QByteArray script = "BEGIN;";
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'regla%'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            script += "DROP TRIGGER \"" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\";";
        sqlite3_finalize(st);
        for (const QString& s : statements) script += s.toUtf8() + ";";
        for (const QByteArray& r : rules) script += r + ";";
        script += "COMMIT;";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // A file of the folder edited on disk after its stamp or registration: `from` becomes `to`.
    void editFile(const QString& name, const QByteArray& from, const QByteArray& to) {
        QFile f(processed() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray content = f.readAll();
        f.close();
        ASSERT_TRUE(content.contains(from)) << from.constData();
        content.replace(from, to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // A statement of another process on the file while this one runs (its rules left as they are).
    void meanwhile(const char* statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    QString listedFile(int32_t row) const {
        return QDir::toNativeSeparators(processed() + (row == 1 ? QString("/T101.xml") : QString("/CFDI_%1.xml").arg(row)));
    }

    // This version's first start: the schema brought up to date, then the stamps to their files,
    // as the host's window does before any list shows.
    std::unique_ptr<corvane::HostEngine> start() {
        std::unique_ptr<corvane::HostEngine> engine;
        try {
            engine = std::make_unique<corvane::HostEngine>(path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
        } catch (const corvane::RuntimeError& e) {
            ADD_FAILURE() << "the database did not open: " << e.Description().toStdString();
            return nullptr;
        }
        engine->BringStampsToFiles();
        transport::SetEngine(engine.get());
        return engine;
    }

    std::unique_ptr<QTemporaryDir> dir;
};

// The start opens the database, makes waybill 1 again of its file in its place, and names nothing
// of the stamps as stamped: the stored complement and "Visualizar XML" state the file, attribute by
// attribute, and each stamp's rows write what its file states.
TEST_F(ReleaseUpgrade, TheWaybillOfARegisteredFileStatesItsFileAndTheStampsAsStampedAreNamedByNone) {
    // As the release left it: renamed, restated.
    const QByteArray before = raw("SELECT XMLComplemento FROM docTransport WHERE TransportID=1").toUtf8();
    EXPECT_TRUE(before.contains(R"(IDUbicacion="OR000001")"));
    EXPECT_FALSE(corvane::ComplementDifference(complementOf(read(processed() + "/T101.xml")), before).isEmpty());
    const auto engine = start();
    ASSERT_TRUE(engine);
    corvane::DataLayer& dl = *engine->dataLayer();
    EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM engStampUnproven").toLong(), 0)
        << corvane::IssuedCfdi::UnprovenToTell(*engine).toStdString();
    EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(dl));

    const QByteArray file = complementOf(read(processed() + "/T101.xml"));
    const QByteArray stored = dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=1").text().toUtf8();
    EXPECT_EQ(corvane::ComplementDifference(file, stored), QString());
    EXPECT_EQ(corvane::ComplementDifference(stored, file), QString());
    EXPECT_EQ(dl.ExecuteScalar("SELECT GROUP_CONCAT(IDUbicacion, ' ') FROM (SELECT IDUbicacion FROM docTransportUbicacion "
                               "WHERE TransportID=1 ORDER BY 1)")
                  .text(),
              "DE000202 OR000101");
    for (int32_t id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        const QByteArray stamped =
            complementOf(read(processed() + (id == 1 ? QString("/T101.xml") : QString("/CFDI_%1.xml").arg(id))));
        transport::clsCartaPorte shown;
        shown.Load(id);
        const QByteArray seen = shown.GetXML(true).toUtf8();  // "Visualizar XML"
        EXPECT_EQ(corvane::ComplementDifference(stamped, seen), QString());
        EXPECT_EQ(corvane::ComplementDifference(seen, stamped), QString());
        // What a stamp's rows write, the stored text set aside, says what was stamped (the rows of
        // the waybill made of a file write its numbers as they write any: 150.50 for its 150.5).
        if (id == 1) continue;
        shown.ComplementoTimbrado.clear();
        EXPECT_EQ(corvane::ComplementDifference(stamped, shown.GetXML(true).toUtf8(), true), QString());
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// A stamp another program changed in that database (a goods line, the plate, the licence) is
// named at the first start with what changed, and keeps the hash its stamp wrote; the others
// are named by none.
TEST_F(ReleaseUpgrade, AStampAnotherProgramChangedIsNamedWithWhatChanged) {
    const struct {
        const char* what;
        const char* statement;
        int32_t named;  // the issued row (and waybill) named; 0 for none
        const char* reason;
    } cases[] = {
        {"a goods line", "UPDATE docTransportMercancia SET Descripcion='Cabras' WHERE TransportID=3", 3,
         "su atributo Descripcion dice «Cabras»"},
        {"the plate", "UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=2", 2,
         "su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»"},
        {"the licence", "UPDATE docTransportFigura SET NumLicencia='LIC-OTRA' WHERE TransportID=3", 3,
         "su atributo NumLicencia dice «LIC-OTRA» y lo que se timbró dice «a234567890»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        otherProgram({c.statement});
        const QString hash =
            raw(QStringLiteral("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocSATID=%1").arg(c.named).toUtf8().constData());
        ASSERT_FALSE(hash.isEmpty());
        {
            const auto engine = start();
            ASSERT_TRUE(engine);
            corvane::DataLayer& dl = *engine->dataLayer();
            EXPECT_EQ(dl.ExecuteScalar("SELECT GROUP_CONCAT(IssuedRow) FROM engStampUnproven").text(), QString::number(c.named));
            const QString reason =
                dl.ExecuteScalar("SELECT Reason FROM engStampUnproven WHERE IssuedRow=?", {Variant(c.named)}).text();
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
            EXPECT_EQ(dl.ExecuteScalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(c.named)}).text(),
                      hash);
            const QString told = corvane::IssuedCfdi::UnprovenToTell(*engine);
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(processed() + QString("/CFDI_%1.xml").arg(c.named))))
                << told.toStdString();
            transport::SetEngine(nullptr);
        }
        // The next start names nothing more.
        const auto again = start();
        ASSERT_TRUE(again);
        EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(*again), QString());
        transport::SetEngine(nullptr);
    }
}

// The headings of the note of the first start, each over the findings of its kind.
const char* const kDiffersHeading =
    "Lo que guardaba la base de datos de estos no era lo que dice su archivo, que sigue siendo su CFDI (cada uno "
    "dice si se hizo de nuevo de su archivo o si sigue como estaba):";
const char* const kChangedHeading =
    "Estos archivos ya no son el CFDI que se timbró o se registró (se cambiaron después, o no se pueden leer):";
const char* const kUnprovenHeading = "no se pudo comprobar que estos archivos sean el CFDI";

// The line of the note that names the file, and the heading it is listed under.
struct ToldLine {
    QString heading, line;
};
ToldLine toldLine(const QString& told, const QString& file) {
    const QStringList paragraphs = told.split(QStringLiteral("\n\n"));
    QString heading;
    for (const QString& p : paragraphs) {
        if (p.endsWith(QLatin1Char(':'))) heading = p;
        for (const QString& line : p.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("«%1»").arg(file))) return {heading, line};
    }
    return {};
}

// What another program changed in the database, or an editor in a file, is named at the first start
// under the heading of what it is, and each difference names first what says it now and then what
// was stamped: the rows of a stamp (its goods, quantity, plate, licence, postal code, the concept's
// description and quantity, the list's folio; a transfer states no amount) say otherwise than its
// file, which is still its CFDI; a file edited after its stamp or its registration is no longer the
// CFDI.
TEST_F(ReleaseUpgrade, EachFindingIsToldUnderWhatItIsNamingWhatSaysItNowThenWhatWasStamped) {
    const struct {
        const char* what;
        const char* statement;  // another program's, in the database
        const char* file;       // a file edited: its name, what it said and what it says now
        const char* from;
        const char* to;
        int32_t named;
        const char* heading;
        const char* words;
    } cases[] = {
        {"a goods line's description", "UPDATE docTransportMercancia SET Descripcion='Toros' WHERE TransportID=3", nullptr,
         nullptr, nullptr, 3, kDiffersHeading,
         "sus filas se cambiaron después: en CartaPorte/Mercancias 1/Mercancia 1 su atributo Descripcion dice «Toros» y lo "
         "que se timbró dice «Vacas»"},
        {"a goods line's quantity", "UPDATE docTransportMercancia SET Cantidad=3 WHERE TransportID=2", nullptr, nullptr,
         nullptr, 2, kDiffersHeading, "su atributo Cantidad dice «3.000000» y lo que se timbró dice «2.500000»"},
        {"the plate", "UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=2", nullptr, nullptr,
         nullptr, 2, kDiffersHeading, "su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»"},
        {"the licence", "UPDATE docTransportFigura SET NumLicencia='LIC-OTRA' WHERE TransportID=3", nullptr, nullptr, nullptr,
         3, kDiffersHeading, "su atributo NumLicencia dice «LIC-OTRA» y lo que se timbró dice «a234567890»"},
        {"a postal code",
         "UPDATE orgAddressDetail SET ZipCode='76010' WHERE AddressDetailID IN (SELECT AddressDetailID FROM "
         "docTransportUbicacion WHERE TransportID=2 AND TipoUbicacion='Destino')",
         nullptr, nullptr, nullptr, 2, kDiffersHeading,
         "su atributo CodigoPostal dice «76010» y lo que se timbró dice «76000»"},
        {"the concept's description", "UPDATE docDocumentItem SET Description='Toros' WHERE DocumentID=2", nullptr, nullptr,
         nullptr, 2, kDiffersHeading,
         "las líneas de su documento ya no son los conceptos que se timbraron: en Conceptos/Concepto 1 su atributo "
         "Descripcion dice «Toros» y lo que se timbró dice «Vacas»"},
        {"the concept's quantity", "UPDATE docDocumentItem SET Quantity=4 WHERE DocumentID=3", nullptr, nullptr, nullptr, 3,
         kDiffersHeading,
         "las líneas de su documento ya no son los conceptos que se timbraron: en Conceptos/Concepto 1 su atributo "
         "Cantidad dice «4» y lo que se timbró dice «2.5»"},
        {"the list's folio", "UPDATE docDocumentCFDiSAT SET Folio='999' WHERE DocSATID=3", nullptr, nullptr, nullptr, 3,
         kDiffersHeading,
         "la lista de CFDI emitidos ya no dice lo que se timbró: su folio es nada y la lista de CFDI emitidos dice «999»"},
        {"an own stamp's file", nullptr, "CFDI_2.xml", R"(PlacaVM="ABC1234")", R"(PlacaVM="XYZ9999")", 2, kChangedHeading,
         "el archivo ya no es el CFDI que se timbró (su contenido cambió después)"},
        {"a registered file", nullptr, "T101.xml", R"(PlacaVM="ABC1234")", R"(PlacaVM="XYZ9999")", 1, kChangedHeading,
         "el archivo ya no es el CFDI que se registró (su contenido cambió después)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        if (c.statement) otherProgram({c.statement});
        if (c.file) editFile(c.file, c.from, c.to);
        const auto engine = start();
        ASSERT_TRUE(engine);
        corvane::Boxes::Reset();
        const QString told = corvane::IssuedCfdi::UnprovenToTell(*engine);
        EXPECT_EQ(engine->dataLayer()->ExecuteScalar("SELECT GROUP_CONCAT(IssuedRow) FROM engStampUnproven").text(),
                  QString::number(c.named))
            << told.toStdString();
        const ToldLine t = toldLine(told, listedFile(c.named));
        EXPECT_TRUE(t.heading.endsWith(QString::fromUtf8(c.heading))) << told.toStdString();
        EXPECT_TRUE(t.line.contains(QString::fromUtf8(c.words))) << t.line.toStdString();
        // Under that heading alone.
        for (const char* other : {kDiffersHeading, kChangedHeading, kUnprovenHeading})
            if (other != c.heading) EXPECT_FALSE(told.contains(QString::fromUtf8(other))) << told.toStdString();
        // The box the administrator read.
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(t.line));
        transport::SetEngine(nullptr);
    }
}

// A difference between what says it now (a file nothing proves, the rows of a stamp) and what was
// stamped names each for what it is, whichever of them is a file: none says "el archivo".
TEST(StatedDifference, NamesWhatSaysItNowThenWhatWasStamped) {
    const QByteArray stamped = R"(<cartaporte20:CartaPorte Version="2.0"><cartaporte20:Ubicaciones>)"
                               R"(<cartaporte20:Ubicacion TipoUbicacion="Origen"/></cartaporte20:Ubicaciones>)"
                               R"(</cartaporte20:CartaPorte>)";
    const struct {
        const char* now;
        const char* says;
    } cases[] = {
        {R"(<cartaporte20:CartaPorte Version="2.0"><cartaporte20:Ubicaciones><cartaporte20:Ubicacion )"
         R"(TipoUbicacion="Destino"/></cartaporte20:Ubicaciones></cartaporte20:CartaPorte>)",
         "en CartaPorte/Ubicaciones 1/Ubicacion 1 su atributo TipoUbicacion dice «Destino» y lo que se timbró dice «Origen»"},
        {R"(<cartaporte20:CartaPorte Version="2.0"><cartaporte20:Mercancias/></cartaporte20:CartaPorte>)",
         "en CartaPorte/Ubicaciones 1 tiene un elemento Mercancias donde se timbró Ubicaciones"},
        {R"(<cartaporte20:CartaPorte Version="2.0"/>)", "en CartaPorte le falta el elemento Ubicaciones que se timbró"},
        {"<x", "el complemento que se compara con lo que se timbró no se puede leer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(corvane::ComplementDifference(c.now, stamped), QString::fromUtf8(c.says));
    }
}

// The note is marked told only once the administrator closed its box: a start that ends while it
// is on screen tells it again at the next. What was named meanwhile by another start (a finding
// of another row, or more of the same row) is not marked told by the box that did not show it.
TEST_F(ReleaseUpgrade, TheNoteIsToldAgainUntilItsBoxIsClosed) {
    otherProgram({"UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=2"});
    const QString plate = QString::fromUtf8("su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»");
    struct Killed {};
    {
        const auto engine = start();
        ASSERT_TRUE(engine);
        // The process ends while the box is on screen.
        corvane::Boxes::SetObserver([](const corvane::ShownBox&) { throw Killed(); });
        EXPECT_THROW(corvane::IssuedCfdi::UnprovenToTell(*engine), Killed);
        corvane::Boxes::SetObserver({});
        transport::SetEngine(nullptr);
    }
    {
        const auto engine = start();
        ASSERT_TRUE(engine);
        corvane::Boxes::Reset();
        // Another start names more while this box is up.
        corvane::Boxes::SetObserver([&](const corvane::ShownBox&) {
            meanwhile("INSERT INTO engStampUnproven (IssuedRow, FilePath, Reason, RecordedOn, Kind) VALUES (3, 'CFDI_3.xml', "
                      "'otra cosa', '2030-01-01 00:00:00', 3)");
            // More of the same row, which this box read as it was.
            meanwhile("UPDATE engStampUnproven SET Reason = Reason || '; y otra', RecordedOn='2030-01-01 00:00:01' WHERE "
                      "IssuedRow=2");
        });
        const QString told = corvane::IssuedCfdi::UnprovenToTell(*engine);
        corvane::Boxes::SetObserver({});
        EXPECT_TRUE(told.contains(plate)) << told.toStdString();
        EXPECT_FALSE(told.contains("otra cosa"));
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_EQ(corvane::Boxes::Last().text, told);
        transport::SetEngine(nullptr);
    }
    {
        // Told: only what was named meanwhile is told now.
        const auto engine = start();
        ASSERT_TRUE(engine);
        const QString told = corvane::IssuedCfdi::UnprovenToTell(*engine);
        EXPECT_TRUE(told.contains("otra cosa")) << told.toStdString();
        EXPECT_TRUE(told.contains(plate + "; y otra")) << told.toStdString();
        EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(*engine), QString());
        transport::SetEngine(nullptr);
    }
}

// The program's start, as its window makes it: the note is on screen once the window is made, and
// a start ended while it is up tells it again; once closed, no start tells it again.
TEST_F(ReleaseUpgrade, TheStartsWindowTellsTheNoteUntilItsBoxIsClosed) {
    otherProgram({"UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=2"});
    const QString plate = QString::fromUtf8("su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»");
    struct Killed {};
    const struct {
        bool killed;  // the process ends while the box is on screen
        int told;     // boxes of the note
    } starts[] = {{true, 1}, {false, 1}, {false, 0}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.killed);
        corvane::HostEngine engine(path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
        corvane::Boxes::Reset();
        if (start.killed) corvane::Boxes::SetObserver([](const corvane::ShownBox&) { throw Killed(); });
        try {
            corvane::HostWindow window(engine);
        } catch (const Killed&) {
        }
        corvane::Boxes::SetObserver({});
        QStringList notes;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown())
            if (b.title == "CFDI emitidos") notes << b.text;
        ASSERT_EQ(notes.size(), start.told) << notes.join("\n").toStdString();
        if (start.told) EXPECT_TRUE(notes.first().contains(plate)) << notes.first().toStdString();
        transport::SetEngine(nullptr);
    }
}

// A first start whose work fails (the disk full) leaves it due, and tells an administrator at that
// start, in Spanish, that it did not run and why; a clerk is told nothing. The next start with room
// does it, and tells what it found.
TEST_F(ReleaseUpgrade, AFirstStartThatCouldNotCompareTellsTheAdministratorWhy) {
    otherProgram({"UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=2",
                  "INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')",
                  "INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)"});
    const QString notRun = QString::fromUtf8(
        "Al iniciar, el programa debía comparar cada CFDI timbrado o registrado con su archivo, como lo pide la "
        "actualización de la base de datos, y no pudo hacerlo:\n\nNo hay espacio para escribir en la base de datos");
    const QString pending =
        QString::fromUtf8("La comparación queda pendiente: el programa la hará de nuevo al siguiente inicio.");
    for (int user : {2, 1}) {
        SCOPED_TRACE(user);
        std::unique_ptr<corvane::HostEngine> engine;
        ASSERT_NO_THROW(engine = std::make_unique<corvane::HostEngine>(path(), user,
                                                                       corvane::HostDatabase::LargeCatalogues::LeaveOut));
        for (int module : {1, 2}) {
            try {
                engine->LoadModule(module);
            } catch (const std::exception&) {
            }
        }
        corvane::Boxes::Reset();
        {
            corvane::test::FileSizeLimit full(1024);
            engine->BringStampsToFiles();
        }
        corvane::DataLayer& dl = *engine->dataLayer();
        EXPECT_TRUE(corvane::IssuedCfdi::ProofDue(dl));
        EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM engStampUnproven").toLong(), 0);
        QStringList shown;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) shown << b.title + ": " + b.text;
        if (user == 1) {
            ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
            const corvane::ShownBox box = corvane::Boxes::Last();
            EXPECT_EQ(box.title, "CFDI emitidos");
            EXPECT_TRUE(box.text.startsWith(notRun)) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QString::fromUtf8("La comparación no terminó; libere espacio en el disco")))
                << box.text.toStdString();
            EXPECT_FALSE(box.text.contains(QString::fromUtf8("No se guardó nada"))) << box.text.toStdString();
            EXPECT_TRUE(box.text.endsWith(pending)) << box.text.toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
        }
        transport::SetEngine(nullptr);
    }
    const auto engine = start();
    ASSERT_TRUE(engine);
    EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine->dataLayer()));
    EXPECT_TRUE(corvane::IssuedCfdi::UnprovenToTell(*engine).contains(
        QString::fromUtf8("su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»")));
    transport::SetEngine(nullptr);
}

}  // namespace
