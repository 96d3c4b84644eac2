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
const QString kTooLarge = QString::fromUtf8("el archivo mide 256 MB y un CFDI mide a lo más 64 MB");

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
         QString::fromUtf8("No se muestra el archivo «%1»: %2.").arg(QDir::toNativeSeparators(file), kTooLarge)},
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
    QString shown, title;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmVisorArchivo")
            if (auto* text = w->findChild<QPlainTextEdit*>("txtContenido")) shown = text->toPlainText(), title = w->windowTitle();
    EXPECT_TRUE(shown.contains("Version=\"3.3\"")) << shown.left(300).toStdString();
    // A stamp of a document: its window says so.
    EXPECT_EQ(title, "CFDI timbrado - " + QFileInfo(file).fileName());
    EXPECT_FALSE(shown.contains("Version=\"9.9\""));
}

// A file an earlier version listed without its hash is read once by "Registrar carpeta…",
// before its write lock: that one read proves it the row's CFDI by all it states.
TEST_F(FolderReads, RegisteringReadsAFileListedWithoutItsHashOnceBeforeTheLock) {
    const int32_t row = stamped("92");
    const QString name = QFileInfo(fileOf(row)).fileName();
    // As the upgrade leaves such a row it could not prove (its file gone then, restored since).
    sql("UPDATE docDocumentCFDiSAT SET ContentHash=NULL WHERE DocSATID=?", {Variant(row)});
    sql("INSERT INTO engStampUnproven (IssuedRow, Reason) VALUES (?, 'no se encontró el archivo')", {Variant(row)});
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

// A file this version listed with nothing of it read (empty, or larger than any CFDI) keeps no
// hash, as a row of an earlier version that the upgrade could not prove does: "Registrar
// carpeta…" again and "Ver archivo" tell each its own reason, never that an earlier version
// listed it; and its window is a registered file's, not a stamped CFDI's.
TEST_F(FolderReads, AFileListedWithNothingReadIsToldItsOwnReason) {
    ASSERT_TRUE(processed().mkpath("."));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const struct {
        const char* file;
        std::function<void(const QString& path)> after;  // done to it once it is listed
        bool changed;  // named by "Registrar carpeta…" again as no longer the file it listed
        const char* box;  // what "Ver archivo" says (%1: the file); none when it shows the file
    } cases[] = {
        {"vacio.xml", [](const QString&) {}, false, nullptr},
        {"escrito.xml",
         [&](const QString& path) {
             write(path, "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Serie=\"T\"/>");
         },
         true,
         "El archivo «%1» no es el CFDI de la fila seleccionada: el archivo no es el que se registró: cuando se registró "
         "no se leyó nada de él, y ahora tiene contenido (se cambió o se reemplazó después). No se muestra como ese CFDI."},
        {"grande.xml", [](const QString&) {}, false,
         "No se muestra el archivo «%1»: el archivo mide 256 MB y un CFDI mide a lo más 64 MB."},
    };
    for (const auto& c : cases) {
        write(processed().filePath(c.file), {});
        if (QString(c.file) == "grande.xml") enlarge(processed().filePath(c.file));
    }
    ASSERT_EQ(corvane::IssuedCfdi::RegisterFolder(engine, issued.path()).added, 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE ContentHash IS NULL").toLong(), 3);
    QStringList changed;
    for (const auto& c : cases) {
        c.after(processed().filePath(c.file));
        if (c.changed) changed << c.file;
    }
    const corvane::IssuedCfdi::Registration again = corvane::IssuedCfdi::RegisterFolder(engine, issued.path());
    EXPECT_EQ(again.known, 3);
    EXPECT_EQ(again.unproven, QStringList());
    EXPECT_EQ(again.changed, changed);

    QStringList titles;
    corvane::CfdiStamping::Presenter() = [&](const QString& path, bool, const QByteArray&, const QString& title) {
        shown << path;
        titles << title;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = processed().filePath(c.file);
        const int32_t row =
            scalar("SELECT DocSATID FROM docDocumentCFDiSAT WHERE XMLFileName=?", {Variant(QString(c.file))}).toLong();
        shown.clear();
        titles.clear();
        EXPECT_EQ(seen(row), c.box ? QString::fromUtf8(c.box).arg(QDir::toNativeSeparators(path)) : QString());
        EXPECT_EQ(shown, c.box ? QStringList() : QStringList{path});
        EXPECT_EQ(titles, c.box ? QStringList() : QStringList{"Archivo registrado"});
    }
}
