// A stamped CFDI's file is found where it was written, under a name no other database
// writing into the same folder took, and the user is told that name; the print of a
// stamped document is what its CFDI's file says, and that of any other document leaves
// its deleted lines out.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextDocument>

#include "DocumentLinks.h"
#include "IssuedCfdi.h"
#include "Printing.h"
#include "StampingFixture.h"

using namespace stamptest;

namespace {

// The engine's print window of a waybill, as the module hands it over: the related
// document's ID under the waybill's table.
struct PrintWindow : QWidget, corvane::HostedWindow {
    QWidget* widget() override { return this; }
    QList<corvane::HostedPanel*> Panels() override { return {}; }
    void ClearForNew() override {}
};

class IssuedFiles : public StampingTest {
protected:
    IssuedFiles() {
        corvane::IssuedCfdi::SetFolder(engine, first.path());
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'GODE561231GR8')",
            {Variant(customer)});
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', 'FL-1', "
            "'78101800', 'E48')");
        product = lastId();
        realPrinter = corvane::Printing::Printer();
        corvane::Printing::Printer() = [this](QTextDocument& d, int) {
            pages << d.toPlainText();
            return true;
        };
        realPresenter = corvane::CfdiStamping::Presenter();
        corvane::CfdiStamping::Presenter() = [](const QString&, bool) {};
    }
    ~IssuedFiles() override {
        corvane::Printing::Printer() = realPrinter;
        corvane::CfdiStamping::Presenter() = realPresenter;
    }

    QDir processed() const { return QDir(first.filePath("Procesado")); }
    void line(int32_t documentId, const char* description, double quantity, const char* deletedOn = nullptr) {
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, "
            "UnitPrice, Total, DeletedOn) VALUES (?, 1, ?, 'FL-1', ?, ?, 500, ?, ?)",
            {Variant(documentId), Variant(product), Variant(QString::fromUtf8(description)), Variant(quantity),
             Variant(500 * quantity), deletedOn ? Variant(deletedOn) : Variant::Null()});
    }
    // An invoice of the customer with one line and its waybill, stamped.
    int32_t stampedInvoice(const QString& folio) {
        const int32_t doc = document(5, folio);
        line(doc, "Flete Querétaro", 2);
        delete openStoredWaybill(doc);
        corvane::Boxes::Reset();
        EXPECT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
        return doc;
    }
    // The page the engine prints of the waybill of a document.
    QString page(int32_t documentId) {
        PrintWindow w;
        w.TableName = "docTransport";
        w.ID = documentId;
        pages.clear();
        engine.PrintDoc(&w, corvane::Printing::Preview);
        return pages.isEmpty() ? QString() : pages.last();
    }
    QString listedName(int32_t documentId) {
        return scalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                      {Variant(documentId)})
            .text();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir first, second;
    int32_t product = 0;
    QStringList pages;
    std::function<bool(QTextDocument&, int)> realPrinter;
    std::function<void(const QString&, bool)> realPresenter;
};

// Another database stamping into the same folder, at the moment this one lists its stamp:
// its file takes the name this one had chosen.
struct AnotherDatabase {
    QString path;  // the file it writes
    static void stamps(sqlite3_context* context, int, sqlite3_value**) {
        const auto* self = static_cast<const AnotherDatabase*>(sqlite3_user_data(context));
        QFile f(self->path);
        if (f.open(QIODevice::WriteOnly)) f.write("<otra base de datos/>");
    }
    void whenListed(corvane::DataLayer& dl) {
        const QVariant h = dl.database().driver()->handle();
        sqlite3* db = *static_cast<sqlite3* const*>(h.data());
        sqlite3_create_function(db, "another_database_stamps", 0, SQLITE_UTF8, this, &AnotherDatabase::stamps, nullptr,
                                nullptr);
        dl.ExecuteNonQuery("CREATE TEMP TRIGGER anotherDatabaseStamps AFTER INSERT ON main.docDocumentCFDiSAT "
                           "BEGIN SELECT another_database_stamps(); END");
    }
};

}  // namespace

// The stamp's name was taken between its choice and the commit: the other file keeps it,
// this stamp's file takes the next free name, its row lists that name, and the user is
// told that name, not the other file's.
TEST_F(IssuedFiles, AStampsNameTakenMeanwhileGoesToTheNextFreeName) {
    const int32_t doc = document(5, "F10");
    line(doc, "Flete Querétaro", 2);
    delete openStoredWaybill(doc);
    AnotherDatabase other{processed().filePath(QString("CFDI_%1.xml").arg(doc))};
    other.whenListed(dl());
    corvane::Boxes::Reset();
    ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
    dl().ExecuteNonQuery("DROP TRIGGER temp.anotherDatabaseStamps");

    const QString mine = QString("CFDI_%1_2.xml").arg(doc);
    EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QString("CFDI_%1.xml").arg(doc), mine}));
    EXPECT_EQ(read(other.path), QByteArray("<otra base de datos/>"));
    EXPECT_TRUE(read(processed().filePath(mine)).contains("Folio=\"F10\""));
    EXPECT_EQ(listedName(doc), mine);
    EXPECT_EQ(corvane::Boxes::Last().text,
              "El documento se timbró en modo de prueba (sin validez fiscal).\n\nArchivo: " +
                  QDir::toNativeSeparators(processed().filePath(mine)));
}

// The same found by the next start: a committed stamp left under its pending name, whose
// name another database's file took since, takes the next free name and its row follows.
TEST_F(IssuedFiles, TheNextStartGivesAStampWhoseNameWasTakenTheNextFreeName) {
    processed().mkpath(".");
    const int32_t doc = document(5, "F11", 0, 3);
    const QString name = QString("CFDI_%1.xml").arg(doc);
    sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder) VALUES (?, ?, ?)",
        {Variant(doc), Variant(name), Variant(corvane::IssuedCfdi::StoredFolder(processed()))});
    write(processed().filePath(corvane::IssuedCfdi::PendingName(dl(), name)), "<este/>");
    write(processed().filePath(name), "<otra base de datos/>");

    corvane::HostEngine next(dl().path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    const QString mine = QString("CFDI_%1_2.xml").arg(doc);
    EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({name, mine}));
    EXPECT_EQ(read(processed().filePath(name)), QByteArray("<otra base de datos/>"));
    EXPECT_EQ(read(processed().filePath(mine)), QByteArray("<este/>"));
    EXPECT_EQ(listedName(doc), mine);
}

// Once stamped, the page is the CFDI's file: the customer and the company renamed since
// print as they were stamped, also after another folder was registered; a stamped
// document whose file is gone says so, and prints nothing the database says now.
TEST_F(IssuedFiles, AStampedDocumentPrintsWhatItsCfdiSays) {
    struct Case {
        const char* what;
        std::function<void(int32_t)> after;
        bool readable;
    };
    const Case cases[] = {
        {"as stamped", [](int32_t) {}, true},
        {"another folder registered",
         [this](int32_t) { corvane::IssuedCfdi::RegisterFolder(engine, second.path()); }, true},
        {"its file gone",
         [this](int32_t doc) { ASSERT_TRUE(QFile::remove(processed().filePath(listedName(doc)))); }, false},
    };
    int folio = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::IssuedCfdi::SetFolder(engine, first.path());
        sql("UPDATE orgBusinessEntity SET OfficialName='Cliente del Norte' WHERE BusinessEntityID=?", {Variant(customer)});
        corvane::CompanyData::Save(dl(), company());
        const int32_t doc = stampedInvoice(QString("F%1").arg(folio++));
        const QString file = processed().filePath(listedName(doc));
        sql("UPDATE orgBusinessEntity SET OfficialName='Cliente Cambiado' WHERE BusinessEntityID=?", {Variant(customer)});
        auto renamed = company();
        renamed.Nombre = "Corvane Cambiada";
        corvane::CompanyData::Save(dl(), renamed);
        c.after(doc);

        const QString printed = page(doc);
        for (const char* live : {"Cliente Cambiado", "Corvane Cambiada"})
            EXPECT_FALSE(printed.contains(live)) << live << "\n" << printed.toStdString();
        if (c.readable) {
            for (const char* stamped : {"Cliente del Norte", "GODE561231GR8", "Transportes Corvane", "EKU9003173C9",
                                        "Flete Querétaro", "2.000000", "1160.00", "Ubicaciones", "Figuras del transporte"})
                EXPECT_TRUE(printed.contains(QString::fromUtf8(stamped))) << stamped << "\n" << printed.toStdString();
            EXPECT_TRUE(printed.contains(QDir::toNativeSeparators(file))) << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.contains(QString::fromUtf8("está timbrado, pero su CFDI no se pudo leer («%1»): no se "
                                                           "encontró el archivo")
                                             .arg(QDir::toNativeSeparators(file))))
                << printed.toStdString();
            for (const char* live : {"Cliente del Norte", "Flete", "Ubicaciones"})
                EXPECT_FALSE(printed.contains(QString::fromUtf8(live))) << live << "\n" << printed.toStdString();
        }
    }
}

// A document not stamped prints as it is stored now, without the lines deleted from it.
TEST_F(IssuedFiles, AnUnstampedDocumentPrintsNoDeletedLine) {
    const int32_t doc = document(5, "F30");
    line(doc, "Flete vigente", 1);
    line(doc, "Flete borrado", 3, "2024-03-06 09:00:00");
    delete openStoredWaybill(doc);
    const QString printed = page(doc);
    EXPECT_TRUE(printed.contains("Flete vigente")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("Flete borrado")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Cliente del Norte")) << printed.toStdString();
}
