#pragma once
// Workbooks for the workbook-import tests, written with libxlsxwriter, a fresh database
// with the engine, and a run of the import's reading step.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "BoxService.h"
#include "ExcelImport.h"
#include "ExcelTemplate.h"
#include "ExcelValues.h"
#include "ExcelWorkbook.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

namespace exceltest {

using namespace transport;

// Runs the xlsx_writer tool with its input; the file it wrote.
inline QString RunWriter(const QStringList& args, const QByteArray& input, const QString& path) {
    QProcess p;
    p.start(CORVANE_XLSX_WRITER, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
}
inline QString RunWriter(const QStringList& args, const QString& input, const QString& path) {
    return RunWriter(args, input.toUtf8(), path);
}

// One workbook file, written by the xlsx_writer tool when saved; cells are 1-based. `mode`
// "--xls" writes the same cells as an ".xls", "--ole" an OLE file of the streams given
// with Raw.
class Xlsx {
public:
    explicit Xlsx(const QString& path, const QString& mode = QString()) : path_(path), mode_(mode) {}

    void Text(int r, int c, const QString& s) { add(r, c, "s", s); }
    void Number(int r, int c, double d, const char* numFormat = nullptr) {
        add(r, c, "n", QString::number(d, 'g', 17), numFormat);
    }
    void Date(int r, int c, const QDateTime& d, const char* numFormat = "dd/mm/yyyy") {
        add(r, c, "d", d.toString("yyyy-MM-ddTHH:mm:ss"), numFormat);
    }
    void Formula(int r, int c, const char* formula, double cached) {
        add(r, c, "f", formula, QString::number(cached, 'g', 17));
    }
    void FormulaText(int r, int c, const char* formula, const char* cached) { add(r, c, "g", formula, cached); }
    void Bool(int r, int c, bool b) { add(r, c, "b", b ? "1" : "0"); }
    // An error value ("#N/A"): in an ".xls" only.
    void Error(int r, int c, const char* error) { add(r, c, "e", error); }
    // Cells in the tool's own line format.
    void Raw(const QString& lines) { cells_ += lines; }
    // Two runs of rich text, read as one.
    void Rich(int r, int c, const char* a, const char* b) { add(r, c, "r", a, b); }
    QString Save() { return RunWriter(mode_.isEmpty() ? QStringList{path_} : QStringList{mode_, path_}, cells_, path_); }

private:
    void add(int r, int c, const char* kind, const QString& v, const QString& extra = QString()) {
        cells_ += QString("%1\t%2\t%3\t%4\t%5\n").arg(r).arg(c).arg(kind, v, extra);
    }
    QString path_, mode_;
    QString cells_;
};

// A workbook in the import template: the header columns as "Section|Group|Field" (column
// A first), then one record per row, each a map from header column to text.
using Row = QMap<QString, QString>;

inline QString WriteTemplate(const QString& path, const QStringList& header, const QList<Row>& rows) {
    Xlsx x(path);
    for (int c = 0; c < header.size(); ++c) {
        const QStringList parts = header[c].split('|');
        for (int r = 0; r < 3; ++r) x.Text(r + 1, c + 1, parts.value(r));
    }
    for (int i = 0; i < rows.size(); ++i)
        for (auto it = rows[i].begin(); it != rows[i].end(); ++it) {
            const int c = it.key() == "ID" ? 0 : int(header.indexOf(it.key()));
            EXPECT_GE(c, 0) << it.key().toStdString();
            x.Text(i + 4, c + 1, it.value());
        }
    return x.Save();
}

// The host's engine whose file dialog "picks" a given file, and counts how often it was asked.
class ChoosingEngine : public corvane::HostEngine {
public:
    using HostEngine::HostEngine;
    QString chosen;
    int asked = 0;
    QString CmdlgShowOpen(const QString&, const QString&, const QString&) override {
        ++asked;
        return chosen;
    }
};

class ExcelTest : public ::testing::Test {
protected:
    ExcelTest() : engine(dir.filePath("excel.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::Boxes::Reset();
        transport::SetEngine(&engine);
    }
    ~ExcelTest() override { transport::SetEngine(nullptr); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // The reading step on a workbook in the template; the waybills not imported, with
    // their reasons, into `fallidos`.
    std::shared_ptr<clsCartaPortes> read(const QStringList& header, const QList<Row>& rows,
                                         QMap<QString, QString>* fallidos = nullptr) {
        auto book = excel::OpenWorkbook(WriteTemplate(file("t.xlsx"), header, rows));
        return excel::LeerCartaPortes(*book, fallidos);
    }
    std::shared_ptr<clsCartaPorte> readOne(const QStringList& header, const Row& row) {
        auto docs = read(header, {row});
        EXPECT_TRUE(docs);
        EXPECT_EQ(docs ? docs->Count() : 0, 1);
        return docs ? docs->Item(1) : nullptr;
    }
    static QStringList titles() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title;
        return t;
    }
    corvane::DataLayer& dl() { return *engine.dataLayer(); }
    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(dl(), sql, p); }

    QTemporaryDir dir;
    ChoosingEngine engine;
};

}  // namespace exceltest
