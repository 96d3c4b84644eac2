#include "frmClavesUnidadSAT.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include "BoxService.h"
#include "Twips.h"

namespace transport {

namespace {
frmClavesUnidadSAT* g_current = nullptr;
}

clsClaveUnidades& frmClavesUnidadSAT::Catalogue() {
    // Lives as long as the library: closing the picker keeps the units.
    static clsClaveUnidades units;
    return units;
}

frmClavesUnidadSAT::frmClavesUnidadSAT(QWidget* parent) : QDialog(parent) {
    g_current = this;
    setObjectName("frmClavesUnidadSAT");
    setWindowTitle(QString::fromUtf8("Catálogo de unidades"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));
    setFixedSize(Px(11670), Px(5625));

    auto* lbl = new QLabel("Buscar", this);
    lbl->move(Px(150), Px(210));
    txtFind = new QLineEdit(this);
    txtFind->setObjectName("txtFind");
    txtFind->setGeometry(Px(900), Px(150), Px(10635), Px(315));
    lv = new QTreeWidget(this);
    lv->setObjectName("lv");
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setGeometry(Px(120), Px(510), Px(11415), Px(4395));
    auto* band = new QFrame(this);
    band->setObjectName("Shape1");
    band->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    band->setGeometry(Px(-90), Px(5010), Px(12495), Px(735));
    band->lower();
    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(9180), Px(5130), Px(1155), Px(345));
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(10380), Px(5130), Px(1155), Px(345));

    connect(txtFind, &QLineEdit::textChanged, this, [this] { FillUnidades(); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        QTreeWidgetItem* item = lv->currentItem();
        if (item && item->isSelected() && Catalogue().Item(item->data(0, Qt::UserRole).toString())) Confirm();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

frmClavesUnidadSAT::~frmClavesUnidadSAT() {
    if (g_current == this) g_current = nullptr;
}

frmClavesUnidadSAT* frmClavesUnidadSAT::Current() { return g_current; }

void frmClavesUnidadSAT::showEvent(QShowEvent* e) {
    if (!loaded_) {
        loaded_ = true;
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        load();
    }
    QDialog::showEvent(e);
}

void frmClavesUnidadSAT::load() {
    Cancelled = true;
    if (lv->headerItem()->text(0) != QLatin1String("Clave")) {
        lv->setColumnCount(4);
        lv->setHeaderLabels({"Clave", "Nombre", QString::fromUtf8("Descripción"), QString::fromUtf8("Símbolo")});
        const int widths[] = {630, 3150, 9300, 1200};
        for (int i = 0; i < 4; ++i) lv->setColumnWidth(i, Px(widths[i]));
        // The key column holds a key of three letters beside its image, whatever the font.
        lv->setColumnWidth(0, std::max(Px(630), lv->fontMetrics().horizontalAdvance("WWW") + lv->style()->pixelMetric(QStyle::PM_SmallIconSize) + 24));
    }
    // A catalogue that could not be read stays empty and is read again next time.
    if (Catalogue().Count() == 0) {
        try {
            Catalogue().Load();
        } catch (const std::exception& e) {
            corvane::ReportError("Form_Load", e);
        }
    }
    FillUnidades();
}

void frmClavesUnidadSAT::FillUnidades() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lv->viewport()->repaint();
    lv->clear();
    try {
        const QString filter = txtFind->text().toUpper();
        const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
        QList<QTreeWidgetItem*> rows;
        for (const auto& unit : Catalogue()) {
            if (!filter.isEmpty() && !(unit->Clave.toUpper() + unit->Nombre.toUpper()).contains(filter)) continue;
            auto* item = new QTreeWidgetItem({unit->Clave, unit->Nombre, unit->Descripcion, unit->Simbolo});
            item->setIcon(0, icon);
            item->setData(0, Qt::UserRole, "ID" + QString::number(unit->ID));
            rows.append(item);
        }
        lv->addTopLevelItems(rows);
    } catch (const std::exception&) {
        // The rows added so far stay.
    }
    QApplication::restoreOverrideCursor();
}

void frmClavesUnidadSAT::Confirm() {
    QTreeWidgetItem* item = lv->currentItem();
    if (!item || !item->isSelected()) return;
    auto unit = Catalogue().Item(item->data(0, Qt::UserRole).toString());
    if (!unit) {
        corvane::Boxes::MsgBox("No se encuentra la clave en la lista", corvane::vb::Information, QString::fromUtf8("Validación"));
        return;
    }
    Clave = unit->Clave + " - " + unit->Nombre;
    Cancelled = false;
    hide();
}

}  // namespace transport
