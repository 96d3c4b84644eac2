#pragma once
// Workbooks no spreadsheet program writes, as the input of the xlsx_writer tool
// (`--package`: part by part; `--xls`: cells): the hostile-file tests and the benchmark
// of their cost build them alike.
#include <QString>
#include <QStringList>
#include <utility>

namespace exceltest {

// The parts of a package, in order.
class PackageSpec {
public:
    void Begin(const QString& part) { spec_ += "part\t" + part + "\n"; }
    void Text(const QString& text) { spec_ += text + "\n"; }
    // `text` repeated `count` times, compressed as it is written (never held whole).
    void Repeat(qint64 count, const QString& text) { spec_ += QString("repeat\t%1\t%2\n").arg(count).arg(text); }
    const QString& Spec() const { return spec_; }

private:
    QString spec_;
};

inline const QString kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// An inline-text cell, its elements carrying `p` ("" or "x:").
inline QString cell(const QString& p, const QString& ref, const QString& text) {
    return QString("<%1c r=\"%2\" t=\"inlineStr\"><%1is><%1t>%3</%1t></%1is></%1c>").arg(p, ref, text);
}

// The template's header (ID, goods quantity and description) and one record.
inline QString rows(const QString& p, const QString& record) {
    const QStringList a = {"Documento", "General", "ID"}, b = {"Mercancias", "Mercancia", "Cantidad"},
                      c = {"Mercancias", "Mercancia", "Descripcion"};
    QString out;
    for (int r = 1; r <= 3; ++r)
        out += QString("<%1row r=\"%2\">").arg(p).arg(r) + cell(p, QString("A%1").arg(r), a[r - 1]) +
               cell(p, QString("B%1").arg(r), b[r - 1]) + cell(p, QString("C%1").arg(r), c[r - 1]) +
               QString("</%1row>").arg(p);
    return out + record;
}

inline QString record(const QString& p, const QString& cells) {
    return QString("<%1row r=\"4\">%2</%1row>").arg(p, cells);
}
inline QString goodRecord(const QString& p) {
    return record(p, cell(p, "A4", "1") + cell(p, "B4", "2.5") + cell(p, "C4", "Cajas"));
}

// What a package may carry besides its sheet.
struct Extras {
    QString workbookPr;     // the workbook's <workbookPr .../>
    QString styles;         // the body of xl/styles.xml
    QString sharedStrings;  // the body of xl/sharedStrings.xml
    bool sheetTwice = false;  // the sheet part written twice, the second one empty
};

// A whole package; the sheet is `prolog`, the worksheet's opening, `body` (or `blanks`
// blanks), and its closing.
inline QString packageSpec(const QString& p, const QString& body, const QString& prolog = QString(), qint64 blanks = 0,
                           const Extras& extras = {}) {
    const QString ns = p.isEmpty() ? QString("xmlns=\"%1\"").arg(kMain) : QString("xmlns:x=\"%1\"").arg(kMain);
    PackageSpec pk;
    pk.Begin("[Content_Types].xml");
    pk.Text("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    pk.Begin("xl/workbook.xml");
    pk.Text(QString("<%1workbook %2 xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "%3<%1sheets><%1sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></%1sheets></%1workbook>")
                .arg(p, ns, extras.workbookPr));
    pk.Begin("xl/_rels/workbook.xml.rels");
    pk.Text("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    for (const auto& [part, text] : {std::pair{"xl/styles.xml", QString("styleSheet")},
                                     std::pair{"xl/sharedStrings.xml", QString("sst")}}) {
        const QString& inner = text == "sst" ? extras.sharedStrings : extras.styles;
        if (inner.isEmpty()) continue;
        pk.Begin(part);
        pk.Text(QString("<%1%2 %3>%4</%1%2>").arg(p, text, ns, inner));
    }
    pk.Begin("xl/worksheets/sheet1.xml");
    pk.Text(prolog + QString("<%1worksheet %2><%1sheetData>").arg(p, ns));
    if (blanks > 0) pk.Repeat(blanks, " ");
    pk.Text(body + QString("</%1sheetData></%1worksheet>").arg(p));
    if (extras.sheetTwice) {
        pk.Begin("xl/worksheets/sheet1.xml");
        pk.Text(QString("<%1worksheet %2><%1sheetData/></%1worksheet>").arg(p, ns));
    }
    return pk.Spec();
}

// ---- Small files that would cost much: their tool arguments (before the path) and input.
struct CostlyBook {
    const char* name;
    QStringList args;
    QString input;
};

// 19 MB of shared text: the header's 600 cells (rows 1 to 3 of 200 columns) each point
// to a text of its own as long as a cell holds. Each text repeats 1,000 letters of its
// own, so that the part inflates no more than a real one (some 40 times).
inline CostlyBook LongSharedHeader() {
    QString texts, header;
    quint32 seed = 42;
    for (int i = 0; i < 600; ++i) {
        QString block(1000, ' ');
        for (QChar& c : block) c = QChar('a' + int((seed = seed * 1103515245u + 12345u) >> 16) % 26);
        texts += "<si><t>" + block.repeated(33).left(32767) + "</t></si>";
    }
    for (int r = 1; r <= 3; ++r) {
        header += QString("<row r=\"%1\">").arg(r);
        for (int c = 0; c < 200; ++c) header += QString("<c t=\"s\"><v>%1</v></c>").arg((r - 1) * 200 + c);
        header += "</row>";
    }
    Extras e;
    e.sharedStrings = texts;
    return {"600 long shared texts in the header rows", {"--package"},
            packageSpec("", header + goodRecord(""), QString(), 0, e)};
}

// One row element of 400,000 attributes in a 4 MB worksheet part.
inline CostlyBook ManyAttributes() {
    QString attrs;
    for (int i = 0; i < 400000; ++i) attrs += QString(" a%1=\"\"").arg(i, 0, 36);
    return {"an element of 400,000 attributes", {"--package"},
            packageSpec("", rows("", "<row r=\"4\"" + attrs + ">" + cell("", "A4", "1") + "</row>"))};
}

// A 5 KB ".xls" whose sheet declares 65,536 rows by 256 columns.
inline CostlyBook DeclaredHugeXls() {
    return {"an .xls that declares 65,536 rows by 256 columns", {"--xls"},
            "1\t1\ts\tDocumento\t\n65536\t256\ts\tfin\t\n"};
}

}  // namespace exceltest
