// The stand-in host's document services: the document module's list and window, its
// transfer-module row, the series and folio service, and the choice of a document module.
#include <QTableWidget>

#include "DocumentModule.h"
#include "TransferFixture.h"

namespace transfer_test {

class HostDocuments : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        corvane::ObjectRegistry::Register("Document.clsMain", [] { return std::make_shared<corvane::DocumentMain>(); });
    }
    void TearDown() override {
        SetModuleChooser(nullptr);
        corvane::DocumentMain::SetModalRunner(nullptr);
        TransferTest::TearDown();
    }
};

TEST_F(HostDocuments, TheDocumentModuleIsTheTransferModule) {
    // From the host's set-up, before the module is ever opened; opening it adds nothing.
    const int32_t module = scalar("SELECT ModuleID FROM engModule WHERE DLL='Document'").toLong();
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), module);
    ASSERT_NE(db.engine().LoadModule(module), nullptr);
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), module);
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 0), 0);
    EXPECT_EQ(count("docDocumentMainParameter"), 1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
}

TEST_F(HostDocuments, SeveralModulesAreChosenAmong) {
    exec("DELETE FROM docDocumentMainParameter");
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (1, 44, 1), (3, 44, 1)");
    QStringList offered;
    SetModuleChooser([&](const QList<int32_t>& ids, const QStringList& names) {
        offered = names;
        return ids.last();
    });
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), 3);
    EXPECT_EQ(offered, (QStringList{"Transporte", "Documentos"}));
    SetModuleChooser([](const QList<int32_t>&, const QStringList&) { return 0; });
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), 0);
    // A module's own parameter wins.
    exec("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'CrearTrasladoModuleID', '3')");
    EXPECT_EQ(GetCopyToModuleID(1, "CrearTrasladoModuleID", "x", 44, 1), 3);
}

TEST_F(HostDocuments, SeriesHandOutTheirNextFolio) {
    exec("INSERT INTO engFolioSerie (ModuleID, DepotID, FolioPrefix, LastFolio) VALUES (3, NULL, 'A', 4), (3, 2, 'D', 0)");
    auto qel = corvane::ObjectRegistry::CreateAs<corvane::FolioService>("QEL.clsMain");
    ASSERT_NE(qel, nullptr);
    qel->SetCorvaneLib(&db.engine());
    EXPECT_EQ(qel->GetFolioPrefix(3).text(), "A");
    EXPECT_EQ(qel->GetFolioPrefix(3, 2).text(), "D");
    EXPECT_TRUE(qel->GetFolioPrefix(9).isNull());
    EXPECT_EQ(qel->GetNextFolio(3, "A", 0).toLong(), 5);
    EXPECT_EQ(qel->GetNextFolio(3, "A", 0).toLong(), 6);
    EXPECT_EQ(qel->GetNextFolio(3, "D", 0, 2).toLong(), 1);
    EXPECT_EQ(qel->GetNextFolio(3, "Z", 0).toLong(), 0);
}

TEST_F(HostDocuments, OpenDocumentShowsItsLines) {
    const int32_t doc = document(44, 1, own);
    line(doc, 2, Variant(int32_t(0)), "B", "Segunda", 1);
    line(doc, 1, Variant(int32_t(0)), "A", "Primera", 2);
    QStringList shown;
    corvane::DocumentMain::SetModalRunner([&](corvane::DocumentWindow& w) {
        for (int r = 0; r < w.Lines()->rowCount(); ++r) shown << w.Lines()->item(r, 1)->text();
    });
    EXPECT_EQ(OpenDocument(doc, 0), doc);
    EXPECT_EQ(shown, (QStringList{"Primera", "Segunda"}));
    EXPECT_EQ(OpenDocument(9999, 0), 0);
    EXPECT_EQ(corvane::Boxes::Last().title, "OpenDocument");
}

}  // namespace transfer_test
