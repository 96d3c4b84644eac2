#include "ExcelImport.h"

#include <QApplication>
#include <algorithm>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include "BatchTransaction.h"
#include "BoxService.h"
#include "ExcelGenerados.h"
#include "ExcelMappers.h"
#include "ExcelTemplate.h"
#include "Imports.h"
#include "ModuleEngine.h"
#include "ReconcileParties.h"
#include "Reconciliation.h"
#include "RunProgress.h"
#include "TransportWindow.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"
#include "frmImportExcelStatus.h"
#include "CommandTable.h"
#include "ModePanel.h"
#include "ucFigurasTransporte.h"
#include "ucGeneral.h"
#include "ucUbicaciones.h"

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
// The boxes of a failing binding wait until its transaction has ended.
QString conciliar(clsCartaPorte& doc) {
    corvane::HeldBoxes held;
    if (doc.ReconstituirDatosFaltante()) return QString();
    const QList<corvane::ShownBox> shown = held.Held();
    const QString reason = QStringLiteral("No se pudo completar el transporte con los datos del sistema");
    return !shown.isEmpty() ? reason + QStringLiteral(": ") + shown.last().text.section(QLatin1Char('\n'), 0, 0) : reason;
}

// A fresh document of the imported one's header and invoice lines at each save that makes
// it: a save rolled back leaves nothing of itself in the next one.
ucGeneral::DocumentoPorCrear DocumentoDelLibro(const clsDocument& leido) {
    auto modelo = std::make_shared<clsDocument>();
    modelo->ModuleID = leido.ModuleID;
    modelo->BusinessEntityID = leido.BusinessEntityID;
    modelo->DocumentTypeID = leido.DocumentTypeID;
    modelo->DocRecipientID = leido.DocRecipientID;
    modelo->FolioPrefix = leido.FolioPrefix;
    modelo->Folio = leido.Folio;
    modelo->FolioGiven = leido.FolioGiven;
    modelo->Title = leido.Title;
    for (const auto& l : *leido.DocumentItems) {
        auto line = modelo->DocumentItems->Add(QStringLiteral("IDNew"));
        line->ProductID = l->ProductID;
        line->Quantity = l->Quantity;
        line->Description = l->Description;
        line->UnitPrice = l->UnitPrice;
        line->Total = l->Total;
    }
    return [modelo](clsCartaPorte& doc) {
        clsDocument d;
        d.ModuleID = modelo->ModuleID;
        d.BusinessEntityID = modelo->BusinessEntityID;
        d.DocumentTypeID = modelo->DocumentTypeID;
        d.DocRecipientID = modelo->DocRecipientID;
        d.FolioPrefix = modelo->FolioPrefix;
        d.Folio = modelo->Folio;
        d.FolioGiven = modelo->FolioGiven;
        d.Title = modelo->Title;
        for (const auto& l : *modelo->DocumentItems) {
            auto line = d.DocumentItems->Add(QStringLiteral("IDNew"));
            line->ProductID = l->ProductID;
            line->Quantity = l->Quantity;
            line->Description = l->Description;
            line->UnitPrice = l->UnitPrice;
            line->Total = l->Total;
        }
        return GuardarDocumento(d, doc);
    };
}

// Marks each stored row of `from` (and each it was to delete) for deletion by the save of
// `to`: a placeholder of its ID in `to`'s companion of removed rows.
template <class Collection, class Companion>
void removedAtSave(const Collection& from, const Collection& fromRemoved, Companion& to) {
    const auto mark = [&to](int32_t id) {
        const QString key = QStringLiteral("ID") + QString::number(id);
        if (id > 0 && !to.Contains(key)) to.Add(key)->ID = id;
    };
    for (const auto& item : from) mark(item->ID);
    for (const auto& item : fromRemoved) mark(item->ID);
}

// The workbook's waybill takes the place of what the window showed of a stored one: the
// save stores its rows and deletes every row the window held before (locations, goods,
// figures, containers, rail cars and rights of way), so that what the window shows after
// the import is what the save stores. The vehicle's and vessel's own rows are the
// waybill's one each, written over by the save.
void takesThePlaceOf(clsCartaPorte& doc, clsCartaPorte& stored) {
    removedAtSave(*stored.Ubicaciones(), *stored.UbicacionesDeleted(), *doc.UbicacionesDeleted());
    removedAtSave(*stored.Mercancias(), *stored.MercanciasDeleted(), *doc.MercanciasDeleted());
    removedAtSave(*stored.FigurasTransporte(), *stored.FigurasTransporteDeleted(), *doc.FigurasTransporteDeleted());
    const auto goods = stored.Mercancias(), now = doc.Mercancias();
    if (const auto sea = goods->TransporteMaritimo(); sea && now->TransporteMaritimo())
        removedAtSave(*sea->Contenedores(), *sea->ContenedoresDeleted(), *now->TransporteMaritimo()->ContenedoresDeleted());
    if (const auto rail = goods->TransporteFerroviario(); rail && now->TransporteFerroviario()) {
        removedAtSave(*rail->Carros(), *rail->CarrosDeleted(), *now->TransporteFerroviario()->CarrosDeleted());
        removedAtSave(*rail->DerechosDePaso(), *rail->DerechosDePasoDeleted(),
                      *now->TransporteFerroviario()->DerechosDePasoDeleted());
    }
    doc.TransportID = stored.TransportID;
}

// What the related-document box shows of a document still to be made.
QString NombreDocumento(const clsDocument& d) {
    const QString tipo = d.DocumentTypeID == reconcile::kInvoiceType ? QStringLiteral("Factura") : QStringLiteral("Traslado");
    const QString folio = d.FolioPrefix + d.Folio;
    return tipo + (folio.isEmpty() ? QString() : QLatin1Char(' ') + folio) + QStringLiteral(" (se crea al guardar)");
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
    QCoreApplication::processEvents();
    // One try: a file is read, not an application started, and what refuses a file now
    // refuses it on every try.
    try {
        book = OpenWorkbook(path);
    } catch (const std::exception& e) {
        reason = corvane::ErrorDescription(e);
    }
    busy.Restore();
    if (!book) {
        // Nothing was read: say so and stop, rather than go on with no workbook.
        corvane::Boxes::MsgBox(QStringLiteral("No se pudo abrir el archivo de Excel.\n") + reason,
                               corvane::vb::Information, kTitleRun);
        return false;
    }
    return true;
}

void CerrarArchivoExcel(std::unique_ptr<ExcelWorkbook>& book) { book.reset(); }

std::shared_ptr<clsCartaPortes> LeerCartaPortes(const ExcelWorkbook& book, QMap<QString, QString>* fallidos,
                                                RunProgress* progress, const ReadLimits& limits,
                                                QHash<QString, QByteArray>* huellas,
                                                QHash<QString, ClienteDelLibro>* clientes) {
    ExcelRun run;
    run.limits = limits;
    run.date1904 = book.Date1904();
    run.map = HeaderPass(book);
    run.sheet = book.SheetName();
    book.KeepColumns(run.map.lastColumn);
    QList<int> used = run.map.columns.values();
    used << 1;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // A record's fingerprint takes its cells by field name, in the names' order: the same
    // record with its columns moved is the same record.
    QList<std::pair<QString, int>> nombres;
    for (int c : used) nombres.append({run.map.headers.value(c, ColumnName(c)), c});
    std::sort(nombres.begin(), nombres.end());
    // The names in the bytes the fingerprint takes, made once.
    QList<std::pair<QByteArray, int>> campos;
    for (const auto& [nombre, c] : nombres) campos.append({nombre.toUtf8(), c});
    HuellasRegistros registros;
    qint64 chars = 0;
    if (run.map.tooWide) {
        corvane::Boxes::MsgBox(QStringLiteral("El archivo tiene más de %1 columnas de campos; la plantilla admite "
                                              "hasta la columna GR. No se importó nada.")
                                   .arg(kMaxColumns),
                               corvane::vb::Information, kTitleValidation);
        return nullptr;
    }
    if (run.map.repeated) {
        corvane::Boxes::MsgBox(QStringLiteral("Las columnas %1 y %2 de la hoja '%3' nombran el mismo campo %4 en las "
                                              "filas 1 a 3; no se sabe cuál de las dos leer. Quite o renombre una de ellas. "
                                              "No se importó nada.")
                                   .arg(ColumnName(run.map.repeated), ColumnName(run.map.repeatedAgain), run.sheet,
                                        run.map.headers.value(run.map.repeatedAgain)),
                               corvane::vb::Information, kTitleValidation);
        return nullptr;
    }
    const QString name = QFileInfo(book.Path()).fileName();
    int documents = 0;
    try {
        int row = 4;
        for (; run.record.Read(book, row, run.map.lastColumn); ++row) {
            if (progress && progress->Cancelled()) return nullptr;
            if (row - 3 > limits.records)
                throw corvane::RuntimeError(1004, QStringLiteral("La hoja '%1' tiene más de %2 registros (filas 4 a %3). "
                                                                 "No se importó nada; importe el libro en partes de hasta "
                                                                 "%2 registros.")
                                                      .arg(run.sheet)
                                                      .arg(limits.records)
                                                      .arg(limits.records + 3));
            for (int c : used)
                if (const CellValue& cell = run.record.CellAt(c); !cell.held) chars += cell.text.size();
            if (chars > limits.textChars)
                throw corvane::RuntimeError(1004, QStringLiteral("Los textos de la hoja '%1' pasan de %2 caracteres en la fila "
                                                                 "%3. No se importó nada; importe el libro en partes.")
                                                      .arg(run.sheet)
                                                      .arg(limits.textChars)
                                                      .arg(row));
            try {
                MapRecord(run);
            } catch (const corvane::RuntimeError& e) {
                // A record that cannot be placed ends the read; the message says where.
                const QString where = QStringLiteral("Hoja '%1', fila %2").arg(run.sheet).arg(row);
                if (e.Description().startsWith(where)) throw;
                throw corvane::RuntimeError(e.Number(), where + QStringLiteral(": ") + e.Description());
            }
            if (huellas) {
                QByteArray filled;
                for (const auto& [campo, c] : campos)
                    if (const QString& text = run.record.TextAt(c); !text.isEmpty())
                        HuellasRegistros::AppendCell(filled, campo, text);
                registros.AddRow(run.current->Key, filled);
            }
            const int count = run.cartaPortes ? run.cartaPortes->Count() : 0;
            if (progress && count != documents) {
                documents = count;
                progress->Step(count, QStringLiteral("Leyendo %1, hoja '%2': documento %3, fila %4")
                                         .arg(name, run.sheet, QString::number(count), QString::number(row)));
            } else {
                RunProgress::Tick();
            }
        }
        // A row blank past column A ends the records: rows with data after it are never
        // dropped in silence. One holding its ID alone is no empty row, and is not called one.
        if (const int more = book.NextFilledRow(row, run.map.lastColumn)) {
            const QString id = run.record.Column(1);
            const bool onlyId = !id.isEmpty() || !run.record.Error(1).isEmpty();
            const QString what =
                !onlyId ? QStringLiteral("la fila está vacía")
                        : QStringLiteral("la fila solo tiene %1, sin ningún dato en las demás columnas,")
                              .arg(id.isEmpty() ? QStringLiteral("la columna A") : QStringLiteral("su ID (%1)").arg(id));
            const QString fix = onlyId ? QStringLiteral("Escriba los datos de esa fila o quítela")
                                       : QStringLiteral("Quite las filas vacías entre los registros");
            throw corvane::RuntimeError(1004, QStringLiteral("Hoja '%1', fila %2: %3 y termina los registros, pero la "
                                                             "fila %4 tiene datos. %5. No se importó nada.")
                                                  .arg(run.sheet, QString::number(row), what, QString::number(more), fix));
        }
    } catch (const ImportAborted&) {
        return nullptr;
    }
    ResolveCustomers(run, clientes);
    if (fallidos) *fallidos = run.fallidos;
    if (huellas) *huellas = registros.Result();
    return run.cartaPortes ? run.cartaPortes : std::make_shared<clsCartaPortes>();
}

QString SinRegistros(const ExcelWorkbook& book) {
    const QString name = QFileInfo(book.Path()).fileName();
    if (HeaderPass(book).columns.isEmpty())
        return QStringLiteral("La hoja '%1' del libro '%2' no tiene los encabezados de la plantilla de importación en las "
                              "filas 1 a 3. No se importó ningún documento.")
            .arg(book.SheetName(), name);
    return QStringLiteral("La hoja '%1' del libro '%2' tiene los encabezados de la plantilla pero ningún registro desde "
                          "la fila 4. No se importó ningún documento.")
        .arg(book.SheetName(), name);
}

}  // namespace excel

void ImportarExcel(TransportWindow* window, int16_t mode) {
    using namespace excel;
    if (mode != 1) mode = 0;
    QPointer<TransportWindow> target(window);
    auto windowOpen = [&target] { return target && target->GeneralPanel(); };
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
    const QString name = QFileInfo(book->Path()).fileName();
    RunProgress progress(QStringLiteral("Importar Excel"), 0);
    std::shared_ptr<clsCartaPortes> docs;
    QMap<QString, QString> fallidos;
    QHash<QString, QByteArray> huellas;
    QHash<QString, ClienteDelLibro> clientes;  // customers another record's destination makes
    QString empty;  // why a workbook read whole gave no waybill
    const QString sheet = book->SheetName();
    {
        BusyCursor busy;
        const bool read = corvane::GuardedRun(kTitleRun, [&] {
            try {
                docs = LeerCartaPortes(*book, &fallidos, &progress, {}, &huellas, &clientes);
                if (docs && docs->Count() == 0) empty = SinRegistros(*book);
            } catch (...) {
                // The workbook goes on every path; the handler shows the error.
                CerrarArchivoExcel(book);
                busy.Restore();
                progress.Close();
                throw;
            }
        });
        CerrarArchivoExcel(book);
        busy.Restore();
        progress.Close();
        if (read && !docs && progress.Cancelled())
            corvane::Boxes::MsgBox(QStringLiteral("Se canceló la importación del libro '%1'. No se importó ningún documento.")
                                       .arg(name),
                                   corvane::vb::Information, kTitleRun);
        if (!empty.isEmpty()) corvane::Boxes::MsgBox(empty, corvane::vb::Information, kTitleRun);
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
            // The window takes one waybill: a customer another record's destination makes is not made.
            if (clientes.contains(doc->Key))
                fallidos.insert(doc->Key,
                                QStringLiteral("El cliente '%1' del documento %2 no está en «Empresas»: lo da de alta el "
                                               "destino de otro documento del libro, que esta ventana no recibe. Impórtelo "
                                               "con «Importar Excel (varios documentos)», o dé de alta al cliente en "
                                               "«Empresas».")
                                    .arg(clientes.value(doc->Key).razon.isEmpty() ? clientes.value(doc->Key).rfc
                                                                                  : clientes.value(doc->Key).razon,
                                         doc->Key));
            if (fallidos.contains(doc->Key)) {
                busy.Restore();
                corvane::Boxes::MsgBox(fallidos.value(doc->Key), corvane::vb::Information, kTitleValidation);
                return;
            }
            // The record's section "Documento" gave a document (its module) before the
            // binding gives every waybill one.
            const bool conDocumento = doc->Document()->ModuleID != 0;
            const QString falla = conciliar(*doc);  // a failure is in its box; the waybill still goes to the window
            doc->GetXML(true);
            if (!windowOpen()) {
                busy.Restore();
                refuse();
                return;
            }
            ucGeneral* general = target->GeneralPanel();
            // The waybill's related document stays its own: the workbook's is made only
            // for a waybill without one.
            general->RecuperarDocumentoRelacionado();
            const int32_t relacionado = general->CartaPorte ? general->CartaPorte->DocumentID : 0;
            const QString nombreRelacionado = general->txtDocumento->text();
            doc->DocumentID = relacionado;
            if (const auto antes = general->CartaPorte; antes && antes->TransportID > 0) takesThePlaceOf(*doc, *antes);
            general->CartaPorte = doc;
            general->LoadControlWithData();
            // The window's other panels show the waybill the save will store.
            for (Panel* panel : LoadedPanels(target))
                if (dynamic_cast<ucUbicaciones*>(panel) || dynamic_cast<ucFigurasTransporte*>(panel) ||
                    dynamic_cast<ModePanel*>(panel))
                    panel->LoadData();
            QStringList noTomado;
            if (conDocumento) {
                const QString seccion =
                    QStringLiteral("su sección «Documento» (módulo, cliente, serie, folio, título y línea de factura)");
                if (relacionado > 0)
                    noTomado << seccion + QStringLiteral(": la carta porte ya tiene el documento %1; para que sea el del "
                                                         "libro, quite esa asignación e importe de nuevo")
                                              .arg(nombreRelacionado.isEmpty() ? QString::number(relacionado)
                                                                               : nombreRelacionado);
                else if (!falla.isEmpty() || doc->Document()->DocumentTypeID == 0)
                    noTomado << seccion + QStringLiteral(": ") + (falla.isEmpty() ? QStringLiteral("no tiene tipo") : falla);
                else
                    general->SetDocumentoPorCrear(DocumentoDelLibro(*doc->Document()), NombreDocumento(*doc->Document()));
            }
            if (docs->Count() > 1) {
                QStringList otros;
                for (int i = 2; i <= docs->Count(); ++i) otros << docs->Item(i)->Key;
                noTomado << QStringLiteral("los documentos %1: esta ventana recibe uno solo; impórtelos con «Importar "
                                           "Excel (varios documentos)»")
                                .arg(otros.join(QStringLiteral(", ")));
            }
            busy.Restore();
            if (!noTomado.isEmpty())
                corvane::Boxes::MsgBox(QStringLiteral("Se importó en la carta porte el documento %1 del libro '%2'. No se "
                                                      "tomó del libro:\n- %3")
                                           .arg(doc->Key, name, noTomado.join(QStringLiteral("\n- "))),
                                       corvane::vb::Information, kTitleRun);
            return;
        }
        // A waybill whose cells did not read is listed as not imported, never bound; one
        // that could not be bound is listed with the reason. Neither is ever generated.
        QHash<QString, QString> sinConciliar;
        const int total = docs->Count();
        progress.SetTotal(total);
        BatchTransaction lote(Data());
        int n = 0;
        // A waybill whose customer another record's destination makes is bound after the
        // others, that company made by then, whichever comes first in the workbook.
        QList<std::shared_ptr<clsCartaPorte>> orden, despues;
        for (const auto& doc : *docs) (clientes.contains(doc->Key) ? despues : orden) << doc;
        orden << despues;
        for (const auto& doc : orden) {
            ++n;
            progress.Step(n, RunProgress::Label(n, total, name));
            if (progress.Cancelled()) {
                lote.Commit();
                busy.Restore();
                progress.Close();
                corvane::Boxes::MsgBox(QStringLiteral("Se canceló la importación en el documento %1 de %2. No se creó "
                                                      "ningún documento; los datos que ya se completaron en el sistema "
                                                      "(empresas, domicilios, ubicaciones, vehículos) se conservan.")
                                           .arg(n)
                                           .arg(total),
                                       corvane::vb::Information, kTitleRun);
                return;
            }
            if (fallidos.contains(doc->Key)) continue;
            if (const auto cliente = clientes.constFind(doc->Key); cliente != clientes.cend()) {
                const int32_t hecho = reconcile::FindBusinessEntity({cliente->rfc, cliente->razon, 0, QString()},
                                                                    reconcile::ByName::Yes);
                if (hecho == 0) {
                    sinConciliar.insert(doc->Key, QStringLiteral("No se pudo completar el transporte con los datos del "
                                                                 "sistema: el destino que daba de alta al cliente '%1' no "
                                                                 "se completó")
                                                      .arg(cliente->razon.isEmpty() ? cliente->rfc : cliente->razon));
                    continue;
                }
                doc->Document()->BusinessEntityID = hecho;
            }
            lote.Begin();
            const QString falla = conciliar(*doc);
            if (!falla.isEmpty()) sinConciliar.insert(doc->Key, falla);
            // The check writes the complement the generation's save stores (the status window
            // hands it over only while nothing else has changed): written once for the run.
            QByteArray escrito = doc->GetXMLUtf8(false);
            if (falla.isEmpty() && !escrito.isEmpty()) doc->KeepComplementForSave(std::move(escrito));
            if (lote.Done()) lote.Commit();
        }
        lote.Commit();
        // The database as the checks left it, which the generation compares before its saves.
        const std::optional<corvane::DataLayer::DataStamp> revisado = Data().Stamp();
        busy.Restore();
        progress.Close();
        frmImportExcelStatus* status = frmImportExcelStatus::Instance();
        status->SetFallidos(fallidos);
        status->SetLibro(name, sheet, huellas);
        status->SetCartaPortes(docs, sinConciliar, revisado);
        status->show();
        status->raise();
    });
}

}  // namespace transport
