// What a window, the host's list or one of the host's record windows does to a stored
// record beside saving it through its panels: deleting it, writing it from a record window,
// and freeing its mark. Each is checked against the record's mark and version under the
// write lock, as a waybill's save is.
#include "BoxService.h"
#include "HostEngine.h"
#include "HostedWindow.h"
#include "RowRules.h"

namespace corvane {

namespace {

bool blank(const Variant& v) { return v.isNull() || v.isEmpty(); }

const QString kNewerVersion = QStringLiteral(
    "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se eliminó: cierre la "
    "ventana y vuelva a abrir el registro para ver lo guardado.");

// Why a record is not deleted because its document is stamped, naming the CFDI: a waybill,
// or the document itself. Empty for any other record.
QString stampedRefusal(DataLayer& dl, const QString& table, int id) {
    const int32_t document = DocumentOfRecord(dl, table, id);
    if (!DocumentStamped(dl, document)) return QString();
    const bool isDocument = document == id && table.compare("docDocument", Qt::CaseInsensitive) == 0;
    const QString what = (isDocument ? QStringLiteral("El documento %1") : QStringLiteral("La carta porte %1")).arg(id);
    const QString file = dl.ExecuteScalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is "
                                          "Null ORDER BY DocSATID DESC",
                                          {Variant(document)})
                             .text();
    const QString cfdi = file.isEmpty() ? QStringLiteral("el CFDI del documento %1").arg(document)
                                        : QStringLiteral("CFDI «%1» del documento %2").arg(file).arg(document);
    if (isDocument)
        return what + QStringLiteral(" está timbrado (%1): no se elimina, para que siga diciendo lo que dice su CFDI.")
                          .arg(cfdi);
    return what + QStringLiteral(" es de un documento ya timbrado (%1): no se elimina, para que el CFDI no se quede sin "
                                 "su carta porte.")
                      .arg(cfdi);
}

// Why the company that issues the CFDIs is not deleted: every new document is made and
// stamped in its name, and no window chooses another issuer or brings a deleted one back.
// Empty for any other record.
QString issuingCompanyRefusal(DataLayer& dl, const QString& table, int id) {
    if (table.compare("orgBusinessEntity", Qt::CaseInsensitive) != 0 ||
        !dl.TableColumns(table).contains("IsOwned", Qt::CaseInsensitive))
        return QString();
    const Variant name = dl.ExecuteScalar(
        "SELECT IFNULL(OfficialName, '') FROM orgBusinessEntity WHERE BusinessEntityID=? AND IFNULL(IsOwned, 0)<>0",
        {Variant(int32_t(id))});
    if (name.isNull()) return QString();
    return QStringLiteral("La empresa %1 («%2») es la que emite los CFDI (sus datos se editan en «Empresa»): no se "
                          "elimina, porque sin ella no se podría hacer ni timbrar ningún documento.")
        .arg(id)
        .arg(name.text());
}

}  // namespace

QString HostEngine::DeleteRefusal(const QString& table, const QString& key, int id, const HostedWindow* window,
                                  const QString& name) {
    const QStringList cols = dl_->TableColumns(table);
    if (!cols.contains(key, Qt::CaseInsensitive)) return name + " no se puede eliminar aquí.";
    const bool marks = markedTables().contains(table, Qt::CaseInsensitive);
    const bool versions = marks && cols.contains("RowVersion", Qt::CaseInsensitive);
    const bool soft = cols.contains("DeletedOn", Qt::CaseInsensitive);
    // The names come from the module's constants, checked against the schema above.
    QString refusal;
    RecordsetPtr rs = dl_->GetRecordset("SELECT * FROM [" + table + "] WHERE [" + key + "]=?", true, {Variant(int32_t(id))});
    if (rs->Eof()) {
        refusal = name + " ya no existe.";
    } else if (soft && !blank(rs->Value("DeletedOn"))) {
        refusal = name + " ya estaba eliminado.";
    } else if (marks && heldElsewhere(rs->Value("UserID"), rs->Value("UserSessionID"))) {
        refusal = name + " está " + holderText(rs->Value("UserID")) + ": no se eliminó.";
    } else if (versions && window && window->VersionOfID == id &&
               static_cast<qint64>(rs->Value("RowVersion").toDouble()) != window->LoadedVersion) {
        refusal = kNewerVersion;
    }
    dl_->Dispose(rs);
    if (refusal.isEmpty()) refusal = stampedRefusal(*dl_, table, id);
    if (refusal.isEmpty()) refusal = issuingCompanyRefusal(*dl_, table, id);
    // A window of this session would be left showing, and able to save into, a record
    // deleted under it: the clerk closes it first.
    if (const HostedWindow* open = refusal.isEmpty() ? windowWithRecord(table, id, window) : nullptr)
        refusal = QStringLiteral("%1 está abierto %2 de esta sesión («%3»): no se eliminó. Cierre esa ventana y vuelva "
                                 "a eliminarlo.")
                      .arg(name, window ? QStringLiteral("también en otra ventana") : QStringLiteral("en una ventana"),
                           open->ModuleName);
    return refusal;
}

HostedWindow* HostEngine::windowWithRecord(const QString& table, int id, const HostedWindow* except) {
    for (const QPointer<QWidget>& widget : recordWindows_) {
        auto* w = dynamic_cast<HostedWindow*>(widget.data());
        if (w && w != except && w->ID == id && w->TableName.compare(table, Qt::CaseInsensitive) == 0) return w;
    }
    return nullptr;
}

QString HostEngine::DeleteRecord(const QString& table, const QString& key, int id, const HostedWindow* window,
                                 const QString& name) {
    TransactionScope tx(*dl_);
    // Asked again under the write lock: the answer read before the question may be old.
    if (const QString refusal = DeleteRefusal(table, key, id, window, name); !refusal.isEmpty())
        return refusal;  // the scope rolls back
    const QStringList cols = dl_->TableColumns(table);
    const bool marks = markedTables().contains(table, Qt::CaseInsensitive);
    const bool versions = marks && cols.contains("RowVersion", Qt::CaseInsensitive);
    const bool soft = cols.contains("DeletedOn", Qt::CaseInsensitive);
    const QString where = " WHERE [" + key + "]=?";
    const Variant rid = Variant(int32_t(id));
    if (soft)
        dl_->ExecuteNonQuery("UPDATE [" + table + "] SET DeletedOn=GetDate(), DeletedBy=?" +
                                 (versions ? ", RowVersion=RowVersion+1" : "") +
                                 (marks ? ", UserID=Null, UserSessionID=Null" : "") + where,
                             {Variant(int32_t(userId_)), rid});
    else
        dl_->ExecuteNonQuery("DELETE FROM [" + table + "]" + where, {rid});
    tx.Commit();
    return QString();
}

std::optional<qint64> HostEngine::RecordWritten(HostedWindow& w) {
    if (w.ID > 0 && markedTables().contains(w.TableName, Qt::CaseInsensitive) &&
        dl_->TableColumns(w.TableName).contains(w.PrimaryKey, Qt::CaseInsensitive))
        dl_->ExecuteNonQuery("UPDATE [" + w.TableName + "] SET UserID=?, UserSessionID=? WHERE [" + w.PrimaryKey +
                                 "]=? AND UserID is Null",
                             {Variant(int32_t(userId_)), Variant(int32_t(sessionId_)), Variant(int32_t(w.ID))});
    return nextVersion(w);
}

void HostEngine::ReleaseOwnMark(const QString& table, const QString& key, int id) {
    if (id <= 0 || sessionId_ <= 0 || !markedTables().contains(table, Qt::CaseInsensitive) ||
        !dl_->TableColumns(table).contains(key, Qt::CaseInsensitive))
        return;
    dl_->ExecuteNonQuery("UPDATE [" + table + "] SET UserID=Null, UserSessionID=Null WHERE [" + key +
                             "]=? AND UserSessionID=?",
                         {Variant(int32_t(id)), Variant(int32_t(sessionId_))});
}

}  // namespace corvane
