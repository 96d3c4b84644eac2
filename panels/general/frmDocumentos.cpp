/*
 * Lists the own company's documents from vwQELTransportDocuments that no waybill relates to and
 * that are not stamped, so the clerk can pick one. Each edit of a text box and each type the user
 * picks rebuilds the list at once through FillLv, which adds one condition, and any bound value,
 * per non-empty filter. The first show builds the columns and the type list. Aceptar copies the
 * chosen row's identifier into DocumentID, clears Cancelled and hides the dialog, and the caller
 * reads both. resizeEvent lays out the list, the band and the buttons from the window's size.
 */
#include "frmDocumentos.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <functional>

#include "BoxService.h"
#include "InputRules.h"
#include "FirstShow.h"
#include "ModuleEngine.h"
#include "TextSearch.h"
#include "TransportDocumentsView.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

namespace {

// Positions in twips, converted with Px; resizeEvent derives the list's size and the band's place
// from them.
constexpr int kListLeft = 120, kListTop = 1020, kBandHeight = 690;

// One filter of the list: the condition it adds (for Contiene, the column that holds the
// text, accents and letter case aside) and how its text becomes the bound value (a fixed
// condition binds nothing). Empty text adds nothing.
struct Filtro {
    enum Kind { Entero, Igual, Contiene, Fijo };
    std::function<QString(const frmDocumentos&)> text;
    // For Entero, Igual and Fijo this is SQL appended as it stands, so it starts with AND; for
    // Contiene it is only a column name handed to TextSearch::ContainsSql.
    const char* condition;
    Kind kind;
};

QString trimmedText(const QLineEdit* box) { return box->text().trimmed(); }

// A null or empty value gives empty text, and text that does not parse as a date is shown as it
// came; otherwise the date shows as day, abbreviated Mexican Spanish month and two-digit year.
QString mediumDate(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    QDateTime d;
    if (v.type() == corvane::VarType::Date) d = v.toDate();
    else if (!corvane::ParseDate(v.text(), &d)) return v.text();
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d.date(), "dd-MMM-yy");
}

// The value goes through the engine's getValue first, then shows with two decimals in the Mexican
// Spanish locale, so 1234.5 shows as 1,234.50.
QString standard(const Variant& v) {
    const double d = corvane::StoredNumber(Engine()->getValue(v));
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, 'f', 2);
}

}  // namespace

frmDocumentos::frmDocumentos(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDocumentos");
    setWindowTitle("Documentos");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setFont(QFont("Segoe UI", 8));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    struct Box {
        const char* caption;
        int left, width;
    };
    // Each caption's left and width also place the input under it, matched by index, so this order
    // must match the inputs array below.
    const Box boxes[] = {{"ID Documento", 120, 1200}, {"Serie/Folio", 1440, 1500}, {"Tipo Documento", 3060, 2100},
                         {"Razón social", 5280, 4200}};
    for (const Box& b : boxes) {
        auto* l = new QLabel(QString::fromUtf8(b.caption), this);
        l->setGeometry(Px(b.left), Px(150), Px(b.width), Px(255));
    }
    txtDocumentID = new QLineEdit(this);
    txtDocumentID->setObjectName("txtDocumentID");
    txtSerieFolio = new QLineEdit(this);
    txtSerieFolio->setObjectName("txtSerieFolio");
    cboTipoDocumento = new QComboBox(this);
    cboTipoDocumento->setObjectName("cboTipoDocumento");
    txtOfficialName = new QLineEdit(this);
    txtOfficialName->setObjectName("txtOfficialName");
    QWidget* inputs[] = {txtDocumentID, txtSerieFolio, cboTipoDocumento, txtOfficialName};
    for (int i = 0; i < 4; ++i) inputs[i]->setGeometry(Px(boxes[i].left), Px(420), Px(boxes[i].width), Px(315));

    lv = new QTreeWidget(this);
    lv->setObjectName("lv");
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setAllColumnsShowFocus(true);
    lv->move(Px(kListLeft), Px(kListTop));
    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->resize(Px(1215), Px(375));
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->resize(Px(1215), Px(375));

    // Every keystroke in a filter box requeries the list.
    for (QLineEdit* box : {txtDocumentID, txtSerieFolio, txtOfficialName})
        connect(box, &QLineEdit::textChanged, this, [this] { FillLv(); });
    // activated fires only on a user's pick, not on the setCurrentIndex(-1) in
    // FillCboDocumentType, so filling the combo does not requery the list.
    connect(cboTipoDocumento, &QComboBox::activated, this, [this] { FillLv(); });
    // A double click accepts only when the current row is also selected, the same test Aceptar
    // makes.
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lv->currentItem() && lv->currentItem()->isSelected()) Aceptar();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
    resize(Px(11640), Px(6300));
}

void frmDocumentos::showEvent(QShowEvent* e) {
    // load runs only when CentreOnFirstShow reports so for loaded_; on other shows the filters and
    // the list keep their contents.
    if (corvane::CentreOnFirstShow(this, loaded_)) load();
    QDialog::showEvent(e);
}

void frmDocumentos::load() {
    // Cancelled is reset first, so a failure below still leaves the dialog reading as cancelled.
    Cancelled = true;
    try {
        struct Column {
            const char* caption;
            int width;
        };
        const Column columns[] = {{"ID", 855},     {"Fecha", 1005},        {"Tipo", 1200}, {"No.", 1000},
                                  {"Módulo", 1710}, {"Razón social", 3885}, {"Total", 1500}};
        QStringList captions;
        for (const Column& c : columns) captions << QString::fromUtf8(c.caption);
        lv->setHeaderLabels(captions);
        for (int i = 0; i < int(std::size(columns)); ++i) lv->setColumnWidth(i, Px(columns[i].width));
        FillCboDocumentType();
        FillLv();
    } catch (const std::exception&) {
        // The dialog stays usable with what was loaded.
    }
}

void frmDocumentos::FillCboDocumentType() {
    corvane::GuardedRun("FillCboDocumentType", [&] {
        cboTipoDocumento->clear();
        corvane::DataLayer& dl = Data();
        // Offers each type of the own company's documents in the view once, alphabetically; when
        // MostrarFacturas is false, type 5 is left out here just as FillLv leaves it out of the
        // list.
        QString sql = "SELECT DocumentType FROM vwQELTransportDocuments WHERE OwnedBusinessEntityID=?";
        if (!MostrarFacturas) sql += " AND DocumentTypeID <> 5";
        sql += " GROUP By DocumentType ORDER By DocumentType";
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, {Variant(int32_t(Engine()->OwnedBusinessEntityID()))});
        for (; !rs->Eof(); rs->MoveNext()) cboTipoDocumento->addItem(rs->Value("DocumentType").text());
        dl.Dispose(rs);
        // No entry stands for all types: nothing selected means any type.
        cboTipoDocumento->setCurrentIndex(-1);
    });
}

void frmDocumentos::FillLv() {
    // Filters apply in this order, and each one that binds a value pushes it right after appending
    // its condition, so placeholders and params stay aligned behind the company's identifier.
    static const Filtro filtros[] = {
        {[](const frmDocumentos& f) { return trimmedText(f.txtDocumentID); }, " AND DocumentID=?", Filtro::Entero},
        {[](const frmDocumentos& f) { return f.cboTipoDocumento->currentText(); }, " AND DocumentType=?", Filtro::Igual},
        {[](const frmDocumentos& f) { return trimmedText(f.txtOfficialName); }, "OfficialName", Filtro::Contiene},
        {[](const frmDocumentos& f) { return f.MostrarFacturas ? QString() : QStringLiteral("-"); },
         " AND DocumentTypeID<>5", Filtro::Fijo},
        {[](const frmDocumentos& f) { return trimmedText(f.txtSerieFolio); }, "DocNo", Filtro::Contiene},
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // processEvents lets the wait cursor show before the redefinition and the query run.
    QApplication::processEvents();
    try {
        // The view is redefined before the query when the host copy is not the current one.
        if (!TransportDocumentsViewCurrent()) ChangeQueryvwQELTransportDocuments();
        // Cleared before the filters are read, so a rejected identifier below leaves the list
        // empty.
        lv->clear();
        QString sql = "SELECT * FROM vwQELTransportDocuments WHERE (TransportID is Null or TransportID is Null) AND "
                      "Timbrado=0 AND OwnedBusinessEntityID=?";
        corvane::Params params{Variant(int32_t(Engine()->OwnedBusinessEntityID()))};
        static const QRegularExpression wholeNumber("^[0-9]{1,9}$");
        for (const Filtro& f : filtros) {
            const QString text = f.text(*this);
            // Empty text skips a filter; the Fijo filter gets text only when invoices are hidden.
            if (text.isEmpty()) continue;
            sql += f.kind == Filtro::Contiene ? " AND " + corvane::TextSearch::ContainsSql(f.condition)
                                              : QString::fromLatin1(f.condition);
            switch (f.kind) {
                case Filtro::Entero:
                    // Only 1 to 9 digits pass, which keeps toInt within int32: 123 binds 123,
                    // while 12a or a 10-digit value throws before the query runs.
                    if (!wholeNumber.match(text).hasMatch())
                        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                                    QString::fromUtf8("El ID del documento tiene que ser un número entero"));
                    params.push_back(Variant(int32_t(text.toInt())));
                    break;
                case Filtro::Igual: params.push_back(Variant(text)); break;
                case Filtro::Contiene: params.push_back(corvane::TextSearch::ContainsValue(text)); break;
                case Filtro::Fijo: break;
            }
        }
        // Newest documents first.
        sql += " ORDER By DateDocument Desc";
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, params);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString id = rs->Value("DocumentID").text();
            auto* item = new QTreeWidgetItem(lv, {id, mediumDate(rs->Value("DateDocument")), rs->Value("DocumentType").text(),
                                                  rs->Value("DocNo").text(), rs->Value("ModuleName").text(),
                                                  rs->Value("OfficialName").text(), standard(rs->Value("Total"))});
            // The row keeps its identifier prefixed with ID; Aceptar strips those two characters,
            // so ID42 gives 42.
            item->setData(0, Qt::UserRole, "ID" + id);
            item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
        }
        dl.Dispose(rs);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // The cursor is restored on both paths, because override cursors stack.
        QApplication::restoreOverrideCursor();
        corvane::ReportError("Error - FillLv", e);
    }
}

void frmDocumentos::Aceptar() {
    QTreeWidgetItem* row = lv->currentItem();
    // A current item that is not selected is refused with a message, and the dialog stays open.
    if (!row || !row->isSelected()) {
        corvane::Boxes::MsgBox("Tiene que seleccionar un elemento en la lista", corvane::vb::Information,
                               QString::fromUtf8("Validación"));
        return;
    }
    DocumentID = row->data(0, Qt::UserRole).toString().mid(2).toInt();
    Cancelled = false;
    hide();
}

void frmDocumentos::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Works in twips: at the initial 11640 by 6300 the list is 11160 wide (less 120 a side and
    // 240) and 4230 high (less the 1020 top, the 690 band and 360), the band starts at 5410,
    // Cancel's left is 10065 and OK's is 8760.
    const int w = Twips(width()), h = Twips(height());
    const int listHeight = h - kListTop - kBandHeight - 360;
    const int listWidth = w - 2 * kListLeft - 240;
    // Smaller than its fixed parts, the window keeps them at their least size.
    if (listHeight < 0 || listWidth < 0) return;
    lv->resize(Px(listWidth), Px(listHeight));
    const int bandTop = kListTop + listHeight + 160;
    // The band reaches 50 twips past each side and always ends 200 twips below the window's bottom
    // (bandTop is h minus 890), so its side and bottom borders fall outside the window.
    Shape1->setGeometry(-Px(50), Px(bandTop), Px(w + 100), Px(kBandHeight + 400));
    const int cancelLeft = kListLeft + listWidth - Twips(cmdCancel->width());
    cmdCancel->move(Px(cancelLeft), Px(bandTop + 160));
    cmdOK->move(Px(cancelLeft - Twips(cmdOK->width()) - 90), Px(bandTop + 160));
}

}  // namespace transport
