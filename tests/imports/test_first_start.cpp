// The first start of this version on a database whose waybills were made from registered CFDI
// files: each is compared with its file, made again of it only when it states otherwise, and
// recorded done in the transaction that did it; the progress is shown, a cut-short start goes on
// where it was, another process holding the database never makes a waybill's note, and rows
// another program changed are named with what changed.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "CfdiFixture.h"
#include "RowRules.h"
#include "RunProgress.h"

using namespace transport;
using cfditest::Cfdi;
using cfditest::complementText;
using corvane::Variant;

namespace {

class FirstStart : public cfditest::CfdiTest {
protected:
    void SetUp() override {
        CfdiTest::SetUp();
        exec("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (10101500, 'Bovinos', '0,1')");
        batch = LoteTimbrados();
    }
    void TearDown() override {
        RunProgress::OnStep() = nullptr;
        LoteTimbrados() = batch;
        CfdiTest::TearDown();
    }

    // `n` waybills made by the import, each of a file of its own ("f1.xml", ...); their
    // identifiers. The proof is then due, as in a database an earlier version wrote.
    QList<int32_t> made(int n) {
        QList<int32_t> rows;
        for (int i = 1; i <= n; ++i) {
            Cfdi c;
            c.mercancias.replace(R"(Descripcion="Vacas")", QStringLiteral(R"(Descripcion="Vacas %1")").arg(i));
            // The goods' sum, as a stamp states it (the rows state that sum).
            c.mercancias.replace(R"(PesoBrutoTotal="510.000")", R"(PesoBrutoTotal="500.000")");
            texts << c.text();
            rows << issuedFile(QStringLiteral("f%1.xml").arg(i), c);
        }
        EXPECT_EQ(CrearTransportes(rows).Creados(), n);
        QList<int32_t> ids;
        corvane::RecordsetPtr rs = engine.dataLayer()->GetRecordset("SELECT TransportID FROM docTransport ORDER BY 1", true);
        for (; !rs->Eof(); rs->MoveNext()) ids << rs->Value("TransportID").toLong();
        engine.dataLayer()->Dispose(rs);
        due();
        return ids;
    }
    void due() {
        corvane::DataLayer& dl = *engine.dataLayer();
        corvane::TransactionScope tx(dl);
        dl.ExecuteNonQuery("DELETE FROM engStampProofLevel");
        dl.ExecuteNonQuery("DELETE FROM engStampBrought");
        tx.Commit();
    }
    // Another program's statements on the waybill, the rules off for them.
    void otherProgram(int32_t id, const QStringList& statements) {
        corvane::DataLayer& dl = *engine.dataLayer();
        corvane::TransactionScope tx(dl);
        corvane::RowRules::WithoutRules(dl, [&] {
            for (const QString& s : statements) dl.ExecuteNonQuery(s, {Variant(id)});
        });
        tx.Commit();
    }
    // As the last release restated a waybill: its locations renamed in its rows and in the
    // complement it wrote again of them.
    void restated(int32_t id) {
        otherProgram(id, {"UPDATE docTransportUbicacion SET IDUbicacion='OR900001' WHERE IDUbicacion='OR000001' AND TransportID=?",
                          "UPDATE docTransportMercanciaCantidadTransporta SET IDOrigen='OR900001' WHERE TransportMercanciaID IN "
                          "(SELECT TransportMercanciaID FROM docTransportMercancia WHERE TransportID=?)",
                          "UPDATE docTransport SET XMLComplemento=REPLACE(XMLComplemento, 'OR000001', 'OR900001') WHERE "
                          "TransportID=?"});
    }
    QString stored(int32_t id) {
        return scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text();
    }
    // Every waybill states its file: the complement it stores is the file's own text.
    void allStateTheirFiles(const QList<int32_t>& ids) {
        for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(stored(ids[i]), complementText(texts[i])) << ids[i];
        EXPECT_EQ(count("docTransportUbicacion", "IDUbicacion='OR900001'"), 0);
    }

    int batch = 0;
    QStringList texts;
};

// A start killed, or cancelled in its progress, after some waybills leaves the work due; the next
// start compares or makes again only the waybills not yet done, and ends with every one stating
// its file and nothing named.
struct Cut {
    const char* what;
    int at;       // the step cut
    bool cancel;  // its Cancel clicked; otherwise the process is killed there
    int done;     // the waybills recorded done by it
    const char* box;
};
void PrintTo(const Cut& c, std::ostream* os) { *os << c.what; }
class FirstStartCut : public FirstStart, public ::testing::WithParamInterface<Cut> {};
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStartCut,
    ::testing::Values(Cut{"killed in the second batch", 4, false, 2, ""},
                      Cut{"cancelled at the third waybill", 3, true, 2,
                          "Actualización de la base de datos: Se canceló la comparación de las cartas porte timbradas "
                          "con sus archivos después de 2 de 5. Las ya comparadas se conservan; las demás se comparan en "
                          "el siguiente inicio del programa."}));
TEST_P(FirstStartCut, GoesOnWithTheFirstWaybillNotDone) {
    const Cut& c = GetParam();
    {
        const QList<int32_t> ids = made(5);
        ASSERT_EQ(ids.size(), 5);
        // The second and the fourth are made again of their files; the others state theirs.
        restated(ids[1]);
        restated(ids[3]);
        corvane::Boxes::Reset();
        LoteTimbrados() = 2;
        RunProgress::OnStep() = [&](RunProgress& p) {
            const QString label = p.Dialog() ? p.Dialog()->labelText() : QString();
            if (!label.contains(QStringLiteral("Carta porte %1 de").arg(c.at))) return;
            if (c.cancel) p.Dialog()->cancel();
            else throw std::runtime_error("killed");
        };
        ContadosTimbrados() = {};
        engine.BringStampsToFiles();
        EXPECT_TRUE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
        EXPECT_EQ(count("engStampBrought"), c.done);
        EXPECT_EQ(count("engStampUnproven"), 0);
        if (c.cancel) {
            EXPECT_EQ(boxes().join('\n'), QString::fromUtf8(c.box));
        } else {
            // The stand-in for a kill escapes as a failure of the work, which the administrator
            // is told of; a real kill shows nothing.
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_TRUE(boxes().first().startsWith(QString::fromUtf8(
                "CFDI emitidos: Al iniciar, el programa debía comparar cada CFDI timbrado o registrado con su archivo")))
                << boxes().first().toStdString();
        }

        RunProgress::OnStep() = nullptr;
        corvane::Boxes::Reset();
        ContadosTimbrados() = {};
        engine.BringStampsToFiles();
        // The third and fifth compared, the fourth made again: the first two are not looked at.
        EXPECT_EQ(ContadosTimbrados().comparados, 2);
        EXPECT_EQ(ContadosTimbrados().rehechos, 1);
        EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
        EXPECT_EQ(count("engStampUnproven"), 0);
        EXPECT_EQ(boxes(), QStringList());
        allStateTheirFiles(ids);
    }
}

// What another start on the same file recorded done meanwhile is read again at each batch, under
// the write lock, and not done twice: its note is this start's too. (The other start's records
// are written here while the first batch runs, as they would be found by the second.)
TEST_F(FirstStart, ABatchSkipsWhatAnotherStartRecordedDoneMeanwhile) {
    const QList<int32_t> ids = made(5);
    LoteTimbrados() = 2;
    bool written = false;
    RunProgress::OnStep() = [&](RunProgress& p) {
        if (written || !p.Dialog() || !p.Dialog()->labelText().contains(QStringLiteral("Carta porte 2 de"))) return;
        written = true;
        for (const int i : {2, 3})
            exec("INSERT INTO engStampBrought (TransportID, Level, IssuedRow, FilePath, Reason) SELECT ?, ?, DocSATID, "
                 "XMLFileName, ? FROM docDocumentCFDiSAT WHERE XMLFileName=?",
                 {Variant(ids[i]), Variant(int32_t(corvane::IssuedCfdi::kProofLevel)),
                  Variant(QStringLiteral("hecho por el otro inicio %1").arg(i)), Variant(QStringLiteral("f%1.xml").arg(i + 1))});
    };
    ContadosTimbrados() = {};
    engine.BringStampsToFiles();
    ASSERT_TRUE(written);
    EXPECT_EQ(ContadosTimbrados().comparados, 3);
    EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
    EXPECT_EQ(scalar("SELECT group_concat(Reason, ' | ') FROM (SELECT Reason FROM engStampUnproven ORDER BY IssuedRow)").text(),
              QStringLiteral("hecho por el otro inicio 2 | hecho por el otro inicio 3"));
}

// A registered file that the import would refuse now (its complement against the SAT's schema),
// whose waybill does not state it, is named with the import's own reason, and its waybill stays
// as it was: the file the comparison parsed is checked as the import checks a file it parses.
TEST_F(FirstStart, AFileTheImportRefusesNamesItsReasonAndTheWaybillStays) {
    const QList<int32_t> ids = made(1);
    const QByteArray changed =
        texts[0].replace(R"(Descripcion="Vacas 1" Cantidad="2.5")", R"(Descripcion="Vacas 1" Cantidad="dos")").toUtf8();
    ASSERT_TRUE(changed.contains(R"(Cantidad="dos")"));
    writeFile("f1.xml", changed);
    // Listed again with the hash of what it holds now, as a registration does.
    exec("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE XMLFileName='f1.xml'",
         {Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(changed)))});
    corvane::XmlDocumentPtr xml;
    ArchivoLeido archivo;
    const QString refused = LeerArchivoCfdi(changed, processed("f1.xml"), "f1.xml", xml, &archivo);
    ASSERT_FALSE(refused.isEmpty());
    const auto rows = [](int32_t id) {
        clsCartaPorte d;
        d.Load(id);
        return d.RowsText();
    };
    const QByteArray before = rows(ids[0]);
    ASSERT_FALSE(before.isEmpty());
    engine.BringStampsToFiles();
    EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
    const QString named = scalar("SELECT group_concat(Reason, ' | ') FROM engStampUnproven").text();
    EXPECT_TRUE(named.contains(QStringLiteral("la carta porte %1 no pudo quedar con lo que dice el archivo de su CFDI: %2")
                                   .arg(ids[0])
                                   .arg(refused)))
        << named.toStdString() << "\n" << refused.toStdString();
    // Its rows as they were; what it stores as stamped is its file's own text, as for every
    // waybill of a registered file.
    EXPECT_EQ(rows(ids[0]), before);
    EXPECT_EQ(stored(ids[0]), complementText(QString::fromUtf8(changed)));
    EXPECT_EQ(count("docTransport", "DeletedOn IS NULL"), 1);
}

// The progress of the work is a window of its own, on screen once the work lasts a second: its
// title, what it does, the waybill n of N with its file, and its Cancel.
TEST_F(FirstStart, TheProgressSaysWhatIsDoneAndHowFar) {
    const QList<int32_t> ids = made(3);
    QStringList seen;
    RunProgress::OnStep() = [&](RunProgress& p) {
        QProgressDialog* d = p.Dialog();
        ASSERT_TRUE(d);
        QString cancel;
        for (QPushButton* b : d->findChildren<QPushButton*>()) cancel += b->text();
        seen << QStringLiteral("%1 | %2 | %3 | %4").arg(d->windowTitle(), d->labelText(), cancel,
                                                       d->isVisible() ? "visible" : "hidden");
        // The first waybill lasts past a second.
        if (seen.size() == 1) QThread::msleep(1100);
    };
    engine.BringStampsToFiles();
    const QString head = QStringLiteral("Actualización de la base de datos | Se compara cada carta porte timbrada con el "
                                        "archivo de su CFDI.\nCarta porte ");
    EXPECT_EQ(seen, QStringList({head + "1 de 3: f1.xml | Cancelar | hidden", head + "2 de 3: f2.xml | Cancelar | visible",
                                 head + "3 de 3: f3.xml | Cancelar | visible"}));
    EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
    allStateTheirFiles(ids);
}

// A waybill whose rows another program changed after it was made of its file is named with what
// changed (what its rows said, and what the file states), and made to state its file again; one
// that states its file is compared, named by none and left as it is (its version too).
struct Edit {
    const char* what;
    const char* statement;
    const char* words;  // empty: named by none
};
void PrintTo(const Edit& c, std::ostream* os) { *os << c.what; }
class FirstStartEdit : public FirstStart, public ::testing::WithParamInterface<Edit> {};
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStartEdit,
    ::testing::Values(Edit{"nothing", "", ""},
                      Edit{"a goods line", "UPDATE docTransportMercancia SET Descripcion='Cabras' WHERE TransportID=?",
                           "su atributo Descripcion dice «Cabras» y lo que se timbró dice «Vacas 1»"},
                      Edit{"a goods line's quantity, by a hundredth",
                           "UPDATE docTransportMercancia SET Cantidad=2.51 WHERE TransportID=?",
                           "su atributo Cantidad dice «2.51"},
                      Edit{"the plate", "UPDATE docTransportAutotransporte SET PlacaVM='XYZ9999' WHERE TransportID=?",
                           "su atributo PlacaVM dice «XYZ9999» y lo que se timbró dice «ABC1234»"},
                      Edit{"the licence", "UPDATE docTransportFigura SET NumLicencia='LIC-OTRA' WHERE TransportID=?",
                           "su atributo NumLicencia dice «LIC-OTRA» y lo que se timbró dice «a234567890»"}));
TEST_P(FirstStartEdit, RowsAnotherProgramChangedAreNamedWithWhatChanged) {
    const Edit& c = GetParam();
    {
        const QList<int32_t> ids = made(1);
        ASSERT_EQ(ids.size(), 1);
        const int32_t id = ids[0];
        if (*c.statement) otherProgram(id, {c.statement});
        const qint64 version = corvane::StoredVersion(*engine.dataLayer(), "docTransport", id);
        ContadosTimbrados() = {};
        engine.BringStampsToFiles();
        const QString reason = scalar("SELECT GROUP_CONCAT(Reason) FROM engStampUnproven").text();
        if (*c.words) {
            EXPECT_TRUE(reason.startsWith(QStringLiteral("la carta porte %1 ya no decía lo que dice el archivo de su CFDI, sus "
                                                         "filas se cambiaron después: ")
                                              .arg(id)))
                << reason.toStdString();
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.words))) << reason.toStdString();
            EXPECT_EQ(ContadosTimbrados().rehechos, 1);
        } else {
            EXPECT_EQ(reason, QString());
            EXPECT_EQ(ContadosTimbrados().comparados, 1);
            EXPECT_EQ(ContadosTimbrados().rehechos, 0);
            EXPECT_EQ(corvane::StoredVersion(*engine.dataLayer(), "docTransport", id), version);
        }
        EXPECT_EQ(count("docTransportMercancia", "Descripcion='Cabras'") + count("docTransportAutotransporte", "PlacaVM='XYZ9999'") +
                      count("docTransportFigura", "NumLicencia='LIC-OTRA'"),
                  0);
        allStateTheirFiles(ids);
    }
}

// Another process holding the database's write lock (another host starting on the same file):
// waited for while it lasts a few seconds, left for the next start when it lasts longer. Either
// way no waybill is named for it.
struct Held {
    const char* what;
    int heldMs;
    bool brought;
};
void PrintTo(const Held& c, std::ostream* os) { *os << c.what; }
class FirstStartBusy : public FirstStart, public ::testing::WithParamInterface<Held> {};
INSTANTIATE_TEST_SUITE_P(Cases, FirstStartBusy,
                         ::testing::Values(Held{"held for six seconds", 6000, true},
                                           Held{"held past three waits", 16500, false}));
TEST_P(FirstStartBusy, AnotherProcessWritingIsWaitedForOrLeftNeverNamed) {
    const Held& c = GetParam();
    {
        const QList<int32_t> ids = made(2);
        restated(ids[1]);
        // The module loaded already (its loading writes its rows), as at a start whose host loaded it.
        ASSERT_TRUE(engine.LoadModule(scalar("SELECT ModuleID FROM engModule WHERE DLL='Transport'").toLong()));
        std::atomic<bool> locked{false};
        std::thread other([&] {
            sqlite3* db = nullptr;
            sqlite3_open(dir.filePath("cfdi.sqlite").toUtf8().constData(), &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.BringStampsToFiles();
        other.join();
        EXPECT_EQ(count("engStampUnproven"), 0) << corvane::IssuedCfdi::UnprovenToTell(engine).toStdString();
        EXPECT_EQ(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()), !c.brought);
        if (c.brought) {
            allStateTheirFiles(ids);
        } else {
            EXPECT_EQ(count("engStampBrought"), 0);
            // The next start does it.
            engine.BringStampsToFiles();
            EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(*engine.dataLayer()));
            EXPECT_EQ(count("engStampUnproven"), 0);
            allStateTheirFiles(ids);
        }
    }
}

}  // namespace
