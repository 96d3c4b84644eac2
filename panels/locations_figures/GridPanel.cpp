/*
 * A panel with a coloured title band and an unbound grid of items, laid out at fixed twip sizes in
 * the constructor. showLoaded sets the grid's row count, recolours the band for a cancelled or
 * deleted document, updates the status label and takes a snapshot. SaveData takes the snapshot
 * again, and resizeEvent stretches the band and grid to the panel.
 */
#include "GridPanel.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>

#include "PanelHelpers.h"
#include "Twips.h"
#include "frmMain.h"

namespace transport {

namespace {

constexpr long kTitleColor = 15849921;  // &H00F1D9C1
constexpr long kDeadColor = 13617917;   // &H00CFCAFD
constexpr long kTitleTextColor = 0x793F0F;

template <class F>
void step(F&& fn) {
    // Only exceptions derived from std::exception are swallowed here; any other type still
    // propagates.
    try {
        fn();
    } catch (const std::exception&) {
        // On error, go on: the steps only lay the panel out; a control that fails keeps its size.
    }
}

}  // namespace

GridPanel::GridPanel(const char* name, int tag, const QString& icon, const QString& caption, QWidget* parent)
    : Panel(name, tag, parent) {
    setAutoFillBackground(true);
    SetBackColor(this, 0xFFFFFF);
    QFont f = font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    setFont(f);

    picTitle0 = new QFrame(this);
    picTitle0->setObjectName("picTitle0");
    picTitle0->setAutoFillBackground(true);
    SetBackColor(picTitle0, kTitleColor);
    picTitle0->setGeometry(0, 0, Px(12790), Px(375));
    QFont titleFont = font();
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    auto* image = new QLabel(picTitle0);
    image->setObjectName("imgTitle0");
    image->setPixmap(QIcon(icon).pixmap(Px(255)));
    image->setGeometry(Px(120), Px(60), Px(255), Px(255));
    auto* title = new QLabel(caption, picTitle0);
    title->setObjectName("lblTitle");
    title->setFont(titleFont);
    title->setStyleSheet(QString("color: %1;").arg(OleColor(kTitleTextColor).name()));
    title->setGeometry(Px(480), Px(30), Px(6000), Px(330));
    lblDocStatus = new QLabel("SUPRIMIDO", picTitle0);
    lblDocStatus->setObjectName("lblDocStatus");
    lblDocStatus->setFont(titleFont);
    lblDocStatus->setStyleSheet("color: red;");
    lblDocStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // resizeEvent later moves this label to x = w − 4740, keeping its right edge 240 twips inside
    // the panel.
    lblDocStatus->setGeometry(Px(8000), Px(30), Px(4500), Px(330));
    lblDocStatus->hide();

    jgdItems = new corvane::UnboundGrid(this);
    jgdItems->setObjectName("jgdItems");
    jgdItems->setGeometry(Px(120), Px(510), Px(12450), Px(6600));
    // The grid's width is the panel's 12690 less 120 twips on each side.
    resize(Px(12690), Px(7305));
}

ucGeneral* GridPanel::general() const {
    auto* w = dynamic_cast<frmMain*>(Frm);
    // Callers get a non-null pointer or an error, never null.
    if (!w || !w->ucGeneral) ThrowObjectNotSet();
    return w->ucGeneral;
}

void GridPanel::showLoaded(int count) {
    jgdItems->SetItemCount(count);
    jgdItems->Refresh();
    // The band is recoloured on every load, so a live document shown after a dead one gets the
    // title colour back.
    SetBackColor(picTitle0, Frm->DocCancelado || Frm->DocSuprimido ? kDeadColor : kTitleColor);
    SetDocStatusLabel(lblDocStatus, Frm);
    takeSnapshot();
    dataLoaded_ = true;
}

bool GridPanel::SaveData() {
    jgdItems->Refresh();
    takeSnapshot();
    return true;
}

bool GridPanel::ValidData() {
    jgdItems->Refresh();
    return true;
}

void GridPanel::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    const int w = Twips(width()), h = Twips(height());
    step([&] {
        // The band is made 100 twips wider than the panel.
        picTitle0->resize(Px(w + 100), picTitle0->height());
        lblDocStatus->move(Px(w - 4500 - 240), lblDocStatus->y());
    });
    step([&] {
        // For a 9000 × 6000-twip panel the grid becomes 8760 × 5340. The floors of 1000 × 600
        // twips keep it from collapsing when the panel shrinks.
        jgdItems->resize(std::max(Px(1000), Px(w - 120 - 120)), std::max(Px(600), Px(h - 510 - 150)));
    });
}

}  // namespace transport
