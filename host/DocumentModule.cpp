/*
 * Opens a commercial document in one of two windows: a new document, a sale or a purchase goes to
 * the frmDocumento editor, and any other type goes to DocumentWindow, which shows the stored
 * header and lines read-only. Modal openings run through two replaceable runner functions, which
 * default to exec(). A non-modal editor is handed to openRecord, and a non-modal viewer frees
 * itself when closed. The module registers itself under "Document.clsMain" when the program
 * starts.
 */
#include "DocumentModule.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "DocumentEditor.h"
#include "CorvaneLib.h"
#include "ObjectRegistry.h"
#include "RowRules.h"
#include "InputRules.h"
#include "SatCatalogs.h"
#include "ShownText.h"

namespace corvane {

namespace {
// Every digit stored, not the fifteen of a double's text.
double number(const Variant& v) { return StoredNumber(v); }
}  // namespace

namespace {

// Function-local statics are built on first use, so SetModalRunner can replace the runner at any
// time, even before any window exists.
std::function<void(DocumentWindow&)>& Runner() {
    static std::function<void(DocumentWindow&)> runner = [](DocumentWindow& w) { w.exec(); };
    return runner;
}

std::function<void(frmDocumento&)>& EditorRunner() {
    static std::function<void(frmDocumento&)> runner = [](frmDocumento& w) { w.exec(); };
    return runner;
}

// Sales and purchases are made and changed by hand; the other documents (transfers, the
// issued CFDIs' documents) are written by the modules that make them and only shown.
bool editable(CorvaneLib& engine, int32_t id) {
    // An id of zero or below means no stored document yet, so it opens in the editor as a new one.
    if (id <= 0) return true;
    const int32_t type =
        engine.DlookupValue("DocumentTypeID", "docDocument", "DocumentID=?", {Variant(id)}).toLong();
    return type == frmDocumento::kVenta || type == frmDocumento::kCompra;
}

// Runs during static initialization and registers a factory that builds a fresh DocumentMain on
// each request.
Registrar registrar("Document.clsMain", [] { return std::make_shared<DocumentMain>(); });

}  // namespace

DocumentWindow::DocumentWindow(CorvaneLib& engine, int32_t documentId, QWidget* parent)
    : HostRecordWindow(engine, documentId, "Documentos", QString(), QString(), parent) {
    setObjectName("frmDocument");
    // The modal path builds this window on the stack, so it must not delete itself; the non-modal
    // path turns this back on.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    lines_ = new QTableWidget(this);
    lines_->setObjectName("lvItems");
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList headers{"Código", "Descripción", "Unidad", "Cantidad", "Precio", "Importe"};
    lines_->setColumnCount(headers.size());
    lines_->setHorizontalHeaderLabels(headers);
    lines_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(lines_);
    addButtons(layout, QString(), "&Cerrar");
    // Reading inside the constructor means a missing document throws and the window is never
    // built.
    read();
    resize(640, 420);
}

void DocumentWindow::read() {
    RecordsetPtr rs = dl_.GetRecordset(
        "SELECT d.*, b.OfficialName, t.Value AS TipoDocumento, c.IntlSymbol AS Moneda FROM docDocument d LEFT JOIN orgBusinessEntity b ON "
        "b.BusinessEntityID=d.BusinessEntityID LEFT JOIN engRefDocumentType t ON t.ID=d.DocumentTypeID "
        "LEFT JOIN engRefCurrency c ON c.CurrencyID=d.CurrencyID WHERE d.DocumentID=?",
        true, {Variant(ID)});
    // The recordset is released before the throw; otherwise the error path would leak it.
    if (rs->Eof()) {
        dl_.Dispose(rs);
        throw RuntimeError(3021, "No existe el documento " + QString::number(ID));
    }
    const QString folio = rs->Value("FolioPrefix").text() + rs->Value("Folio").text();
    // The title uses prefix plus folio, e.g. "A" and "12" give "Documento A12"; with neither, it
    // uses the ID.
    setWindowTitle("Documento " + (folio.isEmpty() ? QString::number(ID) : folio) +
                   (DocumentStamped(dl_, ID) ? QString::fromUtf8(" - ¡Documento Timbrado!") : QString()));
    auto add = [&](const QString& caption, const QString& value) {
        auto* l = new QLabel(this);
        ShowStoredText(l, value);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form_->addRow(caption, l);
    };
    const QString tipo = rs->Value("TipoDocumento").text();
    // When the join finds no type text, the raw DocumentTypeID number is shown instead.
    add("Tipo de documento", tipo.isEmpty() ? rs->Value("DocumentTypeID").text() : tipo);
    add("Serie y folio", folio);
    add("Fecha", rs->Value("DateDocument").text());
    add("Razón social", rs->Value("OfficialName").text());
    add("Documento origen", rs->Value("SourceDocumentID").text());
    // What the document's CFDI states: the total to its currency's decimals, each line's
    // numbers with every decimal they hold.
    const QString moneda = rs->Value("Moneda").text();
    // A document without a joined currency is shown to MXN's decimals.
    add("Total", SatDecimalText(number(rs->Value("Total")),
                                SatCatalogs::CurrencyDecimals(moneda.isEmpty() ? QStringLiteral("MXN") : moneda), 2));
    dl_.Dispose(rs);

    RecordsetPtr items = dl_.GetRecordset(
        "SELECT ProductKey, Description, Unit, Quantity, UnitPrice, Total FROM docDocumentItem WHERE DocumentID=? "
        "AND DeletedOn is Null ORDER BY LineNumber",
        true, {Variant(ID)});
    // Rows follow LineNumber, and lines with a DeletedOn value are left out.
    for (int row = 0; !items->Eof(); items->MoveNext(), ++row) {
        lines_->insertRow(row);
        const QString cells[] = {items->Value("ProductKey").text(), items->Value("Description").text(),
                                 items->Value("Unit").text(),       SatDecimalText(number(items->Value("Quantity")), SatDecimals("ConceptoCantidad")),
                                 SatDecimalText(number(items->Value("UnitPrice")), SatDecimals("ValorUnitario"), 2),
                                 SatDecimalText(number(items->Value("Total")), SatDecimals("Importe"), 2)};
        // The cells array follows the header order, so each value lands under its own caption.
        for (int c = 0; c < lines_->columnCount(); ++c) lines_->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    dl_.Dispose(items);
}

void DocumentMain::SetModalRunner(std::function<void(DocumentWindow&)> runner) {
    // Passing an empty function restores the default exec() runner.
    Runner() = runner ? std::move(runner) : [](DocumentWindow& w) { w.exec(); };
}

DocumentMain::DocumentMain() : HostSiblingModule("docDocument", "DocumentID", "vwQELDocumentList") {}

void DocumentMain::SetEditorRunner(std::function<void(frmDocumento&)> runner) {
    EditorRunner() = runner ? std::move(runner) : [](frmDocumento& w) { w.exec(); };
}

void DocumentMain::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    CorvaneLib& engine = *this->engine();
    // last_ holds the requested ID until a modal editor closes; then it takes the window's record
    // ID, which a new document receives when it is saved.
    last_ = ID;
    if (editable(engine, ID)) {
        auto* w = new frmDocumento(engine, ID, frmNucleus);
        if (Modal) {
            EditorRunner()(*w);
            last_ = w->RecordID();
            mustRefresh_ = 1;
            // The editor was built with new for the modal path, so it is freed here once the
            // runner returns.
            delete w;
            return;
        }
        openRecord(w, false, false);
        return;
    }
    if (Modal) {
        DocumentWindow w(engine, ID, frmNucleus);
        Runner()(w);
        return;
    }
    auto* w = new DocumentWindow(engine, ID, frmNucleus);
    // A non-modal viewer has no owner to free it, so it deletes itself when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

}  // namespace corvane
