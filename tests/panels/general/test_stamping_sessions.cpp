// One CFDI per document, whoever stamps and whatever stops: a document goes with one
// waybill, a stamped document is not stamped again, and a stamped file takes its name
// only once the database says the document is stamped.
#include <sqlite3.h>
#include <cstdio>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>

#include "Dispatcher.h"
#include "DocumentLinks.h"
#include "IssuedCfdi.h"
#include "StampingFixture.h"
#include "TestDatabase.h"

using namespace stamptest;

namespace {

constexpr const char* kStopDb = "CORVANE_STAMP_STOP_DB";
constexpr const char* kStopDocument = "CORVANE_STAMP_STOP_DOCUMENT";
constexpr const char* kStop = "CORVANE_STAMP_STOP";
constexpr const char* kGoOn = "CORVANE_STAMP_GO_ON";
constexpr auto kLeaveOut = corvane::HostDatabase::LargeCatalogues::LeaveOut;

// Where a child session stamping a document stops dead: not at all; with its key committed,
// before it wrote anything; while it writes its file; with its file written, while its stamp
// is being listed (before the commit); or right after the commit, before the file takes its
// final name. Or where it waits: right after the commit, until the file kGoOn names is there.
// On a file system with neither a rename that never replaces a file nor hard links: dead
// as its committed file takes its final name (at any write or rename then); or, as a start
// that settles what another left, dead as it gives that file its name.
enum class Stop { Never, Starting, Writing, BeforeCommit, AfterCommit, WaitAfterCommit, Naming, Settling };

const QString kOneWaybill = QString::fromUtf8(
    "El documento con ID %1 ya está relacionado con la carta porte %2: un documento lleva una sola carta porte. No se "
    "guardaron los cambios; quite la asignación del documento o elija otro.");

class OneCfdi : public StampingTest {
protected:
    OneCfdi() { corvane::IssuedCfdi::SetFolder(engine, issued.path()); }

    QDir processed() const { return QDir(issued.filePath("Procesado")); }
    QStringList files() const { return processed().entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    int listed(int32_t documentId) {
        return scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                      {Variant(documentId)})
            .toLong();
    }
    // The stamping module, as the waybill's "Timbrar CFDI" calls it once its window saved.
    bool stamp(int32_t documentId) { return transport::TimbrarDocumentos(QString::number(documentId)); }
    QString fileOf(int32_t documentId) const { return QString("CFDI_%1.xml").arg(documentId); }
    // Another host session on the same file stamping the document (StampingChild).
    std::unique_ptr<QProcess> stampElsewhere(int32_t documentId, Stop stop = Stop::Never, const QString& goOn = {}) {
        QMap<QString, QString> env{{kStopDb, dl().path()}, {kStopDocument, QString::number(documentId)}};
        const char* words[] = {"", "starting", "writing", "before", "after", "wait", "naming", "settling"};
        if (stop != Stop::Never) env.insert(kStop, words[int(stop)]);
        if (!goOn.isEmpty()) env.insert(kGoOn, goOn);
        return corvane::test::StartChildTest("StampingChild.DISABLED_Stamps", env);
    }
    // A copy of this database's file as it is now (a backup, a copy for testing): the same
    // identity, the same rows.
    QString copyOfDatabase(const QString& name) {
        const QString path = copies.filePath(name);
        dl().ExecuteNonQuery("VACUUM INTO ?", {Variant(path)});
        return path;
    }
    QByteArray read(const QString& name) const {
        QFile f(processed().filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir issued, copies;
};

}  // namespace

// Two sessions each chose the same free document in their waybill's "Documento" search:
// the second save is refused, naming the waybill that has it.
TEST_F(OneCfdi, ADocumentGoesWithOneWaybill) {
    const int32_t traslado = document(44, "31");
    auto first = completeWaybill();
    first->DocumentID = traslado;
    ASSERT_TRUE(first->Save());
    // The waybill that has the document saves again with it.
    first->Descripcion = "otra vez";
    EXPECT_TRUE(first->Save());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    struct Case {
        const char* what;
        std::function<void()> before;
        bool saves;
    };
    const Case cases[] = {
        {"another waybill has it", [] {}, false},
        {"the waybill that had it was deleted",
         [&] { sql("UPDATE docTransport SET DeletedOn=GetDate() WHERE TransportID=?", {Variant(first->TransportID)}); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        c.before();
        auto second = completeWaybill();
        second->DocumentID = traslado;
        EXPECT_EQ(second->Save(), c.saves);
        const int related =
            scalar("SELECT COUNT(*) FROM docTransport WHERE DocumentID=? AND DeletedOn is Null", {Variant(traslado)}).toLong();
        EXPECT_EQ(related, 1);
        if (!c.saves) {
            EXPECT_EQ(second->TransportID, 0);
            EXPECT_EQ(corvane::Boxes::Last().text, kOneWaybill.arg(traslado).arg(first->TransportID));
        }
    }
}

// Two sessions pressed "Timbrar" at once: the stamping checks under its own write lock
// that the document is not stamped yet, so the second writes no second file.
TEST_F(OneCfdi, AStampedDocumentIsNotStampedAgain) {
    const int32_t traslado = document(44, "32");
    delete openStoredWaybill(traslado);
    ASSERT_TRUE(stamp(traslado));
    corvane::Boxes::Reset();
    EXPECT_FALSE(stamp(traslado));
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("El documento con ID %1 ya está timbrado: no se timbró otra vez.").arg(traslado));
    EXPECT_EQ(files(), QStringList{fileOf(traslado)});
    EXPECT_EQ(listed(traslado), 1);
    // Each stamp's key is forgotten once its files have their names, or it wrote none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engStampFile").toLong(), 0);
}

// The same from two other host sessions pressing "Timbrar" at once: one stamps, the
// other is refused, and the folder and the list hold one CFDI of the document.
TEST_F(OneCfdi, TwoSessionsStampingAtOnceMakeOneCfdi) {
    const int32_t traslado = document(44, "40");
    delete openStoredWaybill(traslado);
    auto a = stampElsewhere(traslado), b = stampElsewhere(traslado);
    QStringList said;
    for (QProcess* child : {a.get(), b.get()}) {
        ASSERT_TRUE(child->waitForFinished(120000));
        const QString out = QString::fromUtf8(child->readAll());
        said << (out.contains("\nstamped\n") ? "stamped" : out.contains("\nrefused: ") ? "refused" : out);
    }
    said.sort();
    EXPECT_EQ(said, (QStringList{"refused", "stamped"}));
    EXPECT_EQ(files(), QStringList{fileOf(traslado)});
    EXPECT_EQ(listed(traslado), 1);
}

// A host stopped after writing the stamped file and before its commit: nothing reads as
// issued, registering the folder makes no document of it, and the next stamp writes the
// document's own file name.
TEST_F(OneCfdi, AStampStoppedBeforeItsCommitLeavesNoIssuedFile) {
    const int32_t traslado = document(44, "33");
    delete openStoredWaybill(traslado);
    auto child = stampElsewhere(traslado, Stop::BeforeCommit);
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitCode(), 3) << child->readAll().toStdString();

    EXPECT_EQ(cfdStatus(traslado), 1);
    EXPECT_FALSE(processed().exists(fileOf(traslado)));
    const int documents = scalar("SELECT COUNT(*) FROM docDocument").toLong();
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocument").toLong(), documents);

    ASSERT_TRUE(stamp(traslado));
    EXPECT_EQ(files(), QStringList{fileOf(traslado)});
    EXPECT_EQ(listed(traslado), 1);
}

// Two copies of one database (a restored backup, a copy for testing: one identity) stamping
// into one folder. A session of copy A stopped after writing its file, before or after its
// commit: copy B's start takes the file in neither case, as B cannot tell it wrote it; B's
// own stamp of the document takes another name and says which file it left. A's next start
// removes the file of the stamp it never committed and gives the committed one its name.
TEST_F(OneCfdi, ACopyOfTheDatabaseTakesNoneOfTheOthersPendingFiles) {
    const struct {
        const char* what;
        Stop stop;
    } cases[] = {{"stopped before its commit", Stop::BeforeCommit}, {"stopped after its commit", Stop::AfterCommit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool committed = c.stop == Stop::AfterCommit;
        const int32_t traslado = document(44, committed ? "42" : "41");
        delete openStoredWaybill(traslado);
        const QString copy = copyOfDatabase(QString("copia%1.sqlite").arg(traslado));
        auto child = stampElsewhere(traslado, c.stop);
        ASSERT_TRUE(child->waitForFinished(120000));
        ASSERT_EQ(child->exitCode(), 3) << child->readAll().toStdString();
        const QStringList left = files();
        ASSERT_EQ(left.size(), 1);
        ASSERT_TRUE(corvane::IssuedCfdi::IsPendingName(left.first()));
        const QByteArray written = read(left.first());
        ASSERT_TRUE(written.contains("Folio=\"" + QByteArray(committed ? "42" : "41") + "\""));

        const QString mine = QString("CFDI_%1_2.xml").arg(traslado);
        {
            corvane::HostEngine b(copy, 1, kLeaveOut);
            EXPECT_EQ(files(), left);
            corvane::CfdiStamping stamping;
            stamping.SetCorvaneLib(&b);
            stamping.TestMode = true;
            stamping.AllIDs = QString::number(traslado);
            corvane::Boxes::Reset();
            ASSERT_TRUE(stamping.Timbrar()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(left.first())) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(files(), QStringList({left.first(), mine}));
            EXPECT_EQ(read(left.first()), written);
            EXPECT_EQ(corvane::IssuedCfdi::RegisterFolder(b, issued.path()).leftPending, left);
        }
        corvane::HostEngine next(dl().path(), 1, kLeaveOut);  // A's next start
        EXPECT_EQ(files(), committed ? QStringList({fileOf(traslado), mine}) : QStringList{mine});
        if (committed) {
            EXPECT_EQ(read(fileOf(traslado)), written);
        }
        EXPECT_EQ(cfdStatus(traslado), committed ? 3 : 1);
        for (const QString& f : files()) processed().remove(f);
    }
}

// Copy B starts while a stamp of copy A is between writing its file and its commit: B
// leaves the file, and A's stamp ends with its file under its name.
TEST_F(OneCfdi, ACopyStartingDuringAStampLeavesItsFile) {
    const int32_t traslado = document(44, "43");
    delete openStoredWaybill(traslado);
    const QString copy = copyOfDatabase("copia.sqlite");
    QStringList seen;
    stamptest::WhenListed(dl(), [&] {
        seen = files();
        corvane::HostEngine b(copy, 1, kLeaveOut);
    });
    ASSERT_TRUE(stamp(traslado)) << corvane::Boxes::Last().text.toStdString();
    dl().ExecuteNonQuery("DROP TRIGGER temp.whenListed");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(corvane::IssuedCfdi::IsPendingName(seen.first()));
    EXPECT_EQ(files(), QStringList{fileOf(traslado)});
    EXPECT_TRUE(read(fileOf(traslado)).contains("Folio=\"43\""));
}

// What a stopped session left under a pending name is settled at the next start as far as
// this database can prove what it is: a committed stamp of a key it holds gives its file the
// final name, and so does a file its list holds as it lists it; a stamp of its key that never
// committed leaves nothing. Left where they are, and told: a key this database does not hold
// (a copy's stamp), a file whose content changed since it was written, a name of earlier
// versions that no row lists (nothing proves its stamp never committed), another database's.
// The keys of settled files are forgotten.
TEST_F(OneCfdi, TheNextStartSettlesWhatAStoppedStampLeft) {
    processed().mkpath(".");
    // Each document's CFDI its own content, as stamps are.
    const auto cfdiOf = [](int32_t doc) { return QString("<cfdi documento=\"%1\"/>").arg(doc).toUtf8(); };
    const QString identity = scalar("SELECT Identity FROM engDatabaseIdentity").text();
    // A stamped document listing its file, with the hash of its content; its row.
    const auto listed = [&](int32_t doc) {
        sql("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=?", {Variant(doc)});
        sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, ContentHash) VALUES (?, ?, ?)",
            {Variant(doc), Variant(fileOf(doc)), Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(cfdiOf(doc))))});
        return lastId();
    };
    const auto written = [&](const QString& name, const QByteArray& content) {
        QFile f(processed().filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return name;
    };
    enum Outcome { Named, Removed, Left, Untouched /* and not told: no file of this database */ };
    const struct {
        const char* what;
        std::function<QString(int32_t doc)> leave;  // the pending file of the document's stamp
        Outcome outcome;
    } cases[] = {
        {"a committed stamp of this database",
         [&](int32_t doc) { return stamptest::PendingFileOf(dl(), processed(), fileOf(doc), cfdiOf(doc), listed(doc)); },
         Named},
        {"a stamp of this database that never committed",
         [&](int32_t doc) { return stamptest::PendingFileOf(dl(), processed(), fileOf(doc), cfdiOf(doc)); }, Removed},
        {"its key alone, the file listed as it is",
         [&](int32_t doc) {
             listed(doc);
             return stamptest::PendingFileOf(dl(), processed(), fileOf(doc), cfdiOf(doc));
         },
         Named},
        {"a key this database does not hold",
         [&](int32_t doc) { return written(fileOf(doc) + "." + identity + ".0123456789abcdef.pendiente", cfdiOf(doc)); }, Left},
        {"a committed stamp whose file changed since",
         [&](int32_t doc) {
             return written(stamptest::PendingFileOf(dl(), processed(), fileOf(doc), cfdiOf(doc), listed(doc)), "<otro/>");
         },
         Left},
        {"a name of earlier versions, listed",
         [&](int32_t doc) {
             listed(doc);
             return written(stamptest::EarlierPendingName(dl(), fileOf(doc)), cfdiOf(doc));
         },
         Named},
        {"a name of earlier versions, not listed",
         [&](int32_t doc) { return written(stamptest::EarlierPendingName(dl(), fileOf(doc)), cfdiOf(doc)); }, Left},
        {"another database's", [&](int32_t doc) { return written(fileOf(doc) + ".0123456789ab.pendiente", cfdiOf(doc)); },
         Untouched},
    };
    QList<std::pair<int32_t, QString>> left;
    for (const auto& c : cases) {
        const int32_t doc = document(44, QString::number(50 + left.size()));
        left << std::pair{doc, c.leave(doc)};
    }
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    corvane::HostEngine next(dl().path(), 1, kLeaveOut);
    qInstallMessageHandler(before);
    for (qsizetype i = 0; i < left.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto& [doc, pending] = left[i];
        EXPECT_EQ(processed().exists(pending), cases[i].outcome == Left || cases[i].outcome == Untouched);
        EXPECT_EQ(processed().exists(fileOf(doc)), cases[i].outcome == Named);
        if (cases[i].outcome == Named) {
            EXPECT_EQ(read(fileOf(doc)), cfdiOf(doc));
        }
        // Told in the log, by name.
        EXPECT_EQ(logged.join('\n').contains(pending), cases[i].outcome == Left) << logged.join('\n').toStdString();
    }
    // The one key kept is the stamp whose file changed.
    EXPECT_EQ(next.dataLayer()->ExecuteScalar("SELECT COUNT(DISTINCT StampKey) FROM engStampFile").toLong(), 1);
}

// The pending files' bookkeeping holds in every order of events. Each case leaves a
// document's stamp somewhere and the next start settles it: then the document's live row
// lists a file that is there and is byte for byte what was stamped, or the document is not
// stamped and no file of it is left; and no stamp's key stays once nothing of it is pending.
TEST_F(OneCfdi, ThePendingFilesBookkeepingHoldsInEveryOrderOfEvents) {
    processed().mkpath(".");
    const auto stoppedChild = [&](int32_t doc, Stop stop) {
        auto child = stampElsewhere(doc, stop);
        ASSERT_TRUE(child->waitForFinished(120000));
        ASSERT_EQ(child->exitCode(), 3) << child->readAll().toStdString();
    };
    const auto listedName = [&](int32_t doc) {
        return scalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                      {Variant(doc)})
            .text();
    };
    const auto pendingOf = [&](int32_t doc) {
        return processed().entryList({QString("CFDI_%1*.pendiente").arg(doc)}, QDir::Files | QDir::Hidden);
    };
    int32_t other = 0;  // the document whose row lists a name whose file left the folder
    const struct {
        const char* what;
        std::function<void(int32_t doc)> events;
        const char* listedAs;  // %1 the document; nullptr: the document is not stamped
    } cases[] = {
        {"a rename before a rollback",
         [&](int32_t doc) {
             stoppedChild(doc, Stop::AfterCommit);
             // Another database's file took the name meanwhile; a stamp refused after its
             // settling saw the pending file then.
             QFile taken(processed().filePath(fileOf(doc)));
             ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
             taken.write("<otra base de datos/>");
             taken.close();
             corvane::Boxes::Reset();
             EXPECT_FALSE(stamp(document(44, "70", 0, 3)));
             EXPECT_EQ(listedName(doc), fileOf(doc));
             EXPECT_EQ(pendingOf(doc).size(), 1);
             EXPECT_FALSE(processed().exists(QString("CFDI_%1_2.xml").arg(doc)));
         },
         "CFDI_%1_2.xml"},
        {"the key rows of a committed stamp deleted",
         [&](int32_t doc) {
             stoppedChild(doc, Stop::AfterCommit);
             sql("DELETE FROM engStampFile");
         },
         "CFDI_%1.xml"},
        {"a listed name whose file is gone",
         [&](int32_t doc) {
             other = document(44, "71", 0, 3);
             sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder) VALUES (?, ?, ?)",
                 {Variant(other), Variant(fileOf(doc)), Variant(corvane::IssuedCfdi::StoredFolder(processed()))});
             corvane::Boxes::Reset();
             EXPECT_TRUE(stamp(doc)) << corvane::Boxes::Last().text.toStdString();
         },
         "CFDI_%1_2.xml"},
        {"killed while writing its file", [&](int32_t doc) { stoppedChild(doc, Stop::Writing); }, nullptr},
        {"killed with its key committed, before it wrote anything",
         [&](int32_t doc) {
             stoppedChild(doc, Stop::Starting);
             // Older than any stamp still starting.
             sql("UPDATE engStampFile SET CreatedOn='2000-01-01 00:00:00'");
         },
         nullptr},
    };
    QList<int32_t> docs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t doc = document(44, QString::number(60 + docs.size()));
        delete openStoredWaybill(doc);
        docs << doc;
        c.events(doc);
    }
    { corvane::HostEngine next(dl().path(), 1, kLeaveOut); }
    for (qsizetype i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int32_t doc = docs[i];
        EXPECT_TRUE(pendingOf(doc).isEmpty()) << pendingOf(doc).join(' ').toStdString();
        if (!cases[i].listedAs) {
            EXPECT_EQ(cfdStatus(doc), 1);
            EXPECT_EQ(listed(doc), 0);
            EXPECT_TRUE(processed().entryList({QString("CFDI_%1[._]*").arg(doc)}, QDir::Files).isEmpty());
            continue;
        }
        const QString name = QString::fromLatin1(cases[i].listedAs).arg(doc);
        EXPECT_EQ(listedName(doc), name);
        EXPECT_EQ(cfdStatus(doc), 3);
        const QString hash =
            scalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null", {Variant(doc)})
                .text();
        EXPECT_EQ(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(read(name))), hash);
        EXPECT_TRUE(read(name).contains("Folio=\"" + QByteArray::number(60 + i) + "\""));
    }
    // The other document's row still lists its name.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                     {Variant(other)})
                  .toLong(),
              1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engStampFile").toLong(), 0);
}

// Session B stamps and is between its commit and its file's rename while session A's
// settling lists B's pending file; B renames it; A then reads it: gone, settled by its own
// session. A tells its clerk nothing of it, whether it settled for "Registrar carpeta…" or
// for a stamp of its own; and B's file is under its name.
TEST_F(OneCfdi, APendingFileItsOwnSessionSettledMeanwhileIsNotTold) {
    using corvane::IssuedCfdi::FileCall;
    const struct {
        const char* what;
        std::function<QString()> settle;  // what A tells
    } cases[] = {
        {"Registrar carpeta",
         [&] {
             const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
             return corvane::IssuedCfdi::LeftPendingNote(processed(), r.leftPending);
         }},
        {"a stamp",
         [&] {
             const int32_t own = document(44, "46");
             delete openStoredWaybill(own);
             EXPECT_TRUE(stamp(own)) << corvane::Boxes::Last().text.toStdString();
             return corvane::Boxes::Last().text;
         }},
    };
    int folio = 44;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t traslado = document(44, QString::number(folio++));
        delete openStoredWaybill(traslado);
        const QString goOn = copies.filePath(QString("sigue%1").arg(traslado));
        auto b = stampElsewhere(traslado, Stop::WaitAfterCommit, goOn);
        // B committed: its document stamped, its file still pending.
        for (int i = 0; i < 1200 && cfdStatus(traslado) != 3; ++i) QThread::msleep(50);
        ASSERT_EQ(cfdStatus(traslado), 3);
        const QStringList pending = processed().entryList({fileOf(traslado) + ".*.pendiente"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(pending.size(), 1);
        // A has listed it and is about to read it: B gives it its name then.
        bool renamedMeanwhile = false;
        corvane::IssuedCfdi::FileFault() = [&](FileCall call, const QString& path) {
            if (call != FileCall::Read || QFileInfo(path).fileName() != pending.first() || renamedMeanwhile) return 0;
            QFile(goOn).open(QIODevice::WriteOnly);
            for (int i = 0; i < 1200 && QFileInfo::exists(path); ++i) QThread::msleep(50);
            renamedMeanwhile = !QFileInfo::exists(path);
            return 0;
        };
        corvane::Boxes::Reset();
        const QString told = c.settle();
        corvane::IssuedCfdi::FileFault() = {};
        ASSERT_TRUE(b->waitForFinished(120000));
        EXPECT_TRUE(b->readAll().contains("\nstamped\n"));
        EXPECT_TRUE(renamedMeanwhile);
        EXPECT_FALSE(told.contains(pending.first())) << told.toStdString();
        EXPECT_FALSE(told.contains("archivos provisionales")) << told.toStdString();
        EXPECT_TRUE(processed().exists(fileOf(traslado)));
        EXPECT_FALSE(processed().exists(pending.first()));
    }
}

// A file an older version left when it stopped before its commit carries the name,
// series and folio of this database's document: registering the folder makes no second
// document of it.
TEST_F(OneCfdi, RegisteringAFolderMakesNoDocumentOfThisDatabasesOwnStamp) {
    const int32_t traslado = document(44, "35");
    delete openStoredWaybill(traslado);
    ASSERT_TRUE(stamp(traslado));
    sql("DELETE FROM docDocumentCFDiSAT");
    corvane::test::WithoutRules(dl(), "UPDATE docDocumentCFD SET CFDStatusID=1");
    const int documents = scalar("SELECT COUNT(*) FROM docDocument").toLong();
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.own, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocument").toLong(), documents);
}

// A stamp copied under another name into the folder (to import it again, say) is the
// same CFDI: registering the folder makes no second document of it.
TEST_F(OneCfdi, ACopyOfAStampUnderAnotherNameMakesNoSecondDocument) {
    const int32_t traslado = document(44, "36");
    delete openStoredWaybill(traslado);
    ASSERT_TRUE(stamp(traslado));
    ASSERT_TRUE(QFile::copy(processed().filePath(fileOf(traslado)), processed().filePath("Reimport_1.xml")));
    const int documents = scalar("SELECT COUNT(*) FROM docDocument").toLong();
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.copies, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocument").toLong(), documents);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT").toLong(), 1);
}

// Stamped by another session after this window loaded the waybill: a description and a
// quantity changed and saved are refused, and the stored complement stays the stamped one.
TEST_F(OneCfdi, AWaybillStampedSinceItsWindowLoadedTakesNoChange) {
    const int32_t traslado = document(44, "38");
    QPointer<transport::frmMain> w = openStoredWaybill(traslado);
    const int32_t transportId = w->ID;
    ASSERT_TRUE(stamp(traslado));
    auto stored = [&](const char* column) {
        return scalar(QString("SELECT %1 FROM docTransport WHERE TransportID=?").arg(column), {Variant(transportId)}).text();
    };
    const QString description = stored("TransportDescription"), complement = stored("XMLComplemento");
    w->ucGeneral->txtDescripcion->setText(QString::fromUtf8("Envío cambiado"));
    w->ucGeneral->CartaPorte->Mercancias()->Item(1)->Cantidad = 7;
    corvane::Boxes::Reset();
    EXPECT_FALSE(engine.Save(w));
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("La carta porte %1 ya se timbró con el documento con ID %2: lo que dice ya no se puede "
                                "cambiar. No se guardaron los cambios.")
                  .arg(transportId)
                  .arg(traslado));
    EXPECT_EQ(stored("TransportDescription"), description);
    EXPECT_EQ(stored("XMLComplemento"), complement);
    QFile file(processed().filePath(fileOf(traslado)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(complement));
    delete w.data();
}

// A stamped waybill's window may still store what its definition leaves open (an extra
// field): that save goes through, and the waybill itself is not written again.
TEST_F(OneCfdi, AStampedWaybillsOpenExtraFieldsStillSave) {
    const int32_t traslado = document(44, "39", 0, 3);
    auto doc = completeWaybill();
    doc->DocumentID = traslado;
    ASSERT_TRUE(saveForStamped(*doc));
    const QString complement =
        scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(doc->TransportID)}).text();
    // The extra-field panel with a value changed, as its own save stores it.
    struct OpenField : transport::Panel {
        using Panel::Panel;
        bool DataHasChanged() override { return true; }
        bool SaveData() override { return ++saves > 0; }
        int saves = 0;
    };
    OpenField* field = nullptr;
    QPointer<transport::frmMain> w =
        new transport::frmMain([&field](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
            if (name != "ucExtraFields") return nullptr;
            return field = new OpenField(name, tag, parent);
        });
    w->ID = doc->TransportID;
    w->ModuleID = 1;
    w->show();
    flush();
    engine.ShowPanel(w, "ucGeneral");
    ASSERT_TRUE(w->DocTimbrado);
    ASSERT_TRUE(field);
    field->LoadData();
    corvane::Boxes::Reset();
    EXPECT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(field->saves, 1);
    EXPECT_EQ(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(doc->TransportID)}).text(),
              complement);
    delete w.data();
}

// A stamp that failed had made the transfer of the goods of that moment; the goods were
// changed since. A transfer made for stamping follows the waybill's goods at each stamp
// while it is not stamped, so the CFDI's concepts say what its complement says; one made
// from a sale keeps the sale's lines.
TEST_F(OneCfdi, ATransferMadeForStampingFollowsTheGoodsAtEachStamp) {
    sql("INSERT INTO orgProduct (ProductName, ClaveProdServ, ClaveUnidad) VALUES ('Producto Nuevo Uno', '10101501', "
        "'H87')");
    const int32_t stale = lastId();
    struct Case {
        const char* what;
        bool fromSale;
    };
    for (const Case& c : {Case{"made for stamping", false}, Case{"made from a sale", true}}) {
        SCOPED_TRACE(c.what);
        // Both as the module makes them: the stamping dialog's, or the transfer of a sale.
        const int32_t traslado = document(44, c.fromSale ? "37" : "36");
        sql("UPDATE docDocument SET ExportID=1 WHERE DocumentID=?", {Variant(traslado)});
        if (c.fromSale)
            sql("UPDATE docDocument SET SourceDocumentID=? WHERE DocumentID=?", {Variant(document(5, "90")), Variant(traslado)});
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, Description, Quantity) VALUES (?, 1, ?, "
            "'Producto Nuevo Uno', 4)",
            {Variant(traslado), Variant(stale)});
        QPointer<transport::frmMain> w = openStoredWaybill(traslado);
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        ASSERT_EQ(cfdStatus(traslado), 3) << corvane::Boxes::Last().text.toStdString();
        auto dom = corvane::XmlDocument::create();
        QFile file(processed().filePath(fileOf(traslado)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(dom->loadXML(QString::fromUtf8(file.readAll())));
        auto said = [&](const QString& path, const char* description, const char* quantity) {
            QStringList out;
            for (const auto& n : dom->selectNodes(path))
                out << n->getAttribute(description).text() + " x " + n->getAttribute(quantity).text().section('.', 0, 0);
            return out;
        };
        const QStringList concepts = said("cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto", "Descripcion", "Cantidad");
        const QStringList goods = said(
            "cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:Mercancia",
            "Descripcion", "Cantidad");
        ASSERT_FALSE(goods.isEmpty());
        if (c.fromSale) EXPECT_EQ(concepts, QStringList{"Producto Nuevo Uno x 4"});
        else EXPECT_EQ(concepts, goods);
        delete w.data();
        flush();
    }
}

// A folder with neither a rename that never replaces a file nor hard links (a network share,
// a FUSE file system): a stamp killed as its committed file takes its final name, and a
// start killed as it settles that file, leave the name holding the whole file or nothing;
// the next start gives the stamp its own name, never another, and "Registrar carpeta…"
// lists no empty file.
TEST_F(OneCfdi, AKillAsAFileTakesItsNameWithoutExclusiveRenameLeavesTheWholeFileOrNothing) {
    using corvane::IssuedCfdi::FileCall;
    processed().mkpath(".");
    const auto noExclusiveRename = [] {
        corvane::IssuedCfdi::FileFault() = [](FileCall call, const QString&) {
            return call == FileCall::Rename ? EINVAL : call == FileCall::Link ? EPERM : 0;
        };
    };
    for (const bool startKilledToo : {false, true}) {
        SCOPED_TRACE(startKilledToo ? "the start settling it killed too" : "the stamp killed");
        const int32_t doc = document(44, startKilledToo ? "71" : "70");
        delete openStoredWaybill(doc);
        auto child = stampElsewhere(doc, Stop::Naming);
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitCode(), 3) << child->readAllStandardOutput().toStdString();
        if (startKilledToo) {
            auto start = stampElsewhere(doc, Stop::Settling);
            ASSERT_TRUE(start->waitForFinished(120000));
            EXPECT_EQ(start->exitCode(), 3) << start->readAllStandardOutput().toStdString();
        }
        // Whatever is under the stamp's name is the whole file.
        if (processed().exists(fileOf(doc))) EXPECT_FALSE(read(fileOf(doc)).isEmpty());
        noExclusiveRename();
        { corvane::HostEngine next(dl().path(), 1, kLeaveOut); }
        corvane::IssuedCfdi::FileFault() = {};
        EXPECT_EQ(processed().entryList({QString("CFDI_%1*").arg(doc)}, QDir::Files | QDir::Hidden),
                  QStringList{fileOf(doc)});
        EXPECT_EQ(scalar("SELECT XMLFileName || ' ' || ContentHash FROM docDocumentCFDiSAT WHERE DocumentID=? AND "
                         "DeletedOn is Null",
                         {Variant(doc)})
                      .text(),
                  fileOf(doc) + " " + QString::fromLatin1(corvane::IssuedCfdi::ContentKey(read(fileOf(doc)))));
    }
    // Registered: only stamps of this database's documents, none empty, none listed again.
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.changed, QStringList());
}

// The child of the tests above: a host session of its own that stamps one document and
// prints how it went; told to stop, it stops dead once the stamp is being listed, after
// its file was written and before the commit.
TEST(StampingChild, DISABLED_Stamps) {
    const QString path = qEnvironmentVariable(kStopDb);
    if (path.isEmpty()) GTEST_SKIP() << "run by the tests above";
    corvane::test::EnsureApplication();
    // Dead as it lists its stamp; or at the commit after it, once that commit is done.
    static bool listed = false, wait = false, naming = false, published = false;
    static QString goOn;
    const QString stop = qEnvironmentVariable(kStop);
    wait = stop == "wait";
    // No rename that never replaces a file, no hard link: dead at whatever gives a committed
    // file its final name (a write, a rename), in the stamp or in the start's settling.
    naming = stop == "naming";
    if (naming || stop == "settling") {
        published = stop == "settling";
        corvane::IssuedCfdi::FileFault() = [](corvane::IssuedCfdi::FileCall call, const QString&) {
            using corvane::IssuedCfdi::FileCall;
            if (call == FileCall::Rename) return EINVAL;
            if (call == FileCall::Link) return EPERM;
            if (published && call == FileCall::PlainRename) _exit(3);
            return 0;
        };
        corvane::IssuedCfdi::WriteFault() = [](corvane::IssuedCfdi::WriteStep) {
            if (published) _exit(3);  // a file made under the final name, nothing written in it yet
            return 0;
        };
    }
    corvane::HostEngine engine(path, 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    if (stop == "settling") _exit(4);  // the start settled nothing it was to be killed at
    goOn = qEnvironmentVariable(kGoOn);
    if (stop == "before" || stop == "after" || wait || naming)
        stamptest::WhenListed(*engine.dataLayer(), [after = stop != "before"] {
            if (!after) _exit(3);
            listed = true;
        });
    // Dead while it writes its file: written, not yet synced.
    if (stop == "writing")
        corvane::IssuedCfdi::WriteFault() = [](corvane::IssuedCfdi::WriteStep step) {
            if (step == corvane::IssuedCfdi::WriteStep::Sync) _exit(3);
            return 0;
        };
    sqlite3_wal_hook(
        corvane::SqliteStatement::Handle(engine.dataLayer()->database()),
        [](void*, sqlite3*, const char*, int) {
            // Committed: what comes now gives the file its name.
            if (listed && naming) {
                listed = false;
                published = true;
                return SQLITE_OK;
            }
            if (listed && !wait) _exit(3);
            // Committed, its write lock released: it waits, then gives its file its name.
            if (listed) {
                listed = false;
                for (int i = 0; i < 1200 && !QFileInfo::exists(goOn); ++i) QThread::msleep(50);
            }
            return SQLITE_OK;
        },
        nullptr);
    corvane::CfdiStamping stamping;
    stamping.SetCorvaneLib(&engine);
    stamping.TestMode = true;
    stamping.AllIDs = qEnvironmentVariable(kStopDocument);
    if (stop == "starting") stamping.BeforeBuild = [](int32_t) { _exit(3); };
    const bool stamped = stamping.Timbrar();
    std::printf("\n%s\n", stamped ? "stamped" : qPrintable("refused: " + corvane::Boxes::Last().text));
}
