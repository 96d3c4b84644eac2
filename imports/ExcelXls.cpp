// The ".xls" reader (BIFF workbooks): texts through FreeXL; numbers with their number
// format, formulas' stored results, booleans, error values and hidden sheets from the
// workbook's own records (XlsRecords.h), read as the ".xlsx" reader reads them. FreeXL
// keeps every cell that a sheet declares, written or not, so the declared sizes are
// checked before the cells are loaded; and an OLE file that holds an encrypted workbook is
// told apart from a damaged one.
#include <freexl.h>

#include <QFile>
#include <QVector>

#include "ExcelReaders.h"
#include "OleFile.h"
#include "XlsRecords.h"

namespace transport::excel {

namespace {

[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }

// FreeXL holds each declared cell in 16 bytes: 4 million cells stay near 64 MB. A
// workbook of the template fills a few dozen columns of some thousand rows.
constexpr quint64 kMaxXlsCells = 4'000'000;

[[noreturn]] void protectedBook(const QString& path) {
    fail(QStringLiteral("El libro '%1' está protegido con contraseña. Ábralo en Excel, quite la contraseña "
                        "(Archivo > Información > Proteger libro) y guárdelo antes de importarlo.")
             .arg(path));
}

// Whether an OLE compound file holds an encrypted Office package (the streams
// "EncryptionInfo" and "EncryptedPackage" that Excel writes for a workbook with a password
// to open).
bool isEncryptedPackage(const QString& path) {
    const OleFile ole(path);
    return ole.Has(QStringLiteral("EncryptionInfo")) && ole.Has(QStringLiteral("EncryptedPackage"));
}

[[noreturn]] void tooManyCells(const QString& path, quint32 rows, quint32 columns) {
    fail(QStringLiteral("El libro '%1' declara una hoja de %2 filas por %3 columnas; un libro .xls se importa "
                        "hasta %4 celdas por hoja. Guárdelo como .xlsx en Excel e impórtelo de nuevo.")
             .arg(path)
             .arg(rows)
             .arg(columns)
             .arg(kMaxXlsCells));
}

// The workbook's own records (XlsRecords.h), read before FreeXL opens the file: FreeXL
// allocates every declared cell as it opens, also to tell the size, so each sheet's
// declared size is checked first. A file whose stream does not read is left to FreeXL,
// which says why.
XlsRecords readRecords(const QString& path) {
    const OleFile ole(path);
    OleFile::Stream book;
    if (!ole.Open(QStringLiteral("Workbook"), &book) && !ole.Open(QStringLiteral("Book"), &book))
        return XlsRecords(QByteArray());
    XlsRecords records(book.Read(0, book.Size()));
    for (const XlsRecords::Sheet& sheet : records.Sheets()) {
        quint32 rows = 0, columns = 0;
        records.DeclaredSize(sheet.offset, &rows, &columns);
        if (quint64(rows) * columns > kMaxXlsCells) tooManyCells(path, rows, columns);
    }
    return records;
}

// What FreeXL tells before it loads any cell: a workbook encrypted with a password, or
// one whose sheets declare more cells than it may keep.
void checkBeforeLoading(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const void* info = nullptr;
    const int opened = freexl_open_info(name.constData(), &info);
    struct Closer {
        const void* h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{info};
    if (opened != FREEXL_OK || !info) return;  // the full opening says why
    unsigned int password = 0, sheets = 0;
    if (freexl_get_info(info, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        protectedBook(path);
    if (freexl_get_info(info, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) return;
    for (unsigned short i = 0; i < sheets; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(info, i) != FREEXL_OK ||
            freexl_worksheet_dimensions(info, &rows, &columns) != FREEXL_OK)
            continue;
        if (quint64(rows) * columns > kMaxXlsCells) tooManyCells(path, rows, columns);
    }
}

class XlsWorkbook : public ExcelWorkbook {
public:
    explicit XlsWorkbook(const QString& path) : records_(readRecords(path)) {
        path_ = path;
        checkBeforeLoading(path);
        const QByteArray name = QFile::encodeName(path);
        if (freexl_open(name.constData(), &handle_) != FREEXL_OK || !handle_) {
            handle_ = nullptr;
            fail(QStringLiteral("El archivo '%1' no es un libro de Excel válido").arg(path));
        }
        unsigned int sheets = 0, dateMode = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) sheets = 0;
        // The template's sheet by its name, else the first the user sees; hidden sheets
        // are not read.
        int chosen = -1;
        const XlsRecords::Sheet* chosenRecord = nullptr;
        for (unsigned short i = 0; i < sheets; ++i) {
            const char* sheet = nullptr;
            if (freexl_get_worksheet_name(handle_, i, &sheet) != FREEXL_OK || !sheet) continue;
            const QString sheetName = QString::fromUtf8(sheet);
            // FreeXL's sheet by its name among the records, else by its place.
            const XlsRecords::Sheet* record = nullptr;
            for (const XlsRecords::Sheet& s : records_.Sheets())
                if (s.name == sheetName) record = &s;
            if (!record && i < records_.Sheets().size()) record = &records_.Sheets()[i];
            if (record && !record->visible) continue;
            if (chosen >= 0 && !IsTemplateSheet(sheetName)) continue;
            if (chosen < 0 || !IsTemplateSheet(sheetName_)) {
                chosen = i;
                chosenRecord = record;
                sheetName_ = sheetName;
            }
        }
        if (sheets > 0 && chosen < 0) refuse(QStringLiteral("El libro no tiene hojas visibles"));
        if (sheets == 0 || !chosenRecord ||
            freexl_select_active_worksheet(handle_, static_cast<unsigned short>(chosen)) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK)
            refuse(QStringLiteral("El libro '%1' no tiene hojas legibles").arg(path));
        date1904_ = freexl_get_info(handle_, FREEXL_BIFF_DATEMODE, &dateMode) == FREEXL_OK &&
                    dateMode == FREEXL_BIFF_DATEMODE_1904;
        if (!records_.ReadSheet(chosenRecord->offset, qsizetype(kMaxXlsCells))) tooManyCells(path, rows_, columns_);
        for (int xf = 0; xf < records_.XfCount(); ++xf)
            looks_.push_back(NumberLook::Of(records_.FormatId(quint16(xf)), records_.FormatCode(quint16(xf))));
    }
    ~XlsWorkbook() override {
        if (handle_) freexl_close(handle_);
    }
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    QString SheetName() const override { return sheetName_; }
    bool Date1904() const override { return date1904_; }

    CellValue Cell(int row, int column) const override {
        if (row < 1 || column < 1 || static_cast<unsigned>(row) > rows_ || column > columns_) return {};
        // Numbers with their format, formulas' stored results, booleans and errors from
        // the records; texts from FreeXL.
        XlsRecords::Cell c;
        if (records_.Find(quint32(row - 1), quint16(column - 1), &c)) {
            switch (c.kind) {
                case XlsRecords::Cell::Number:
                    return {(c.xf < looks_.size() ? looks_[c.xf] : NumberLook{}).Text(c.value, date1904_), true, false};
                case XlsRecords::Cell::Bool: return {BoolText(c.value != 0), false, false};
                case XlsRecords::Cell::Error: throw ErrorCell(row, column, XlsRecords::ErrorText(c.code));
                case XlsRecords::Cell::Text: return {records_.FormulaText(quint32(row - 1), quint16(column - 1)).trimmed(), false, false};
                case XlsRecords::Cell::Empty: return {};
            }
        }
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, static_cast<unsigned>(row - 1), static_cast<unsigned short>(column - 1), &v) !=
            FREEXL_OK)
            throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                        QStringLiteral("No se pudo leer la celda de la fila %1, columna %2").arg(row).arg(column));
        if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
            return {QString::fromUtf8(v.value.text_value).trimmed(), false, false};
        return {};
    }

    int NextFilledRow(int row, int lastColumn) const override {
        for (unsigned r = unsigned(qMax(row, 0)) + 1; r <= rows_; ++r)
            for (int c = 1; c <= lastColumn && c <= columns_; ++c) {
                try {
                    if (!Cell(int(r), c).text.isEmpty()) return int(r);
                } catch (const corvane::RuntimeError&) {
                    return int(r);
                }
            }
        return 0;
    }

private:
    [[noreturn]] void refuse(const QString& description) {
        freexl_close(handle_);
        handle_ = nullptr;
        fail(description);
    }

    XlsRecords records_;
    std::vector<NumberLook> looks_;  // by cell format
    const void* handle_ = nullptr;
    QString sheetName_;
    bool date1904_ = false;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
};

}  // namespace

std::unique_ptr<ExcelWorkbook> OpenXls(const QString& path) { return std::make_unique<XlsWorkbook>(path); }

std::unique_ptr<ExcelWorkbook> OpenWorkbook(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("No se pudo abrir el archivo '%1'").arg(path));
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04")) return OpenXlsx(path);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        if (isEncryptedPackage(path)) protectedBook(path);
        return OpenXls(path);
    }
    fail(QStringLiteral("El archivo '%1' no es un libro de Excel").arg(path));
}

}  // namespace transport::excel
