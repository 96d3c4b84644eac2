#include "frmClavesUnidadSAT.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

frmClavesUnidadSAT::frmClavesUnidadSAT(QWidget* parent)
    : SatPickerDialog("frmClavesUnidadSAT", QString::fromUtf8("Catálogo de unidades"),
                      {QSize(11670, 5625), 10635, QRect(120, 510, 11415, 4395), 5010, 735, 9180, 5130}, parent) {
    g_current = this;
    connect(txtFind, &QLineEdit::textChanged, this, [this] { FillUnidades(); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        QTreeWidgetItem* item = lv->currentItem();
        if (item && item->isSelected() && Catalogue().Item(item->data(0, Qt::UserRole).toString())) Confirm();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    // Enter, in "Buscar" as in the list, takes the chosen unit.
    cmdOK->setDefault(true);
}

frmClavesUnidadSAT::~frmClavesUnidadSAT() {
    if (g_current == this) g_current = nullptr;
}

frmClavesUnidadSAT* frmClavesUnidadSAT::Current() { return g_current; }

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
        addRows(Catalogue(), [&](const auto& unit) -> QTreeWidgetItem* {
            if (!filter.isEmpty() && !(unit->Clave.toUpper() + unit->Nombre.toUpper()).contains(filter)) return nullptr;
            auto* item = new QTreeWidgetItem({unit->Clave, unit->Nombre, unit->Descripcion, unit->Simbolo});
            item->setIcon(0, icon);
            item->setData(0, Qt::UserRole, "ID" + QString::number(unit->ID));
            return item;
        });
    } catch (const std::exception&) {
        // The rows added so far stay.
    }
    // A filter that leaves one unit has found it: it is the choice.
    if (lv->topLevelItemCount() == 1) lv->setCurrentItem(lv->topLevelItem(0));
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
