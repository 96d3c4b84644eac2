#pragma once
// A window whose waybill is complete (its complement has no diagnostics), the host's
// commercial documents of the own company and of another one, the host's stamping module
// in test mode, a document module that records what it is asked to open and makes a new
// invoice when asked for one, and the modal dialogs answered from a timer.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <sqlite3.h>

#include "AddressRows.h"
#include "CfdiStamping.h"
#include "CompanyData.h"
#include "IssuedCfdi.h"
#include "GeneralFixture.h"
#include "HostedWindow.h"
#include "OnDialog.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "RowRules.h"
#include "SqliteStatement.h"
#include "XmlFixture.h"
#include "frmDocumentos.h"
#include "frmModules.h"
#include "frmTimbradoSinDocAsociado.h"

namespace stamptest {

using corvane::Variant;

// What the host's document module was asked, in order ("OpenForm:<module>:<id>").
inline QStringList& DocumentCalls() {
    static QStringList calls;
    return calls;
}
// The identifier the document module reports for a new document (0: the user closed it unsaved).
inline int32_t& NewInvoiceId() {
    static int32_t id = 0;
    return id;
}

// Runs `what` each time a stamp of that connection lists a file it wrote: inside the stamp's
// transaction, after the file was written and before the commit. Until the temporary
// trigger "whenListed" is dropped or the connection closed.
inline void WhenListed(corvane::DataLayer& dl, std::function<void()> what) {
    static std::function<void()> hook;
    hook = std::move(what);
    sqlite3_create_function(
        corvane::SqliteStatement::Handle(dl.database()), "when_listed", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context*, int, sqlite3_value**) { hook(); }, nullptr, nullptr);
    dl.ExecuteNonQuery("CREATE TEMP TRIGGER whenListed AFTER INSERT ON main.docDocumentCFDiSAT "
                       "BEGIN SELECT when_listed(); END");
}

// The pending file a stamp of this database leaves when its session stops before the file
// takes its name: the stamp's key and, when the stamp committed (its issued-CFDI row given),
// the file's row with what was written. Returns the file's name.
inline QString PendingFileOf(corvane::DataLayer& dl, const QDir& folder, const QString& name, const QByteArray& content,
                             int32_t docSatId = 0) {
    const corvane::IssuedCfdi::PendingStamp stamp = corvane::IssuedCfdi::BeginStamp(dl, folder);
    const QString pending = corvane::IssuedCfdi::PendingName(dl, stamp, name);
    QFile f(folder.filePath(pending));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    if (docSatId > 0) corvane::IssuedCfdi::RecordPending(dl, stamp, pending, content, docSatId);
    return pending;
}
// The pending name earlier versions gave a stamp's file: the database's identity alone.
inline QString EarlierPendingName(corvane::DataLayer& dl, const QString& name) {
    return name + "." + dl.ExecuteScalar("SELECT Identity FROM engDatabaseIdentity").text() + ".pendiente";
}

class FakeDocumentModule : public corvane::ModuleMain {
public:
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    QString PrimaryKey() const override { return "DocumentID"; }
    QString TableName() const override { return "docDocument"; }
    QString QuerySummary() const override { return {}; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int ID, const Variant&, bool Modal, intptr_t) override {
        DocumentCalls() << QString("OpenForm:%1:%2:%3").arg(ModuleID).arg(ID).arg(Modal ? "modal" : "modeless");
        documentId_ = ID == 0 ? NewInvoiceId() : ID;
    }
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return {}; }
    Variant Property(const QString& name) const override {
        return name.compare("DocumentID", Qt::CaseInsensitive) == 0 ? Variant(documentId_) : Variant();
    }

private:
    int32_t documentId_ = 0;
};

// The engine's print window of a waybill, as the module hands it over: the related
// document's ID under the waybill's table.
struct PrintWindow : QWidget, corvane::HostedWindow {
    QWidget* widget() override { return this; }
    QList<corvane::HostedPanel*> Panels() override { return {}; }
    void ClearForNew() override {}
};

class StampingTest : public generaltest::GeneralTest {
protected:
    StampingTest() {
        DocumentCalls().clear();
        NewInvoiceId() = 0;
        corvane::ObjectRegistry::Register("Document.clsMain", [] { return std::make_shared<FakeDocumentModule>(); });
        // The SAT codes the complete waybill uses.
        auto code = [this](const char* group, const char* value, const char* custom2) {
            sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2) VALUES (?, 1, ?, ?, ?)",
                {Variant(group), Variant(value), Variant(value), Variant(custom2)});
        };
        code("CartaPorte20_ConfigAutotransporte", "T3S2", "1");
        for (const auto& [clave, flag] : {std::pair{10101501, "0"}, std::pair{10202368, "1"}})
            sql("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (?, 'x', ?)",
                {Variant(int32_t(clave)), Variant(flag)});
        own = engine.OwnedBusinessEntityID();
        // The data a CFDI needs of the issuing company.
        corvane::CompanyData::Save(dl(), company());
        sql("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Cliente del Norte', 412)");
        customer = lastId();
        sql("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Otra Empresa', 412)");
        otherCompany = lastId();
        // Two document modules, instead of the host's own: transfers, and invoices.
        sql("DELETE FROM docDocumentMainParameter");
        sql("INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Traslados', 'Document', 1)");
        transferModule = lastId();
        sql("INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Facturas', 'Document', 1)");
        invoiceModule = lastId();
        sql("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (?, 44, 0), (?, 5, 1)",
            {Variant(transferModule), Variant(invoiceModule)});
        engine.saveDefaultvalue("CFDI_DLL", Variant("CFDI3"));
        QDir(corvane::CfdiStamping::OutputFolder()).removeRecursively();
    }

    // The own company as it issues CFDIs.
    // At the version stored, as the company window reads it.
    corvane::CompanyData::Company company() {
        return {own, QString::fromUtf8("Transportes Corvane"), "EKU9003173C9", "601", "64000",
                corvane::StoredVersion(dl(), "orgBusinessEntity", own)};
    }

    int32_t lastId() { return dl().ExecuteScalar("SELECT last_insert_rowid()").toLong(); }
    Variant scalar(const QString& s, const corvane::Params& p = {}) { return dl().ExecuteScalar(s, p); }

    // A commercial document of a company (the own one unless told), with its CFD row.
    int32_t document(int32_t type, const QString& folio, int32_t company = 0, int cfdStatus = 1,
                     int32_t recipient = 1, const char* cancelledOn = nullptr, const char* deletedOn = nullptr) {
        sql("INSERT INTO docDocument (OwnedBusinessEntityID, ModuleID, DocumentTypeID, DocRecipientID, BusinessEntityID, "
            "DateDocument, FolioPrefix, Folio, Total, CancelledOn, DeletedOn) VALUES (?, ?, ?, ?, ?, '2024-03-05 10:00:00', "
            "'A', ?, 1160, ?, ?)",
            {Variant(int32_t(company ? company : own)), Variant(type == 5 ? invoiceModule : transferModule), Variant(type),
             Variant(recipient), Variant(customer), Variant(folio),
             cancelledOn ? Variant(cancelledOn) : Variant::Null(), deletedOn ? Variant(deletedOn) : Variant::Null()});
        const int32_t id = lastId();
        sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID, ReceptorUsoCFDI) VALUES (?, ?, 'P01')",
            {Variant(id), Variant(int32_t(cfdStatus))});
        return id;
    }
    int cfdStatus(int32_t documentId) {
        return scalar("SELECT CFDStatusID FROM docDocumentCFD WHERE DocumentID=?", {Variant(documentId)}).toLong();
    }

    // The complete road waybill with its addresses stored as the host keeps them, each
    // named by its location or figure: a stamp makes the complement again from the rows.
    // A waybill saved for a document stamped already (as a migration brings one over): under
    // the document's claim, as the rules ask of a stamped document's waybill.
    bool saveForStamped(transport::clsCartaPorte& doc) {
        corvane::TransactionScope tx(dl());
        corvane::ClaimRow(dl(), "docDocument", doc.DocumentID);
        if (!doc.Save()) return false;
        tx.Commit();
        return true;
    }
    std::shared_ptr<transport::clsCartaPorte> completeWaybill() {
        auto doc = xmltest::Waybill(xmltest::Mode::Road);
        for (const auto& u : *doc->Ubicaciones())
            if (u->AddressDetailID <= 0 && u->HasDomicilio())
                u->AddressDetailID = transport::CrearDireccion(*u->Domicilio(), 0, 0);
        for (const auto& f : *doc->FigurasTransporte())
            if (f->AddressDetailID <= 0 && !f->Domicilio()->CodigoPostal.isEmpty())
                f->AddressDetailID = transport::CrearDireccion(*f->Domicilio(), 0, 0);
        return doc;
    }

    // A new waybill window holding the complete road waybill.
    transport::frmMain* openWaybill() {
        transport::frmMain* w = open();
        transport::ucGeneral* g = w->ucGeneral;
        g->CartaPorte = completeWaybill();
        g->LoadControlWithData();
        flush();
        return w;
    }
    // A stored complete waybill related to a document, opened in its window. The host
    // keeps the locations' addresses apart from the waybill, so the window is given the
    // complete waybill as its document, as it stood when it was saved.
    transport::frmMain* openStoredWaybill(int32_t documentId) {
        auto doc = completeWaybill();
        doc->DocumentID = documentId;
        EXPECT_TRUE(doc->Save());
        transport::frmMain* w = open(doc->TransportID);
        transport::ucGeneral* g = w->ucGeneral;
        g->CartaPorte = doc;
        g->LoadControlWithData();
        if (documentId > 0) g->RefreshDocumentoRelacionado();
        flush();
        return w;
    }

    int32_t own = 0, customer = 0, otherCompany = 0, transferModule = 0, invoiceModule = 0;
};

// Invoices of one freight line to a customer with an RFC, stamped into a folder of the test.
class InvoiceStamping : public StampingTest {
protected:
    InvoiceStamping() {
        corvane::IssuedCfdi::SetFolder(engine, issued.path());
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'CNO010101AA1')",
            {Variant(customer)});
    }
    int32_t invoice(const QString& folio) {
        const int32_t doc = document(5, folio);
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', 'P1', "
            "'78101800', 'E48')");
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, UnitPrice, "
            "Total) VALUES (?, 1, ?, 'P1', 'Servicio de flete', 1, 1000, 1000)",
            {Variant(doc), Variant(lastId())});
        return doc;
    }
    QStringList issuedFiles() const { return QDir(issued.path() + "/Procesado").entryList(QDir::Files); }

    QTemporaryDir issued;
};

}  // namespace stamptest
