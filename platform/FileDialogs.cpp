#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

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

QString run(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters, bool folders) {
    NameOnlyIcons icons;  // outlives the dialog, whose model uses it to the end
    QFileDialog dialog(owner, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    if (folders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

QString OpenFile(QWidget* owner, const QString& title, const QString& folder, const QStringList& filters) {
    return run(owner, title, folder, filters, false);
}

QString Folder(QWidget* owner, const QString& title, const QString& folder) {
    return run(owner, title, folder, {}, true);
}

}  // namespace corvane::FileDialogs
