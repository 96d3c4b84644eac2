/*
 * Links a waybill or a transfer to the host's other modules by creating host objects from their
 * program identifiers in the object registry. GetCopyToModuleID reads a stored module parameter
 * first, then the modules listed for the document type and recipient. Only when there are several
 * does it ask a test chooser or the "Módulos" dialog, and it can store the pick. TimbrarDocumentos
 * checks the identifier list, binds it as parameters and hands it to the CFDI3 stamping module. It
 * installs refreshComplement as that module's pre-build hook, so each waybill's stored complement
 * is regenerated before its document is stamped. Each public entry runs inside corvane::Guarded
 * with the neutral value it returns on failure.
 */
#include "DocumentLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QRegularExpression>

#include "BoxService.h"
#include "HostServices.h"
#include "ModuleEngine.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "ReconcileRows.h"
#include "RowRules.h"
#include "clsCartaPorte.h"
#include "frmModules.h"

namespace transport {

using corvane::Variant;

namespace {

// A chooser a test put in place of the dialog; none by default.
ModuleChooserFn& Chooser() {
    // A function-local static, so the chooser exists on first use. SetModuleChooser replaces it,
    // and an empty function means the dialog is shown.
    static ModuleChooserFn chooser;
    return chooser;
}

// Resolves v through the engine and parses its text. Anything that does not parse gives 0, and a
// parsed fraction is cut toward zero, so "12.7" gives 12.
int32_t number(const Variant& v) {
    double d = 0;
    return corvane::ParseNumber(Engine()->getValue(v).text(), &d) ? int32_t(d) : 0;
}

// The complement a stamp carries is the one the waybill's rows make when it is made: an
// address another window changed since the waybill's last save is in it. Called inside the
// stamping's transaction, before the document's CFDI is built from the stored complement;
// a waybill whose rows no longer make a complement without errors stamps nothing.
void refreshComplement(int32_t documentId) {
    corvane::DataLayer& dl = Data();
    // The newest live waybill of the document, taken by highest TransportID. A document with no
    // waybill gives 0, and nothing is refreshed.
    const int32_t transportId =
        number(dl.ExecuteScalar("SELECT TransportID FROM docTransport WHERE DocumentID=? AND DeletedOn is Null ORDER BY "
                                "TransportID DESC",
                                {Variant(documentId)}));
    if (transportId <= 0) return;
    clsCartaPorte waybill;
    waybill.TransportID = transportId;
    waybill.Load(transportId);
    // Unchanged since the save: what the save checked stands, and the document's own
    // checks say the rest.
    const QByteArray xml = waybill.GetXMLUtf8(false);
    // Compared byte for byte as UTF-8. When they are equal, the stored complement is already what
    // the rows make, so neither the error check nor the write runs.
    if (dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(transportId)})
            .text()
            .toUtf8() == xml)
        return;
    // GetXML(true) runs only for its checks, which fill Errores(). The text written below is still
    // the one GetXMLUtf8(false) produced above.
    waybill.GetXML(true);
    if (const int32_t errors = waybill.Errores()->Count(); errors > 0) {
        QStringList said;
        for (const auto& e : *waybill.Errores()) said << e->Descripcion;
        // The throw stops this document's stamp. The message names the waybill, the error count
        // and each error's description joined by "; ".
        throw corvane::RuntimeError(corvane::kDatabaseErrorNumber,
                                    QString::fromUtf8("La carta porte %1 cambió desde que se guardó (otra ventana modificó "
                                                      "alguno de sus datos) y ahora tiene %2 error(es): %3. Ábrala, revísela "
                                                      "y guárdela antes de timbrar; no se timbró.")
                                        .arg(transportId)
                                        .arg(errors)
                                        .arg(corvane::ListedInLine(said, QStringLiteral("; "))));
    }
    corvane::ClaimRow(dl, "docTransport", transportId);
    dl.ExecuteNonQuery("UPDATE docTransport SET XMLComplemento=? WHERE TransportID=?",
                       {Variant::Utf8(xml), Variant(transportId)});
}

// This module's own entry in the host's module list.
int32_t OwnModuleID() {
    return reconcile::LookupId("ModuleID", "engModule", "DeletedOn is Null and DLL='Transport'");
}

// Creates the registry object as T. A null result becomes the host's cannot-create-object error,
// so callers never receive null.
template <class T>
std::shared_ptr<T> Create(const QString& progId) {
    auto object = corvane::ObjectRegistry::CreateAs<T>(progId);
    if (!object) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    return object;
}

// The identifiers of a list such as "12,15"; an empty list for anything else.
QList<int32_t> IdList(const QString& text) {
    // Each piece must be one to nine digits with optional blanks, so it always fits int32_t. "12,
    // 15" passes, while "12,,15" or "12;15" gives an empty list. An empty text splits into one
    // empty piece and so also gives an empty list.
    static const QRegularExpression number("^\\s*[0-9]{1,9}\\s*$");
    QList<int32_t> ids;
    for (const QString& piece : text.split(',')) {
        if (!number.match(piece).hasMatch()) return {};
        ids << piece.trimmed().toInt();
    }
    return ids;
}

}  // namespace

void SetModuleChooser(ModuleChooserFn chooser) { Chooser() = std::move(chooser); }

int32_t GetCopyToModuleID(int32_t ModuleID, const QString& ParameterKey, const QString& ParameterCaption,
                          int32_t DocumentTypeID, int32_t DocRecipientID) {
    return corvane::Guarded("GetCopyToModuleID", int32_t(0), [&]() -> int32_t {
        corvane::CorvaneLib* engine = Engine();
        corvane::DataLayer& dl = Data();
        // A stored choice belongs to the module that stores it: a caller that names no
        // module means this one, so "Asignar como predeterminado" is read back next time.
        const int32_t owner = ModuleID != 0 ? ModuleID : OwnModuleID();
        int32_t chosen = 0;
        // A stored value ends the search here. A parameter that does not parse as a number counts
        // as unset, and the candidate modules are read instead.
        if (owner != 0 && !ParameterKey.isEmpty()) chosen = number(engine->getModuleParameter(owner, ParameterKey));
        if (chosen != 0) return chosen;
        QList<int32_t> ids;
        QStringList names;
        {
            // Ordered by ModuleID, so ids and names line up index by index and a chooser sees a
            // stable order.
            corvane::RecordsetPtr rs = dl.GetRecordset(
                "SELECT p.ModuleID, m.ModuleName FROM vwQELDocumentMainParameters p LEFT JOIN engModule m ON "
                "m.ModuleID = p.ModuleID WHERE p.DocumentTypeID=? AND p.DocRecipient=? ORDER BY p.ModuleID",
                true, {Variant(DocumentTypeID), Variant(DocRecipientID)});
            for (; !rs->Eof(); rs->MoveNext()) {
                ids << rs->Value("ModuleID").toLong();
                names << rs->Value("ModuleName").text();
            }
            dl.Dispose(rs);
        }
        if (ids.isEmpty()) return 0;
        // A single candidate is taken without asking, and nothing is stored as a default.
        if (ids.size() == 1) return ids.first();
        // A chooser set by a test answers in place of the modal dialog and its default check box.
        if (Chooser()) return Chooser()(ids, names);
        frmModules chooser(QApplication::activeWindow());
        chooser.DocRecipientID = DocRecipientID;
        chooser.DocumentTypeID = DocumentTypeID;
        // Without a key there is nowhere to store a default, so the check box is hidden and the
        // caption becomes the window title.
        if (ParameterKey.isEmpty()) {
            chooser.setWindowTitle(ParameterCaption);
            chooser.chkUseAsDefaultValue->hide();
        }
        chooser.exec();
        if (chooser.Cancelled) return 0;
        chosen = chooser.ModuleID;
        // Written only when the user asked to keep the pick and there is both an owning module and
        // a key to keep it under.
        if (chooser.UseAsDefaultValue && owner != 0 && !ParameterKey.isEmpty()) {
            corvane::RecordsetPtr rs = dl.GetRecordset(
                "SELECT * FROM engModuleParameter WHERE [ParameterKey]=? AND ModuleID=?", false,
                {Variant(ParameterKey), Variant(owner)});
            // With no row yet, a new one is added under section "Menu" with key and caption. An
            // existing row keeps those and only its Value changes.
            if (rs->Eof()) {
                rs->AddNew();
                rs->Fields("ModuleID") = Variant(owner);
                rs->Fields("Section") = Variant("Menu");
                rs->Fields("ParameterKey") = Variant(ParameterKey);
                rs->Fields("ParameterCaption") = Variant(ParameterCaption);
            }
            // Stored as decimal text, which number() parses back on the next call so that call
            // returns before any dialog.
            rs->Fields("Value") = Variant(QString::number(chosen));
            rs->Update();
            dl.Dispose(rs);
        }
        return chosen;
    });
}

int32_t OpenDocument(int32_t DocumentID, int32_t ModuleID) {
    return corvane::Guarded("OpenDocument", int32_t(0), [&]() -> int32_t {
        corvane::CorvaneLib* engine = Engine();
        auto document = Create<corvane::ModuleMain>("Document.clsmain");
        document->SetCorvaneLib(engine);
        // A ModuleID of 0 or less takes the module stored on the document's own row.
        document->ModuleID = ModuleID > 0 ? ModuleID
                                          : reconcile::LookupId("ModuleID", "docDocument", "DocumentID=?",
                                                                {Variant(DocumentID)});
        document->OpenForm(DocumentID, Variant(int16_t(1)), true);
        // A new document (DocumentID 0) gets its identifier from the form's DocumentID property
        // once OpenForm returns.
        if (DocumentID != 0) return DocumentID;
        return engine->getValue(document->Property("DocumentID")).toLong();
    });
}

int32_t OpenTransport(int32_t TransportID) {
    return corvane::Guarded("OpenTransport", int32_t(0), [&]() -> int32_t {
        auto transport = Create<corvane::ModuleMain>("Transport.clsmain");
        transport->SetCorvaneLib(Engine());
        // The same lookup as OwnModuleID.
        transport->ModuleID = reconcile::LookupId("ModuleID", "engModule", "DeletedOn is Null and DLL='Transport'");
        transport->OpenForm(TransportID, Variant(int16_t(1)), false);
        // Returns the identifier it was given, not one read back from the form.
        return TransportID;
    });
}

bool TimbrarDocumentos(const QString& AllIDs, StampOutcome* outcome) {
    return corvane::Guarded("Timbrar CFDI", false, [&]() -> bool {
        corvane::CorvaneLib* engine = Engine();
        // Any stamping module other than CFDI3 makes this return false at once, with no box.
        if (engine->GetDefaultvalue("CFDI_DLL").text() != "CFDI3") return false;
        // The list is checked to be identifiers and bound, never spliced into the criteria.
        const QList<int32_t> ids = IdList(AllIDs);
        QStringList marks;
        corvane::Params params;
        for (int32_t id : ids) {
            marks << "?";
            params.push_back(Variant(id));
        }
        // The type is read from a row among the listed documents. An empty or rejected list gives
        // 0.
        const int32_t type =
            ids.isEmpty() ? 0
                          : reconcile::LookupId("DocumentTypeID", "docDocument",
                                                "DocumentID in(" + marks.join(',') + ")", params);
        const corvane::Params own{Variant(int32_t(engine->OwnedBusinessEntityID()))};
        auto stamping = Create<corvane::StampingModule>("CFDI3.clsMain");
        stamping->SetCorvaneLib(engine);
        stamping->SoftwareType = 10;
        stamping->SoftwareName = "Corvane";
        stamping->SoftwareVersion = "CV" + engine->SoftwareVersion();
        stamping->CFDIBusinessEntityID =
            number(engine->DlookupValue("CFDIBusinessEntityID", "orgBusinessEntityCFD", "BusinessEntityID=?", own));
        stamping->DocumentTypeID = type;
        stamping->AllIDs = AllIDs;
        stamping->LogoEmpresa = Data().Dlookup("LogoEmpresa", "orgBusinessEntityCFD", "BusinessEntityID=?", own).text();
        const Variant onTest =
            engine->getValue(engine->DlookupValue("OnTest", "orgBusinessEntityCFD", "BusinessEntityID=?", own));
        stamping->TestMode = onTest.isNumeric() && onTest.toDouble() != 0;  // a flag: -1 or 1 is on
        stamping->ShowProgress = true;
        stamping->BeforeBuild = refreshComplement;
        // The stamping module leaves refusals to the caller only when an outcome was passed in.
        stamping->OutcomeToCaller = outcome != nullptr;
        const bool stamped = stamping->Timbrar();
        // Filled even when stamping failed, because the box decision below reads it.
        if (outcome) *outcome = StampOutcome{stamping->Stamped, stamping->Refused, stamping->Stopped};
        if (stamped) return true;
        // One box per failure: a stamping module that said why, or a caller told of each
        // document refused, needs no second one.
        if (!stamping->FailureShown && (!outcome || (outcome->refused.isEmpty() && outcome->stopped.DocumentID == 0)))
            corvane::Boxes::MsgBox("Error al momento de timbrar", corvane::vb::Information, "Timbrado con Varkon");
        return false;
    });
}

}  // namespace transport
