// The ".xls" reader (BIFF workbooks) through FreeXL, which tells date-formatted numbers
// apart itself and hands them over as ISO texts.
#include <freexl.h>

#include <QFile>

#include "ExcelReaders.h"
#include "Variant.h"

namespace transport::excel {

namespace {

[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }

class XlsWorkbook : public ExcelWorkbook {
public:
    explicit XlsWorkbook(const QString& path) {
        path_ = path;
        const QByteArray name = QFile::encodeName(path);
        if (freexl_open(name.constData(), &handle_) != FREEXL_OK || !handle_) {
            handle_ = nullptr;
            fail(QStringLiteral("El archivo '%1' no es un libro de Excel válido").arg(path));
        }
        unsigned int sheets = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
            freexl_select_active_worksheet(handle_, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
            freexl_close(handle_);
            handle_ = nullptr;
            fail(QStringLiteral("El libro '%1' no tiene hojas legibles").arg(path));
        }
        const char* sheet = nullptr;
        if (freexl_get_worksheet_name(handle_, 0, &sheet) == FREEXL_OK && sheet) sheetName_ = QString::fromUtf8(sheet);
    }
    ~XlsWorkbook() override {
        if (handle_) freexl_close(handle_);
    }
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    QString SheetName() const override { return sheetName_; }

    QString CellText(int row, int column) const override {
        if (row < 1 || column < 1 || static_cast<unsigned>(row) > rows_ || column > columns_) return QString();
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, static_cast<unsigned>(row - 1), static_cast<unsigned short>(column - 1), &v) !=
            FREEXL_OK)
            throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                        QStringLiteral("No se pudo leer la celda de la fila %1, columna %2").arg(row).arg(column));
        switch (v.type) {
            case FREEXL_CELL_INT: return NumberText(v.value.int_value);
            case FREEXL_CELL_DOUBLE: return NumberText(v.value.double_value);
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value).trimmed();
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

private:
    const void* handle_ = nullptr;
    QString sheetName_;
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
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1")) return OpenXls(path);
    fail(QStringLiteral("El archivo '%1' no es un libro de Excel").arg(path));
}

}  // namespace transport::excel
