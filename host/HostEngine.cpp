#include "HostEngine.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

#include "BoxService.h"
#include "CfdiStamping.h"
#include "HostDatabase.h"
#include "IssuedCfdi.h"
#include "ModuleInstaller.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "RowRules.h"

namespace corvane {

HostEngine::HostEngine(const QString& databasePath, int userId, HostDatabase::LargeCatalogues large)
    : dl_(std::make_unique<corvane::DataLayer>(databasePath)), userId_(userId) {
#ifdef Q_OS_UNIX
    // A write past the system's file-size limit then fails, and is reported like a full
    // disk, instead of the signal killing the process with its edits unsaved.
    ::signal(SIGXFSZ, SIG_IGN);
#endif
    HostDatabase::ApplySchema(*dl_, large);
    if (dl_->ExecuteScalar("SELECT COUNT(*) FROM engUser WHERE UserID=? AND DeletedOn is Null",
                           {Variant(int32_t(userId))})
            .toLong() == 0)
        throw UnknownUser(userId);
    const Variant group = dl_->Dlookup("GroupID", "engUser", "UserID=?", {Variant(int32_t(userId))});
    groupId_ = group.isNull() ? 0 : group.toLong();
    const Variant owned = dl_->ExecuteScalar(
        "SELECT BusinessEntityID FROM orgBusinessEntity WHERE IsOwned<>0 AND DeletedOn is Null ORDER BY BusinessEntityID");
    ownedBusinessEntityId_ = owned.isNull() ? 0 : owned.toLong();
    openSession();
    // Every writer of this database asks the marks before it writes a record (RowRules.h).
    SetMarkHolder(*dl_, [this](const QString& table, int32_t id) {
        return RecordHolder(table, RowRules::VersionedKey(table), id);
    });
    // Stamped files a stopped session left halfway are settled before anyone lists them.
    try {
        CfdiStamping::SettleLeftovers(*this);
    } catch (const std::exception& e) {
        qWarning("HostEngine: %s", e.what());
    }
}

HostEngine::~HostEngine() {
    SetMarkHolder(*dl_, {});
    // On error, go on: the marks of a session that could not close are released by the
    // next start on this computer, which finds its process gone.
    try {
        closeSession();
    } catch (const std::exception& e) {
        qWarning("HostEngine: la sesión no se cerró: %s", e.what());
    }
}

std::unique_ptr<HostEngine> HostEngine::Open(const QString& databasePath, int userId) {
    QString reason = HostDatabase::OpenProblem(databasePath);
    if (reason.isEmpty()) {
        try {
            return std::make_unique<HostEngine>(databasePath, userId);
        } catch (const ForeignSqliteError& e) {
            // Not the file's fault, nor any file's: the program cannot run with this Qt.
            Boxes::MsgBox(e.Description(), vb::Critical, "Corvane");
            return nullptr;
        } catch (const UnknownUser&) {
            Boxes::MsgBox("No hay un usuario número " + QString::number(userId) + " en la base de datos «" +
                              QDir::toNativeSeparators(databasePath) +
                              "». Inicie el programa con --user y el número de un usuario registrado.",
                          vb::Critical, "Corvane");
            return nullptr;
        } catch (const std::exception& e) {
            // Nothing of the clerk's was being saved: the box says what did not happen.
            reason = InPlaceOfNothingSaved(ErrorDescription(e), QStringLiteral("el programa no se inició"));
        }
    }
    Boxes::MsgBox(HostDatabase::OpenErrorMessage(databasePath, reason), vb::Critical, "Corvane");
    return nullptr;
}

std::shared_ptr<ModuleMain> HostEngine::LoadModule(int moduleId, QWidget* nucleus) {
    if (auto m = modules_.value(moduleId)) return m;
    const QString dll = dl_->Dlookup("DLL", "engModule", "ModuleID=?", {Variant(int32_t(moduleId))}).text();
    if (dll.isEmpty()) return nullptr;
    auto m = ObjectRegistry::CreateAs<ModuleMain>(dll + ".clsMain");
    if (!m) return nullptr;
    m->ModuleID = moduleId;
    m->frmNucleus = nucleus;
    m->SetCorvaneLib(this);
    // The module's rows go in each time it is first loaded; applying them again
    // updates the rows they wrote before. Rows the host cannot apply are reported and
    // leave the tables as they were; the module still loads.
    GuardedRun("Instalar módulo " + dll, [&] {
        try {
            ApplySetupRows(*dl_, SetupRowsOf(*m), ProductID(), moduleId);
        } catch (const BusyError& e) {
            // Another process keeps the database (another start applying the same rows, or its
            // upgrade): they are applied at the next load. Nothing of the clerk's was at stake.
            qWarning("HostEngine: las filas del módulo %s quedan para la siguiente carga: %s", qPrintable(dll),
                     qPrintable(e.Description()));
        }
    });
    modules_.insert(moduleId, m);
    return m;
}

void HostEngine::BringStampsToFiles() {
    try {
        if (!IssuedCfdi::ProofDue(*dl_)) return;
        QList<int> modules;
        RecordsetPtr rs = dl_->GetRecordset("SELECT ModuleID FROM engModule WHERE DeletedOn is Null ORDER BY ModuleID");
        for (; !rs->Eof(); rs->MoveNext()) modules << int(rs->Value("ModuleID").toLong());
        dl_->Dispose(rs);
        QList<IssuedNote> notes;
        StampedRun run;
        run.level = IssuedCfdi::kProofLevel;
        for (int id : modules) {
            // A module this process cannot load keeps nothing of them that it could bring.
            std::shared_ptr<ModuleMain> m;
            try {
                m = LoadModule(id);
            } catch (const std::exception& e) {
                qWarning("HostEngine: el módulo %d no se cargó: %s", id, e.what());
            }
            if (m) notes += m->BringStampedToFiles(run);
            // What a module left (cancelled, or kept from it by another process) is the next
            // start's: the work stays due, and what it did is recorded done.
            if (run.left) return;
        }
        IssuedCfdi::BringToFiles(*dl_, notes, run.read);
    } catch (const std::exception& e) {
        // Still due: the next start does it again. An administrator learns now that it did not run.
        qWarning("HostEngine: los CFDI timbrados no se compararon con sus archivos: %s", e.what());
        GuardedRun("CFDI emitidos", [&] { IssuedCfdi::TellNotBrought(*this, ErrorDescription(e)); });
    }
}

void HostEngine::AddBCLToCollection(int moduleId, int id, const QString& libraryName, QWidget* window) {
    windows_.append({moduleId, id, libraryName, window});
}

void HostEngine::RemoveBCLFromCollection(QWidget* window) {
    windows_.removeIf([window](const OpenWindow& w) { return w.window == window || w.window.isNull(); });
    recordWindows_.removeIf([window](const QPointer<QWidget>& w) { return w == window || w.isNull(); });
}

void HostEngine::ArrangeDBNewDLLVersion(int productId, const QString& fileName, const QString& dllVersion) {
    dl_->ExecuteNonQuery("UPDATE engModule SET DLLVersion=? WHERE DLL=? AND (ProductID=? OR ProductID is Null)",
                         {Variant(dllVersion), Variant(fileName), Variant(int32_t(productId))});
}

}  // namespace corvane
