/*
 * Every file dialog goes through run, which builds one modal, non-native QFileDialog set up by
 * Kind and lists files through an icon provider that judges only by name. OpenFile and SaveFile
 * call run in a loop: a chosen path that DatabaseFiles::OfOpenDatabase claims gets a warning box
 * and the dialog again, until the clerk picks another file or cancels. Folder shows the dialog
 * once and applies no such check.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include "BoxService.h"
#include "DatabaseFiles.h"

namespace corvane::FileDialogs {

namespace {

// Icons and types from the name alone: the stock provider asks the type database, which
// reads a file whose name does not settle its type (a database's "-wal" and "-shm").
class NameOnlyIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    // The using declaration keeps the base icon(IconType) overload visible beside this override,
    // so the stock folder or file icon comes from isDir alone.
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Carpeta");
        const QString suffix = info.suffix();
        // A file without a suffix is plain "Archivo", and "data.db" shows as "Archivo DB".
        return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix.toUpper();
    }
};

enum class Kind { Open, Save, Folder };

QString run(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters, Kind kind,
            const QString& suggested = QString()) {
    NameOnlyIcons icons;  // outlives the dialog, whose model uses it to the end
    QFileDialog dialog(owner, title, folder);
    // Only the widget-based dialog uses the icon provider set next; the platform's own dialog
    // would ignore it.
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
    // A cancel and an accept with nothing selected both return the empty path that callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

QString OpenFile(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters) {
    for (;;) {
        const QString chosen = run(owner, title, folder, filters, Kind::Open);
        // An empty path (a cancel) leaves the loop at once, and the refusal box carries the
        // dialog's title.
        if (chosen.isEmpty() || !DatabaseFiles::OfOpenDatabase(chosen)) return chosen;
        Boxes::MsgBox(DatabaseFiles::Refusal(chosen, false) + " Elija otro archivo.", vb::Exclamation, title);
    }
}

QString SaveFile(QWidget* owner, const QString& title, const QString& suggested, const QStringList& filters) {
    for (;;) {
        // The suggested path is split: its folder is where the dialog opens, and its name is
        // preselected unless it is empty.
        const QString chosen =
            run(owner, title, QFileInfo(suggested).absolutePath(), filters, Kind::Save, QFileInfo(suggested).fileName());
        if (chosen.isEmpty() || !DatabaseFiles::OfOpenDatabase(chosen)) return chosen;
        Boxes::MsgBox(DatabaseFiles::Refusal(chosen, true) + " Elija otro archivo.", vb::Exclamation, title);
    }
}

QString Folder(QWidget* owner, const QString& title, const QString& folder) {
    return run(owner, title, folder, {}, Kind::Folder);
}

}  // namespace corvane::FileDialogs
