#pragma once
// The program's own sources, for the tests that hold every one of them to a rule: each
// source's code without its comments and the contents of its literals, so that a name in
// a sentence or a message is no use of it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

namespace testsupport {

inline QString CodeOf(const QString& source) {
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

// Every source of the program under root, by its path from root, with its whole text: the
// tests and the build trees are left out. A file that cannot be read has a null text.
inline std::vector<std::pair<QString, QString>> ProgramSources(const QString& root) {
    std::vector<std::pair<QString, QString>> sources;
    const QDir dir(root);
    QDirIterator it(dir.path(), {"*.cpp", "*.h", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = dir.relativeFilePath(it.next());
        if (relative.startsWith("tests/") || relative.startsWith("build") || relative.startsWith('.') ||
            relative.contains("/.") || relative.contains("CMakeFiles/"))
            continue;
        QFile file(it.filePath());
        sources.emplace_back(relative, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    return sources;
}

}  // namespace testsupport
