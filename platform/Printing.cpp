#include "Printing.h"

#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>

#include "BoxService.h"

namespace corvane::Printing {

namespace {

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
        Boxes::MsgBox(NoPrinterText(), vb::Information, "Imprimir");
        return false;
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
