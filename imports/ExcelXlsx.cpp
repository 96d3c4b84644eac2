// The ".xlsx" reader: the workbook's zip package, its first sheet's XML, the shared
// strings and the style table that tells which numbers are dates.
#include <QFileInfo>
#include <QHash>
#include <pugixml.hpp>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "ExcelReaders.h"
#include "Variant.h"

namespace transport::excel {

namespace {

[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }

QByteArray readEntry(QuaZip& zip, const QString& name, bool required) {
    QString entry = name;
    if (entry.startsWith('/')) entry.remove(0, 1);
    if (!zip.setCurrentFile(entry, QuaZip::csInsensitive)) {
        if (required) fail(QStringLiteral("El libro no tiene la parte '%1'").arg(entry));
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("No se pudo leer la parte '%1' del libro").arg(entry));
    QByteArray data = file.readAll();
    file.close();
    return data;
}

void parse(pugi::xml_document& doc, const QByteArray& data, const QString& part) {
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), static_cast<size_t>(data.size()));
    if (!r) fail(QStringLiteral("La parte '%1' del libro no es XML válido").arg(part));
}

// The text of a shared or inline string: its own <t>, or the <t> of each rich-text run
// (phonetic runs are not shown).
QString stringItem(const pugi::xml_node& si) {
    if (pugi::xml_node t = si.child("t")) return QString::fromUtf8(t.text().get());
    QString out;
    for (pugi::xml_node r = si.child("r"); r; r = r.next_sibling("r")) out += QString::fromUtf8(r.child("t").text().get());
    return out;
}

// "B12" -> row 12, column 2; false when the reference is malformed.
bool splitReference(const char* ref, int* row, int* column) {
    int c = 0, r = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z') c = c * 26 + (*p++ - 'A' + 1);
    while (*p >= '0' && *p <= '9') r = r * 10 + (*p++ - '0');
    if (*p || c == 0 || r == 0) return false;
    *row = r;
    *column = c;
    return true;
}

QString resolveTarget(const QString& target) {
    if (target.startsWith('/')) return target.mid(1);
    return QStringLiteral("xl/") + target;
}

class XlsxWorkbook : public ExcelWorkbook {
public:
    explicit XlsxWorkbook(const QString& path) {
        path_ = path;
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdUnzip)) fail(QStringLiteral("El archivo '%1' no es un libro de Excel válido").arg(path));
        const QString sheetPart = firstSheetPart(zip);
        readSharedStrings(zip);
        readStyles(zip);
        readSheet(zip, sheetPart);
        zip.close();
    }

    QString CellText(int row, int column) const override {
        const auto it = cells_.constFind(key(row, column));
        if (it == cells_.constEnd()) return QString();
        if (it->error)
            throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch, QStringLiteral("Type mismatch"));
        return it->text;
    }

private:
    struct Cell {
        QString text;
        bool error = false;
    };
    static qint64 key(int row, int column) { return (qint64(row) << 16) | qint64(column & 0xFFFF); }

    QString firstSheetPart(QuaZip& zip) {
        pugi::xml_document wb;
        parse(wb, readEntry(zip, "xl/workbook.xml", true), "xl/workbook.xml");
        const pugi::xml_node sheet = wb.child("workbook").child("sheets").child("sheet");
        if (!sheet) fail(QStringLiteral("El libro no tiene hojas"));
        const char* rid = sheet.attribute("r:id").value();
        if (!*rid) {
            // Another prefix for the relationships namespace: take the attribute named "*:id".
            for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
                const QByteArray n(a.name());
                if (n.endsWith(":id")) rid = a.value();
            }
        }
        pugi::xml_document rels;
        parse(rels, readEntry(zip, "xl/_rels/workbook.xml.rels", true), "xl/_rels/workbook.xml.rels");
        for (pugi::xml_node r = rels.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
            if (QByteArray(r.attribute("Id").value()) == QByteArray(rid))
                return resolveTarget(QString::fromUtf8(r.attribute("Target").value()));
        fail(QStringLiteral("No se encontró la primera hoja del libro"));
    }

    void readSharedStrings(QuaZip& zip) {
        const QByteArray data = readEntry(zip, "xl/sharedStrings.xml", false);
        if (data.isEmpty()) return;
        pugi::xml_document doc;
        parse(doc, data, "xl/sharedStrings.xml");
        for (pugi::xml_node si = doc.child("sst").child("si"); si; si = si.next_sibling("si")) strings_ << stringItem(si);
    }

    void readStyles(QuaZip& zip) {
        const QByteArray data = readEntry(zip, "xl/styles.xml", false);
        if (data.isEmpty()) return;
        pugi::xml_document doc;
        parse(doc, data, "xl/styles.xml");
        const pugi::xml_node sheet = doc.child("styleSheet");
        QHash<int, QString> codes;
        for (pugi::xml_node f = sheet.child("numFmts").child("numFmt"); f; f = f.next_sibling("numFmt"))
            codes.insert(f.attribute("numFmtId").as_int(), QString::fromUtf8(f.attribute("formatCode").value()));
        for (pugi::xml_node xf = sheet.child("cellXfs").child("xf"); xf; xf = xf.next_sibling("xf")) {
            const int id = xf.attribute("numFmtId").as_int();
            dateStyles_.push_back(IsDateFormat(id, codes.value(id)));
        }
    }

    bool isDateStyle(int style) const {
        return style >= 0 && style < static_cast<int>(dateStyles_.size()) && dateStyles_[static_cast<size_t>(style)];
    }

    void readSheet(QuaZip& zip, const QString& part) {
        pugi::xml_document doc;
        parse(doc, readEntry(zip, part, true), part);
        int rowNumber = 0;
        for (pugi::xml_node row = doc.child("worksheet").child("sheetData").child("row"); row;
             row = row.next_sibling("row")) {
            rowNumber = row.attribute("r") ? row.attribute("r").as_int() : rowNumber + 1;
            int column = 0;
            for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
                int r = rowNumber, col = column + 1;
                if (const char* ref = c.attribute("r").value(); *ref && !splitReference(ref, &r, &col))
                    fail(QStringLiteral("Referencia de celda inválida '%1'").arg(QString::fromUtf8(ref)));
                column = col;
                Cell cell;
                if (!valueOf(c, &cell)) continue;
                if (!cell.error) cell.text = cell.text.trimmed();
                cells_.insert(key(r, col), cell);
            }
        }
    }

    // False for a cell without a value.
    bool valueOf(const pugi::xml_node& c, Cell* cell) const {
        const QByteArray type(c.attribute("t").value());
        const pugi::xml_node v = c.child("v");
        if (type == "inlineStr") {
            cell->text = stringItem(c.child("is"));
            return true;
        }
        if (!v) return false;
        const char* raw = v.text().get();
        if (type == "s") {
            const int index = v.text().as_int(-1);
            if (index < 0 || index >= strings_.size())
                fail(QStringLiteral("Texto compartido inexistente (%1)").arg(index));
            cell->text = strings_[index];
        } else if (type == "str") {
            cell->text = QString::fromUtf8(raw);
        } else if (type == "b") {
            cell->text = v.text().as_int() ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
        } else if (type == "e") {
            cell->error = true;
        } else if (type == "d") {
            QDateTime d = QDateTime::fromString(QString::fromUtf8(raw), Qt::ISODate);
            if (!d.isValid()) d = QDateTime(QDate::fromString(QString::fromUtf8(raw), Qt::ISODate), QTime(0, 0));
            cell->text = d.isValid() ? DateText(d, true, d.time() != QTime(0, 0)) : QString::fromUtf8(raw);
        } else {
            double number = 0;
            if (!corvane::ParseNumber(QString::fromLatin1(raw), &number)) {
                cell->text = QString::fromUtf8(raw);
                return true;
            }
            cell->text = isDateStyle(c.attribute("s").as_int(0)) ? SerialText(number) : NumberText(number);
        }
        return true;
    }

    QStringList strings_;
    std::vector<bool> dateStyles_;
    QHash<qint64, Cell> cells_;
};

}  // namespace

std::unique_ptr<ExcelWorkbook> OpenXlsx(const QString& path) { return std::make_unique<XlsxWorkbook>(path); }

}  // namespace transport::excel
