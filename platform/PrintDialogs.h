#pragma once
// The print preview and the print dialog of the program, in place of Qt's: Qt's print
// dialog carries a file-name box that completes over the file system and a button to
// Qt's stock file dialog, which open the files of the folders they list and so drop the
// database's locks (see FileDialogs). These show no file-system widget; a PDF file is
// named afterwards through FileDialogs (Printing's PdfFileChooser).
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;

namespace corvane::PrintDialogs {

// What the print dialog was answered.
struct Choice {
    QString printer;  // empty for a PDF file
    int copies = 1;
    int fromPage = 0, toPage = 0;  // 0 and 0: every page
};

// "Imprimir": one of the installed printers (`preferred` first chosen) or a PDF file, the
// copies and the pages. Nothing when cancelled.
std::optional<Choice> Ask(const QStringList& printers, const QString& preferred);

// "Vista Previa": the pages `paint` draws on `printer`, with pages, zoom and orientation
// to move through; its "Imprimir" calls `print` with the orientation chosen, and the
// preview closes when that printed.
void Preview(const QString& title, QPrinter& printer, const std::function<void(QPrinter*)>& paint,
             const std::function<bool(QPageLayout::Orientation)>& print);

}  // namespace corvane::PrintDialogs
