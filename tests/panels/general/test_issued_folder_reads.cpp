// What is read of the folder of issued CFDIs: a file's size is asked before anything of it
// is read, and one larger than any CFDI is not read at all, by any reader; and "Registrar
// carpeta…" reads the folder's files before it takes the write lock, so that another
// session saves meanwhile.
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>

#include "DocumentLinks.h"
#include "IssuedCfdi.h"
#include "Printing.h"
#include "StampingFixture.h"
#include "XmlDom.h"
#include "frmCfdiEmitidos.h"

using namespace stamptest;
using corvane::IssuedCfdi::FileCall;

namespace {

// Four times what any CFDI measures, made in no time and taking no room: a sparse file.
constexpr qint64 kLarge = corvane::XmlMaxFileBytes * 4;
const QString kTooLarge = QString::fromUtf8("mide más de 64 MB, más de lo que mide un CFDI");

class FolderReads : public StampingTest {
protected:
    FolderReads() {
        corvane::IssuedCfdi::SetFolder(engine, issued.path());
        realPrinter = corvane::Printing::Printer();
        corvane::Printing::Printer() = [this](QTextDocument& d, int) {
            pages << d.toPlainText();
            return true;
        };
        realPresenter = corvane::CfdiStamping::Presenter();
        corvane::CfdiStamping::Presenter() = [this](const QString& path, bool, const QByteArray&, const QString&) { shown << path; };
    }
    ~FolderReads() override {
        corvane::IssuedCfdi::FileFault() = {};
        corvane::Printing::Printer() = realPrinter;
        corvane::CfdiStamping::Presenter() = realPresenter;
    }

    QDir processed() const { return QDir(issued.filePath("Procesado")); }
    // A transfer with its waybill, stamped; its issued-CFDI row.
    int32_t stamped(const QString& folio, int32_t* documentId = nullptr) {
        const int32_t doc = document(44, folio);
        delete openStoredWaybill(doc);
        corvane::Boxes::Reset();
        EXPECT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
        if (documentId) *documentId = doc;
        return scalar("SELECT DocSATID FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null", {Variant(doc)})
            .toLong();
    }
    QString fileOf(int32_t row) {
        return processed().filePath(
            scalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(row)}).text());
    }
    // The file made larger than any CFDI, its start still what it was.
    static void enlarge(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.resize(kLarge));
    }
    // What "Ver archivo" of the list's row says.
    QString seen(int32_t row) {
        corvane::frmCfdiEmitidos list(engine, [](int) { return nullptr; });
        for (int r = 0; r < list.List()->rowCount(); ++r)
            if (list.List()->item(r, 0)->text().toInt() == row) list.List()->selectRow(r);
        corvane::Boxes::Reset();
        list.VerArchivo();
        return corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Last().text;
    }
    QString page(int32_t documentId) {
        PrintWindow w;
        w.TableName = "docTransport";
        w.ID = documentId;
        pages.clear();
        engine.PrintDoc(&w, corvane::Printing::Preview);
        return pages.isEmpty() ? QString() : pages.last();
    }

    QTemporaryDir issued;
    QStringList pages, shown;
    std::function<bool(QTextDocument&, int)> realPrinter;
    std::function<void(const QString&, bool, const QByteArray&, const QString&)> realPresenter;
};

}  // namespace

// "Registrar carpeta…" over a folder holding a file far larger than any CFDI and a small
// one: each file is read while no write lock is held (another session saves at that very
// moment without waiting), and the large one is listed as what it is without being read.
TEST_F(FolderReads, RegisteringAFolderReadsItsFilesWhileAnotherSessionSaves) {
    ASSERT_TRUE(processed().mkpath("."));
    {
        QFile small(processed().filePath("pequeno.xml"));
        ASSERT_TRUE(small.open(QIODevice::WriteOnly));
        small.write("<otro/>");
    }
    {
        QFile large(processed().filePath("grande.xml"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        large.write("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" ");
        ASSERT_TRUE(large.resize(kLarge));
    }
    // Another session: its own connection, which waits for no lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dl().path()).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    QStringList saves;
    corvane::IssuedCfdi::FileFault() = [&](FileCall call, const QString& path) {
        if (call != FileCall::Read) return 0;
        const QByteArray insert =
            "INSERT INTO engGroup (GroupName) VALUES ('" + QFileInfo(path).fileName().toUtf8() + "')";
        char* error = nullptr;
        saves << QFileInfo(path).fileName() + ": " +
                     (sqlite3_exec(other, insert.constData(), nullptr, nullptr, &error) == SQLITE_OK
                          ? QString("guardado")
                          : QString::fromUtf8(error));
        sqlite3_free(error);
        return 0;
    };
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    corvane::IssuedCfdi::FileFault() = {};
    sqlite3_close(other);

    EXPECT_EQ(saves, QStringList({"grande.xml: guardado", "pequeno.xml: guardado"}));
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engGroup WHERE GroupName IN ('grande.xml', 'pequeno.xml')").toLong(), 2);
    EXPECT_EQ(scalar("SELECT Observaciones FROM docDocumentCFDiSAT WHERE XMLFileName='grande.xml'").text(),
              kTooLarge + ".");
    EXPECT_TRUE(scalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE XMLFileName='grande.xml'").isNull());
    // Registered again: known, and not told as changed, being no CFDI's file.
    const corvane::IssuedCfdi::Registration again = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(again.known, 2);
    EXPECT_EQ(again.changed, QStringList());
}

// A stamped CFDI's file made larger than any CFDI since (filled up to 256 MB): every
// reader of the folder says so, and reads none of it (its read asked, its size refused).
TEST_F(FolderReads, EveryReaderRefusesAFileLargerThanAnyCfdiWithoutReadingIt) {
    int32_t doc = 0;
    const int32_t row = stamped("90", &doc);
    const QString file = fileOf(row);
    enlarge(file);
    QStringList read;
    corvane::IssuedCfdi::FileFault() = [&](FileCall call, const QString& path) {
        if (call == FileCall::Read) read << QFileInfo(path).fileName();
        return 0;
    };
    const QString name = QFileInfo(file).fileName();
    const struct {
        const char* what;
        std::function<QString()> reader;
        QString says;
    } cases[] = {
        {"Ver archivo", [&] { return seen(row); },
         QString::fromUtf8("El archivo «%1» no es el CFDI de la fila seleccionada: %2. No se muestra como ese CFDI.")
             .arg(QDir::toNativeSeparators(file), kTooLarge)},
        {"the print", [&] { return page(doc); }, kTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read.clear();
        const QString said = c.reader();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(read.contains(name)) << read.join(',').toStdString();
        EXPECT_TRUE(shown.isEmpty());
    }

    // "Registrar carpeta…" tells it as no longer the row's CFDI.
    read.clear();
    EXPECT_EQ(corvane::IssuedCfdi::RegisterFolder(engine, issued.path()).changed, QStringList{name});
    EXPECT_TRUE(read.contains(name)) << read.join(',').toStdString();

    // A committed stamp's pending file grown so: the settling leaves it, and tells it.
    ASSERT_TRUE(QFile::remove(file));
    const QString pending = PendingFileOf(dl(), processed(), name, "<cfdi/>", row);
    enlarge(processed().filePath(pending));
    read.clear();
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(r.leftPending, QStringList{pending});
    EXPECT_TRUE(read.contains(pending)) << read.join(',').toStdString();
    EXPECT_TRUE(processed().exists(pending));
    EXPECT_FALSE(processed().exists(name));
}

// "Ver archivo" shows the bytes it read and proved the row's: the file changed between its
// check and its showing is not what the viewer says.
TEST_F(FolderReads, SeeingAFileShowsTheBytesItChecked) {
    const int32_t row = stamped("91");
    const QString file = fileOf(row);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray checked = f.readAll();
    f.close();
    ASSERT_TRUE(checked.contains("Version=\"3.3\""));
    corvane::CfdiStamping::Presenter() = [&](const QString& path, bool folder, const QByteArray& content,
                                             const QString& title) {
        QFile changed(file);
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
        changed.write(QByteArray(checked).replace("Version=\"3.3\"", "Version=\"9.9\""));
        changed.close();
        realPresenter(path, folder, content, title);
    };
    EXPECT_EQ(seen(row), QString());
    QString shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmVisorArchivo")
            if (auto* text = w->findChild<QPlainTextEdit*>("txtContenido")) shown = text->toPlainText();
    EXPECT_TRUE(shown.contains("Version=\"3.3\"")) << shown.left(300).toStdString();
    EXPECT_FALSE(shown.contains("Version=\"9.9\""));
}

// A file an earlier version listed without its hash is read once by "Registrar carpeta…",
// before its write lock: that one read proves it the row's CFDI by all it states.
TEST_F(FolderReads, RegisteringReadsAFileListedWithoutItsHashOnceBeforeTheLock) {
    const int32_t row = stamped("92");
    const QString name = QFileInfo(fileOf(row)).fileName();
    sql("UPDATE docDocumentCFDiSAT SET ContentHash=NULL WHERE DocSATID=?", {Variant(row)});
    QStringList reads;
    corvane::IssuedCfdi::FileFault() = [&](FileCall call, const QString& path) {
        if (call == FileCall::Read && QFileInfo(path).fileName() == name)
            reads << QString("transacción %1").arg(dl().TransactionDepth());
        return 0;
    };
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    corvane::IssuedCfdi::FileFault() = {};
    EXPECT_EQ(reads, QStringList{"transacción 0"});
    EXPECT_EQ(r.unproven, QStringList());
    EXPECT_EQ(r.changed, QStringList());
    EXPECT_EQ(r.known, 1);
}
