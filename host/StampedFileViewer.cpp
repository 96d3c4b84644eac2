/*
 * Shows a stamped CFDI in a modeless window that holds its XML re-indented by indented(), with a
 * button that opens the file's folder through OpenStampedFolder. When no file manager opens, that
 * function falls back to a file chooser, and the file chosen there comes back to ShowStampedFile.
 */
#include "StampedFileViewer.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "BoxService.h"

namespace corvane {

namespace {

// The XML indented one element per line, its prefixes as written; the text as it is when
// it does not parse.
QString indented(const QByteArray& bytes) {
    QString out;
    QXmlStreamReader reader(bytes);
    // Declarations are plain attributes then, written back as they came.
    reader.setNamespaceProcessing(false);
    QXmlStreamWriter writer(&out);
    // Auto formatting puts each element on its own line, indented by two spaces; whitespace-only
    // text is dropped below so the file's own indentation does not mix in.
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument: writer.writeStartDocument(); break;
            case QXmlStreamReader::StartElement:
                writer.writeStartElement(reader.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : reader.attributes())
                    writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                break;
            case QXmlStreamReader::EndElement: writer.writeEndElement(); break;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace()) writer.writeCharacters(reader.text().toString());
                break;
            // Comments, processing instructions, DTDs and other tokens are not written, so they do
            // not appear in the indented view.
            default: break;
        }
    }
    // A parse error anywhere shows the raw bytes instead, decoded as UTF-8.
    return reader.hasError() ? QString::fromUtf8(bytes) : out;
}

}  // namespace

void ShowStampedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gets a message box and no window.
        Boxes::MsgBox(QString::fromUtf8("No se pudo leer el archivo %1").arg(QDir::toNativeSeparators(path)),
                      vb::Exclamation, "CFDI timbrado");
        return;
    }
    auto* window = new QDialog;
    // The dialog has no parent and is shown without exec, so deleting it on close is what frees
    // it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("frmCfdiTimbrado");
    window->setWindowTitle("CFDI timbrado - " + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(window);
    auto* where = new QLabel(QDir::toNativeSeparators(path), window);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    auto* text = new QPlainTextEdit(indented(file.readAll()), window);
    text->setObjectName("txtXml");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(window);
    QPushButton* folder = buttons->addButton("Abrir carpeta", QDialogButtonBox::ActionRole);
    buttons->addButton("Cerrar", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The path is captured by value because the lambda outlives this call.
    QObject::connect(folder, &QPushButton::clicked, window, [path] { OpenStampedFolder(QFileInfo(path).absolutePath()); });
    // Cerrar has the reject role, so clicking it closes the window and thereby deletes it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    window->resize(900, 560);
    window->show();
    window->raise();
}

void OpenStampedFolder(const QString& folder) {
    // openUrl returns false when the system cannot open the folder.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) return;
    // No file manager here: the program's own chooser, in that folder.
    const QString chosen = QFileDialog::getOpenFileName(nullptr, "CFDI emitidos - " + QDir::toNativeSeparators(folder),
                                                        folder, "CFDI (*.xml)");
    // Cancelling the chooser returns an empty text, and then nothing is shown.
    if (!chosen.isEmpty()) ShowStampedFile(chosen);
}

}  // namespace corvane
