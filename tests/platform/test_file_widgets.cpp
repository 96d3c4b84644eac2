// Qt's classes that list a folder or tell a file's type from its content open the files
// they show and close them again, and closing any descriptor of the database in this
// process drops the database's locks (see FileDialogs and DatabaseFiles). Only the
// program's own file dialog may use them, and it names files by their names alone; the
// program's sources are read here, and any other use is a failure that names its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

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

// The code of a C++ source without its comments and the contents of its literals, so that
// a class named in a sentence or a message is no use of it.
QString codeOf(const QString& source) {
    QString code;
    code.reserve(source.size());
    enum { Code, Line, Block, Text, Char } state = Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i], next = i + 1 < source.size() ? source[i + 1] : QChar();
        switch (state) {
            case Code:
                if (c == 'R' && next == '"' && (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == '_'))) {
                    // A raw literal: R"delimiter( ... )delimiter"
                    const qsizetype open = source.indexOf('(', i + 2);
                    const QString end = ')' + source.mid(i + 2, open - i - 2) + '"';
                    const qsizetype close = open < 0 ? -1 : source.indexOf(end, open);
                    i = close < 0 ? source.size() : close + end.size() - 1;
                } else if (c == '/' && next == '/') state = Line;
                else if (c == '/' && next == '*') state = Block, ++i;
                else if (c == '"') state = Text;
                else if (c == '\'' && !(i > 0 && source[i - 1].isLetterOrNumber())) state = Char;  // not 10'000
                else code += c;
                break;
            case Line:
                if (c == '\n') state = Code, code += c;
                break;
            case Block:
                if (c == '*' && next == '/') state = Code, ++i;
                break;
            case Text:
            case Char:
                if (c == '\\') ++i;
                else if (c == (state == Text ? '"' : '\'')) state = Code;
                break;
        }
    }
    return code;
}

// The file classes a source uses.
QStringList fileClassesIn(const QString& source) {
    const QString code = codeOf(source);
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
    const QDir root(QStringLiteral(CORVANE_SOURCE_DIR));
    int read = 0;
    QStringList ownersSeen;
    // Every source of the program: the tests, which look for Qt's dialogs to answer them,
    // and the build trees are left out.
    QDirIterator it(root.path(), {"*.cpp", "*.h", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith("tests/") || relative.startsWith("build") || relative.startsWith('.') ||
            relative.contains("/.") || relative.contains("CMakeFiles/"))
            continue;
        QFile file(it.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++read;
        const QStringList used = fileClassesIn(QString::fromUtf8(file.readAll()));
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
