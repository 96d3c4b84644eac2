// A stamped CFDI's file is found where it was written, under a name no other database
// writing into the same folder took, and the user is told that name; the print of a
// stamped document is what its CFDI's file says, and that of any other document leaves
// its deleted lines out.
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTextDocument>

#include "DocumentLinks.h"
#include "HostDatabase.h"
#include "RowRules.h"
#include "SameStatement.h"
#include "frmCfdiEmitidos.h"
#include "IssuedCfdi.h"
#include "Printing.h"
#include "StampingFixture.h"

using namespace stamptest;

namespace {

class IssuedFiles : public StampingTest {
protected:
    // "Ver archivo" on the issued list's row `row`, the boxes read afresh: the files it showed.
    QStringList viewFile(int32_t row) {
        QStringList shown;
        auto& presenter = corvane::CfdiStamping::Presenter();
        const auto before = presenter;
        presenter = [&shown](const QString& path, bool, const QByteArray&, const QString&) { shown << path; };
        corvane::frmCfdiEmitidos list(engine, [](int) { return nullptr; });
        for (int r = 0; r < list.List()->rowCount(); ++r)
            if (list.List()->item(r, 0)->text().toInt() == row) list.List()->selectRow(r);
        EXPECT_EQ(list.SelectedIDs(), QList<int>{row});
        corvane::Boxes::Reset();
        if (list.SelectedIDs() == QList<int>{row}) list.VerArchivo();
        presenter = before;
        return shown;
    }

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
        corvane::CfdiStamping::Presenter() = [](const QString&, bool, const QByteArray&, const QString&) {};
    }
    ~IssuedFiles() override {
        corvane::Printing::Printer() = realPrinter;
        corvane::CfdiStamping::Presenter() = realPresenter;
    }

    QDir processed() const { return QDir(first.filePath("Procesado")); }
    // The first start of this version on the database: its schema brought up to date, then its
    // stamped CFDIs brought to their files, as the host's window does before any list shows.
    void upgrade() {
        { corvane::HostEngine upgraded(dl().path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut); }
        engine.BringStampsToFiles();
    }
    // A line at VAT 16 %.
    void line(int32_t documentId, const char* description, double quantity, const char* deletedOn = nullptr) {
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, "
            "UnitPrice, Total, DeletedOn, TaxTypeID, TaxPerc) VALUES (?, 1, ?, 'FL-1', ?, ?, 500, ?, ?, 5, 0.16)",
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
    // A text editor's change of one letter of the destination's street.
    static void changeOneByte(const QString& path) {
        QByteArray bytes = read(path);
        const qsizetype at = bytes.indexOf("Calle=\"") + 7;
        ASSERT_GT(at, 7);
        bytes[at] = bytes[at] == 'X' ? 'Y' : 'X';
        write(path, bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir first, second;
    int32_t product = 0;
    QStringList pages;
    std::function<bool(QTextDocument&, int)> realPrinter;
    std::function<void(const QString&, bool, const QByteArray&, const QString&)> realPresenter;
};

const char* const kChanged = "el archivo no es el CFDI timbrado: su contenido ya no es el que se timbró o se registró "
                             "(se cambió después)";

// Another database stamping into the same folder, at the moment this one lists its stamp:
// its file takes the name this one had chosen.
void anotherDatabaseStampsWhenListed(corvane::DataLayer& dl, const QString& path) {
    WhenListed(dl, [path] {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("<otra base de datos/>");
    });
}

}  // namespace

// The stamp's name was taken between its choice and the commit: the other file keeps it,
// this stamp's file takes the next free name, its row lists that name, and the user is
// told that name, not the other file's.
TEST_F(IssuedFiles, AStampsNameTakenMeanwhileGoesToTheNextFreeName) {
    const int32_t doc = document(5, "F10");
    line(doc, "Flete Querétaro", 2);
    delete openStoredWaybill(doc);
    const QString other = processed().filePath(QString("CFDI_%1.xml").arg(doc));
    anotherDatabaseStampsWhenListed(dl(), other);
    corvane::Boxes::Reset();
    ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
    dl().ExecuteNonQuery("DROP TRIGGER temp.whenListed");

    const QString mine = QString("CFDI_%1_2.xml").arg(doc);
    EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QString("CFDI_%1.xml").arg(doc), mine}));
    EXPECT_EQ(read(other), QByteArray("<otra base de datos/>"));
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
    sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, ContentHash) VALUES (?, ?, ?, ?)",
        {Variant(doc), Variant(name), Variant(corvane::IssuedCfdi::StoredFolder(processed())),
         Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey("<este/>")))});
    PendingFileOf(dl(), processed(), name, "<este/>", lastId());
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
// document whose file is gone, or whose file is now another document's CFDI, says so, and
// prints nothing the database or the other file says.
TEST_F(IssuedFiles, AStampedDocumentPrintsWhatItsCfdiSays) {
    struct Case {
        const char* what;
        std::function<void(int32_t)> after;
        const char* problem;  // what the page says instead; none when it prints the CFDI
    };
    int32_t firstStamped = 0;
    const Case cases[] = {
        {"as stamped", [&](int32_t doc) { firstStamped = doc; }, nullptr},
        {"another folder registered",
         [this](int32_t) { corvane::IssuedCfdi::RegisterFolder(engine, second.path()); }, nullptr},
        {"another document's CFDI under its name",
         [&](int32_t doc) {
             const QString file = processed().filePath(listedName(doc));
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::copy(processed().filePath(listedName(firstStamped)), file));
         },
         "el archivo no es el CFDI de este documento: su folio es «F20» y la lista de CFDI emitidos dice «F22»"},
        {"its file gone",
         [this](int32_t doc) { ASSERT_TRUE(QFile::remove(processed().filePath(listedName(doc)))); },
         "no se encontró el archivo"},
        {"one byte of its file changed",
         [this](int32_t doc) { changeOneByte(processed().filePath(listedName(doc))); }, kChanged},
        // No header to compare with the row's: it is told what it is, not a receptor of nothing.
        {"its file cut to 100 bytes",
         [this](int32_t doc) { ASSERT_TRUE(QFile(processed().filePath(listedName(doc))).resize(100)); },
         "el archivo no es un XML válido: el archivo está incompleto: termina en la línea 1, columna 100, sin cerrar el "
         "elemento 'cfdi:Comprobante'"},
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
        if (!c.problem) {
            for (const char* stamped : {"Cliente del Norte", "GODE561231GR8", "Transportes Corvane", "EKU9003173C9",
                                        "Flete Querétaro", "2.000000", "1160.00", "Ubicaciones", "Figuras del transporte"})
                EXPECT_TRUE(printed.contains(QString::fromUtf8(stamped))) << stamped << "\n" << printed.toStdString();
            EXPECT_TRUE(printed.contains(QDir::toNativeSeparators(file))) << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.contains(QString::fromUtf8("está timbrado, pero su CFDI no se pudo leer («%1»): %2.")
                                             .arg(QDir::toNativeSeparators(file), QString::fromUtf8(c.problem))))
                << printed.toStdString();
            for (const char* live : {"Cliente del Norte", "Flete", "Ubicaciones", "EKU9003173C9"})
                EXPECT_FALSE(printed.contains(QString::fromUtf8(live))) << live << "\n" << printed.toStdString();
        }
    }
}

// The hash every reader proves a file by is the one stored with the rows of earlier versions:
// SHA-256 in lower-case hexadecimal, byte for byte, whatever the file's size.
TEST(IssuedFileHash, IsTheSha256StoredRowsWereGiven) {
    QByteArray large;
    for (int i = 0; large.size() < (1 << 20) + 37; ++i) large += "<cfdi:Concepto Importe=\"" + QByteArray::number(i) + "\"/>";
    const QByteArray contents[] = {QByteArray(), QByteArray("abc"), QByteArray("<este/>"), large};
    for (const QByteArray& content : contents)
        EXPECT_EQ(corvane::IssuedCfdi::ContentKey(content),
                  QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())
            << content.size();
    EXPECT_EQ(corvane::IssuedCfdi::ContentKey("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// One byte of a stamped file changed: no reader takes it for the stamped CFDI. "Ver archivo"
// says which file and that it is not the row's CFDI, and shows nothing; "Registrar
// carpeta…" names it; a settling leaves it under its pending name, and says so. (The
// print and its preview: AStampedDocumentPrintsWhatItsCfdiSays.)
TEST_F(IssuedFiles, AFileWithOneByteChangedIsNeverTakenForTheStampedCfdi) {
    const int32_t doc = stampedInvoice("F40");
    const QString name = listedName(doc), file = processed().filePath(name);
    const int32_t row =
        scalar("SELECT DocSATID FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null", {Variant(doc)}).toLong();
    changeOneByte(file);
    const QByteArray changed = read(file);

    EXPECT_TRUE(viewFile(row).isEmpty());
    ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("El archivo «%1» no es el CFDI de la fila seleccionada: %2. No se muestra como ese CFDI.")
                  .arg(QDir::toNativeSeparators(file), QString::fromUtf8(kChanged)));

    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, first.path());
    EXPECT_EQ(r.changed, QStringList{name});
    EXPECT_EQ(r.added, 0);

    // The same bytes left under the pending name of a committed stamp of the row.
    ASSERT_TRUE(QFile::remove(file));
    const QString pending = PendingFileOf(dl(), processed(), name, changed, row);
    { corvane::HostEngine next(dl().path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut); }
    EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden), QStringList{pending});
}

// The database of the previous version: its stamps listed without the hash of their file, no
// list of the files its first start could not prove, its stamped waybills naming the shared
// address rows (no copies, nor the copies' columns), and its rules made for that schema.
// `withoutRules` writes what else it held, with its rules away.
void toPreviousVersion(corvane::DataLayer& dl, const std::function<void()>& withoutRules = {}) {
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT type, name FROM sqlite_master WHERE name LIKE 'regla!_%' ESCAPE '!' ORDER BY type");
    QStringList drops;
    for (; !rs->Eof(); rs->MoveNext()) drops << "DROP " + rs->Value("type").text().toUpper() + " IF EXISTS " + rs->Value("name").text();
    dl.Dispose(rs);
    for (const QString& d : drops) dl.ExecuteNonQuery(d);
    for (const char* table : {"docTransportUbicacion", "docTransportFigura"})
        dl.ExecuteNonQuery(QString("UPDATE %1 SET AddressDetailID = (SELECT c.StampedFromAddressDetailID FROM orgAddressDetail c "
                                   "WHERE c.AddressDetailID = %1.AddressDetailID) WHERE AddressDetailID IN (SELECT "
                                   "AddressDetailID FROM orgAddressDetail WHERE StampedTransportID IS NOT NULL)")
                               .arg(table));
    for (const char* st : {"DELETE FROM orgAddressDetail WHERE StampedTransportID IS NOT NULL",
                           "DROP INDEX ixOrgAddressDetailStamped", "ALTER TABLE orgAddressDetail DROP COLUMN StampedTransportID",
                           "ALTER TABLE orgAddressDetail DROP COLUMN StampedFromAddressDetailID",
                           "UPDATE docDocumentCFDiSAT SET ContentHash=NULL", "DROP TABLE engStampUnproven",
                           "DROP TABLE engStampProofLevel"})
        dl.ExecuteNonQuery(st);
    dl.ExecuteNonQuery("DELETE FROM engSchemaVersion WHERE Version >= ?",
                       {Variant(int32_t(corvane::HostDatabase::kStampedCopiesVersion))});
    if (withoutRules) withoutRules();
    corvane::RowRules::Install(dl);
}

// A database of the previous version listed its stamps without the hash of their file. Its
// first start gives each the hash of its file once the file is shown to be that stamp's (its
// header, and every address of its complement one its stamped waybill's copies state); a file
// whose street a text editor changed before, or one gone, keeps none and is named once to an
// administrator. No reader takes such a file for the stamp: the print and its preview, "Ver
// archivo" and "Registrar carpeta…" say it cannot be proved; and a file proved at the upgrade
// and changed afterwards is a changed file as any other.
TEST_F(IssuedFiles, TheFirstStartProvesThePreviousVersionsStampsByTheirFilesOrNamesThem) {
    enum Outcome { Proved, Unproven, ChangedAfter };
    const struct {
        const char* what;
        std::function<void(const QString& file)> before, after;  // the file, before and after the upgrade
        Outcome outcome;
        const char* reason;  // why the upgrade could not prove it
        const char* page;    // what the page says in place of the CFDI (%1: the file)
    } cases[] = {
        {"as stamped", [](const QString&) {}, [](const QString&) {}, Proved, nullptr, nullptr},
        {"its street changed before the upgrade", [](const QString& f) { changeOneByte(f); }, [](const QString&) {},
         Unproven, "no es ninguno de los que dice la carta porte timbrada de su documento",
         "está timbrado, pero su CFDI no se puede comprobar («%1»): no se puede comprobar que el archivo sea el CFDI que "
         "se timbró o se registró: lo listó una versión anterior del programa"},
        {"its file gone", [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }, [](const QString&) {}, Unproven,
         "no se encontró el archivo", "está timbrado, pero su CFDI no se pudo leer («%1»): no se encontró el archivo."},
        {"its street changed after the upgrade", [](const QString&) {}, [](const QString& f) { changeOneByte(f); },
         ChangedAfter, nullptr, "está timbrado, pero su CFDI no se pudo leer («%1»): el archivo no es el CFDI timbrado: su "
         "contenido ya no es el que se timbró o se registró (se cambió después)."},
    };
    QList<int32_t> docs;
    int folio = 60;
    for (size_t i = 0; i < std::size(cases); ++i) docs << stampedInvoice(QString("F%1").arg(folio++));
    toPreviousVersion(dl());
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].before(processed().filePath(listedName(docs[i])));
    upgrade();
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].after(processed().filePath(listedName(docs[i])));

    QStringList unprovenNames, changedNames, toldFiles;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t doc = docs[i];
        const QString name = listedName(doc), file = processed().filePath(name);
        const int32_t row = corvane::IssuedCfdi::RowOfDocument(dl(), doc);
        const QString hash = scalar("SELECT IFNULL(ContentHash, '') FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(row)}).text();
        const QString reason = scalar("SELECT IFNULL(MAX(Reason), '') FROM engStampUnproven WHERE IssuedRow=?", {Variant(row)}).text();
        EXPECT_EQ(hash.isEmpty(), c.outcome == Unproven);
        if (c.outcome == Proved) {
            EXPECT_EQ(hash.toLatin1(), corvane::IssuedCfdi::ContentKey(read(file)));
        }
        EXPECT_EQ(reason.isEmpty(), c.outcome != Unproven) << reason.toStdString();
        if (c.reason) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        }
        if (c.outcome == Unproven) toldFiles << QDir::toNativeSeparators(file);
        if (c.outcome == Unproven && QFile::exists(file)) unprovenNames << name;
        if (c.outcome == ChangedAfter) changedNames << name;

        // The print and its preview.
        const QString printed = page(doc);
        if (c.outcome == Proved) {
            EXPECT_TRUE(printed.contains(QString::fromUtf8("Flete Querétaro"))) << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.contains(QString::fromUtf8(c.page).arg(QDir::toNativeSeparators(file))))
                << printed.toStdString();
            EXPECT_FALSE(printed.contains(QString::fromUtf8("Flete Querétaro"))) << printed.toStdString();
        }

        // "Ver archivo".
        EXPECT_EQ(viewFile(row), c.outcome == Proved ? QStringList{file} : QStringList());
        const QString box = corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Last().text;
        const QString shownFile = QDir::toNativeSeparators(file);
        if (c.outcome == ChangedAfter) {
            EXPECT_EQ(box, QString::fromUtf8("El archivo «%1» no es el CFDI de la fila seleccionada: %2. No se muestra como "
                                             "ese CFDI.")
                               .arg(shownFile, QString::fromUtf8(kChanged)));
        } else if (c.outcome == Unproven && QFile::exists(file)) {
            EXPECT_TRUE(box.startsWith(QString::fromUtf8("No se puede comprobar que el archivo «%1» sea el CFDI de la fila "
                                                         "seleccionada: no se puede comprobar")
                                           .arg(shownFile)) &&
                        box.contains(reason))
                << box.toStdString();
        } else if (c.outcome == Unproven) {
            EXPECT_EQ(box, QString::fromUtf8("No se encontró el archivo «%1» del CFDI seleccionado.").arg(shownFile));
        }
    }
    // "Registrar carpeta…": the file changed before the upgrade cannot be proved, the one
    // changed after is no longer its CFDI; neither is listed again.
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, first.path());
    EXPECT_EQ(r.unproven, unprovenNames);
    EXPECT_EQ(r.changed, changedNames);
    EXPECT_EQ(r.added, 0);

    // The start names the files it could not prove to the first administrator, once; a clerk
    // is not told.
    sql("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')");
    sql("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
    {
        corvane::HostEngine clerk(dl().path(), 2, corvane::HostDatabase::LargeCatalogues::LeaveOut);
        EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(clerk), QString());
    }
    const QString told = corvane::IssuedCfdi::UnprovenToTell(engine);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString f = QDir::toNativeSeparators(processed().filePath(listedName(docs[i])));
        EXPECT_EQ(told.contains(QString::fromUtf8("«%1»").arg(f)), toldFiles.contains(f)) << told.toStdString();
    }
    EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(engine), QString());
}

// What a file states, changed in one place after its stamp: `from` becomes `to` (a regular
// expression and its replacement), which must be there.
void restate(const QString& path, const char* from, const char* to) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    const QRegularExpression pattern(QString::fromUtf8(from));
    ASSERT_TRUE(text.contains(pattern)) << from;
    text.replace(pattern, QString::fromUtf8(to));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The previous version's rows of a document whose locations keep the colonia "Centro" with
// the key `code` (none: by its name alone), and whose waybill's complement states `from` as `to`.
std::function<void(corvane::DataLayer&, int32_t)> colonias(const char* code, const char* from, const char* to) {
    return [=](corvane::DataLayer& dl, int32_t doc) {
        dl.ExecuteNonQuery("UPDATE orgAddressDetail SET City='Centro', CityCode=? WHERE AddressDetailID IN (SELECT "
                           "u.AddressDetailID FROM docTransportUbicacion u JOIN docTransport t ON t.TransportID = "
                           "u.TransportID WHERE t.DocumentID=?)",
                           {code ? Variant(code) : Variant::Null(), Variant(doc)});
        dl.ExecuteNonQuery("UPDATE docTransport SET XMLComplemento=REPLACE(XMLComplemento, ?, ?) WHERE DocumentID=?",
                           {Variant(from), Variant(to), Variant(doc)});
    };
}

// A file the previous version listed is that stamp's only when what it states is what the
// database stamped: the header, the receptor, the concepts and amounts of its document's lines,
// and the whole Carta Porte complement its waybill stored and stamped. A file edited anywhere
// else than its header (the goods' description, the plate and the licence; a concept; the
// receptor's name; origin and destination swapped), a stamp whose document keeps no waybill,
// and a file larger than any CFDI are named at the first start, which reads each listed file
// once and before it takes the write lock, and no reader takes them for the stamp; a file
// edited before the upgrade and restored afterwards proves again at every reader.
TEST_F(IssuedFiles, TheFirstStartProvesAnEarlierStampByAllItStatesOrNamesIt) {
    enum Outcome { Proved, Unproven, Restored };
    const struct {
        const char* what;
        std::function<void(const QString& file)> edit;  // before the upgrade
        std::function<void(corvane::DataLayer&, int32_t doc)> database;  // the previous version's rows, before the upgrade
        Outcome outcome;
        const char* reason;  // in why the upgrade could not prove it
        bool transfer = false;  // a transfer of the goods, which states no use of its own
    } cases[] = {
        {"as stamped", [](const QString&) {}, {}, Proved, nullptr},
        {"a transfer as stamped, its document storing another use", [](const QString&) {}, {}, Proved, nullptr, true},
        {"its goods' description, plate and licence edited",
         [](const QString& f) {
             restate(f, "Descripcion=\"Perros &amp; gatos &lt;de peluche&gt;\"", "Descripcion=\"Toros\"");
             restate(f, "PlacaVM=\"ABC1234\"", "PlacaVM=\"XYZ9876\"");
             restate(f, "NumLicencia=\"LIC1234567\"", "NumLicencia=\"LIC7654321\"");
         },
         {}, Unproven, "su atributo Descripcion dice «Toros» y lo que se timbró dice «Perros & gatos <de peluche>»"},
        {"its plate alone edited", [](const QString& f) { restate(f, "PlacaVM=\"ABC1234\"", "PlacaVM=\"XYZ9876\""); }, {},
         Unproven, "su atributo PlacaVM dice «XYZ9876» y lo que se timbró dice «ABC1234»"},
        {"its licence alone edited",
         [](const QString& f) { restate(f, "NumLicencia=\"LIC1234567\"", "NumLicencia=\"LIC7654321\""); }, {}, Unproven,
         "su atributo NumLicencia dice «LIC7654321» y lo que se timbró dice «LIC1234567»"},
        {"a concept's description edited",
         [](const QString& f) { restate(f, "Descripcion=\"Flete Querétaro\"", "Descripcion=\"Flete Saltillo\""); }, {},
         Unproven, "sus conceptos no son las líneas de su documento: en Conceptos/Concepto 1 su atributo Descripcion dice "
                   "«Flete Saltillo» y lo que se timbró dice «Flete Querétaro»"},
        {"the receptor's name edited",
         [](const QString& f) { restate(f, "(<cfdi:Receptor [^>]*Nombre=\")[^\"]*\"", "\\1Otro Cliente\""); }, {}, Unproven,
         "el nombre de su receptor es «Otro Cliente»"},
        {"origin and destination swapped",
         [](const QString& f) {
             restate(f, "TipoUbicacion=\"Origen\" IDUbicacion=\"OR000001\"", "TipoUbicacion=\"Intercambio\"");
             restate(f, "TipoUbicacion=\"Destino\" IDUbicacion=\"DE000002\"",
                     "TipoUbicacion=\"Origen\" IDUbicacion=\"OR000001\"");
             restate(f, "TipoUbicacion=\"Intercambio\"", "TipoUbicacion=\"Destino\" IDUbicacion=\"DE000002\"");
         },
         {}, Unproven, "su complemento Carta Porte no es el de la carta porte timbrada de su documento"},
        {"its document keeps no waybill", [](const QString&) {},
         [](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docTransport SET DeletedOn='2024-03-06' WHERE DocumentID=?", {Variant(doc)});
         },
         Unproven, "su documento no tiene carta porte"},
        {"larger than any CFDI", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, (65 << 20))); }, {}, Unproven,
         "el archivo mide 65 MB y un CFDI mide a lo más 64 MB"},
        {"edited before the upgrade, restored after",
         [](const QString& f) { restate(f, "PlacaVM=\"ABC1234\"", "PlacaVM=\"XYZ9876\""); }, {}, Restored,
         "su atributo PlacaVM dice «XYZ9876» y lo que se timbró dice «ABC1234»"},
        // Its locations' colonia as their addresses keep it, and the file and its waybill's
        // complement alike stating it otherwise: a place is stated by its key, one kept by its
        // name alone by that name (or, as the previous version wrote it, not at all).
        {"its colonia stated by the name its addresses keep beside its key",
         [](const QString& f) { restate(f, "Colonia=\"0001\"", "Colonia=\"Centro\""); },
         colonias("0001", "Colonia=\"0001\"", "Colonia=\"Centro\""), Unproven,
         "el domicilio de la ubicación «OR000001» en el archivo"},
        {"its colonia kept by its name alone, stated so",
         [](const QString& f) { restate(f, "Colonia=\"0001\"", "Colonia=\"Centro\""); },
         colonias(nullptr, "Colonia=\"0001\"", "Colonia=\"Centro\""), Proved, nullptr},
        {"its colonia kept by its name alone, left unstated",
         [](const QString& f) { restate(f, " Colonia=\"0001\"", ""); }, colonias(nullptr, " Colonia=\"0001\"", ""),
         Proved, nullptr},
    };
    QList<int32_t> docs;
    QHash<QString, QByteArray> stamped;  // each file as it was stamped
    int folio = 80;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].transfer) {
            const int32_t doc = document(44, QString("T%1").arg(folio++));
            sql("UPDATE docDocumentCFD SET ReceptorUsoCFDI='G03' WHERE DocumentID=?", {Variant(doc)});
            delete openStoredWaybill(doc);
            corvane::Boxes::Reset();
            ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
            docs << doc;
        } else {
            docs << stampedInvoice(QString("F%1").arg(folio++));
        }
        const QString file = processed().filePath(listedName(docs.last()));
        stamped.insert(file, read(file));
    }
    toPreviousVersion(dl(), [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].database) cases[i].database(dl(), docs[i]);
    });
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].edit(processed().filePath(listedName(docs[i])));

    // The upgrade reads each listed file once, while no write transaction is open.
    QHash<QString, int> reads;
    int readsInTransaction = 0;
    auto& fault = corvane::IssuedCfdi::FileFault();
    fault = [&](corvane::IssuedCfdi::FileCall call, const QString& path) {
        if (call == corvane::IssuedCfdi::FileCall::Read && stamped.contains(path)) {
            ++reads[path];
            if (corvane::DataLayer::OpenWriteTransactions() > 0) ++readsInTransaction;
        }
        return 0;
    };
    upgrade();
    fault = nullptr;
    for (const QString& file : stamped.keys()) EXPECT_EQ(reads.value(file), 1) << file.toStdString();
    EXPECT_EQ(readsInTransaction, 0);

    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].outcome == Restored) {
            const QString file = processed().filePath(listedName(docs[i]));
            write(file, stamped.value(file));
        }

    QStringList notTaken;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t doc = docs[i];
        const QString name = listedName(doc), file = processed().filePath(name);
        const int32_t row = corvane::IssuedCfdi::RowOfDocument(dl(), doc);
        const QString hash = scalar("SELECT IFNULL(ContentHash, '') FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(row)}).text();
        const QString reason = scalar("SELECT IFNULL(MAX(Reason), '') FROM engStampUnproven WHERE IssuedRow=?", {Variant(row)}).text();
        EXPECT_EQ(hash.isEmpty(), c.outcome != Proved);
        if (c.reason) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        } else {
            EXPECT_EQ(reason, QString());
        }
        const bool taken = c.outcome != Unproven;
        if (!taken) notTaken << name;

        // The print and its preview (of the waybill, where the document keeps one) print the
        // file only when it is the stamp's; otherwise they say why, and print nothing of it.
        const QString printed = page(doc);
        if (taken) {
            EXPECT_TRUE(printed.contains(QString::fromUtf8(c.transfer ? "Perros & gatos" : "Flete Querétaro")))
                << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.contains(QDir::toNativeSeparators(file)) &&
                        printed.contains(QString::fromUtf8(c.reason)) &&
                        printed.contains(QString::fromUtf8("No se imprime ese archivo")))
                << printed.toStdString();
        }
        // "Ver archivo": shown as the stamp's only when it is; otherwise the reader says why as
        // it finds the file now.
        EXPECT_EQ(viewFile(row), taken ? QStringList{file} : QStringList());
        if (!taken) {
            const QString box = corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Last().text;
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(file)) && box.contains(QString::fromUtf8(c.reason)))
                << box.toStdString();
        }
    }
    // "Registrar carpeta…" counts none of the files not taken as known and good, and lists
    // none of them again.
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, first.path());
    QStringList told = r.unproven + r.changed;
    told.sort();
    notTaken.sort();
    EXPECT_EQ(told, notTaken);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.known, int(std::size(cases)));
}

// The database the last release leaves: its own stamps keep the hash of their file (given by
// that release's first start, by a weaker proof, to those listed before it; by the stamp itself to
// the others), and no level of proof: `weak` stamps were listed before that start.
void toLastRelease(corvane::DataLayer& dl, const QList<int32_t>& weak) {
    dl.ExecuteNonQuery("UPDATE engSchemaVersion SET AppliedOn='2024-01-01 00:00:00' WHERE Version=?",
                       {Variant(int32_t(corvane::HostDatabase::kStampHashesVersion))});
    corvane::TransactionScope tx(dl);
    corvane::RowRules::WithoutRules(dl, [&] {
        for (int32_t doc : weak)
            dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET CreatedOn='2023-12-31 10:00:00' WHERE DocumentID=?",
                               {Variant(doc)});
        dl.ExecuteNonQuery("DELETE FROM engStampProofLevel");
    });
    tx.Commit();
}

// A database the last release wrote is proved again at its first start here, whatever schema
// steps it has: each own stamp by all the database keeps of what was stamped. A file edited before
// that release's weaker proof gave it its hash (its goods, plate and licence) loses the hash and is
// named, and no reader takes it for the stamp; a stamp whose rows another program changed since
// (its goods, plate, licence, a concept's description or amount, receptor or a location) keeps the
// hash its stamp wrote and is named with what changed, what the rows say first and then what was
// stamped; one as stamped is named by none. The next start does nothing more.
TEST_F(IssuedFiles, TheLastReleasesStampsAreProvedAgainByAllTheyState) {
    const auto waybillOf = [](corvane::DataLayer& dl, int32_t doc) {
        return Variant(int32_t(dl.ExecuteScalar("SELECT TransportID FROM docTransport WHERE DocumentID=?", {Variant(doc)}).toLong()));
    };
    const struct {
        const char* what;
        bool weak;
        std::function<void(const QString& file)> file;                    // edited before the last release's start
        std::function<void(corvane::DataLayer&, int32_t doc)> database;  // changed since by another program
        const char* reason;                                               // in why it is named; none: not named
    } cases[] = {
        {"as stamped", false, {}, {}, nullptr},
        {"as stamped, hashed by the weaker proof", true, {}, {}, nullptr},
        {"its file's goods, plate and licence edited before the weaker proof", true,
         [](const QString& f) {
             restate(f, "Descripcion=\"Perros &amp; gatos &lt;de peluche&gt;\"", "Descripcion=\"Toros\"");
             restate(f, "PlacaVM=\"ABC1234\"", "PlacaVM=\"XYZ9876\"");
             restate(f, "NumLicencia=\"LIC1234567\"", "NumLicencia=\"LIC7654321\"");
         },
         {}, "su atributo Descripcion dice «Toros» y lo que se timbró dice «Perros & gatos <de peluche>»"},
        {"its goods line changed", false, {},
         [&](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docTransportMercancia SET Descripcion='Toros' WHERE TransportID=?", {waybillOf(dl, doc)});
         },
         "sus filas se cambiaron después: en CartaPorte/Mercancias 1/Mercancia 1 su atributo Descripcion dice «Toros»"},
        {"its plate changed", false, {},
         [&](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docTransportAutotransporte SET PlacaVM='XYZ9876' WHERE TransportID=?", {waybillOf(dl, doc)});
         },
         "su atributo PlacaVM dice «XYZ9876» y lo que se timbró dice «ABC1234»"},
        {"its licence changed", false, {},
         [&](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docTransportFigura SET NumLicencia='LIC7654321' WHERE TransportID=?", {waybillOf(dl, doc)});
         },
         "su atributo NumLicencia dice «LIC7654321» y lo que se timbró dice «LIC1234567»"},
        {"a concept changed", false, {},
         [](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docDocumentItem SET Description='Flete Saltillo' WHERE DocumentID=?", {Variant(doc)});
         },
         "las líneas de su documento ya no son los conceptos que se timbraron: en Conceptos/Concepto 1 su atributo "
         "Descripcion dice «Flete Saltillo» y lo que se timbró dice «Flete Querétaro»"},
        {"a concept's amount changed", false, {},
         [](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docDocumentItem SET UnitPrice=UnitPrice*2 WHERE DocumentID=?", {Variant(doc)});
         },
         "las líneas de su documento dan a su atributo SubTotal «2000.00» y lo que se timbró dice «1000.00»"},
        {"its receptor changed", false, {},
         [](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET NombreReceptor='Otro Cliente' WHERE DocumentID=?", {Variant(doc)});
         },
         "la lista de CFDI emitidos dice «Otro Cliente»"},
        {"a location's address changed", false, {},
         [&](corvane::DataLayer& dl, int32_t doc) {
             dl.ExecuteNonQuery("UPDATE orgAddressDetail SET Street='Otra Calle' WHERE StampedTransportID=? AND Street LIKE 'Av.%'",
                                {waybillOf(dl, doc)});
         },
         "Otra Calle"},
    };
    QList<int32_t> docs, weak;
    QHash<int32_t, QString> hashes;  // as the last release left them
    int folio = 120;
    for (const auto& c : cases) {
        docs << stampedInvoice(QString("F%1").arg(folio++));
        if (c.weak) weak << docs.last();
    }
    toLastRelease(dl(), weak);
    corvane::TransactionScope tx(dl());
    corvane::RowRules::WithoutRules(dl(), [&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString file = processed().filePath(listedName(docs[int(i)]));
            if (cases[i].file) {
                cases[i].file(file);
                // The weaker proof took the edited file for the stamp, and gave it its hash.
                dl().ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE DocumentID=?",
                    {Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(read(file)))), Variant(docs[int(i)])});
            }
            if (cases[i].database) cases[i].database(dl(), docs[int(i)]);
            hashes.insert(docs[int(i)], scalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocumentID=?",
                                               {Variant(docs[int(i)])}).text());
        }
    });
    tx.Commit();

    upgrade();
    const QString told = corvane::IssuedCfdi::UnprovenToTell(engine);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t doc = docs[int(i)];
        const QString file = processed().filePath(listedName(doc));
        const int32_t row = corvane::IssuedCfdi::RowOfDocument(dl(), doc);
        const QString hash = scalar("SELECT IFNULL(ContentHash, '') FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(row)}).text();
        const QString reason =
            scalar("SELECT IFNULL(MAX(Reason), '') FROM engStampUnproven WHERE IssuedRow=?", {Variant(row)}).text();
        const bool edited = bool(c.file);
        // A hash the weaker proof gave to an edited file goes; every other stays.
        EXPECT_EQ(hash, edited ? QString() : hashes.value(doc));
        if (c.reason) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8("«%1»").arg(QDir::toNativeSeparators(file)))) << told.toStdString();
        } else {
            EXPECT_EQ(reason, QString());
        }
        // "Ver archivo" shows the file as the stamp's only while a hash proves it so.
        EXPECT_EQ(viewFile(row), edited ? QStringList() : QStringList{file});
    }
    EXPECT_EQ(scalar("SELECT MAX(Level) FROM engStampProofLevel").toLong(), corvane::IssuedCfdi::kProofLevel);
    // Told once; the next start proves nothing again and names nothing more.
    EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(engine), QString());
    engine.BringStampsToFiles();
    EXPECT_EQ(corvane::IssuedCfdi::UnprovenToTell(engine), QString());
}

// A CFDI registered from the folder, of a road waybill whose origin is written in capitals with
// no reference and whose driver has no address.
QByteArray registeredCfdi(const QString& folio) {
    return QString::fromUtf8(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
               "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" Version=\"3.3\" Serie=\"R\" Folio=\"%1\" "
               "Fecha=\"2024-03-05T10:00:00\" SubTotal=\"1000.00\" Moneda=\"MXN\" Total=\"1160.00\" "
               "TipoDeComprobante=\"I\" LugarExpedicion=\"64000\">"
               "<cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"Transportes Corvane\" RegimenFiscal=\"601\"/>"
               "<cfdi:Receptor Rfc=\"GODE561231GR8\" Nombre=\"Cliente del Norte\" UsoCFDI=\"P01\"/>"
               "<cfdi:Conceptos><cfdi:Concepto ClaveProdServ=\"78101800\" Cantidad=\"1\" ClaveUnidad=\"E48\" "
               "Descripcion=\"Flete\" ValorUnitario=\"1000.00\" Importe=\"1000.00\"/></cfdi:Conceptos>"
               "<cfdi:Complemento><cartaporte20:CartaPorte Version=\"2.0\" TranspInternac=\"No\" TotalDistRec=\"100\">"
               "<cartaporte20:Ubicaciones>"
               "<cartaporte20:Ubicacion TipoUbicacion=\"Origen\" IDUbicacion=\"OR000101\" "
               "RFCRemitenteDestinatario=\"AAA010101AAA\" FechaHoraSalidaLlegada=\"2024-03-05T08:00:00\">"
               "<cartaporte20:Domicilio Calle=\"AV. JUAREZ NUEVA\" NumeroExterior=\"100\" Municipio=\"039\" "
               "Estado=\"JAL\" Pais=\"MEX\" CodigoPostal=\"44100\"/></cartaporte20:Ubicacion>"
               "<cartaporte20:Ubicacion TipoUbicacion=\"Destino\" IDUbicacion=\"DE000202\" "
               "RFCRemitenteDestinatario=\"AAA010101AAA\" FechaHoraSalidaLlegada=\"2024-03-05T18:00:00\" "
               "DistanciaRecorrida=\"100\"><cartaporte20:Domicilio Calle=\"Hidalgo\" NumeroExterior=\"5\" "
               "Municipio=\"039\" Estado=\"JAL\" Pais=\"MEX\" CodigoPostal=\"44100\"/></cartaporte20:Ubicacion>"
               "</cartaporte20:Ubicaciones>"
               "<cartaporte20:Mercancias PesoBrutoTotal=\"500.000\" UnidadPeso=\"KGM\" NumTotalMercancias=\"1\">"
               "<cartaporte20:Mercancia BienesTransp=\"78101800\" Descripcion=\"Flete\" Cantidad=\"1\" ClaveUnidad=\"E48\" "
               "PesoEnKg=\"500.000\"/><cartaporte20:Autotransporte PermSCT=\"TPAF01\" NumPermisoSCT=\"0X2XTXZ0X5X0X3X2X1X0\">"
               "<cartaporte20:IdentificacionVehicular ConfigVehicular=\"C2\" PlacaVM=\"ABC1234\" AnioModeloVM=\"2015\"/>"
               "<cartaporte20:Seguros AseguraRespCivil=\"Seguros del Centro\" PolizaRespCivil=\"RC-100\"/>"
               "</cartaporte20:Autotransporte></cartaporte20:Mercancias>"
               "<cartaporte20:FiguraTransporte><cartaporte20:TiposFigura TipoFigura=\"01\" RFCFigura=\"VAAM130719H60\" "
               "NumLicencia=\"LIC100\" NombreFigura=\"Chofer\"/></cartaporte20:FiguraTransporte>"
               "</cartaporte20:CartaPorte></cfdi:Complemento></cfdi:Comprobante>")
        .arg(folio)
        .toUtf8();
}

// The file's own text of its Carta Porte element.
QString complementText(const QString& file) {
    const QString close = QStringLiteral("</cartaporte20:CartaPorte>");
    const qsizetype start = file.indexOf(QStringLiteral("<cartaporte20:CartaPorte "));
    const qsizetype end = file.indexOf(close);
    return start < 0 || end < 0 ? QString() : file.mid(start, end + close.size() - start);
}

// The complement the previous version wrote of such a waybill from the stored rows it was bound
// to: the origin's reference and colonia, and the driver's address, none of which the file has.
QString previousComplement(const QString& folio) {
    return complementText(QString::fromUtf8(registeredCfdi(folio)))
        .replace(R"(Calle="AV. JUAREZ NUEVA")", R"(Calle="Av. Juarez Nueva" Referencia="Porton azul" Colonia="0001")")
        .replace(R"(NombreFigura="Chofer"/>)", R"(NombreFigura="Chofer"><cartaporte20:Domicilio Calle="Insurgentes" )"
                                                  R"(Pais="MEX" CodigoPostal="03100"/></cartaporte20:TiposFigura>)");
}

// Element by element and attribute by attribute, the Carta Porte of a CFDI (or a complement
// alone) against a complement's text: what differs, one line each.
QStringList differences(const QString& file, const QString& complement) {
    const auto cartaPorte = [](const corvane::XmlDocument& dom) -> corvane::XmlNodePtr {
        const corvane::XmlNodePtr root = dom.documentElement();
        if (root && root->baseName() == "CartaPorte") return root;
        return root ? root->selectSingleNode("cfdi:Complemento/cartaporte20:CartaPorte") : nullptr;
    };
    auto x = corvane::XmlDocument::create(), y = corvane::XmlDocument::create();
    // A stored complement leaves its namespace to its CFDI.
    const QString declared = QString(complement).replace(
        QRegularExpression("^(\\s*<cartaporte20:CartaPorte)(?![^>]*xmlns:cartaporte20=)"),
        R"(\1 xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20")");
    if (!x->loadXML(file) || !y->loadXML(declared)) return {"not XML: " + complement.left(200)};
    const corvane::XmlNodePtr a = cartaPorte(*x), b = cartaPorte(*y);
    if (!a || !b) return {"no complement"};
    QStringList out;
    testsupport::SameStatement(*a, *b, "CartaPorte", out);
    return out;
}

// A waybill the previous version made from a registered file was bound to stored address rows
// that say otherwise ("Av. Juarez Nueva" with a reference and codes the file does not have, the
// driver's address where the file has none), and stored the complement it wrote of them. Its
// first start makes such a waybill again of its file (one with a location its file does not have
// loses it) and gives it the file's own text of its complement, which "Visualizar XML" states, and
// copies that state what its file states, leaving the stored rows as they are; where it cannot
// (the file gone), the start names the waybill.
TEST_F(IssuedFiles, TheFirstStartGivesAWaybillOfARegisteredFileCopiesOfWhatItsFileStates) {
    const struct {
        const char* what;
        const char* locations;  // the stored rows its locations name, in order: Origen, then Destino
        bool driverAddress;     // its driver names a stored address
        bool fileGone;
        const char* origin;       // the street and reference the origin's copy states
        const char* destination;  // the street the (first) destination's copy states
        const char* named;        // in why the start names it; none when it does not
    } cases[] = {
        {"made from its file", "A,B", true, false, "AV. JUAREZ NUEVA|", "Hidalgo", nullptr},
        {"origin and destination named one stored row", "A,A", false, false, "AV. JUAREZ NUEVA|", "Hidalgo", nullptr},
        {"its file gone", "A,B", true, true, "Av. Juarez Nueva|Porton azul", "Hidalgo", "no se encontró el archivo"},
        {"a location its file does not have, made again of its file", "A,B,B", true, false, "AV. JUAREZ NUEVA|", "Hidalgo",
         nullptr},
    };
    ASSERT_TRUE(QDir().mkpath(processed().path()));
    for (size_t i = 0; i < std::size(cases); ++i)
        write(processed().filePath(QString("R%1.xml").arg(i)), registeredCfdi(QString("R%1").arg(i)));
    ASSERT_EQ(corvane::IssuedCfdi::RegisterFolder(engine, first.path()).added, int(std::size(cases)));
    struct Listed {
        int32_t row, document;
        QString hash;
    };
    QList<Listed> listed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        corvane::RecordsetPtr rs = dl().GetRecordset(
            "SELECT DocSATID, DocumentID, ContentHash FROM docDocumentCFDiSAT WHERE XMLFileName=?", true,
            {Variant(QString("R%1.xml").arg(i))});
        ASSERT_FALSE(rs->Eof());
        listed.push_back({int32_t(rs->Value("DocSATID").toLong()), int32_t(rs->Value("DocumentID").toLong()),
                          rs->Value("ContentHash").text()});
        dl().Dispose(rs);
        ASSERT_GT(listed.last().document, 0);
    }
    // The previous version: its registered files listed with their hash, and a waybill of each
    // bound to the stored rows.
    QList<int32_t> waybills;
    int32_t a = 0;
    toPreviousVersion(dl(), [&] {
        const auto id = [&] { return int32_t(scalar("SELECT last_insert_rowid()").toLong()); };
        for (const Listed& l : listed)
            sql("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE DocSATID=?", {Variant(l.hash), Variant(l.row)});
        sql("INSERT INTO orgAddressDetail (Street, ExtNumber, Comments, City, CityCode, Municipality, MunicipalityCode, "
            "StateProvince, StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Av. Juarez Nueva', '100', "
            "'Porton azul', 'Centro', '0001', 'Guadalajara', '039', 'Jalisco', 'JAL', 412, 'MEX', '44100')");
        a = id();
        sql("INSERT INTO orgAddressDetail (Street, ExtNumber, Municipality, MunicipalityCode, StateProvince, "
            "StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Hidalgo', '5', 'Guadalajara', '039', "
            "'Jalisco', 'JAL', 412, 'MEX', '44100')");
        const int32_t b = id();
        sql("INSERT INTO orgAddressDetail (Street, CountryCode, ZipCode) VALUES ('Insurgentes', 'MEX', '03100')");
        const int32_t driver = id();
        for (size_t i = 0; i < std::size(cases); ++i) {
            sql("INSERT INTO docTransport (DocumentID, XMLComplemento) VALUES (?, ?)",
                {Variant(listed[int(i)].document), Variant(previousComplement(QString("R%1").arg(i)))});
            waybills << id();
            const QStringList rows = QString(cases[i].locations).split(',');
            for (int r = 0; r < rows.size(); ++r)
                sql("INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID) VALUES (?, ?, ?)",
                    {Variant(waybills.last()), Variant(r == 0 ? "Origen" : "Destino"), Variant(rows[r] == "A" ? a : b)});
            sql("INSERT INTO docTransportFigura (TransportID, TipoFigura, AddressDetailID) VALUES (?, '01', ?)",
                {Variant(waybills.last()), cases[i].driverAddress ? Variant(driver) : Variant::Null()});
        }
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].fileGone) ASSERT_TRUE(QFile::remove(processed().filePath(QString("R%1.xml").arg(i))));
    upgrade();

    const QString told = corvane::IssuedCfdi::UnprovenToTell(engine);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t waybill = waybills[int(i)];
        // What each location's address row states, and whose copy it is.
        QStringList states, copies;
        corvane::RecordsetPtr rs = dl().GetRecordset(
            "SELECT a.AddressDetailID, a.Street, IFNULL(a.Comments, '') AS Comments, IFNULL(a.CityCode, '') AS CityCode, "
            "IFNULL(a.City, '') AS City, a.MunicipalityCode, a.StateProvinceCode, a.StampedTransportID FROM "
            "docTransportUbicacion u JOIN orgAddressDetail a ON a.AddressDetailID = u.AddressDetailID WHERE "
            "u.TransportID=? ORDER BY u.TransportUbicacionID",
            true, {Variant(waybill)});
        for (; !rs->Eof(); rs->MoveNext()) {
            states << rs->Value("Street").text() + "|" + rs->Value("Comments").text();
            copies << rs->Value("AddressDetailID").text();
            EXPECT_EQ(rs->Value("StampedTransportID").toLong(), waybill);
            EXPECT_EQ(rs->Value("MunicipalityCode").text() + rs->Value("StateProvinceCode").text(), "039JAL");
            // The origin's colonia, which the stored row has and the file does not.
            if (states.size() == 1) {
                EXPECT_EQ(rs->Value("CityCode").text().isEmpty() && rs->Value("City").text().isEmpty(), !c.named);
            }
        }
        dl().Dispose(rs);
        ASSERT_GE(states.size(), 2);
        EXPECT_EQ(states[0], QString::fromUtf8(c.origin));
        EXPECT_EQ(states[1].section('|', 0, 0), QString::fromUtf8(c.destination));
        if (QString(c.locations) == "A,A") EXPECT_NE(copies[0], copies[1]);
        const bool driverAddress =
            scalar("SELECT IFNULL(AddressDetailID, 0) FROM docTransportFigura WHERE TransportID=?", {Variant(waybill)})
                .toLong() > 0;
        EXPECT_EQ(driverAddress, c.driverAddress && c.named);

        const QString reason =
            scalar("SELECT IFNULL(MAX(Reason), '') FROM engStampUnproven WHERE IssuedRow=?", {Variant(listed[int(i)].row)})
                .text();
        EXPECT_EQ(reason.contains(QString("la carta porte %1 no pudo quedar").arg(waybill)), c.named != nullptr)
            << reason.toStdString();
        if (c.named) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.named))) << reason.toStdString();
        }
        EXPECT_EQ(told.contains(QString("la carta porte %1 no pudo quedar").arg(waybill)), c.named != nullptr)
            << told.toStdString();

        // Its stored complement is its file's own text of it, when the file is at hand; and
        // "Visualizar XML" states it, element by element.
        const QString file = QString::fromUtf8(registeredCfdi(QString("R%1").arg(i)));
        const QString stored =
            scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(waybill)}).text();
        EXPECT_EQ(stored, c.fileGone ? previousComplement(QString("R%1").arg(i)) : complementText(file));
        transport::clsCartaPorte shown;
        shown.Load(waybill);
        const QString visualized = shown.GetXML(true);
        EXPECT_EQ(visualized.contains("Porton azul"), c.fileGone);
        if (!c.fileGone) {
            EXPECT_EQ(differences(file, stored), QStringList());
            EXPECT_EQ(differences(file, visualized), QStringList());
        }
    }
    // The stored rows say what they said.
    EXPECT_EQ(scalar("SELECT Street || '|' || Comments || '|' || CityCode FROM orgAddressDetail WHERE AddressDetailID=?",
                     {Variant(a)})
                  .text(),
              "Av. Juarez Nueva|Porton azul|0001");
    // The files proved by their hash are proved still.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scalar("SELECT IFNULL(ContentHash, '') FROM docDocumentCFDiSAT WHERE DocSATID=?",
                         {Variant(listed[int(i)].row)})
                      .text(),
                  listed[int(i)].hash);
}

// A place a registered file states is its key or its name by the one rule of every address
// writer: the first start makes a waybill of the previous version again of its file, whose
// copies keep a colonia or municipality the file names as that name, whole (the previous
// version had cut "Centro Historico" to the ten characters of its code column), and one it
// states by a key as that key, named as the SAT's list of its postal code names it (none where
// the list lacks it: the file states the key alone); an address given the same text (SettlePlaces) keeps it in the same column, and the
// complement states the copy's place as the file does, or by the key the SAT's list gives
// its name.
TEST_F(IssuedFiles, TheFirstStartKeepsAPlaceAFileNamesAsItsNameAndOneItKeysAsItsKey) {
    using corvane::AddressCatalogue::PlaceForm;
    const struct {
        const char* what;
        const char* attribute;  // the origin's place the file states: "Colonia" or "Municipio"
        const char* text;       // as the file states it
        const char* stored;     // the previous version's row: City|CityCode|Municipality|MunicipalityCode
        PlaceForm form;
        const char* copy;     // the copy the first start gives the origin, as `stored`
        const char* written;  // what the complement states of the copy's place
    } cases[] = {
        {"a colonia's name stored cut as its code", "Colonia", "Centro Historico", "|Centro His|Guadalajara|039",
         PlaceForm::Name, "Centro Historico||Guadalajara|039", "0425"},
        {"stored cut as its name", "Colonia", "Centro Historico", "Centro His||Guadalajara|039", PlaceForm::Name,
         "Centro Historico||Guadalajara|039", "0425"},
        {"a colonia neither key nor name of its list", "Colonia", "Centro His", "Centro|0001|Guadalajara|039",
         PlaceForm::Name, "Centro His||Guadalajara|039", "Centro His"},
        {"a key of its postal code's list", "Colonia", "0425", "Centro His||Guadalajara|039", PlaceForm::Key,
         "Centro Historico|0425|Guadalajara|039", "0425"},
        {"a key the list lacks", "Colonia", "9999", "Centro|0001|Guadalajara|039", PlaceForm::Key,
         "|9999|Guadalajara|039", "9999"},
        {"its stored key", "Colonia", "0001", "Centro|0001|Guadalajara|039", PlaceForm::Key,
         "|0001|Guadalajara|039", "0001"},
        {"a municipality's name its list lacks", "Municipio", "Zapopan", "||Guadalajara|039", PlaceForm::Name,
         "||Zapopan|", "Zapopan"},
        {"a municipality's key", "Municipio", "039", "||Guadalajara|039", PlaceForm::Key, "||Guadalajara|039", "039"},
    };
    // The colonias of the origin's postal code.
    sql("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, Municipality, "
        "MunicipalityCode) VALUES (412, '44100', 'Jalisco', 'JAL', 'Centro Historico', '0425', 'Guadalajara', '039')");
    const auto file = [&](size_t i) {
        QString text = QString::fromUtf8(registeredCfdi(QString("P%1").arg(i)));
        const QString origin = R"(Municipio="039" Estado="JAL")";
        const QString places = QString(cases[i].attribute) == "Colonia"
                                   ? QString(R"(Colonia="%1" Municipio="039" Estado="JAL")").arg(cases[i].text)
                                   : QString(R"(Municipio="%1" Estado="JAL")").arg(cases[i].text);
        return text.replace(text.indexOf(origin), origin.size(), places).toUtf8();
    };
    ASSERT_TRUE(QDir().mkpath(processed().path()));
    for (size_t i = 0; i < std::size(cases); ++i) write(processed().filePath(QString("P%1.xml").arg(i)), file(i));
    ASSERT_EQ(corvane::IssuedCfdi::RegisterFolder(engine, first.path()).added, int(std::size(cases)));
    QList<int32_t> rows, waybills;
    toPreviousVersion(dl(), [&] {
        const auto id = [&] { return int32_t(scalar("SELECT last_insert_rowid()").toLong()); };
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString name = QString("P%1.xml").arg(i);
            rows << int32_t(scalar("SELECT DocSATID FROM docDocumentCFDiSAT WHERE XMLFileName=?", {Variant(name)}).toLong());
            sql("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE DocSATID=?",
                {Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(file(i)))), Variant(rows.last())});
            const QStringList stored = QString::fromUtf8(cases[i].stored).split('|');
            const auto orNull = [](const QString& t) { return t.isEmpty() ? Variant::Null() : Variant(t); };
            sql("INSERT INTO orgAddressDetail (Street, ExtNumber, City, CityCode, Municipality, MunicipalityCode, "
                "StateProvince, StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Av. Juarez Nueva', '100', ?, ?, "
                "?, ?, 'Jalisco', 'JAL', 412, 'MEX', '44100')",
                {orNull(stored[0]), orNull(stored[1]), orNull(stored[2]), orNull(stored[3])});
            const int32_t origin = id();
            sql("INSERT INTO orgAddressDetail (Street, ExtNumber, Municipality, MunicipalityCode, StateProvince, "
                "StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Hidalgo', '5', 'Guadalajara', '039', "
                "'Jalisco', 'JAL', 412, 'MEX', '44100')");
            const int32_t destination = id();
            sql("INSERT INTO docTransport (DocumentID, XMLComplemento) VALUES ((SELECT DocumentID FROM docDocumentCFDiSAT "
                "WHERE DocSATID=?), ?)",
                {Variant(rows.last()), Variant(previousComplement(QString("P%1").arg(i)))});
            waybills << id();
            sql("INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID) VALUES (?, 'Origen', ?), "
                "(?, 'Destino', ?)",
                {Variant(waybills.last()), Variant(origin), Variant(waybills.last()), Variant(destination)});
            sql("INSERT INTO docTransportFigura (TransportID, TipoFigura) VALUES (?, '01')", {Variant(waybills.last())});
        }
    });
    upgrade();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.text);
        const bool colonia = QString(c.attribute) == "Colonia";
        EXPECT_EQ(scalar("SELECT IFNULL(MAX(Reason), '') FROM engStampUnproven WHERE IssuedRow=?", {Variant(rows[int(i)])})
                      .text(),
                  QString());
        // The origin's copy.
        corvane::RecordsetPtr rs = dl().GetRecordset(
            "SELECT a.* FROM docTransportUbicacion u JOIN orgAddressDetail a ON a.AddressDetailID = u.AddressDetailID "
            "WHERE u.TransportID=? AND u.TipoUbicacion='Origen' AND a.StampedTransportID=u.TransportID",
            true, {Variant(waybills[int(i)])});
        ASSERT_FALSE(rs->Eof());
        const auto v = [&](const char* column) { return rs->Value(column).text(); };
        EXPECT_EQ(QStringList({v("City"), v("CityCode"), v("Municipality"), v("MunicipalityCode")}).join('|'),
                  QString::fromUtf8(c.copy));
        const QString name = v(colonia ? "City" : "Municipality"), code = v(colonia ? "CityCode" : "MunicipalityCode");
        EXPECT_EQ(code == text ? PlaceForm::Key : PlaceForm::Name, c.form);
        if (c.form == PlaceForm::Name) EXPECT_EQ(name, text);

        // An address any writer is given the text as its code keeps it where the copy does.
        transport::clsDomicilio given;
        given.CountryID = 412;
        (colonia ? given.ColoniaCode : given.MunicipioCode) = text;
        transport::SettlePlaces(given);
        EXPECT_EQ((colonia ? given.ColoniaCode : given.MunicipioCode) == text ? PlaceForm::Key : PlaceForm::Name, c.form);
        EXPECT_EQ(colonia ? given.Colonia : given.Municipio, c.form == PlaceForm::Name ? text : QString());

        // The complement of an address keeping the copy's places states the place as the file
        // does, or a name by the key its list gives it.
        auto waybill = xmltest::Waybill(xmltest::Mode::Road);
        auto a = waybill->Ubicaciones()->Item(1)->Domicilio();
        a->Colonia = v("City"), a->ColoniaCode = v("CityCode");
        a->Municipio = v("Municipality"), a->MunicipioCode = v("MunicipalityCode");
        a->Estado = v("StateProvince"), a->EstadoCode = v("StateProvinceCode"), a->CodigoPostal = v("ZipCode");
        dl().Dispose(rs);
        const QRegularExpression stated(QString(R"re(<cartaporte20:Domicilio [^>]*\b%1="([^"]*)")re").arg(c.attribute));
        EXPECT_EQ(stated.match(waybill->GetXML(true)).captured(1), QString::fromUtf8(c.written));
    }
}

// A folder registered with the database under another name among its files (a hard link
// named as a CFDI) lists the other files and never reads that one: the clerk is told so.
TEST_F(IssuedFiles, RegisteringAFolderNeverReadsTheDatabaseUnderAnotherName) {
    ASSERT_TRUE(QDir(second.path()).mkpath("Procesado"));
    const QDir folder(second.filePath("Procesado"));
    const QString link = folder.filePath("CFDI_900.xml");
    ASSERT_EQ(::link(QFile::encodeName(dl().path()).constData(), QFile::encodeName(link).constData()), 0);
    write(folder.filePath("CFDI_901.xml"), "<otro/>");
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, second.path());
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.database, QStringList{"CFDI_900.xml"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE XMLFileName='CFDI_900.xml'").toLong(), 0);
    EXPECT_EQ(scalar("PRAGMA quick_check").text(), "ok");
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

namespace {

using corvane::HostEngine;
using corvane::IssuedCfdi::StampName;

constexpr auto kLeaveOut = corvane::HostDatabase::LargeCatalogues::LeaveOut;

QByteArray cfdiOf(const char* receiver, double total);

// A stamp of a document of this database, committed and listed under its first name in the
// folder, with the receiver and total its row stored and the hash of the CFDI of those (its
// file written by the caller).
int32_t committedStamp(HostEngine& e, const QDir& folder, const char* receiver, double total) {
    corvane::DataLayer& dl = *e.dataLayer();
    corvane::test::FixtureSql(dl, "INSERT INTO docDocument (DocumentTypeID, DateDocument) VALUES (5, '2026-01-05 10:00:00')");
    const int32_t doc = dl.ExecuteScalar("SELECT MAX(DocumentID) FROM docDocument").toLong();
    // As the stamp writes them: the status, then its file listed.
    corvane::test::FixtureSql(dl, "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {Variant(doc)});
    corvane::test::FixtureSql(dl,
                              "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, RFCReceptor, Total, "
                              "ContentHash) VALUES (?, ?, ?, ?, ?, ?)",
                              {Variant(doc), Variant(StampName(doc)), Variant(corvane::IssuedCfdi::StoredFolder(folder)),
                               Variant(receiver), Variant(total),
                               Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(cfdiOf(receiver, total))))});
    return doc;
}

// The file of the document's stamp under its pending name, as its session left it when it
// stopped before or after its commit.
QString pendingStamp(HostEngine& e, const QDir& folder, int32_t doc, const QByteArray& content, bool committed = true) {
    corvane::DataLayer& dl = *e.dataLayer();
    const int32_t row = committed ? corvane::IssuedCfdi::RowOfDocument(dl, doc) : 0;
    return PendingFileOf(dl, folder, StampName(doc), content, row);
}

QByteArray cfdiOf(const char* receiver, double total) {
    return QString("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Total=\"%2\">"
                   "<cfdi:Receptor Rfc=\"%1\"/></cfdi:Comprobante>")
        .arg(receiver)
        .arg(total, 0, 'f', 2)
        .toUtf8();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesOf(const QDir& folder) { return folder.entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The database file taken elsewhere, as when it is moved or restored, or when another
// computer has its own: closed first, so that it has no journal.
void moveDatabase(const QString& from, const QString& to) {
    ASSERT_FALSE(QFile::exists(from + "-wal"));
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::rename(from, to));
}

}  // namespace

// Two computers, each with its own database at the same path, stamp into one shared folder:
// the second one's start takes none of the first one's pending files (neither the stamp
// the first committed, whose name the second's own file has, nor one it never committed),
// and its own row keeps its own file.
TEST(IssuedFilesOfTwoDatabases, ADatabaseAtTheSamePathTakesNoneOfTheOthersPendingFiles) {
    corvane::test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.sqlite");
    const QDir folder(dir.filePath("Compartida/Procesado"));
    ASSERT_TRUE(folder.mkpath("."));
    QString committed, neverCommitted;
    {
        HostEngine x(path, 1, kLeaveOut);
        const int32_t doc = committedStamp(x, folder, "XAXX010101000", 100);
        committed = pendingStamp(x, folder, doc, cfdiOf("XAXX010101000", 100));
        neverCommitted = pendingStamp(x, folder, doc + 1, cfdiOf("XAXX010101000", 300), false);
    }
    moveDatabase(path, dir.filePath("otro equipo/corvane.sqlite"));

    int32_t own = 0;
    {
        HostEngine y(path, 1, kLeaveOut);
        own = committedStamp(y, folder, "YAYY010101000", 200);
        writeFile(folder.filePath(StampName(own)), cfdiOf("YAYY010101000", 200));
    }
    HostEngine next(path, 1, kLeaveOut);  // the second computer's next start
    QStringList expected{StampName(own), committed, neverCommitted};
    expected.sort();
    EXPECT_EQ(filesOf(folder), expected);
    EXPECT_EQ(readFile(folder.filePath(committed)), cfdiOf("XAXX010101000", 100));
    EXPECT_EQ(readFile(folder.filePath(StampName(own))), cfdiOf("YAYY010101000", 200));
    EXPECT_EQ(next.dataLayer()->ExecuteScalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=?", {Variant(own)}).text(),
              StampName(own));
}

// A database moved or restored to another path still knows its pending files: its next start
// gives a committed stamp's file its name.
TEST(IssuedFilesOfTwoDatabases, ADatabaseMovedElsewhereStillSettlesItsOwnPendingFiles) {
    corvane::test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("antes/corvane.sqlite");
    QDir().mkpath(dir.filePath("antes"));
    const QDir folder(dir.filePath("Emitidos/Procesado"));
    ASSERT_TRUE(folder.mkpath("."));
    int32_t doc = 0;
    {
        HostEngine db(path, 1, kLeaveOut);
        doc = committedStamp(db, folder, "XAXX010101000", 100);
        pendingStamp(db, folder, doc, cfdiOf("XAXX010101000", 100));
    }
    moveDatabase(path, dir.filePath("despues/corvane.sqlite"));
    HostEngine moved(dir.filePath("despues/corvane.sqlite"), 1, kLeaveOut);
    EXPECT_EQ(filesOf(folder), QStringList{StampName(doc)});
    EXPECT_EQ(readFile(folder.filePath(StampName(doc))), cfdiOf("XAXX010101000", 100));
}

// A pending file of this database's own mark takes its row's name only when its content is
// what the row stored: another content (a copy of the database that stamped elsewhere, a
// file put there by hand) stays as it is, and so does the row.
TEST(IssuedFilesOfTwoDatabases, APendingFileIsSettledOnlyWhenItsContentIsItsRows) {
    corvane::test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.sqlite");
    const QDir folder(dir.filePath("Emitidos/Procesado"));
    ASSERT_TRUE(folder.mkpath("."));
    const struct {
        const char* what;
        QByteArray content;
        bool settled;
    } cases[] = {
        {"the row's receiver and total", cfdiOf("XAXX010101000", 100), true},
        {"another receiver", cfdiOf("YAYY010101000", 100), false},
        {"another total", cfdiOf("XAXX010101000", 250), false},
        {"no CFDI", "<otra cosa/>", false},
    };
    QList<std::pair<int32_t, QString>> written;
    {
        HostEngine db(path, 1, kLeaveOut);
        for (const auto& c : cases) {
            const int32_t doc = committedStamp(db, folder, "XAXX010101000", 100);
            written << std::pair{doc, pendingStamp(db, folder, doc, c.content)};
        }
    }
    HostEngine next(path, 1, kLeaveOut);
    for (qsizetype i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto& [doc, pending] = written[i];
        const QString kept = cases[i].settled ? StampName(doc) : pending;
        EXPECT_EQ(readFile(folder.filePath(kept)), cases[i].content);
        EXPECT_EQ(QFile::exists(folder.filePath(cases[i].settled ? pending : StampName(doc))), false);
        EXPECT_EQ(next.dataLayer()->ExecuteScalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=?", {Variant(doc)}).text(),
                  StampName(doc));
    }
}
