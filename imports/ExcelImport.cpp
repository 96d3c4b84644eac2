#include "ExcelImport.h"

#include <QApplication>
#include <QPointer>

#include "BoxService.h"
#include "ExcelMappers.h"
#include "ExcelTemplate.h"
#include "Imports.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"
#include "frmImportExcelStatus.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace transport {

namespace excel {

namespace {

// The hourglass for as long as it lives (when there is a screen to show it on).
class BusyCursor {
public:
    BusyCursor() : on_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() { Restore(); }
    void Restore() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool on_;
};

// Binds the waybill to the host's data: empty text when it was bound, else why not (the
// first line of the box that reported the failure; the statement that failed stays there).
QString conciliar(clsCartaPorte& doc) {
    const qsizetype before = corvane::Boxes::Shown().size();
    if (doc.ReconstituirDatosFaltante()) return QString();
    const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
    const QString reason = QStringLiteral("No se pudo completar el transporte con los datos del sistema");
    return shown.size() > before ? reason + QStringLiteral(": ") + shown.last().text.section(QLatin1Char('\n'), 0, 0)
                                 : reason;
}

}  // namespace

bool AbrirArchivoExcel(std::unique_ptr<ExcelWorkbook>& book) {
    book.reset();
    const QString title = QStringLiteral("Importar archivo Excel");
    const QString filter = QStringLiteral("MS Excel (*.xls; *xlsx)|*.xls; *.xlsx");
    const QString path = Engine()->CmdlgShowOpen(title, QString(), filter);
    if (path.isEmpty()) return false;
    BusyCursor busy;
    QString reason;
    for (int attempt = 0; attempt < 5 && !book; ++attempt) {
        QCoreApplication::processEvents();
        try {
            book = OpenWorkbook(path);
        } catch (const std::exception& e) {
            reason = corvane::ErrorDescription(e);
        }
    }
    busy.Restore();
    if (!book) {
        // Nothing was read: say so and stop, rather than go on with no workbook.
        corvane::Boxes::MsgBox(QStringLiteral("No se pudo abrir el archivo de Excel.\n") + reason,
                               corvane::vb::Information, kTitleOpen);
        return false;
    }
    return true;
}

void CerrarArchivoExcel(std::unique_ptr<ExcelWorkbook>& book) { book.reset(); }

std::shared_ptr<clsCartaPortes> LeerCartaPortes(const ExcelWorkbook& book) {
    ExcelRun run;
    run.map = HeaderPass(book);
    if (run.map.tooWide) {
        corvane::Boxes::MsgBox(QStringLiteral("El archivo tiene más de %1 columnas de campos; la plantilla admite "
                                              "hasta la columna GR. No se importó nada.")
                                   .arg(kMaxColumns),
                               corvane::vb::Information, kTitleValidation);
        return nullptr;
    }
    try {
        for (int row = 4; run.record.Read(book, row, run.map.lastColumn); ++row) MapRecord(run);
    } catch (const ImportAborted&) {
        return nullptr;
    }
    return run.cartaPortes ? run.cartaPortes : std::make_shared<clsCartaPortes>();
}

}  // namespace excel

void ImportarExcel(frmMain* window, int16_t mode) {
    using namespace excel;
    if (mode != 1) mode = 0;
    QPointer<frmMain> target(window);
    auto windowOpen = [&target] { return target && target->ucGeneral; };
    // Mode 1 fills the open waybill: without one, nothing is read or written.
    auto refuse = [] {
        corvane::Boxes::MsgBox(QStringLiteral("Abra una carta porte para importar en ella el archivo de Excel."),
                               corvane::vb::Information, kTitleRun);
    };
    if (mode == 1 && !windowOpen()) {
        refuse();
        return;
    }
    std::unique_ptr<ExcelWorkbook> book;
    if (!AbrirArchivoExcel(book)) return;
    std::shared_ptr<clsCartaPortes> docs;
    {
        BusyCursor busy;
        const bool read = corvane::GuardedRun(kTitleRun, [&] {
            try {
                docs = LeerCartaPortes(*book);
            } catch (...) {
                // The workbook goes on every path; the handler shows the error.
                CerrarArchivoExcel(book);
                busy.Restore();
                throw;
            }
        });
        CerrarArchivoExcel(book);
        if (!read || !docs || docs->Count() == 0) return;
    }
    corvane::GuardedRun(kTitleRun, [&] {
        BusyCursor busy;
        if (mode == 1) {
            if (!windowOpen()) {
                busy.Restore();
                refuse();
                return;
            }
            auto doc = docs->Item(1);
            doc->ReconstituirDatosFaltante();
            doc->GetXML(true);
            if (!windowOpen()) {
                busy.Restore();
                refuse();
                return;
            }
            target->ucGeneral->CartaPorte = doc;
            target->ucGeneral->LoadControlWithData();
            return;
        }
        // A waybill that could not be bound is listed with the reason and never generated.
        QHash<QString, QString> sinConciliar;
        for (const auto& doc : *docs) {
            const QString falla = conciliar(*doc);
            if (!falla.isEmpty()) sinConciliar.insert(doc->Key, falla);
            doc->GetXML(true);
        }
        busy.Restore();
        frmImportExcelStatus* status = frmImportExcelStatus::Instance();
        status->SetCartaPortes(docs, sinConciliar);
        status->show();
        status->raise();
    });
}

}  // namespace transport
