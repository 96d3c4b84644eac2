// Qt's classes that list a folder or tell a file's type from its content open the files
// they show and close them again, and closing any descriptor of the database in this
// process drops the database's locks (see FileDialogs and DatabaseFiles). Only the
// program's own file dialog may use them, and it names files by their names alone; the
// program's sources are read here, and any other use is a failure that names its file.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ProgramSources.h"

namespace {

// The classes, and why each one is kept to its owner.
const char* const kFileClasses[] = {
    "QFileDialog",           // lists the folder and asks each file's icon and type
    "QFileSystemModel",      // the same list, also under a QCompleter of a file-name box
    "QFileIconProvider",     // a file's icon, by its content where the name does not settle it
    "QAbstractFileIconProvider",
    "QMimeDatabase",         // a file's type, by its content
    "QDirIterator",          // walks folders, for lists shown to the clerk
    "QPrintDialog",          // a file-name box completing over the file system, and Qt's file dialog
    "QAbstractPrintDialog",
    "QPrintPreviewDialog",   // opens QPrintDialog
    "QPageSetupDialog",      // Qt's print dialogs' family; the preview's own settings do without it
};

// The one owner: the program's file dialog, which gives its list an icon provider that
// names files by their names (FileDialogs.cpp).
const QStringList kOwners = {"platform/FileDialogs.cpp"};

// The file classes a source uses.
QStringList fileClassesIn(const QString& source) {
    const QString code = testsupport::CodeOf(source);
    QStringList used;
    for (const char* name : kFileClasses)
        if (code.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(name)))))
            used << QLatin1String(name);
    return used;
}

TEST(FileWidgets, TheScanFindsTheClassesInCodeOnly) {
    const struct {
        const char* source;
        QStringList used;
    } cases[] = {
        {"QPrintDialog dialog(&printer);", {"QPrintDialog"}},
        {"#include <QPrintPreviewDialog>\nauto* c = new QCompleter(new QFileSystemModel(box), box);",
         {"QFileSystemModel", "QPrintPreviewDialog"}},
        {"QString f = QFileDialog::getOpenFileName(w);", {"QFileDialog"}},
        {"QMimeDatabase().mimeTypeForFile(info);", {"QMimeDatabase"}},
        {"// QFileDialog would drop the locks\nint x = 0; /* nor QPrintDialog */", {}},
        {"Boxes::MsgBox(\"QFileDialog \\\"QPrintDialog\\\"\"); char q = '\"'; QDirIterator it(d);", {"QDirIterator"}},
        {"MyQFileDialogs::Run(); QFileDialogs x;", {}},
        {"constexpr int n = 10'000; QMimeDatabase db;", {"QMimeDatabase"}},
        {"auto re = QRegularExpression(R\"([\\/:*?\"<>|])\"); QFileIconProvider p;", {"QFileIconProvider"}},
    };
    for (const auto& c : cases) {
        QStringList expected = c.used;
        QStringList found = fileClassesIn(QString::fromUtf8(c.source));
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected) << c.source;
    }
}

TEST(FileWidgets, OnlyTheProgramsFileDialogUsesTheClassesThatListOrReadFiles) {
    int read = 0;
    QStringList ownersSeen;
    // Every source of the program: the tests, which look for Qt's dialogs to answer them,
    // and the build trees are left out.
    for (const auto& [relative, text] : testsupport::ProgramSources(QStringLiteral(CORVANE_SOURCE_DIR))) {
        ASSERT_FALSE(text.isNull()) << relative.toStdString();
        ++read;
        const QStringList used = fileClassesIn(text);
        if (kOwners.contains(relative)) {
            ownersSeen << relative;
            continue;
        }
        EXPECT_TRUE(used.isEmpty()) << relative.toStdString() << " uses " << used.join(", ").toStdString()
                                    << ": a file widget of the program goes through platform/FileDialogs, a print "
                                       "dialog through platform/PrintDialogs";
    }
    EXPECT_GT(read, 100);  // the sources were found where the build says they are
    EXPECT_EQ(ownersSeen, kOwners);
}

}  // namespace
