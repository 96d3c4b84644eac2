#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QSqlDatabase>

#include "BoxService.h"

namespace corvane::FileDialogs {

namespace {

// Icons and types from the name alone: the stock provider asks the type database, which
// reads a file whose name does not settle its type (a database's "-wal" and "-shm").
class NameOnlyIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Carpeta");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix.toUpper();
    }
};

enum class Kind { Open, Save, Folder };

QString run(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters, Kind kind,
            const QString& suggested = QString()) {
    NameOnlyIcons icons;  // outlives the dialog, whose model uses it to the end
    QFileDialog dialog(owner, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    if (kind == Kind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(kind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (kind == Kind::Save) dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (!suggested.isEmpty()) dialog.selectFile(suggested);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

// Whether the file is one of a database this process has open, or one of its journals:
// reading it (what the caller of a file dialog does with the file) would drop the locks.
bool databaseFile(const QString& path) {
    const QString chosen = QFileInfo(path).canonicalFilePath();
    if (chosen.isEmpty()) return false;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const QString file = db.isOpen() ? QFileInfo(db.databaseName()).canonicalFilePath() : QString();
        if (file.isEmpty()) continue;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (chosen == file + QLatin1String(suffix)) return true;
    }
    return false;
}

}  // namespace

QString OpenFile(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters) {
    for (;;) {
        const QString chosen = run(owner, title, folder, filters, Kind::Open);
        if (chosen.isEmpty() || !databaseFile(chosen)) return chosen;
        Boxes::MsgBox("«" + QFileInfo(chosen).fileName() +
                          "» es de la base de datos que el programa tiene abierta y no se puede abrir aquí. "
                          "Elija otro archivo.",
                      vb::Exclamation, title);
    }
}

QString SaveFile(QWidget* owner, const QString& title, const QString& suggested, const QStringList& filters) {
    for (;;) {
        const QString chosen =
            run(owner, title, QFileInfo(suggested).absolutePath(), filters, Kind::Save, QFileInfo(suggested).fileName());
        if (chosen.isEmpty() || !databaseFile(chosen)) return chosen;
        Boxes::MsgBox("«" + QFileInfo(chosen).fileName() +
                          "» es de la base de datos que el programa tiene abierta y no se puede escribir aquí. "
                          "Elija otro archivo.",
                      vb::Exclamation, title);
    }
}

QString Folder(QWidget* owner, const QString& title, const QString& folder) {
    return run(owner, title, folder, {}, Kind::Folder);
}

}  // namespace corvane::FileDialogs
