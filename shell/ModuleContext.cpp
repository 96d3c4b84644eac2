/*
 * Gives shared code its plug-in's engine and data layer, failing with error 91 when either is
 * missing, so every mark query below goes through that check first. A mark is released by setting
 * UserID and UserSessionID to Null on rows held by this user under this session or under no
 * session. The loaded-window list keeps guarded pointers and drops destroyed windows whenever it
 * is read, so counts and lists never include a deleted form.
 */
#include "ModuleContext.h"

#include "ObjectRegistry.h"

namespace transport {

void ThrowObjectNotSet() { throw corvane::RuntimeError(91, "Object variable or With block variable not set"); }

corvane::CorvaneLib* ModuleContext::Engine() const {
    // Checked here so Data() and every caller fail with the same error rather than dereferencing
    // null.
    if (!engine_) ThrowObjectNotSet();
    return engine_;
}

corvane::DataLayer& ModuleContext::Data() const {
    corvane::DataLayer* dl = Engine()->dataLayer();
    // An engine without a data layer gives the same error.
    if (!dl) ThrowObjectNotSet();
    return *dl;
}

namespace {
// Marks of this user held by this session or by none.
const QString kOwnMark = QStringLiteral("UserID=? AND (UserSessionID IS NULL OR UserSessionID=?)");
}  // namespace

void ModuleContext::ReleaseRecordMark(int32_t id) const {
    corvane::DataLayer& dl = Data();
    // Parameters bind in order: user ID and session ID for the mark filter, then the record key. A
    // record marked by another user or another session yields no row and is left alone.
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM " + constants.tableName + " WHERE " + kOwnMark + " AND " + constants.primaryKey +
                            "=?",
                        false,
                        {corvane::Variant(int32_t(Engine()->UserID())), corvane::Variant(int32_t(Engine()->SessionID())),
                         corvane::Variant(id)});
    // No row means the mark is not this session's or the record is gone, and nothing is written.
    if (!rs->Eof()) {
        rs->Fields("UserID") = corvane::Variant::Null();
        rs->Fields("UserSessionID") = corvane::Variant::Null();
        rs->Update();
    }
    // Disposed whether or not a row was updated.
    dl.Dispose(rs);
}

void ModuleContext::ReleaseSessionMarks() const {
    // One statement clears every such mark in the table; marks of other users or other sessions
    // stay.
    Data().ExecuteNonQuery("UPDATE " + constants.tableName + " SET UserID=Null, UserSessionID=Null WHERE " + kOwnMark,
                           {corvane::Variant(int32_t(Engine()->UserID())),
                            corvane::Variant(int32_t(Engine()->SessionID()))});
}

ModuleContext& ContextOfModule(const QString& module) {
    // Looked up by name, e.g. module "Transport" gives "Transport.ModuleContext".
    auto context = corvane::ObjectRegistry::CreateAs<ModuleContext>(module + ".ModuleContext");
    if (!context) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    return *context;  // the plug-in keeps it alive
}

void LoadedForms::Add(QWidget* form) {
    // Null and already-listed windows are ignored; the check goes through All() so dead entries
    // are pruned first.
    if (form && !All().contains(form)) forms_.append(form);
}

void LoadedForms::Remove(QWidget* form) {
    // Also drops entries whose window was destroyed.
    forms_.removeIf([form](const QPointer<QWidget>& p) { return p.isNull() || p.data() == form; });
}

// Counts through All(), so destroyed windows are not counted.
int LoadedForms::Count() const { return static_cast<int>(All().size()); }

QList<QWidget*> LoadedForms::All() const {
    // Pruning inside a const reader is why forms_ is mutable.
    forms_.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    QList<QWidget*> out;
    for (const auto& p : forms_) out << p.data();
    return out;
}

}  // namespace transport
