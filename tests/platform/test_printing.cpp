// The print preview and the print dialog are the program's own: the preview's
// "Imprimir" goes through the print dialog, whose "Archivo PDF" writes the file the
// clerk names, turned as the preview shows it and with the pages the dialog asks for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "BoxService.h"
#include "Printing.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

// What pagesOf reads back from a written PDF: a count of zero and portrait when the file could not
// be opened.
struct PdfPages {
    int count = 0;
    bool landscape = false;  // the first page wider than high
};

// Reads the file as Latin-1, so each byte becomes one character and the PDF's keywords can be
// matched as text.
PdfPages pagesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString pdf = QString::fromLatin1(f.readAll());
    PdfPages pages;
    // The (?!s) keeps the page tree's "/Type /Pages" out of the count, so only page objects are
    // counted.
    pages.count = int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")).match(pdf);
    // Only the first MediaBox that starts at 0 0 is read; for [0 0 842 595], 842 > 595 gives
    // landscape.
    pages.landscape = box.hasMatch() && box.captured(1).toDouble() > box.captured(2).toDouble();
    return pages;
}

TEST(Printing, ThePreviewAndThePrintDialogWriteThePdfAsChosen) {
    test::EnsureApplication();
    // The real hooks are kept here and put back at the end, since both are assigned through the
    // references these calls return.
    const auto realPrinters = Printing::InstalledPrinters();
    const auto realChooser = Printing::PdfFileChooser();
    QTemporaryDir dir;
    Printing::InstalledPrinters() = [] { return QStringList{"Oficina"}; };
    // The chooser names "salida" with no extension, and the checks read "salida.pdf".
    Printing::PdfFileChooser() = [&](const QString&) { return dir.filePath("salida"); };
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QString("Mercancía %1").arg(i);
    const struct {
        const char* what;
        int mode;
        bool landscape;  // turned in the preview
        int from, to;    // the pages asked for; 0: all
    } cases[] = {
        {"Imprimir, every page", Printing::Dialog, false, 0, 0},
        {"Imprimir, pages 2 to 3", Printing::Dialog, false, 2, 3},
        {"the preview turned, every page", Printing::Preview, true, 0, 0},
        {"the preview turned, page 2", Printing::Preview, true, 2, 2},
    };
    // Set by the portrait every-page case, which comes before the turned every-page case that
    // compares against it, so the order of the cases matters.
    int allPortrait = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the previous case's file makes a case that writes nothing fail instead of
        // reading an old PDF.
        QFile::remove(dir.filePath("salida.pdf"));
        QStringList seen;
        QTimer clerk;
        clerk.setInterval(20);
        QObject::connect(&clerk, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            // Every 20 ms the active modal widget is handled once; a widget with the same object
            // name as the last one seen is left alone.
            if (!w || (!seen.isEmpty() && seen.last() == w->objectName())) return;
            seen << w->objectName();
            if (w->objectName() == "printPreview") {
                if (c.landscape) w->findChild<QAction*>("landscape")->trigger();
                // Queued, so "print" fires from the event loop after this slot returns rather than
                // inside it.
                QMetaObject::invokeMethod(w->findChild<QAction*>("print"), &QAction::trigger, Qt::QueuedConnection);
            } else if (w->objectName() == "printDialog") {
                auto* printer = w->findChild<QComboBox*>("printer");
                // This ASSERT returns only from the lambda, not from the test.
                ASSERT_EQ(printer->itemText(printer->count() - 1), "Archivo PDF");
                printer->setCurrentIndex(printer->count() - 1);
                if (c.from) {
                    w->findChild<QRadioButton*>("pageRange")->setChecked(true);
                    w->findChild<QSpinBox*>("toPage")->setValue(c.to);
                    w->findChild<QSpinBox*>("fromPage")->setValue(c.from);
                }
                static_cast<QDialog*>(w)->accept();
            } else if (auto* other = qobject_cast<QDialog*>(w)) {
                seen.last() = QLatin1String(other->metaObject()->className());  // not the program's own
                other->reject();
            }
        });
        clerk.start();
        Boxes::SetInteractive(true);
        EXPECT_TRUE(Printing::PrintText("Carta Porte 1", lines.join('\n'), c.mode));
        Boxes::SetInteractive(false);
        const QStringList expected = c.mode == Printing::Preview ? QStringList{"printPreview", "printDialog"}
                                                                 : QStringList{"printDialog"};
        EXPECT_EQ(seen, expected);
        const PdfPages pages = pagesOf(dir.filePath("salida.pdf"));
        EXPECT_EQ(pages.landscape, c.landscape);
        // A range counts its own pages, e.g. 2 to 3 gives 3 - 2 + 1 = 2.
        if (c.from) EXPECT_EQ(pages.count, c.to - c.from + 1);
        else if (!c.landscape) allPortrait = pages.count;
        else EXPECT_GT(pages.count, allPortrait);  // fewer lines on a turned page
    }
    EXPECT_GE(allPortrait, 3);
    Printing::InstalledPrinters() = realPrinters;
    Printing::PdfFileChooser() = realChooser;
}

// Cancelled, the print dialog prints nothing and asks for no file.
TEST(Printing, ACancelledPrintDialogWritesNothing) {
    test::EnsureApplication();
    const auto realPrinters = Printing::InstalledPrinters();
    const auto realChooser = Printing::PdfFileChooser();
    Printing::InstalledPrinters() = [] { return QStringList{"Oficina"}; };
    int asked = 0;
    // The comma expression counts each call and returns an empty name.
    Printing::PdfFileChooser() = [&](const QString&) { return ++asked, QString(); };
    QTimer clerk;
    clerk.setInterval(20);
    // Only the program's print dialog is rejected; any other modal widget is left as it is.
    QObject::connect(&clerk, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->objectName() == "printDialog")
            d->reject();
    });
    clerk.start();
    Boxes::SetInteractive(true);
    EXPECT_FALSE(Printing::PrintText("Carta Porte 1", "Remitente", Printing::Dialog));
    Boxes::SetInteractive(false);
    // Zero means the file chooser was never asked after the dialog was cancelled.
    EXPECT_EQ(asked, 0);
    Printing::InstalledPrinters() = realPrinters;
    Printing::PdfFileChooser() = realChooser;
}

}  // namespace
