#include "Printing.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include "BoxService.h"
#include "DatabaseFiles.h"
#include "FileDialogs.h"
#include "PrintDialogs.h"

namespace corvane::Printing {

namespace {

QString suggestedPdfName(const QTextDocument& document) {
    QString name = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("-"));
    return (name.isEmpty() ? QStringLiteral("Documento") : name) + QStringLiteral(".pdf");
}

// The pages asked for, or all of them.
void setPages(QPrinter& printer, const PrintDialogs::Choice& choice) {
    if (choice.fromPage <= 0) return;
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(choice.fromPage, choice.toPage);
}

// The document kept as a PDF file, which the clerk prints or sends from elsewhere; its
// name is asked through the program's own file dialog.
bool printToPdf(QTextDocument& document, QPageLayout::Orientation orientation, const PrintDialogs::Choice& choice) {
    QString path = PdfFileChooser()(suggestedPdfName(document));
    if (path.trimmed().isEmpty()) return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    // The name as written, ".pdf" added: a file of the open database under it is refused
    // here too, where the file is written.
    if (DatabaseFiles::OfOpenDatabase(path)) {
        Boxes::MsgBox(DatabaseFiles::Refusal(path, true) + QString::fromUtf8(" No se escribió nada; imprima de nuevo y elija otro archivo."),
                      vb::Exclamation, "Imprimir");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(orientation);
    setPages(printer, choice);
    document.print(&printer);
    if (!QFileInfo(path).exists()) {
        Boxes::MsgBox(QString::fromUtf8("No se pudo escribir el archivo PDF «%1».").arg(QDir::toNativeSeparators(path)),
                      vb::Exclamation, "Imprimir");
        return false;
    }
    return true;
}

// "Imprimir", from a window or from the preview: the print dialog, then the printer or
// the PDF file chosen there.
bool printWithDialog(QTextDocument& document, QPageLayout::Orientation orientation) {
    const QStringList printers = InstalledPrinters()();
    if (printers.isEmpty()) {
        // With no printer the print dialog has nothing to offer: the document can still
        // be kept as a PDF file.
        if (Boxes::MsgBox(QString::fromUtf8("No hay ninguna impresora instalada. ¿Desea guardar el documento como "
                                            "archivo PDF?"),
                          vb::YesNo | vb::Question, "Imprimir") != vb::Yes)
            return false;
        return printToPdf(document, orientation, {});
    }
    if (!Boxes::Interactive()) return false;
    const std::optional<PrintDialogs::Choice> choice = PrintDialogs::Ask(printers, QPrinterInfo::defaultPrinterName());
    if (!choice) return false;
    if (choice->printer.isEmpty()) return printToPdf(document, orientation, *choice);
    QPrinter printer(QPrinterInfo::printerInfo(choice->printer), QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    printer.setCopyCount(choice->copies);
    setPages(printer, *choice);
    document.print(&printer);
    return true;
}

bool printOn(QTextDocument& document, int mode) {
    // Like the boxes, the print dialogs wait for a person only in the running host.
    if (mode == Preview) {
        if (!Boxes::Interactive()) return false;
        QPrinter printer(QPrinter::HighResolution);
        PrintDialogs::Preview(QString::fromUtf8("Vista Previa - ") + document.metaInformation(QTextDocument::DocumentTitle),
                              printer, [&document](QPrinter* p) { document.print(p); },
                              [&document](QPageLayout::Orientation o) { return printWithDialog(document, o); });
        return true;
    }
    if (mode == Dialog) return printWithDialog(document, QPageLayout::Portrait);
    if (InstalledPrinters()().isEmpty()) {
        Boxes::MsgBox(NoPrinterText(), vb::Information, "Imprimir");
        return false;
    }
    if (!Boxes::Interactive()) return false;
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::printerInfo(InstalledPrinters()().first())
                                                             : QPrinterInfo::defaultPrinter(),
                     QPrinter::HighResolution);
    document.print(&printer);
    return true;
}

}  // namespace

QString NoPrinterText() {
    return QString::fromUtf8("No hay ninguna impresora instalada: la impresión no está disponible aquí. "
                             "«Vista Previa» muestra el documento.");
}

std::function<QString(const QString&)>& PdfFileChooser() {
    static std::function<QString(const QString&)> chooser = [](const QString& suggested) {
        if (!Boxes::Interactive()) return QString();
        // The program's own dialog, which keeps the database's locks (see FileDialogs).
        return FileDialogs::SaveFile(nullptr, "Imprimir en archivo PDF", QDir::home().filePath(suggested),
                                     {"Archivos PDF (*.pdf)"});
    };
    return chooser;
}

std::function<QStringList()>& InstalledPrinters() {
    static std::function<QStringList()> printers = [] { return QPrinterInfo::availablePrinterNames(); };
    return printers;
}

bool PrintDocument(QTextDocument& document, int mode) { return Printer()(document, mode); }

BuiltByModule::~BuiltByModule() = default;

std::function<bool(QTextDocument&, int)>& Printer() {
    static std::function<bool(QTextDocument&, int)> printer = printOn;
    return printer;
}

bool PrintText(const QString& title, const QString& text, int mode) {
    QTextDocument document;
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(14);
    cursor.insertText(title, heading);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(text, QTextCharFormat());
    return Printer()(document, mode);
}

}  // namespace corvane::Printing
