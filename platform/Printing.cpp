#include "Printing.h"

#include <QDir>
#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QFileInfo>
#include <QRegularExpression>

#include "FileDialogs.h"
#include "BoxService.h"

namespace corvane::Printing {

namespace {

QString suggestedPdfName(const QTextDocument& document) {
    QString name = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("-"));
    return (name.isEmpty() ? QStringLiteral("Documento") : name) + QStringLiteral(".pdf");
}

// With no printer the print dialog has nothing to offer: the document can still be kept
// as a PDF file, which the clerk prints or sends from elsewhere.
bool printToPdf(QTextDocument& document) {
    if (Boxes::MsgBox(QString::fromUtf8("No hay ninguna impresora instalada. ¿Desea guardar el documento como "
                                        "archivo PDF?"),
                      vb::YesNo | vb::Question, "Imprimir") != vb::Yes)
        return false;
    QString path = PdfFileChooser()(suggestedPdfName(document));
    if (path.trimmed().isEmpty()) return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    document.print(&printer);
    if (!QFileInfo(path).exists()) {
        Boxes::MsgBox(QString::fromUtf8("No se pudo escribir el archivo PDF «%1».").arg(QDir::toNativeSeparators(path)),
                      vb::Exclamation, "Imprimir");
        return false;
    }
    return true;
}

bool printOn(QTextDocument& document, int mode) {
    // Like the boxes, the print dialogs wait for a person only in the running host.
    if (mode == Preview) {
        if (!Boxes::Interactive()) return false;
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        preview.setWindowTitle(QString::fromUtf8("Vista Previa - ") + document.metaInformation(QTextDocument::DocumentTitle));
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&document](QPrinter* p) { document.print(p); });
        preview.exec();
        return true;
    }
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (mode != Dialog) {
            Boxes::MsgBox(NoPrinterText(), vb::Information, "Imprimir");
            return false;
        }
        return printToPdf(document);
    }
    if (!Boxes::Interactive()) return false;
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                             : QPrinterInfo::defaultPrinter(),
                     QPrinter::HighResolution);
    if (mode == Dialog) {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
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

bool PrintDocument(QTextDocument& document, int mode) { return Printer()(document, mode); }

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
