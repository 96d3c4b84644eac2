// The ".xlsx" reader: the sheet ChooseSheet picks (the template's by name), its
// shared strings and the style table that tells how each number shows (a date, elapsed
// time, zero padding), each part read by namespace as it streams. The sheet is read
// lazily, as far as the rows asked for, and only a window of recent rows (besides the
// three header rows) is kept, of the columns the template uses; a shared text is held
// once whatever the number of cells that show it. So a long or wide sheet costs time,
// not memory.
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <deque>

#include "ExcelReaders.h"
#include "ExcelTemplate.h"
#include "XlsxPackage.h"

namespace transport::excel {

namespace {

constexpr int kMaxRow = 1048576, kMaxColumn = 16384;  // A1:XFD1048576
constexpr qsizetype kMaxCellChars = 32767;            // a spreadsheet cell holds no more
constexpr qsizetype kMaxSharedChars = 24'000'000;
constexpr qsizetype kMaxSharedStrings = 4'000'000;
constexpr qsizetype kHeldChars = 32;        // shared texts from this length on are held as one string
constexpr qsizetype kMaxNumberFormats = 65'536, kMaxCellFormats = 65'536;  // Excel keeps under 64,000
constexpr qsizetype kMaxFormatChars = 255;  // Excel's longest format code
constexpr qint64 kMaxRowBytes = qint64(64) << 20;
constexpr qsizetype kChunk = 64 * 1024;

[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }

std::string_view attribute(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (a.ns.empty() && a.local == local) return a.value;
    return {};
}

int wholeOf(std::string_view digits, int max) {
    if (digits.empty() || digits.size() > 7) return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= max ? n : 0;
}

QString reference(int row, int column) { return ColumnName(column) + QString::number(row); }

// "B12" -> row 12, column 2; false for anything that is not a cell of A1:XFD1048576.
bool splitReference(std::string_view ref, int* row, int* column) {
    size_t i = 0;
    int c = 0;
    while (i < ref.size() && i < 4 && ref[i] >= 'A' && ref[i] <= 'Z') c = c * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || i > 3 || c > kMaxColumn) return false;
    const int r = wholeOf(ref.substr(i), kMaxRow);
    if (r == 0) return false;
    *row = r;
    *column = c;
    return true;
}

struct StoredCell {
    // Unsaved: a formula without its result; Stale: a formula whose result the workbook
    // declares stale; Refused: text says why.
    enum Kind : char { Text, Number, Shared, Error, Unsaved, Stale, Refused };
    int column = 0;
    Kind kind = Text;
    QString text;        // Shared: empty (the text is the shared string's)
    qsizetype index = 0;  // Shared: the shared string's number; Number: its cell format
    double number = 0;    // Number: the value saved
};

struct Row {
    int number = 0;
    std::vector<StoredCell> cells;
    qint64 bytes = 0;
    const StoredCell* find(int column) const {
        const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const StoredCell& c, int col) { return c.column < col; });
        return it != cells.end() && it->column == column ? &*it : nullptr;
    }
};

// Text runs of <si> (shared strings) and <is> (inline strings): their <t>, or the <t> of
// each rich-text run; phonetic runs (<rPh>) are not shown.
class RunText {
public:
    void Start(std::string_view local) {
        if (local == "rPh") ++phonetic_;
        else if (local == "t" && phonetic_ == 0) inT_ = true;
    }
    void End(std::string_view local) {
        if (local == "rPh") --phonetic_;
        else if (local == "t") inT_ = false;
    }
    bool Collecting() const { return inT_; }
    void Reset() { inT_ = false, phonetic_ = 0; }

private:
    bool inT_ = false;
    int phonetic_ = 0;
};

// The shared texts: short ones in one pool, each long one (kHeldChars on) as a text of its
// own, made once as its item ends and handed out shared, never copied out of the pool.
class SharedStrings : public XmlPartHandler {
public:
    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>&) override {
        if (!IsMainNs(ns)) return;
        if (local == "si") {
            inItem_ = true;
            run_.Reset();
            if (qsizetype(starts_.size()) >= kMaxSharedStrings)
                Refuse(QStringLiteral("tiene más de %1 textos compartidos.").arg(kMaxSharedStrings));
            starts_.push_back(uint32_t(pool_.size()));
        } else if (inItem_) {
            run_.Start(local);
        }
    }
    void End(std::string_view ns, std::string_view local) override {
        if (!IsMainNs(ns)) return;
        if (local == "si") {
            inItem_ = false;
            const qsizetype from = starts_.back();
            if (pool_.indexOf(QLatin1String("_x"), from) >= 0) {
                const QString decoded = DecodeEscapes(pool_.mid(from));
                pool_.truncate(from);
                pool_ += decoded;
            }
            if (pool_.size() - from >= kHeldChars) {
                // A copy of its own size: a part of the pool would share the pool's buffer, grown
                // past the text by appending, and the pool would then take another.
                held_.insert(Count() - 1, QStringView(pool_).sliced(from).trimmed().toString());
                pool_.truncate(from);
            }
        } else if (inItem_) {
            run_.End(local);
        }
    }
    void Text(std::string_view text) override {
        if (!inItem_ || !run_.Collecting()) return;
        const qsizetype before = pool_.size();
        pool_ += FromUtf8(text);
        chars_ += pool_.size() - before;
        if (pool_.size() - starts_.back() > kMaxCellChars)
            Refuse(QStringLiteral("un texto compartido pasa de %1 caracteres.").arg(kMaxCellChars));
        if (chars_ > kMaxSharedChars)
            Refuse(QStringLiteral("sus textos compartidos pasan de %1 caracteres.").arg(kMaxSharedChars));
    }
    qsizetype Count() const { return qsizetype(starts_.size()); }
    // The trimmed text.
    CellValue At(qsizetype i) const {
        if (const auto it = held_.constFind(i); it != held_.constEnd()) return {*it, false, true};
        const qsizetype from = starts_[size_t(i)];
        const qsizetype to = i + 1 < Count() ? qsizetype(starts_[size_t(i + 1)]) : pool_.size();
        return {pool_.mid(from, to - from).trimmed(), false, false};
    }

private:
    QString pool_;
    qsizetype chars_ = 0;  // of the pool and the held texts
    QHash<qsizetype, QString> held_;
    std::vector<uint32_t> starts_;
    bool inItem_ = false;
    RunText run_;
};

class Styles : public XmlPartHandler {
public:
    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) override {
        if (!IsMainNs(ns)) return;
        if (local == "cellXfs") inCellXfs_ = true;
        else if (local == "numFmt") {
            const std::string_view code = attribute(attrs, "formatCode");
            if (codes_.size() >= kMaxNumberFormats)
                Refuse(QStringLiteral("tiene más de %1 formatos de número.").arg(kMaxNumberFormats));
            if (qsizetype(code.size()) > kMaxFormatChars * 4)
                Refuse(QStringLiteral("un formato de número pasa de %1 caracteres.").arg(kMaxFormatChars));
            codes_.insert(wholeOf(attribute(attrs, "numFmtId"), 1 << 20), FromUtf8(code));
        } else if (local == "xf" && inCellXfs_) {
            if (qsizetype(ids_.size()) >= kMaxCellFormats)
                Refuse(QStringLiteral("tiene más de %1 formatos de celda.").arg(kMaxCellFormats));
            ids_.push_back(wholeOf(attribute(attrs, "numFmtId"), 1 << 20));
        }
    }
    void End(std::string_view ns, std::string_view local) override {
        if (IsMainNs(ns) && local == "cellXfs") inCellXfs_ = false;
    }
    void Text(std::string_view) override {}
    // How each cell format shows its number (numFmts may follow cellXfs).
    std::vector<NumberLook> Looks() const {
        std::vector<NumberLook> out;
        for (int id : ids_) out.push_back(NumberLook::Of(id, codes_));
        return out;
    }

private:
    QHash<int, QString> codes_;
    std::vector<int> ids_;
    bool inCellXfs_ = false;
};

// The workbook's sheets, in the order of their tabs (ChooseSheet picks the one read), and
// the date system.
class WorkbookPart : public XmlPartHandler {
public:
    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) override {
        if (!IsMainNs(ns)) return;
        if (local == "workbookPr") {
            const std::string_view v = attribute(attrs, "date1904");
            date1904 = v == "1" || v == "true";
            return;
        }
        if (local == "calcPr") {
            const std::string_view v = attribute(attrs, "fullCalcOnLoad");
            staleResults = v == "1" || v == "true";
            return;
        }
        if (local != "sheet") return;
        const std::string_view state = attribute(attrs, "state");
        sheets.push_back({FromUtf8(attribute(attrs, "name")), state.empty() || state == "visible"});  // not (very)hidden
        QString rid;
        for (const XmlAttr& a : attrs)
            if (IsRelationshipNs(a.ns) && a.local == "id") rid = FromUtf8(a.value);
        rids.push_back(rid);
    }
    void End(std::string_view, std::string_view) override {}
    void Text(std::string_view) override {}
    bool date1904 = false;
    bool staleResults = false;  // the formulas are to be computed on opening: their stored results are not
    std::vector<SheetEntry> sheets;
    QStringList rids;
};

class RelsPart : public XmlPartHandler {
public:
    explicit RelsPart(const QString& id) : id_(id) {}
    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) override {
        if (IsPackageRelsNs(ns) && local == "Relationship" && FromUtf8(attribute(attrs, "Id")) == id_)
            target = FromUtf8(attribute(attrs, "Target"));
    }
    void End(std::string_view, std::string_view) override {}
    void Text(std::string_view) override {}
    QString target;

private:
    QString id_;
};

// The sheet's rows, handed over as each one ends.
class SheetRows : public XmlPartHandler {
public:
    SheetRows(const SharedStrings& strings, const std::vector<NumberLook>& looks, bool date1904, bool staleResults,
              int columns)
        : strings_(strings), looks_(looks), date1904_(date1904), staleResults_(staleResults), columns_(columns) {}
    // Of the record rows, cells past `last` are let go.
    void KeepColumns(int last) { columns_ = last; }

    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) override {
        if (!IsMainNs(ns)) return;
        if (local == "sheetData") inData_ = true;
        else if (local == "row" && inData_) startRow(attribute(attrs, "r"));
        else if (local == "c" && inRow_) startCell(attrs);
        else if (local == "v" && inCell_) inV_ = hasValue_ = true;
        else if (local == "f" && inCell_) formula_ = true;
        else if (local == "is" && inCell_) {
            inIs_ = true;
            run_.Reset();
        } else if (inIs_) {
            run_.Start(local);
        }
    }
    void End(std::string_view ns, std::string_view local) override {
        if (!IsMainNs(ns)) return;
        if (local == "sheetData") inData_ = false;
        else if (local == "row" && inRow_) endRow();
        else if (local == "c" && inCell_) endCell();
        else if (local == "v") inV_ = false;
        else if (local == "is") inIs_ = false;
        else if (inIs_) run_.End(local);
    }
    void Text(std::string_view text) override {
        if (inV_) value_.append(text.data(), qsizetype(text.size()));
        else if (inIs_ && run_.Collecting()) inline_.append(text.data(), qsizetype(text.size()));
        else return;
        if (value_.size() + inline_.size() > kMaxCellChars * 4) tooLong();
    }

    std::vector<Row> completed;

private:
    void startRow(std::string_view r) {
        const int number = r.empty() ? last_ + 1 : wholeOf(r, kMaxRow);
        if (number < 1 || number > kMaxRow)
            Refuse(QStringLiteral("la fila '%1' queda fuera de la hoja (filas 1 a %2).")
                       .arg(r.empty() ? QString::number(number) : FromUtf8(r))
                       .arg(kMaxRow));
        if (number <= last_)
            Refuse(QStringLiteral("las filas de la hoja no están en orden (la fila %1 viene después de la %2).")
                       .arg(number)
                       .arg(last_));
        row_ = Row{number, {}, 0};
        inRow_ = true;
        column_ = 0;
    }
    void startCell(const std::vector<XmlAttr>& attrs) {
        int r = row_.number, c = column_ + 1;
        if (const std::string_view ref = attribute(attrs, "r"); !ref.empty()) {
            if (!splitReference(ref, &r, &c))
                Refuse(QStringLiteral("la referencia de celda '%1' queda fuera de la hoja (A1:XFD%2).")
                           .arg(FromUtf8(ref).left(40))
                           .arg(kMaxRow));
            if (r != row_.number)
                Refuse(QStringLiteral("la celda %1 está escrita dentro de la fila %2.").arg(FromUtf8(ref)).arg(row_.number));
        } else if (c > kMaxColumn) {
            Refuse(QStringLiteral("la fila %1 tiene celdas después de la columna XFD.").arg(row_.number));
        }
        column_ = c;
        type_ = typeOf(attribute(attrs, "t"));
        style_ = wholeOf(attribute(attrs, "s"), 1 << 20);
        value_.truncate(0);  // kept allocated for the next cell
        inline_.truncate(0);
        hasValue_ = formula_ = false;
        inCell_ = true;
        inV_ = inIs_ = false;
    }
    void endCell() {
        inCell_ = inV_ = inIs_ = false;
        if (row_.number > 3 && column_ > columns_) return;  // a column the template does not use
        StoredCell cell{column_, StoredCell::Text, QString(), 0};
        if (!valueOf(&cell)) return;
        if (cell.text.size() > kMaxCellChars) tooLong();
        if (cell.kind == StoredCell::Text || cell.kind == StoredCell::Number) cell.text = cell.text.trimmed();
        row_.bytes += qint64(sizeof(StoredCell)) + 32 + 2 * cell.text.size();
        if (row_.bytes > kMaxRowBytes) Refuse(QStringLiteral("la fila %1 ocupa demasiado.").arg(row_.number));
        row_.cells.push_back(std::move(cell));
    }
    void endRow() {
        inRow_ = false;
        last_ = row_.number;
        // Cells out of order are put in order. Two in one place would make one of them a
        // guess: no spreadsheet writes that.
        std::stable_sort(row_.cells.begin(), row_.cells.end(),
                         [](const StoredCell& a, const StoredCell& b) { return a.column < b.column; });
        const auto twice = std::adjacent_find(row_.cells.begin(), row_.cells.end(),
                                              [](const StoredCell& a, const StoredCell& b) { return a.column == b.column; });
        if (twice != row_.cells.end())
            Refuse(QStringLiteral("la celda %1 está escrita dos veces en la fila %2; no se sabe cuál de sus valores vale.")
                       .arg(reference(row_.number, twice->column))
                       .arg(row_.number));
        row_.bytes += qint64(sizeof(Row));
        completed.push_back(std::move(row_));
    }
    [[noreturn]] void tooLong() const {
        Refuse(QStringLiteral("el texto de la celda %1 pasa de %2 caracteres.")
                   .arg(reference(row_.number, column_))
                   .arg(kMaxCellChars));
    }
    NumberLook look(int style) const {
        return style >= 0 && size_t(style) < looks_.size() ? looks_[size_t(style)] : NumberLook{};
    }
    QString numberText(double number) const { return look(style_).Text(number, date1904_); }

    // False for a cell without a value.
    bool valueOf(StoredCell* cell) const {
        if (type_ == Type::Inline) {
            cell->text = DecodeEscapes(QString::fromUtf8(inline_));
            return true;
        }
        // The program computes no formula: where the workbook declares its stored results
        // stale (XlsxWriter stores 0 for every formula and asks for them to be computed on
        // opening), a formula's stored result is no value the sheet shows.
        if (formula_ && staleResults_) {
            cell->kind = StoredCell::Stale;
            return true;
        }
        // A formula whose result was never stored (a workbook written by a program, not
        // saved in Excel) has no value to read; it is not an empty cell. Some programs
        // write it with an empty <v/>: only a text result ("str") may be empty.
        const bool noResult = !hasValue_ || (type_ != Type::Str && value_.trimmed().isEmpty());
        if (noResult && formula_) {
            cell->kind = StoredCell::Unsaved;
            return true;
        }
        if (!hasValue_) return false;
        if (type_ == Type::Shared) {
            // The shared text's number: its digits alone, as workbooks write it, or else read
            // as a text of a number.
            const std::string_view digits(value_.constData(), size_t(value_.size()));
            qsizetype index = wholeOf(digits, int(kMaxSharedStrings));
            bool ok = index > 0 || digits == "0";
            if (!ok) index = QString::fromUtf8(value_).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= strings_.Count())
                Refuse(QStringLiteral("la celda %1 usa un texto compartido que no existe (%2).")
                           .arg(reference(row_.number, column_), QString::fromUtf8(value_).left(20)));
            cell->kind = StoredCell::Shared;
            cell->index = index;
            return true;
        }
        const QString raw = QString::fromUtf8(value_);
        if (type_ == Type::Str) {
            cell->text = DecodeEscapes(raw);
        } else if (type_ == Type::Bool) {
            cell->text = BoolText(raw.trimmed().toInt() != 0);
        } else if (type_ == Type::Error) {
            cell->kind = StoredCell::Error;
            cell->text = raw.trimmed();
        } else if (type_ == Type::Date) {
            // ISO 8601: the wall clock it states is kept; an offset after its time is not applied.
            static const QRegularExpression offset(QStringLiteral("(Z|[+-]\\d\\d(:?\\d\\d)?)$"));
            QDateTime d;
            const QString stated = raw.contains(QLatin1Char('T')) ? QString(raw).remove(offset) : raw;
            const bool read = corvane::ParseDate(stated, &d);
            cell->text = read ? DateText(d, true, d.time() != QTime(0, 0)) : raw;
            // Under a date or time format it is the serial it stands for, shown as the format
            // shows it, as a date saved as a number is.
            if (read && look(style_).kind != NumberLook::Plain) {
                const double serial = corvane::DateToSerial(d) - (date1904_ ? kDays1904 : 0);
                if (const QString fault = look(style_).Fault(serial, date1904_); !fault.isEmpty()) {
                    cell->kind = StoredCell::Refused;
                    cell->text = fault;
                } else {
                    cell->kind = StoredCell::Number;
                    cell->text = numberText(serial);
                    cell->number = serial;
                    cell->index = style_;
                }
            }
        } else {
            double number = 0;
            if (!corvane::ParseNumber(raw, &number)) {
                cell->text = raw;
            } else if (const QString fault = look(style_).Fault(number, date1904_); !fault.isEmpty()) {
                cell->kind = StoredCell::Refused;
                cell->text = fault;
            } else {
                // The number the sheet shows, as the .xls reader writes it: the digits saved
                // past the fifteenth are the double's, not its user's.
                cell->kind = StoredCell::Number;
                cell->text = numberText(number);
                cell->number = number;
                cell->index = style_;
            }
        }
        return true;
    }

    const SharedStrings& strings_;
    const std::vector<NumberLook>& looks_;
    const bool date1904_, staleResults_;
    int columns_;
    Row row_;
    // A cell's type (its "t"): any other, or none, is a number.
    enum class Type : char { Number, Shared, Str, Bool, Error, Date, Inline };
    static Type typeOf(std::string_view t) {
        if (t == "s") return Type::Shared;
        if (t == "str") return Type::Str;
        if (t == "b") return Type::Bool;
        if (t == "e") return Type::Error;
        if (t == "d") return Type::Date;
        if (t == "inlineStr") return Type::Inline;
        return Type::Number;
    }
    int last_ = 0, column_ = 0, style_ = 0;
    Type type_ = Type::Number;
    QByteArray value_, inline_;
    bool inData_ = false, inRow_ = false, inCell_ = false, inV_ = false, inIs_ = false, hasValue_ = false,
         formula_ = false;
    RunText run_;
};

// The sheet's merged ranges (<mergeCells>, after the rows).
class MergeScan : public XmlPartHandler {
public:
    void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) override {
        if (!IsMainNs(ns) || local != "mergeCell") return;
        const std::string_view ref = attribute(attrs, "ref");
        const size_t colon = ref.find(':');
        MergedRange r;
        if (colon == std::string_view::npos || !splitReference(ref.substr(0, colon), &r.firstRow, &r.firstColumn) ||
            !splitReference(ref.substr(colon + 1), &r.lastRow, &r.lastColumn))
            Refuse(QStringLiteral("las celdas combinadas '%1' no son un rango de la hoja.").arg(FromUtf8(ref).left(40)));
        if (qsizetype(ranges.size()) > MergedCells::kMaxRanges) return;  // MergedCells refuses them
        ranges.push_back(r);
    }
    void End(std::string_view, std::string_view) override {}
    void Text(std::string_view) override {}
    std::vector<MergedRange> ranges;
};

// Whether a part may hold merged ranges: a sheet without them (most) is not parsed twice,
// only searched for the element's name. A part in UTF-16 is parsed.
bool mayMerge(const XlsxPackage& package, const QString& part) {
    static constexpr std::string_view name = "mergeCell";
    XlsxPackage::Reader reader(package, part);
    std::vector<char> buffer(kChunk + name.size());
    size_t kept = 0;
    bool first = true;
    for (qsizetype n; (n = reader.Read(buffer.data() + kept, kChunk)) > 0;) {
        const std::string_view text(buffer.data(), kept + size_t(n));
        if (first && text.size() >= 2 && (text[0] == '\xFF' || text[0] == '\xFE' || text[0] == '\0' || text[1] == '\0'))
            return true;
        first = false;
        if (text.find(name) != std::string_view::npos) return true;
        // The name may run over the chunk's end.
        kept = std::min(text.size(), name.size() - 1);
        std::copy(text.end() - std::ptrdiff_t(kept), text.end(), buffer.begin());
    }
    return false;
}

// The part a relationship of the workbook part names: its target is a path relative to
// the workbook's folder ("worksheets/sheet1.xml", "./worksheets/sheet1.xml" and
// "../xl/worksheets/sheet1.xml" are one part) or from the package's root
// ("/xl/worksheets/sheet1.xml"). Empty for a target that leaves the package.
QString resolveTarget(const QString& target) {
    QStringList path;
    if (!target.startsWith(QLatin1Char('/'))) path << QStringLiteral("xl");
    for (const QString& segment : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".")) continue;
        if (segment != QLatin1String("..")) path << segment;
        else if (path.isEmpty()) return QString();
        else path.removeLast();
    }
    return path.join(QLatin1Char('/'));
}

// Whether the zip is an OpenDocument spreadsheet (LibreOffice's own .ods): its "mimetype"
// part names that kind.
bool openDocumentSheet(const XlsxPackage& package) {
    if (!package.Has(QStringLiteral("mimetype"))) return false;
    XlsxPackage::Reader reader(package, QStringLiteral("mimetype"));
    char head[64];
    const qsizetype n = reader.Read(head, sizeof head);
    return n > 0 && QByteArray(head, n).trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet");
}

class XlsxWorkbook : public ExcelWorkbook {
public:
    XlsxWorkbook(const QString& path, qint64 windowBytes) : package_(path), windowLimit_(windowBytes) {
        path_ = path;
        // A zip that is no workbook (a renamed Word document, a zipped text) lacks the part;
        // one holding other parts of a workbook lost it (a package left incomplete).
        if (!package_.Has("xl/workbook.xml")) {
            if (openDocumentSheet(package_))
                fail(QStringLiteral("El archivo '%1' es una hoja de cálculo de OpenDocument (.ods), no un libro de "
                                    "Excel. Ábralo en LibreOffice o en Excel, guárdelo como libro de Excel (.xlsx) e "
                                    "impórtelo de nuevo.")
                         .arg(path));
            const QString part = package_.FirstIn(QStringLiteral("xl/"));
            if (!part.isEmpty())
                fail(QStringLiteral("El archivo '%1' es un libro de Excel dañado o incompleto: tiene partes de un libro "
                                    "(como '%2'), pero le falta 'xl/workbook.xml', la que nombra sus hojas. Pida el "
                                    "archivo completo, o ábralo en Excel y guárdelo de nuevo.")
                         .arg(path, part.left(100)));
            fail(QStringLiteral("El archivo '%1' no es un libro de Excel: es un archivo comprimido (zip) sin la parte "
                                "'xl/workbook.xml' que todo libro lleva.")
                     .arg(path));
        }
        WorkbookPart workbook;
        XmlPartParser::ParsePart(package_, "xl/workbook.xml", workbook);
        if (workbook.sheets.empty()) fail(QStringLiteral("El libro no tiene hojas"));
        const int chosen = ChooseSheet(workbook.sheets);
        sheetName_ = workbook.sheets[size_t(chosen)].name;
        date1904_ = workbook.date1904;
        staleResults_ = workbook.staleResults;
        RelsPart rels(workbook.rids.at(chosen));
        if (!XmlPartParser::ParsePart(package_, "xl/_rels/workbook.xml.rels", rels))
            fail(QStringLiteral("El libro no tiene la parte 'xl/_rels/workbook.xml.rels'"));
        if (rels.target.isEmpty()) fail(QStringLiteral("No se encontró la hoja '%1' del libro").arg(sheetName_));
        sheetPart_ = resolveTarget(rels.target);
        if (sheetPart_.isEmpty())
            Refuse(QStringLiteral("la hoja '%1' apunta a '%2', fuera del libro.").arg(sheetName_, rels.target.left(100)));
        XmlPartParser::ParsePart(package_, "xl/sharedStrings.xml", strings_);
        Styles styles;
        XmlPartParser::ParsePart(package_, "xl/styles.xml", styles);
        looks_ = styles.Looks();
        if (mayMerge(package_, sheetPart_)) {
            MergeScan merges;
            XmlPartParser::ParsePart(package_, sheetPart_, merges);
            SetMerged(merges.ranges);
        }
        // The sheet is opened and its first chunk read now, so a sheet too large or
        // damaged is refused on opening (further on, when its rows are reached).
        restart();
        advance(0);
    }

    QString SheetName() const override { return sheetName_; }
    bool Date1904() const override { return date1904_; }
    void KeepColumns(int last) const override {
        columns_ = qMin(last, kMaxColumn);
        rows_->KeepColumns(columns_);
    }

    CellValue OwnCell(int row, int column) const override {
        if (row < 1 || column < 1 || row > kMaxRow || column > kMaxColumn) return {};
        const Row* r = findRow(row);
        const StoredCell* c = r ? r->find(column) : nullptr;
        if (!c) return {};
        switch (c->kind) {
            case StoredCell::Error: throw ErrorCell(row, column, c->text);
            case StoredCell::Unsaved:
                throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                            QStringLiteral("La celda %1 tiene una fórmula sin valor calculado; guarde el "
                                                           "libro en Excel antes de importarlo")
                                                .arg(reference(row, column)));
            case StoredCell::Stale:
                throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                            QStringLiteral("La celda %1 tiene una fórmula cuyo valor guardado no vale: el "
                                                           "libro pide calcular de nuevo sus fórmulas al abrirlo; guarde "
                                                           "el libro en Excel antes de importarlo")
                                                .arg(reference(row, column)));
            case StoredCell::Refused: throw NumberFault(row, column, c->text);
            case StoredCell::Shared: return strings_.At(c->index);
            case StoredCell::Number: {
                // The format's text is made for the cells read, the number's text for all.
                const NumberLook look = size_t(c->index) < looks_.size() ? looks_[size_t(c->index)] : NumberLook{};
                CellValue cell = look.Cell(c->number, date1904_);
                cell.text = c->text;
                return cell;
            }
            default: return {c->text, false, false};
        }
    }

    int NextFilledRow(int row, int lastColumn) const override {
        for (int after = qMax(row, 3); after < kMaxRow;) {
            findRow(after + 1);  // reads on as far as the next row the sheet has
            auto it = std::upper_bound(window_.begin(), window_.end(), after,
                                       [](int n, const Row& r) { return n < r.number; });
            if (it == window_.end()) return 0;  // the sheet ends
            for (; it != window_.end(); ++it) {
                for (const StoredCell& c : it->cells)
                    if (c.column <= lastColumn && filled(c)) return it->number;
                after = it->number;
            }
        }
        return 0;
    }

private:
    bool filled(const StoredCell& c) const {
        if (c.kind == StoredCell::Shared) return !strings_.At(c.index).text.isEmpty();
        return c.kind != StoredCell::Text || !c.text.isEmpty();
    }
    void restart() const {
        parser_.reset();
        rows_.reset();
        reader_.reset();
        reader_ = std::make_unique<XlsxPackage::Reader>(package_, sheetPart_);
        rows_ = std::make_unique<SheetRows>(strings_, looks_, date1904_, staleResults_, columns_);
        parser_ = std::make_unique<XmlPartParser>(reader_->Part(), *rows_);
        header_.clear();
        window_.clear();
        windowBytes_ = 0;
        windowStart_ = 4;
        lastRow_ = 0;
        done_ = false;
    }

    // Reads one more chunk of the sheet; rows before `wanted` may be let go.
    void advance(int wanted) const {
        buffer_.resize(kChunk);
        const qsizetype n = reader_->Read(buffer_.data(), kChunk);
        if (n == 0) {
            parser_->Finish();
            done_ = true;
        } else {
            parser_->Feed(buffer_.data(), n);
        }
        for (Row& r : rows_->completed) {
            lastRow_ = r.number;
            if (r.number <= 3) {
                header_.push_back(std::move(r));
                continue;
            }
            windowBytes_ += r.bytes;
            window_.push_back(std::move(r));
            while (windowBytes_ > windowLimit_ && window_.size() > 1 && window_.front().number < wanted) {
                windowStart_ = window_.front().number + 1;
                windowBytes_ -= window_.front().bytes;
                window_.pop_front();
            }
        }
        rows_->completed.clear();
    }

    const Row* findRow(int row) const {
        if (row > 3 && row < windowStart_) restart();  // a row let go: read the sheet again
        while (!done_ && lastRow_ < row) advance(row);
        const auto byNumber = [](const Row& r, int n) { return r.number < n; };
        if (row <= 3) {
            for (const Row& r : header_)
                if (r.number == row) return &r;
            return nullptr;
        }
        const auto it = std::lower_bound(window_.begin(), window_.end(), row, byNumber);
        return it != window_.end() && it->number == row ? &*it : nullptr;
    }

    XlsxPackage package_;
    const qint64 windowLimit_;
    QString sheetName_, sheetPart_;
    SharedStrings strings_;
    std::vector<NumberLook> looks_;
    bool date1904_ = false, staleResults_ = false;
    // Columns kept of the record rows: one past the template's widest, until the header is read.
    mutable int columns_ = kMaxColumns + 1;
    mutable std::unique_ptr<XlsxPackage::Reader> reader_;
    mutable std::unique_ptr<SheetRows> rows_;
    mutable std::unique_ptr<XmlPartParser> parser_;
    mutable std::vector<char> buffer_;
    mutable std::vector<Row> header_;
    mutable std::deque<Row> window_;
    mutable qint64 windowBytes_ = 0;
    mutable int windowStart_ = 4, lastRow_ = 0;
    mutable bool done_ = false;
};

}  // namespace

std::unique_ptr<ExcelWorkbook> OpenXlsx(const QString& path, qint64 windowBytes) {
    return std::make_unique<XlsxWorkbook>(path, windowBytes);
}

}  // namespace transport::excel
