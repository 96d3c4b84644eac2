// The ".xls" reader (BIFF5 and BIFF8 workbooks in an OLE compound file), read by the
// import's own code: the container through OleFile.h, which bounds every chain by the
// file's size, and the records through XlsRecords.h, which reads no text or table past
// what its record holds. Cells read as the ".xlsx" reader reads them: numbers with their
// number format, formulas' stored results, booleans, error values; the sheet read is the
// one ChooseSheet picks, as for an ".xlsx". An OLE file that holds an encrypted workbook is told apart from a damaged one.
#include <QFile>

#include "ExcelReaders.h"
#include "DatabaseFiles.h"
#include "OleFile.h"
#include "XlsRecords.h"

namespace transport::excel {

namespace {

[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }

// Each cell kept takes some 32 bytes: 4 million stay near 128 MB. A workbook of the
// template fills a few dozen columns of some thousand rows.
constexpr qsizetype kMaxXlsCells = 4'000'000;

[[noreturn]] void protectedBook(const QString& path) {
    fail(QStringLiteral("El libro '%1' está protegido con contraseña. Ábralo en Excel, quite la contraseña "
                        "(Archivo > Información > Proteger libro) y guárdelo antes de importarlo.")
             .arg(path));
}

[[noreturn]] void notAWorkbook(const QString& path) {
    fail(QStringLiteral("El archivo '%1' no es un libro de Excel válido").arg(path));
}

// Whether an OLE compound file holds an encrypted Office package (the streams
// "EncryptionInfo" and "EncryptedPackage" that Excel writes for a workbook with a password
// to open).
bool isEncryptedPackage(const QString& path) {
    const OleFile ole(path);
    return ole.Has(QStringLiteral("EncryptionInfo")) && ole.Has(QStringLiteral("EncryptedPackage"));
}

// The workbook stream: "Workbook" (BIFF8) or "Book" (BIFF5).
QByteArray workbookStream(const QString& path) {
    const OleFile ole(path);
    OleFile::Stream book;
    if (!ole.Open(QStringLiteral("Workbook"), &book) && !ole.Open(QStringLiteral("Book"), &book)) notAWorkbook(path);
    return book.Read(0, book.Size());
}

class XlsWorkbook : public ExcelWorkbook {
public:
    explicit XlsWorkbook(const QString& path) : records_(workbookStream(path)) {
        path_ = path;
        if (!records_.Ok()) notAWorkbook(path);
        if (records_.Encrypted()) protectedBook(path);
        if (!records_.TooLarge().isEmpty())
            fail(QStringLiteral("El libro '%1' %2 Guárdelo como .xlsx en Excel e impórtelo de nuevo.")
                     .arg(path, records_.TooLarge()));
        // Of the worksheets (no chart or macro sheet holds cells), the one ChooseSheet
        // picks. One pass, whatever the count of sheets the workbook lists.
        std::vector<const XlsRecords::Sheet*> worksheets;
        std::vector<SheetEntry> entries;
        for (const XlsRecords::Sheet& s : records_.Sheets()) {
            if (!s.worksheet) continue;
            worksheets.push_back(&s);
            entries.push_back({s.name, s.visible});
        }
        if (worksheets.empty()) fail(QStringLiteral("El libro '%1' no tiene hojas legibles").arg(path));
        const XlsRecords::Sheet* chosen = worksheets[size_t(ChooseSheet(entries))];
        sheetName_ = chosen->name;
        switch (records_.ReadSheet(chosen->offset, kMaxXlsCells)) {
            case XlsRecords::Read::Done: break;
            case XlsRecords::Read::NoSheet:
                fail(QStringLiteral("El libro '%1' está dañado: la hoja '%2' no está donde el libro dice.")
                         .arg(path, sheetName_));
            case XlsRecords::Read::Damaged:
                fail(QStringLiteral("El libro '%1' está dañado: %2").arg(path, records_.Damage()));
            case XlsRecords::Read::TooManyCells:
                fail(QStringLiteral("La hoja '%1' del libro '%2' tiene más de %3 celdas; un libro .xls se importa hasta "
                                    "%3 celdas por hoja. Guárdelo como .xlsx en Excel e impórtelo de nuevo.")
                         .arg(sheetName_, path)
                         .arg(kMaxXlsCells));
        }
        for (int xf = 0; xf < records_.XfCount(); ++xf)
            looks_.push_back(NumberLook::Of(records_.FormatId(quint16(xf)), records_.Formats()));
        SetMerged(records_.Merged());
    }

    QString SheetName() const override { return sheetName_; }
    bool Date1904() const override { return records_.Date1904(); }

    CellValue OwnCell(int row, int column) const override {
        // BIFF8 has 65,536 rows and 256 columns.
        if (row < 1 || column < 1 || row > 65536 || column > 65536) return {};
        XlsRecords::Cell c;
        if (!records_.Find(quint32(row - 1), quint16(column - 1), &c)) return {};
        switch (c.kind) {
            case XlsRecords::Cell::Number: {
                const NumberLook look = c.xf < looks_.size() ? looks_[c.xf] : NumberLook{};
                const QString fault = look.Fault(c.value, records_.Date1904());
                if (!fault.isEmpty()) throw NumberFault(row, column, fault);
                return look.Cell(c.value, records_.Date1904());
            }
            case XlsRecords::Cell::Bool: return {BoolText(c.value != 0), false, false};
            case XlsRecords::Cell::Error: throw ErrorCell(row, column, XlsRecords::ErrorText(c.code));
            case XlsRecords::Cell::Text: return {records_.TextOf(c).trimmed(), false, records_.Shared(c)};
            case XlsRecords::Cell::Empty: return {};
        }
        return {};
    }

    int NextFilledRow(int row, int lastColumn) const override {
        const qint64 next = records_.NextFilledRow(quint32(qMax(row, 0)), lastColumn);
        return next < 0 ? 0 : int(next + 1);
    }

private:
    XlsRecords records_;
    std::vector<NumberLook> looks_;  // by cell format
    QString sheetName_;
};

}  // namespace

std::unique_ptr<ExcelWorkbook> OpenXls(const QString& path) { return std::make_unique<XlsWorkbook>(path); }

std::unique_ptr<ExcelWorkbook> OpenWorkbook(const QString& path) {
    if (corvane::DatabaseFiles::OfOpenDatabase(path)) fail(corvane::DatabaseFiles::Refusal(path, false));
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
