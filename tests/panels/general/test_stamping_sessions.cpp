// One CFDI per document, whoever stamps and whatever stops: a document goes with one
// waybill, a stamped document is not stamped again, and a stamped file takes its name
// only once the database says the document is stamped.
#include <sqlite3.h>
#include <cstdio>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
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
    std::unique_ptr<QProcess> stampElsewhere(int32_t documentId, bool stop = false) {
        QMap<QString, QString> env{{kStopDb, dl().path()}, {kStopDocument, QString::number(documentId)}};
        if (stop) env.insert(kStop, "1");
        return corvane::test::StartChildTest("StampingChild.DISABLED_Stamps", env);
    }

    QTemporaryDir issued;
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
    auto child = stampElsewhere(traslado, true);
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

// What a stopped session left under a pending name is settled at the next start: a stamp
// that was committed gives its file the final name, one that never was leaves nothing;
// another database's pending file in a shared folder is left alone.
TEST_F(OneCfdi, TheNextStartSettlesWhatAStoppedStampLeft) {
    processed().mkpath(".");
    auto write = [&](const QString& name) {
        QFile f(processed().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<cfdi/>");
    };
    const int32_t committed = document(44, "34", 0, 3);
    sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName) VALUES (?, ?)",
        {Variant(committed), Variant(fileOf(committed))});
    write(corvane::IssuedCfdi::PendingName(dl(), fileOf(committed)));
    write(corvane::IssuedCfdi::PendingName(dl(), fileOf(committed + 1)));
    const QString others = fileOf(committed + 2) + ".0123456789ab.pendiente";
    write(others);

    corvane::HostEngine next(dl().path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    QStringList expected{fileOf(committed), others};
    expected.sort();
    EXPECT_EQ(files(), expected);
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

// The child of the tests above: a host session of its own that stamps one document and
// prints how it went; told to stop, it stops dead once the stamp is being listed, after
// its file was written and before the commit.
TEST(StampingChild, DISABLED_Stamps) {
    const QString path = qEnvironmentVariable(kStopDb);
    if (path.isEmpty()) GTEST_SKIP() << "run by the tests above";
    corvane::test::EnsureApplication();
    corvane::HostEngine engine(path, 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    if (qEnvironmentVariableIsSet(kStop)) {
        const QVariant h = engine.dataLayer()->database().driver()->handle();
        sqlite3* db = *static_cast<sqlite3* const*>(h.data());
        sqlite3_create_function(
            db, "stop_here", 0, SQLITE_UTF8, nullptr, [](sqlite3_context*, int, sqlite3_value**) { _exit(3); }, nullptr,
            nullptr);
        engine.dataLayer()->ExecuteNonQuery(
            "CREATE TEMP TRIGGER stopWhenListed AFTER INSERT ON main.docDocumentCFDiSAT BEGIN SELECT stop_here(); END");
    }
    corvane::CfdiStamping stamping;
    stamping.SetCorvaneLib(&engine);
    stamping.TestMode = true;
    stamping.AllIDs = qEnvironmentVariable(kStopDocument);
    const bool stamped = stamping.Timbrar();
    std::printf("\n%s\n", stamped ? "stamped" : qPrintable("refused: " + corvane::Boxes::Last().text));
}
