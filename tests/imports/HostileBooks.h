#pragma once
// Workbooks no spreadsheet program writes, as the input of the xlsx_writer tool
// (`--package`: part by part; `--xls`: cells): the hostile-file tests and the benchmark
// of their cost build them alike.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstring>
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
    QString sheetTarget = "worksheets/sheet1.xml";  // the sheet's part as the workbook's relationship names it
    QString calcPr;  // the workbook's <calcPr .../>, after its sheets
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
                    "%3<%1sheets><%1sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></%1sheets>%4</%1workbook>")
                .arg(p, ns, extras.workbookPr, extras.calcPr));
    pk.Begin("xl/_rels/workbook.xml.rels");
    pk.Text("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"" + extras.sheetTarget + "\"/></Relationships>");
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
    QByteArray input;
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
            packageSpec("", header + goodRecord(""), QString(), 0, e).toUtf8()};
}

// One row element of 400,000 attributes in a 4 MB worksheet part.
inline CostlyBook ManyAttributes() {
    QString attrs;
    for (int i = 0; i < 400000; ++i) attrs += QString(" a%1=\"\"").arg(i, 0, 36);
    return {"an element of 400,000 attributes", {"--package"},
            packageSpec("", rows("", "<row r=\"4\"" + attrs + ">" + cell("", "A4", "1") + "</row>")).toUtf8()};
}

// A 5 KB ".xls" whose sheet declares 65,536 rows by 256 columns.
inline CostlyBook DeclaredHugeXls() {
    return {"an .xls that declares 65,536 rows by 256 columns", {"--xls"},
            "1\t1\ts\tDocumento\t\n65536\t256\ts\tfin\t\n"};
}


// ---- ".xls" workbook streams written record by record (BIFF8, or BIFF5 as Excel 95
// wrote it), for workbooks no spreadsheet program writes.

inline QByteArray Le(quint64 v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    return out;
}
inline QByteArray BiffRecord(quint16 type, const QByteArray& body) { return Le(type, 2) + Le(quint64(body.size()), 2) + body; }
// A text as a cell or a number format holds it: its count of characters (`declared`, -1:
// those given, more: a count the record does not hold) in 16 bits, and in BIFF8 its flags
// (`wide`: two bytes a character) before the characters.
inline QByteArray BiffText(const QByteArray& latin1, int declared = -1, bool wide = false, bool biff5 = false) {
    QByteArray chars;
    for (char c : latin1) chars += wide ? QByteArray(1, c) + '\0' : QByteArray(1, c);
    return Le(quint64(declared < 0 ? latin1.size() : declared), 2) + (biff5 ? QByteArray() : Le(wide ? 1 : 0, 1)) + chars;
}
// A text cell (LABEL) or a number cell (NUMBER), 0-based row and column; xf 15 shows a
// number as it is, 17 with the format the stream's globals give number format 164.
inline QByteArray BiffLabel(int row, int column, const QByteArray& text) {
    return BiffRecord(0x0204, Le(quint64(row), 2) + Le(quint64(column), 2) + Le(15, 2) + text);
}
inline QByteArray BiffNumber(int row, int column, double value, int xf = 15) {
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    return BiffRecord(0x0203, Le(quint64(row), 2) + Le(quint64(column), 2) + Le(quint64(xf), 2) + Le(bits, 8));
}

struct XlsContent {
    QByteArray globals;  // records of the globals, after the code page and date system
    QByteArray cells;    // records of the sheet
    int entries = 1;     // sheet entries, all of the one sheet; the last named "Plantilla"
    bool biff5 = false;  // Excel 95: "Book" stream, texts of code page 1252
};

// The workbook stream: the globals (BOF, code page, date system, `globals`, filler, 18
// cell formats, the sheet entries, EOF), then the sheet (BOF, its size, `cells`, EOF).
inline QByteArray XlsStream(const XlsContent& s) {
    const quint64 version = s.biff5 ? 0x0500 : 0x0600;
    const auto bof = [&](quint64 kind) {
        return BiffRecord(0x0809, Le(version, 2) + Le(kind, 2) + Le(0x0DBB, 2) + Le(0x07CC, 2) +
                                      (s.biff5 ? QByteArray() : Le(0, 4) + Le(6, 4)));
    };
    QByteArray globals = bof(0x0005) + BiffRecord(0x0042, Le(s.biff5 ? 1252 : 1200, 2)) + BiffRecord(0x0022, Le(0, 2)) +
                         s.globals;
    // Filler that keeps the stream out of the OLE file's mini stream, as a spreadsheet's is.
    for (int i = 0; i < 40; ++i) globals += BiffRecord(0x005C, QByteArray(112, ' '));
    for (int i = 0; i < 18; ++i)
        globals += BiffRecord(0x00E0, Le(0, 2) + Le(i == 17 ? 164 : 0, 2) + Le(i < 16 ? 0xFFF5 : 1, 2) + QByteArray(14, '\0'));
    QList<QByteArray> names;
    qsizetype entriesSize = 0;
    for (int i = 1; i <= s.entries; ++i) {
        const QByteArray name = i == s.entries ? QByteArray("Plantilla") : "Hoja" + QByteArray::number(i);
        names << (s.biff5 ? Le(quint64(name.size()), 1) + name : Le(quint64(name.size()), 1) + Le(0, 1) + name);
        entriesSize += 4 + 6 + names.last().size();
    }
    const quint64 sheetAt = quint64(globals.size() + entriesSize + 4);
    for (const QByteArray& name : names) globals += BiffRecord(0x0085, Le(sheetAt, 4) + Le(0, 2) + name);
    globals += BiffRecord(0x000A, {});
    // Rows 1 to 16, columns A to H.
    const QByteArray size = s.biff5 ? Le(0, 2) + Le(16, 2) + Le(0, 2) + Le(8, 2) + Le(0, 2)
                                    : Le(0, 4) + Le(16, 4) + Le(0, 2) + Le(8, 2) + Le(0, 2);
    return globals + bof(0x0010) + BiffRecord(0x0200, size) + s.cells + BiffRecord(0x000A, {});
}

// The xlsx_writer tool's input (`--ole`) for an OLE file that holds the stream.
inline QByteArray OleInput(const QByteArray& stream, const char* name = "Workbook") {
    return QByteArray("stream\t") + name + "\n" + stream;
}

// The template's header (ID, goods quantity and description) and one record of one box.
inline QByteArray XlsTemplateCells(bool biff5 = false) {
    const char* names[3][3] = {{"Documento", "Mercancias", "Mercancias"},
                               {"General", "Mercancia", "Mercancia"},
                               {"ID", "Cantidad", "Descripcion"}};
    QByteArray cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cells += BiffLabel(r, c, BiffText(names[r][c], -1, false, biff5));
    return cells + BiffNumber(3, 0, 1) + BiffNumber(3, 1, 2);
}

// An .xls that lists `entries` sheets, all of them the template's one sheet.
inline CostlyBook ManySheetEntries(int entries) {
    XlsContent s;
    s.entries = entries;
    s.cells = XlsTemplateCells() + BiffLabel(3, 2, BiffText("Cajas"));
    return {"an .xls listing many sheets", {"--ole"}, OleInput(XlsStream(s))};
}

}  // namespace exceltest
