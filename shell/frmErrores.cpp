/*
 * Keeps one module-wide list of a transport document's diagnostics, held in a guarded pointer:
 * Instance builds it on demand and adds it to the context's open forms, and Unload removes and
 * deletes it. The rows come from the rows_ source that SetCartaPorte installs. The first show
 * fills the list, and ReloadList refills it only after that. A double-click turns a row back into
 * a DiagnosticRow for the caller's OpenRow. resizeEvent places the list, the bottom band and the
 * close button by hand.
 */
#include "frmErrores.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "BoxService.h"
#include "Twips.h"

namespace transport {

namespace {
// QPointer clears itself when the window is deleted, including by WA_DeleteOnClose on close, so
// IsLoaded turns false and the next Instance builds a fresh window.
QPointer<frmErrores> g_instance;
const int kListLeft = Px(90), kListTop = Px(150), kBandHeight = Px(690);
}  // namespace

// The context counts only on the first call; later calls return the existing window whatever
// context they pass.
frmErrores* frmErrores::Instance(ModuleContext& context) {
    if (!g_instance) g_instance = new frmErrores(context);
    return g_instance;
}

bool frmErrores::IsLoaded() { return !g_instance.isNull(); }

void frmErrores::Unload() {
    if (g_instance) {
        // Taken off the forms list before deletion, so the list never keeps a pointer to a deleted
        // window.
        g_instance->context_.forms.Remove(g_instance);
        delete g_instance.data();
    }
}

frmErrores::frmErrores(ModuleContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("frmErrores");
    setWindowTitle("Errores de generación de Carta porte");
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));
    lv_ = new QTreeWidget(this);
    lv_->setObjectName("lv");
    lv_->setRootIsDecorated(false);
    lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_->setColumnCount(0);
    connect(lv_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item || !OpenRow) return;
        // The row is rebuilt from the item's five cell texts and the TipoID that fillLv stored
        // under UserRole, so OpenRow gets what is listed, not the document's current state.
        const DiagnosticRow row{item->text(0), item->text(1), item->text(2), item->text(3), item->text(4),
                                item->data(0, Qt::UserRole).toInt()};
        corvane::GuardedRun("lv_DblClick", [&] { OpenRow(row); });
    });
    band_ = new QFrame(this);
    band_->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    cmdClose_ = new QPushButton("&Cerrar", band_);
    cmdClose_->setObjectName("cmdClose");
    cmdClose_->resize(Px(1110), Px(360));
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    resize(Px(13425), Px(6675));
    context_.forms.Add(this);
}

// 1 a broken rule, 2 a value off its pattern, 3 a check against the SAT's schema (an
// error as the first kind is); other kinds show none.
QIcon frmErrores::Image(int index) const {
    // For example, TipoID 3 gets the same critical icon as 1, and 0 or 4 gets an empty icon.
    if (index == 1 || index == 3) return images_[0];
    if (index == 2) return images_[1];
    return QIcon();
}

void frmErrores::showEvent(QShowEvent* e) {
    // The load is retried on each show until a load reaches its end and sets filled_.
    if (!filled_) load();
    QDialog::showEvent(e);
}

void frmErrores::load() {
    // A failure here ends the load quietly; the window still opens.
    try {
        lv_->setColumnCount(5);
        lv_->setHeaderLabels({"Sección", "Elemento", "Atributo", "Valor", "Descripción"});
        // Widths are in twips, converted by Px like every other size here.
        const int widths[] = {2490, 1740, 2070, 840, 6855};
        for (int c = 0; c < 5; ++c) lv_->setColumnWidth(c, Px(widths[c]));
        images_[0] = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        images_[1] = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        // Passes false so the first fill does not run the event loop while the window is being
        // shown.
        fillLv(false);
        filled_ = true;
    } catch (const std::exception&) {
        // On error, go on: the list opens as far as it was built; it writes nothing.
    }
}

void frmErrores::ReloadList() {
    if (filled_) fillLv();
}

void frmErrores::fillLv(bool yield) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (yield) QApplication::processEvents();
    try {
        lv_->clear();
        // With no SetCartaPorte yet, no document, or no Errores list, the list is left cleared and
        // error 91 is reported.
        const std::optional<QList<DiagnosticRow>> rows = rows_ ? rows_() : std::nullopt;
        if (!rows) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        for (const DiagnosticRow& e : *rows) {
            auto* row = new QTreeWidgetItem(lv_, {e.Seccion, e.Elemento, e.Atributo, e.Valor, e.Descripcion});
            row->setData(0, Qt::UserRole, e.TipoID);
            row->setIcon(0, Image(e.TipoID));
            // A text longer than its column is cut on the row: its tip shows it whole.
            for (int c = 0; c < 5; ++c) row->setToolTip(c, row->text(c));
        }
        // The cursor is restored on both paths, so each setOverrideCursor has its matching
        // restore.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& ex) {
        QApplication::restoreOverrideCursor();
        corvane::ReportError("Error - FillLv", ex);
    }
}

void frmErrores::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Each rule on its own; one that would give a negative size is skipped.
    const int W = width(), H = height();
    const int listH = H - kListTop - kBandHeight - Px(360);
    const int listW = W - 2 * kListLeft - Px(120);
    lv_->move(kListLeft, kListTop);
    if (listH > 0) lv_->resize(lv_->width(), listH);
    if (listW > 0) lv_->resize(listW, lv_->height());
    // The band starts 160 below the list and overhangs the window by 50 on each side.
    const int bandTop = kListTop + lv_->height() + Px(160);
    band_->setGeometry(-Px(50), bandTop, W + Px(100), kBandHeight);
    // Right-aligns the close button with the list's right edge, plus 50.
    const int buttonLeft = kListLeft + lv_->width() - cmdClose_->width() + Px(50);
    if (buttonLeft >= 0) cmdClose_->move(buttonLeft, Px(160));
    // Before load the list has no columns, so column widths are left alone.
    if (lv_->columnCount() == 5) {
        int first4 = 0;
        for (int c = 0; c < 4; ++c) first4 += lv_->columnWidth(c);
        // The description column takes whatever width the first four leave, less 300.
        const int desc = lv_->width() - first4 - Px(300);
        if (desc > 0) lv_->setColumnWidth(4, desc);
    }
}

}  // namespace transport
