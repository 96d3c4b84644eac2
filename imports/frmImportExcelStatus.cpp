#include "frmImportExcelStatus.h"

#include <QApplication>
#include <algorithm>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "BoxService.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"
#include "frmErrores.h"

namespace transport {

namespace {

QPointer<frmImportExcelStatus> g_instance;

// Places in twips, as the window is drawn.
constexpr int kClientW = 11370, kClientH = 5670;
constexpr int kListLeft = 90, kListTop = 150;
constexpr int kShapeHeight = 1035;
// Title bar and borders of a fixed dialog: the layout rule works on the outer size.
constexpr int kFrameW = 75, kFrameH = 570;

QIcon drawCheck() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x2e, 0x9e, 0x3a), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return QIcon(p);
}

QIcon drawWarning() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(8, 1.5);
    tri.lineTo(15, 14.5);
    tri.lineTo(1, 14.5);
    tri.closeSubpath();
    g.setPen(QPen(QColor(0x9a, 0x6a, 0x00), 1));
    g.setBrush(QColor(0xf5, 0xb3, 0x00));
    g.drawPath(tri);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRect(QRectF(7.2, 5.5, 1.6, 5));
    g.drawRect(QRectF(7.2, 11.5, 1.6, 1.6));
    return QIcon(p);
}

QIcon drawCross() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xc6, 0x28, 0x28));
    g.drawEllipse(QRectF(1, 1, 14, 14));
    g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    g.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    return QIcon(p);
}

}  // namespace

frmImportExcelStatus* frmImportExcelStatus::Instance() {
    if (!g_instance) g_instance = new frmImportExcelStatus;
    return g_instance;
}

bool frmImportExcelStatus::IsLoaded() { return !g_instance.isNull(); }

void frmImportExcelStatus::Unload() {
    if (g_instance) {
        TransportForms().Remove(g_instance);
        delete g_instance.data();
    }
}

frmImportExcelStatus::frmImportExcelStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmImportExcelStatus");
    setWindowTitle(QStringLiteral("Importación de Excel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));

    lv_ = new QTreeWidget(this);
    lv_->setObjectName("lv");
    lv_->setRootIsDecorated(false);
    lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_->setColumnCount(0);
    lv_->setGeometry(Px(kListLeft), Px(kListTop), Px(11145), Px(4695));

    shape1_ = new QFrame(this);
    shape1_->setObjectName("Shape1");
    shape1_->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    shape1_->setGeometry(Px(-30), Px(4950), Px(11835), Px(kShapeHeight));
    shape1_->lower();

    auto button = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(Px(left), Px(5100), Px(width), Px(360));
        return b;
    };
    cmdMostrarErrores = button("cmdMostrarErrores", QStringLiteral("Mostrar &Errores"), 90, 1470);
    cmdGenerarDocumentos = button("cmdGenerarDocumentos", QStringLiteral("Generar &Documentos"), 1650, 2070);
    cmdGenerarDocumentosYTimbrar =
        button("cmdGenerarDocumentosYTimbrar", QStringLiteral("Generar documentos y &Timbrar"), 3810, 2730);
    cmdClose = button("cmdClose", QStringLiteral("&Cerrar"), 10110, 1110);
    // Which sheet of which workbook the list comes from: a workbook may hold more than one.
    lblOrigen_ = new QLabel(this);
    lblOrigen_->setObjectName("lblOrigen");
    lblOrigen_->setGeometry(Px(6630), Px(5100), Px(3390), Px(360));
    lblOrigen_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(cmdMostrarErrores, &QPushButton::clicked, this, [this] { mostrarErrores(); });
    // The window goes once the button's click is over (it still runs inside the button).
    auto unloadLater = [this] {
        hide();
        TransportForms().Remove(this);
        deleteLater();
    };
    connect(cmdGenerarDocumentos, &QPushButton::clicked, this, [this, unloadLater] {
        if (GenerarDocumentos(false)) unloadLater();
    });
    connect(cmdGenerarDocumentosYTimbrar, &QPushButton::clicked, this, [this, unloadLater] {
        if (GenerarDocumentos(true)) unloadLater();
    });
    connect(cmdClose, &QPushButton::clicked, this, unloadLater);

    setFixedSize(Px(kClientW), Px(kClientH));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TransportForms().Add(this);
}

void frmImportExcelStatus::SetLibro(const QString& nombre, const QString& hoja, QHash<QString, QByteArray> huellas) {
    libro_ = nombre;
    huellas_ = std::move(huellas);
    const QString origen = QStringLiteral("Hoja '%1' de %2").arg(hoja, nombre);
    lblOrigen_->setToolTip(origen);
    lblOrigen_->setText(lblOrigen_->fontMetrics().elidedText(origen, Qt::ElideMiddle, lblOrigen_->width()));
}

void frmImportExcelStatus::SetCartaPortes(std::shared_ptr<clsCartaPortes> docs, QHash<QString, QString> sinConciliar,
                                          std::optional<corvane::DataLayer::DataStamp> revisado) {
    cartaPortes_ = std::move(docs);
    sinConciliar_ = std::move(sinConciliar);
    revisado_ = revisado;
    if (!revisado_) soloLoRevisado();
    // A later import reaches the window already loaded: its rows must follow the new set.
    ReloadList();
}

void frmImportExcelStatus::soloLoRevisado() {
    if (revisado_ && Data().Stamp() == revisado_) return;
    revisado_.reset();
    if (cartaPortes_)
        for (const auto& doc : *cartaPortes_) doc->DropKeptComplement();
}

void frmImportExcelStatus::showEvent(QShowEvent* e) {
    if (!loaded_) load();
    QDialog::showEvent(e);
}

void frmImportExcelStatus::load() {
    // A failure ends the load quietly; the window opens with what was built.
    try {
        lv_->clear();
        lv_->setColumnCount(5);
        lv_->setHeaderLabels({"Documento", "Tipo", "Errores", "Serie/Folio", "Título"});
        // Wide enough for a module's name and "Sin conciliar"; the title takes the rest.
        const int widths[] = {1890, 1400, 1400, 1005, 5820};
        for (int c = 0; c < 5; ++c) lv_->setColumnWidth(c, Px(widths[c]));
        images_[0] = drawCheck();
        images_[1] = drawWarning();
        images_[2] = drawCross();
        resizeEvent(nullptr);
        fillLv();
        loaded_ = true;
    } catch (const std::exception&) {
        // On error, go on: the window opens with the list as far as it was built (FillLv
        // reports its own failures); nothing is stored while it loads.
    }
}

void frmImportExcelStatus::ReloadList() {
    if (loaded_) fillLv();
}

void frmImportExcelStatus::fillLv() {
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lv_->clear();
        if (!cartaPortes_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        const bool unico = cartaPortes_->Count() == 1;
        for (const auto& doc : *cartaPortes_) {
            auto document = doc->Document();
            QString tipo;
            if (document->ModuleID > 0)
                tipo = Data().Dlookup("ModuleName", "engModule", "ModuleID=?", {corvane::Variant(document->ModuleID)}).text();
            const int32_t errores = doc->Errores()->Count();
            // Not imported (a cell that did not read): the reason in place of the title.
            // Not bound to the host's data: flagged, the reason on hover.
            const QString noImportado = fallidos_.value(doc->Key), falla = sinConciliar_.value(doc->Key);
            const QString estado = !noImportado.isEmpty() ? QStringLiteral("No importado")
                                   : !falla.isEmpty()     ? QStringLiteral("Sin conciliar")
                                                          : QString::number(errores) + QStringLiteral(" Errores");
            auto* row = new QTreeWidgetItem(
                lv_, {unico ? QStringLiteral("Documento único") : QStringLiteral("Documento ID") + QString::number(doc->DocID),
                      tipo, estado, document->FolioPrefix + document->Folio,
                      noImportado.isEmpty() ? document->Title : noImportado});
            // The waybill's own key: a record without a positive ID is found as well.
            row->setData(0, Qt::UserRole, doc->Key);
            row->setIcon(0, Image(!noImportado.isEmpty() ? 3 : errores == 0 && falla.isEmpty() ? 1 : 2));
            if (const QString porque = noImportado.isEmpty() ? falla : noImportado; !porque.isEmpty())
                for (int c = 0; c < row->columnCount(); ++c) row->setToolTip(c, porque);
        }
        // A module's name or a row's state wider than its column widens it (never
        // narrower); the last column takes what is left.
        QAbstractItemView* view = lv_;
        for (int c : {1, 2}) lv_->setColumnWidth(c, std::max(lv_->columnWidth(c), view->sizeHintForColumn(c)));
        resizeEvent(nullptr);
        if (gui) QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        if (gui) QApplication::restoreOverrideCursor();
        corvane::ReportError("Error - FillLv", e);
    }
}

void frmImportExcelStatus::mostrarErrores() {
    QTreeWidgetItem* row = lv_->currentItem();
    if (lv_->topLevelItemCount() == 0 || !row || !row->isSelected() || !cartaPortes_) return;
    const QString key = row->data(0, Qt::UserRole).toString();
    // Why the waybill will not be generated comes before its diagnostics; one that was not
    // imported has none.
    const QString porque = fallidos_.contains(key) ? fallidos_.value(key) : sinConciliar_.value(key);
    if (!porque.isEmpty())
        corvane::Boxes::MsgBox(porque + QStringLiteral("\n\nEsta carta porte no se generará ni se timbrará."),
                               corvane::vb::Information, QStringLiteral("Validación"));
    if (fallidos_.contains(key)) return;
    auto doc = cartaPortes_->Item(key);
    if (!doc) return;
    frmErrores::Unload();
    frmErrores* list = frmErrores::Instance();
    list->SetCartaPorte(doc);
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->exec();
    frmErrores::Unload();
}

void frmImportExcelStatus::resizeEvent(QResizeEvent* e) {
    if (e) QDialog::resizeEvent(e);
    // Each step on its own; widths and heights in twips from the outer size.
    const int W = Twips(width()) + kFrameW, H = Twips(height()) + kFrameH;
    const int listW = W - 2 * kListLeft - 120, listH = H - kListTop - kShapeHeight - 360;
    if (listH > 0) lv_->resize(lv_->width(), Px(listH));
    if (listW > 0) lv_->resize(Px(listW), lv_->height());
    shape1_->resize(Px(W + 100), shape1_->height());
    cmdClose->move(lv_->x() + lv_->width() - cmdClose->width(), cmdClose->y());
    const int shapeTop = Twips(lv_->y() + lv_->height()) + 160;
    shape1_->move(shape1_->x(), Px(shapeTop));
    // The close button stays on the row of the other three, which keep their places.
    cmdClose->move(cmdClose->x(), cmdMostrarErrores->y());
    if (lv_->columnCount() == 5) {
        int first4 = 0;
        for (int c = 0; c < 4; ++c) first4 += lv_->columnWidth(c);
        const int last = lv_->width() - first4 - Px(300);
        if (last > 0) lv_->setColumnWidth(4, last);
    }
}

}  // namespace transport
