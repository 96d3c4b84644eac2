#include "ExcelTemplate.h"

#include <QStringList>

#include "ExcelFields.h"
#include "ExcelWorkbook.h"
#include "Variant.h"

namespace transport::excel {

QString FieldKey(const QString& section, const QString& group, const QString& field) {
    QString key;
    key.reserve(section.size() + group.size() + field.size() + 2);
    key.append(section).append(QLatin1Char('|')).append(group).append(QLatin1Char('|')).append(field);
    return key;
}

QString Recognise(const QString& section, const QString& group, const QString& field) {
    const auto has = [](const std::vector<const char*>& names, const QString& name) {
        for (const char* n : names)
            if (name == QLatin1String(n) || QLatin1String(n) == QLatin1String("*")) return true;
        return false;
    };
    for (const RecognisedGroup& r : RecognisedGroups()) {
        if (section != QLatin1String(r.section) || !has(r.groups, group) || !has(r.fields, field)) continue;
        const bool any = r.fields.size() == 1 && QLatin1String(r.fields[0]) == QLatin1String("*");
        return FieldKey(section, QString::fromLatin1(r.keyGroup), any ? QStringLiteral("*") : field);
    }
    return QString();
}

namespace {
constexpr qsizetype kMaxNameChars = 60;  // every recognised name is far shorter
}  // namespace

HeaderMap HeaderPass(const ExcelWorkbook& book) {
    HeaderMap map;
    QString section, group, field;
    for (int c = 1;; ++c) {
        // The cells' own texts: a title merged across columns continues by the rule above,
        // and a merged range wider than its fields ends the header where a spreadsheet's
        // own cells end.
        const QString s = book.OwnCell(1, c).text, g = book.OwnCell(2, c).text, f = book.OwnCell(3, c).text;
        if (s.isEmpty() && g.isEmpty() && f.isEmpty()) break;
        if (c > kMaxColumns) {
            // The record table has no room past it: stop here rather than read a column short.
            map.tooWide = true;
            break;
        }
        map.lastColumn = c;
        if (!s.isEmpty()) {
            if (s != section) {
                group.clear();
                field.clear();
            }
            section = s;
        }
        if (!g.isEmpty()) {
            if (g != group) field.clear();
            group = g;
        }
        if (!f.isEmpty()) field = f;
        const QString key = Recognise(section, group, field);
        if (!key.isEmpty() && map.columns.contains(key) && !map.repeated) {
            map.repeated = map.columns.value(key);
            map.repeatedAgain = c;
        }
        if (!key.isEmpty()) map.columns.insert(key, c);
        // Names for the messages, cut short: a header cell may hold a text as long as a cell holds.
        const auto shortName = [](const QString& name) {
            return name.size() > kMaxNameChars ? name.left(kMaxNameChars) + QStringLiteral("…") : name;
        };
        map.headers.insert(c, QStringLiteral("'%1' (%2 / %3)").arg(shortName(field), shortName(section), shortName(group)));
    }
    return map;
}

bool Record::Read(const ExcelWorkbook& book, int row, int lastColumn) {
    row_ = row;
    bool rest = false;
    for (int c = 1; c <= kMaxColumns; ++c) {
        errors_[c].clear();
        cells_[c] = CellValue();
        merged_[c] = nullptr;
        if (c > lastColumn) continue;
        merged_[c] = book.Merged(row, c);
        try {
            cells_[c] = book.Cell(row, c);
        } catch (const corvane::RuntimeError& e) {
            if (e.Number() != corvane::RuntimeError::TypeMismatch) throw;  // a damaged workbook
            errors_[c] = e.Description();
        }
        if (c > 1 && (!cells_[c].text.isEmpty() || !errors_[c].isEmpty())) rest = true;
    }
    return rest;
}

}  // namespace transport::excel
