// The ".xls" reader (BIFF workbooks) through FreeXL, which tells date-formatted numbers
// apart itself and hands them over as ISO texts. FreeXL keeps every cell that a sheet
// declares, written or not, so the declared sizes are checked before the cells are loaded;
// and an OLE file that holds an encrypted workbook is told apart from a damaged one.
#include <freexl.h>

#include <QFile>
#include <QVector>
#include <functional>

#include "ExcelReaders.h"
#include "OleFile.h"
#include "Variant.h"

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

// Each sheet's declared size read from the workbook's own records (the sheet's DIMENSIONS,
// found through the BOUNDSHEET records of the globals), before FreeXL opens the file:
// FreeXL allocates every declared cell as it opens, also to tell the size. A file whose
// records do not read this way is left to FreeXL, which says why.
void checkDeclaredSize(const QString& path) {
    const OleFile ole(path);
    OleFile::Stream book;
    if (!ole.Open(QStringLiteral("Workbook"), &book) && !ole.Open(QStringLiteral("Book"), &book)) return;
    auto u16 = [](const QByteArray& b, int at) { return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8; };
    auto u32 = [&u16](const QByteArray& b, int at) { return u16(b, at) | u16(b, at + 2) << 16; };
    // Walks the records from `offset` until `wanted` (true from it: stop) or EOF.
    auto walk = [&](qint64 offset, const std::function<bool(quint32, const QByteArray&)>& wanted) {
        while (offset + 4 <= book.Size()) {
            const QByteArray head = book.Read(offset, 4);
            if (head.size() < 4) return;
            const quint32 type = u16(head, 0), length = u16(head, 2);
            const QByteArray body = book.Read(offset + 4, qMin<quint32>(length, 16));
            if (wanted(type, body) || type == 0x000A) return;  // EOF
            offset += 4 + length;
        }
    };
    std::vector<quint32> sheets;
    walk(0, [&](quint32 type, const QByteArray& body) {
        if (type == 0x0085 && body.size() >= 4) sheets.push_back(u32(body, 0));  // BOUNDSHEET
        return false;
    });
    for (const quint32 at : sheets)
        walk(at, [&](quint32 type, const QByteArray& body) {
            if (type != 0x0200) return false;  // DIMENSIONS: rows 32-bit in BIFF8, 16-bit before
            const bool biff8 = body.size() >= 14;
            if (body.size() < 10) return true;
            const quint32 rows = biff8 ? u32(body, 4) : u16(body, 2), columns = u16(body, biff8 ? 10 : 6);
            if (quint64(rows) * columns > kMaxXlsCells) tooManyCells(path, rows, columns);
            return true;
        });
}

// What FreeXL tells before it loads any cell: a workbook encrypted with a password, or
// one whose sheets declare more cells than it may keep.
void checkBeforeLoading(const QString& path) {
    checkDeclaredSize(path);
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
    explicit XlsWorkbook(const QString& path) {
        path_ = path;
        checkBeforeLoading(path);
        const QByteArray name = QFile::encodeName(path);
        if (freexl_open(name.constData(), &handle_) != FREEXL_OK || !handle_) {
            handle_ = nullptr;
            fail(QStringLiteral("El archivo '%1' no es un libro de Excel válido").arg(path));
        }
        unsigned int sheets = 0, dateMode = 0;
        // The template's sheet by its name, else the first.
        unsigned short chosen = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK)
            for (unsigned short i = 0; i < sheets; ++i) {
                const char* sheet = nullptr;
                if (freexl_get_worksheet_name(handle_, i, &sheet) == FREEXL_OK && sheet &&
                    QString::fromUtf8(sheet) == kTemplateSheet) {
                    chosen = i;
                    break;
                }
            }
        if (sheets == 0 || freexl_select_active_worksheet(handle_, chosen) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
            freexl_close(handle_);
            handle_ = nullptr;
            fail(QStringLiteral("El libro '%1' no tiene hojas legibles").arg(path));
        }
        const char* sheet = nullptr;
        if (freexl_get_worksheet_name(handle_, chosen, &sheet) == FREEXL_OK && sheet) sheetName_ = QString::fromUtf8(sheet);
        date1904_ = freexl_get_info(handle_, FREEXL_BIFF_DATEMODE, &dateMode) == FREEXL_OK &&
                    dateMode == FREEXL_BIFF_DATEMODE_1904;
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
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, static_cast<unsigned>(row - 1), static_cast<unsigned short>(column - 1), &v) !=
            FREEXL_OK)
            throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                        QStringLiteral("No se pudo leer la celda de la fila %1, columna %2").arg(row).arg(column));
        if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
            return {QString::fromUtf8(v.value.text_value).trimmed(), false, false};
        const QString text = numberText(v);
        return {text, !text.isEmpty(), false};
    }

private:
    static QString numberText(const FreeXL_CellValue& v) {
        switch (v.type) {
            case FREEXL_CELL_INT: return NumberText(v.value.int_value);
            case FREEXL_CELL_DOUBLE: return NumberText(v.value.double_value);
            case FREEXL_CELL_DATE: {
                const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
                return DateText(QDateTime(d, QTime(0, 0)), true, false);
            }
            case FREEXL_CELL_DATETIME: {
                const QDateTime d =
                    QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                return DateText(d, true, d.time() != QTime(0, 0));
            }
            case FREEXL_CELL_TIME: {
                const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
                return DateText(QDateTime(corvane::Variant::zeroDate().date(), t), false, true);
            }
            default: return QString();
        }
    }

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
