#pragma once
// Printing a text document as the windows' print commands ask for it: at once on the
// default printer ("Impresión rápida"), after the print dialog ("Imprimir"), or in the
// print preview ("Vista Previa"), whose "Imprimir" goes through the same dialog. The
// preview and the dialog are the program's own (PrintDialogs), and a PDF file is named
// through its own file dialog (FileDialogs), so that nothing lists or opens the files of
// a folder. Where no printer is installed "Impresión rápida" says so and names the
// preview; "Imprimir" offers to print to a PDF file instead.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform_export.h"

class QTextDocument;

namespace corvane::Printing {

enum Mode { Quick = 1, Preview = 2, Dialog = 3 };

// The text is laid out in a fixed-width font under its title; false when nothing was
// printed or shown (the user was told why, or cancelled the dialog).
PLATFORM_EXPORT bool PrintText(const QString& title, const QString& text, int mode);

// The document (its title is its DocumentTitle) printed or shown by Printer().
PLATFORM_EXPORT bool PrintDocument(QTextDocument& document, int mode);

// Where "Imprimir" without a printer writes its PDF: the save dialog of the running host,
// given the suggested file name; an empty answer prints nothing. Tests put a path in its place.
PLATFORM_EXPORT std::function<QString(const QString& suggested)>& PdfFileChooser();

// The names of the installed printers; tests put a list in its place.
PLATFORM_EXPORT std::function<QStringList()>& InstalledPrinters();

// What prints or shows a document, by mode; tests put a recorder in its place. True
// when it was printed or shown.
PLATFORM_EXPORT std::function<bool(QTextDocument& document, int mode)>& Printer();

// A window printed through the engine whose module builds what the page states of its record
// as the record's rows say it now (a waybill's complement). What a save stored of it is the
// cache of that save, stale once a row it names changed (an address other records share).
class PLATFORM_EXPORT BuiltByModule {
public:
    virtual ~BuiltByModule();
    virtual QString PrintedText() = 0;
};

// "No hay ninguna impresora instalada: ..." when the installation has no printer.
PLATFORM_EXPORT QString NoPrinterText();

}  // namespace corvane::Printing
