#include "CfdiStamping.h"

#include <algorithm>
#include <exception>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "BoxService.h"
#include "RowRules.h"
#include "FileDialogs.h"
#include "CfdiComprobante.h"
#include "CompanyData.h"
#include "CorvaneLib.h"
#include "IssuedCfdi.h"
#include "ObjectRegistry.h"
#include "TextFileViewer.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Timbrado");
const QString kStampTitle = QStringLiteral("CFDI timbrado");

QList<int32_t> idList(const QString& text) {
    static const QRegularExpression number("^\\s*[0-9]{1,9}\\s*$");
    QList<int32_t> ids;
    for (const QString& piece : text.split(',')) {
        if (!number.match(piece).hasMatch())
            throw RuntimeError(RuntimeError::InvalidProcedureCall, "La lista de documentos no es válida: " + text);
        ids << piece.trimmed().toInt();
    }
    return ids;
}

// Refused inside the stamping's transaction: two sessions pressing "Timbrar" at once make
// one CFDI of a document.
// A document of an issued CFDI listed from its file (one stamped elsewhere, registered
// from the company's folder) has its CFDI too, though this database never stamped it.
void refuseStamped(DataLayer& dl, int32_t documentId) {
    if (const QString refusal = StampedRefusal(dl, documentId); !refusal.isEmpty())
        throw RuntimeError(RuntimeError::InvalidProcedureCall, refusal);
}

// The folders of stamped files this database may have written into.
QList<QDir> processedFolders(CorvaneLib& engine) {
    QList<QDir> folders{QDir(CfdiStamping::OutputFolder())};
    const QString own = IssuedCfdi::Folder(engine);
    if (!own.isEmpty()) folders.prepend(QDir(QDir(QDir::fromNativeSeparators(own)).filePath("Procesado")));
    // And those it stamped into before the company's folder changed.
    for (const QDir& listed : IssuedCfdi::StampFolders(*engine.dataLayer()))
        if (!folders.contains(listed)) folders << listed;
    return folders;
}

// After the stamp, committed or not: its key is forgotten once none of its files is
// pending. A failure here loses nothing: a key whose files are settled is only never used
// again, and one whose file is still pending is forgotten when a settling gives it its name.
void forgetStamp(DataLayer& dl, const IssuedCfdi::PendingStamp& stamp) {
    try {
        IssuedCfdi::EndStamp(dl, stamp);
    } catch (const std::exception& e) {
        qWarning("Timbrado: %s", e.what());
    }
}

// "el RFC, el régimen fiscal y el código postal..."
QString listed(const QStringList& items) {
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(", ") + " y " + items.last();
}

// The folder of the stamped files in the system's file manager or, when there is none,
// in the program's own file chooser, whose chosen file is shown.
void openStampedFolder(const QString& folder);

void chooseInFolder(const QString& folder) {
    const QString chosen = FileDialogs::OpenFile(nullptr, "CFDI emitidos - " + QDir::toNativeSeparators(folder), folder,
                                                  {"CFDI (*.xml)"});
    // Any file of the folder: nothing says it is a stamp.
    if (!chosen.isEmpty()) ShowTextFile(chosen, nullptr, "Archivo", openStampedFolder);
}

void openStampedFolder(const QString& folder) {
    if (!OpenWithDesktop(folder, [folder] { chooseInFolder(folder); })) chooseInFolder(folder);
}

// Each file is named as it is: a file that could not take its final name yet is named by
// its pending one, and the user told when it takes the other; and so are the pending files
// of the folder that the stamp left where they are (`leftNote`). Each document of the list
// that was refused is named in the same box, with why.
void tellStamped(const QStringList& written, const QString& leftNote, const QList<StampingModule::Refusal>& refused,
                 qsizetype listed) {
    QString note;
    if (std::any_of(written.begin(), written.end(), [](const QString& path) { return IssuedCfdi::IsPendingName(path); }))
        note = QString::fromUtf8("\n\nEl archivo con nombre provisional («.pendiente») recibe su nombre definitivo la "
                                 "próxima vez que se timbre o se inicie el programa.");
    if (!leftNote.isEmpty()) note += "\n\n" + leftNote;
    QStringList refusals;
    for (const StampingModule::Refusal& r : refused) refusals << QString::fromUtf8("Documento %1: %2").arg(r.DocumentID).arg(r.Reason);
    if (!refusals.isEmpty()) note += QString::fromUtf8("\n\nNo se timbraron:\n") + refusals.join('\n');
    if (written.isEmpty()) {
        Boxes::MsgBox(QString::fromUtf8("No se timbró ninguno de los %1 documentos.").arg(listed) + note, vb::Exclamation, kTitle);
        return;
    }
    if (written.size() == 1 && listed == 1) {
        const QString text =
            QString::fromUtf8("El documento se timbró en modo de prueba (sin validez fiscal).\n\nArchivo: %1")
                .arg(QDir::toNativeSeparators(written.first())) +
            note;
        const int answer = Boxes::MsgBoxButtons(text, {"Ver archivo", "Abrir carpeta", "Aceptar"}, vb::Information, kTitle);
        if (answer == 1) CfdiStamping::Presenter()(written.first(), false, {}, kStampTitle);
        if (answer == 2) CfdiStamping::Presenter()(QFileInfo(written.first()).absolutePath(), true, {}, QString());
        return;
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(written.first()).absolutePath());
    QStringList names;
    for (const QString& path : written) names << QFileInfo(path).fileName();
    const QString count = written.size() == listed ? QString::number(written.size())
                                                   : QString::fromUtf8("%1 de %2").arg(written.size()).arg(listed);
    const QString text = QString::fromUtf8("Se timbraron %1 documentos en modo de prueba (sin validez fiscal).\n\n"
                                           "Archivos en %2:\n%3")
                             .arg(count, folder, names.join('\n')) +
                         note;
    if (Boxes::MsgBoxButtons(text, {"Abrir carpeta", "Aceptar"}, refused.isEmpty() ? vb::Information : vb::Exclamation,
                             kTitle) == 1)
        CfdiStamping::Presenter()(QFileInfo(written.first()).absolutePath(), true, {}, QString());
}

}  // namespace

QString CfdiStamping::DefaultFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.corvane";
    return QDir(dir).filePath("CFDI");
}

QString CfdiStamping::OutputFolder() { return QDir(DefaultFolder()).filePath("Procesado"); }

QString CfdiStamping::OutputFile(int32_t documentId) {
    return QDir(OutputFolder()).filePath(QString("CFDI_%1.xml").arg(documentId));
}

std::function<void(const QString&, bool, const QByteArray&, const QString&)>& CfdiStamping::Presenter() {
    static std::function<void(const QString&, bool, const QByteArray&, const QString&)> presenter =
        [](const QString& path, bool folder, const QByteArray& content, const QString& title) {
            if (folder) openStampedFolder(path);
            else if (!content.isEmpty()) ShowFileContent(path, content, nullptr, title, openStampedFolder);
            else ShowTextFile(path, nullptr, title, openStampedFolder);
        };
    return presenter;
}

bool CfdiStamping::Timbrar() {
    // Every way this fails shows its reason: a refusal's box, or the error's under the guard.
    FailureShown = false;
    Stamped.clear();
    Refused.clear();
    Stopped = {};
    bool finished = false;  // the list went through, its outcome shown here unless the caller tells it
    const bool stamped = Guarded(kTitle, false, [&]() -> bool {
        if (!engine_) throw RuntimeError(91, "Object variable or With block variable not set");
        if (!TestMode) {
            Boxes::MsgBox(QString::fromUtf8("Esta instalación sólo timbra en modo de prueba: el timbrado real requiere "
                                            "el módulo de timbrado del sistema y un proveedor de certificación."),
                          vb::Information, kTitle);
            return false;
        }
        DataLayer& dl = *engine_->dataLayer();
        const int32_t issuer = CFDIBusinessEntityID > 0 ? CFDIBusinessEntityID : engine_->OwnedBusinessEntityID();
        const CompanyData::Company emisor = CompanyData::Load(dl, issuer);
        QStringList missing;
        for (const CompanyData::Problem& p : CompanyData::Check(dl, emisor)) missing << p.phrase;
        if (!missing.isEmpty()) {
            Boxes::MsgBox(QString::fromUtf8("No se puede timbrar: a los datos de la empresa que emite el CFDI les falta %1.\n\n"
                                            "Captúrelos en la ventana «Empresa» (botón «Empresa» de la ventana principal).")
                              .arg(listed(missing)),
                          vb::Exclamation, kTitle);
            return false;
        }

        const QList<int32_t> ids = idList(AllIDs);
        QString issued = IssuedCfdi::Folder(*engine_);
        const bool ownFolder = !issued.isEmpty();
        if (!ownFolder) issued = DefaultFolder();
        const QDir processed(QDir(issued).filePath("Procesado"));
        IssuedCfdi::MakeStampFolder(processed);
        struct Written {
            QString pending;
            int32_t row = 0;  // its issued-CFDI row
            int32_t id = 0;   // its document
        };
        QList<Written> written;
        IssuedCfdi::Settling settled;
        // Committed before any file is written: what proves which pending files this
        // database wrote, and not a copy of it.
        const IssuedCfdi::PendingStamp stamp = IssuedCfdi::BeginStamp(dl, processed);
        int32_t writing = 0;  // the document whose file and rows are being written
        // Not recorded as stamped: no file says otherwise.
        const auto undo = [&] {
            for (const Written& w : written) QFile::remove(processed.filePath(w.pending));
            forgetStamp(dl, stamp);
        };
        try {
            // Under the write lock from here to the commit: what is checked, read and
            // written is what no other session is stamping or changing meanwhile.
            TransactionScope tx(dl);
            settled = IssuedCfdi::SettlePending(dl, processed);
            // Every CFDI is built before anything is written, each document on its own: one
            // that cannot be stamped is refused alone, with its reason, and what was stored
            // for it meanwhile undone.
            struct Cfdi {
                int32_t id;
                QString text;
                CfdiResumen resumen;
            };
            QList<Cfdi> cfdis;
            std::exception_ptr firstRefusal;
            for (int32_t id : ids) {
                TransactionScope one(dl);
                try {
                    refuseStamped(dl, id);
                    if (BeforeBuild) BeforeBuild(id);
                    Cfdi c{id, {}, {}};
                    c.text = CfdiComprobante::Build(*engine_, id, emisor, &c.resumen);
                    one.Commit();
                    cfdis << c;
                } catch (const StorageError&) {
                    throw;  // the disk, not the document: nothing of the list is stamped
                } catch (const BusyError&) {
                    throw;
                } catch (const RuntimeError& e) {
                    Refused << Refusal{id, e.Description()};
                    if (!firstRefusal) firstRefusal = std::current_exception();
                }
            }
            // A single document refused is told as before, by the guard's box.
            if (ids.size() == 1 && firstRefusal && !OutcomeToCaller) std::rethrow_exception(firstRefusal);
            if (!ownFolder && !cfdis.isEmpty()) IssuedCfdi::SetFolder(*engine_, QDir::toNativeSeparators(issued));
            for (const Cfdi& c : cfdis) {
                writing = c.id;
                const QString name = IssuedCfdi::FreeName(dl, processed, c.id);
                const QByteArray content = c.text.toUtf8();
                // On the disk whole before anything says the document is stamped.
                written << Written{IssuedCfdi::WritePending(dl, stamp, processed, name, content), 0, c.id};
                // The stamp is the document's record too: claimed as any writer claims it.
                ClaimRow(dl, "docDocument", c.id);
                if (dl.ExecuteNonQuery("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=?", {Variant(c.id)}) == 0)
                    dl.ExecuteNonQuery("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {Variant(c.id)});
                written.last().row = IssuedCfdi::ListStamp(*engine_, c.id, processed, name, c.resumen, content);
                IssuedCfdi::RecordPending(dl, stamp, written.last().pending, content, written.last().row);
            }
            writing = 0;
            tx.Commit();
        } catch (const std::exception& e) {
            undo();
            if (writing == 0) throw;
            // The list stopped at that document: a caller that names its documents its own
            // way tells it among them.
            Stopped = {writing, ErrorDescription(e)};
            if (!OutcomeToCaller) throw;
            finished = true;
            return false;
        } catch (...) {
            undo();
            throw;
        }
        // Committed: the files take the names the list of issued CFDIs gives them. One
        // that cannot yet keeps its pending name until the next start or stamp settles it;
        // the user is told each file's name as it is.
        QStringList paths;
        for (const Written& w : written) paths << IssuedCfdi::GiveFinalName(dl, processed, w.pending, w.row);
        // And the files the settling found take their names, now that nothing it decided
        // can be rolled back.
        IssuedCfdi::CompleteSettling(dl, settled);
        forgetStamp(dl, stamp);
        for (const Written& w : written) Stamped << w.id;
        // One box for the list: the files stamped and each document refused, with why.
        if (!OutcomeToCaller)
            tellStamped(paths, IssuedCfdi::LeftPendingNote(processed, settled.left), Refused, ids.size());
        finished = true;
        return Refused.isEmpty();
    });
    // A failure of the whole list is told by its box (the guard's, or the company data's).
    FailureShown = !stamped && (!finished || !OutcomeToCaller);
    return stamped;
}

void CfdiStamping::SettleLeftovers(CorvaneLib& engine) {
    DataLayer& dl = *engine.dataLayer();
    QList<QDir> folders = processedFolders(engine);
    // A start with nothing to settle takes no write lock.
    folders.removeIf([&](const QDir& folder) { return !IssuedCfdi::HasPending(dl, folder); });
    if (folders.isEmpty()) return;
    QStringList notes;
    QList<IssuedCfdi::Settling> settlings;
    {
        TransactionScope tx(dl);
        for (const QDir& folder : folders) settlings << IssuedCfdi::SettlePending(dl, folder);
        tx.Commit();
    }
    // Renamed and removed once what decided it is committed.
    for (const IssuedCfdi::Settling& s : settlings) {
        IssuedCfdi::CompleteSettling(dl, s);
        notes << IssuedCfdi::LeftPendingNote(QDir(s.folder), s.left);
    }
    // Told where a start tells what it settled: in the log.
    for (const QString& note : notes)
        if (!note.isEmpty()) qWarning("%s", qUtf8Printable(note));
}

namespace {
Registrar cfdi3("CFDI3.clsMain", [] { return std::make_shared<CfdiStamping>(); });
}  // namespace

}  // namespace corvane
