/*
 * Builds the common frame of the SAT key pickers from a layout given in twips. Filling the frame
 * is left to the subclass's load, which runs on the first show only.
 */
#include "SatPickerDialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "Twips.h"

namespace transport {

SatPickerDialog::SatPickerDialog(const char* name, const QString& title, const SatPickerLayout& layout, QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));
    // Every layout value is in twips and passes through Px, as do the fixed offsets below.
    setFixedSize(Px(layout.size.width()), Px(layout.size.height()));

    auto* lbl = new QLabel("Buscar", this);
    lbl->move(Px(150), Px(210));
    txtFind = new QLineEdit(this);
    txtFind->setObjectName("txtFind");
    txtFind->setGeometry(Px(900), Px(150), Px(layout.findWidth), Px(315));
    lv = new QTreeWidget(this);
    lv->setObjectName("lv");
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setGeometry(Px(layout.list.x()), Px(layout.list.y()), Px(layout.list.width()), Px(layout.list.height()));
    auto* band = new QFrame(this);
    band->setObjectName("Shape1");
    band->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    // The band starts 90 twips left of the window edge. It is lowered beneath its siblings, so the
    // buttons placed over it stay visible.
    band->setGeometry(Px(-90), Px(layout.bandTop), Px(12495), Px(layout.bandHeight));
    band->lower();
    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(layout.okLeft), Px(layout.buttonsTop), Px(1155), Px(345));
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(layout.okLeft + 1200), Px(layout.buttonsTop), Px(1155), Px(345));
    // Cancel only hides the window and leaves Clave and Cancelled as they were, so the dialog can
    // be shown again.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

void SatPickerDialog::showEvent(QShowEvent* e) {
    // loaded_ makes the centring and load happen once; later shows keep the position and the list.
    if (!loaded_) {
        loaded_ = true;
        // rect() is the fixed size, so moving by centre minus half that size centres the window on
        // the screen it is on.
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        load();
    }
    QDialog::showEvent(e);
}

}  // namespace transport
