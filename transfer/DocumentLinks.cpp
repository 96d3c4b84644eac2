#include "DocumentLinks.h"

#include <QInputDialog>
#include <QRegularExpression>

#include "BoxService.h"
#include "HostServices.h"
#include "ModuleEngine.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "ReconcileRows.h"

namespace transport {

using corvane::Variant;

namespace {

ModuleChooserFn& Chooser() {
    static ModuleChooserFn chooser = [](const QList<int32_t>& ids, const QStringList& names) -> int32_t {
        bool ok = false;
        const QString picked =
            QInputDialog::getItem(nullptr, "Módulos", "Seleccione el módulo del documento:", names, 0, false, &ok);
        const int at = names.indexOf(picked);
        return ok && at >= 0 ? ids.at(at) : 0;
    };
    return chooser;
}

template <class T>
std::shared_ptr<T> Create(const QString& progId) {
    auto object = corvane::ObjectRegistry::CreateAs<T>(progId);
    if (!object) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    return object;
}

// The identifiers of a list such as "12,15"; an empty list for anything else.
QList<int32_t> IdList(const QString& text) {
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
    Q_UNUSED(ParameterCaption);
    return corvane::Guarded("GetCopyToModuleID", int32_t(0), [&]() -> int32_t {
        corvane::CorvaneLib* engine = Engine();
        if (ModuleID != 0) {
            const int32_t configured = engine->getValue(engine->getModuleParameter(ModuleID, ParameterKey)).toLong();
            if (configured > 0) return configured;
        }
        QList<int32_t> ids;
        QStringList names;
        {
            corvane::RecordsetPtr rs = Data().GetRecordset(
                "SELECT p.ModuleID, m.ModuleName FROM vwQELDocumentMainParameters p LEFT JOIN engModule m ON "
                "m.ModuleID = p.ModuleID WHERE p.DocumentTypeID=? AND p.DocRecipient=? ORDER BY p.ModuleID",
                true, {Variant(DocumentTypeID), Variant(DocRecipientID)});
            for (; !rs->Eof(); rs->MoveNext()) {
                ids << rs->Value("ModuleID").toLong();
                names << rs->Value("ModuleName").text();
            }
            Data().Dispose(rs);
        }
        if (ids.isEmpty()) return 0;
        if (ids.size() == 1) return ids.first();
        return Chooser()(ids, names);
    });
}

int32_t OpenDocument(int32_t DocumentID, int32_t ModuleID) {
    return corvane::Guarded("OpenDocument", int32_t(0), [&]() -> int32_t {
        corvane::CorvaneLib* engine = Engine();
        auto document = Create<corvane::ModuleMain>("Document.clsmain");
        document->SetCorvaneLib(engine);
        document->ModuleID = ModuleID > 0 ? ModuleID
                                          : reconcile::LookupId("ModuleID", "docDocument", "DocumentID=?",
                                                                {Variant(DocumentID)});
        document->OpenForm(DocumentID, Variant(int16_t(1)), true);
        if (DocumentID != 0) return DocumentID;
        return engine->getValue(document->Property("DocumentID")).toLong();
    });
}

int32_t OpenTransport(int32_t TransportID) {
    return corvane::Guarded("OpenTransport", int32_t(0), [&]() -> int32_t {
        auto transport = Create<corvane::ModuleMain>("Transport.clsmain");
        transport->SetCorvaneLib(Engine());
        transport->ModuleID = reconcile::LookupId("ModuleID", "engModule", "DeletedOn is Null and DLL='Transport'");
        transport->OpenForm(TransportID, Variant(int16_t(1)), false);
        return TransportID;
    });
}

bool TimbrarDocumentos(const QString& AllIDs) {
    return corvane::Guarded("Timbrar CFDI", false, [&]() -> bool {
        corvane::CorvaneLib* engine = Engine();
        // The list is checked to be identifiers and bound, never spliced into the criteria.
        const QList<int32_t> ids = IdList(AllIDs);
        QStringList marks;
        corvane::Params params;
        for (int32_t id : ids) {
            marks << "?";
            params.push_back(Variant(id));
        }
        const int32_t type =
            ids.isEmpty() ? 0
                          : reconcile::LookupId("DocumentTypeID", "docDocument",
                                                "DocumentID in(" + marks.join(',') + ")", params);
        if (engine->GetDefaultvalue("CFDI_DLL").text() != "CFDI3") return false;
        auto stamping = Create<corvane::StampingModule>("CFDI3.clsMain");
        stamping->SetCorvaneLib(engine);
        stamping->DocumentTypeID = type;
        stamping->AllIDs = AllIDs;
        stamping->ShowProgress = true;
        if (stamping->Timbrar()) return true;
        corvane::Boxes::MsgBox("Error al momento de timbrar", corvane::vb::Information, "Timbrado con Varkon");
        return false;
    });
}

}  // namespace transport
