#include "ContactModule.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "CorvaneLib.h"
#include "ObjectRegistry.h"
#include "frmContacto.h"

namespace corvane {

namespace {

const Registrar registrar("Contact.clsMain", [] { return std::make_shared<ContactModule>(); });

// "Buscar contacto": the matches in a list, narrowed as the user types.
class frmBuscarContacto : public QDialog {
public:
    frmBuscarContacto(DataLayer& dl, const QString& text) : dl_(dl) {
        setObjectName("frmBuscarContacto");
        setWindowTitle("Buscar contacto");
        auto* layout = new QVBoxLayout(this);
        filter = new QLineEdit(text, this);
        filter->setObjectName("txtFiltro");
        filter->setPlaceholderText("Nombre o RFC");
        layout->addWidget(filter);
        list = new QTreeWidget(this);
        list->setObjectName("lvContactos");
        list->setHeaderLabels({"Nombre", "RFC"});
        list->setRootIsDecorated(false);
        list->header()->resizeSection(0, 320);
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton("&Aceptar", QDialogButtonBox::AcceptRole);
        buttons->addButton("&Cancelar", QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        resize(520, 380);
        connect(filter, &QLineEdit::textChanged, this, [this] { fill(); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (list->currentItem()) accept();
            else Boxes::MsgBox("Seleccione un contacto de la lista.", vb::Information, "Buscar contacto");
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        fill();
    }
    int32_t Chosen() const { return list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toInt() : -1; }

    static QList<QStringList> Matches(DataLayer& dl, const QString& text) {
        QList<QStringList> out;
        const Variant pattern("%" + text.trimmed() + "%");
        RecordsetPtr rs = dl.GetRecordset("SELECT ContactID, ContactName, OfficialNumber FROM vwQELContactList "
                                          "WHERE ContactName LIKE ? OR OfficialNumber LIKE ? ORDER BY ContactName",
                                          true, {pattern, pattern});
        for (; !rs->Eof(); rs->MoveNext())
            out << QStringList{rs->Fields(0).Value().text(), rs->Fields(1).Value().text(), rs->Fields(2).Value().text()};
        dl.Dispose(rs);
        return out;
    }

    QLineEdit* filter;
    QTreeWidget* list;

private:
    void fill() {
        list->clear();
        for (const QStringList& m : Matches(dl_, filter->text())) {
            auto* item = new QTreeWidgetItem(list, {m[1], m[2]});
            item->setData(0, Qt::UserRole, m[0].toInt());
        }
        if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    }
    DataLayer& dl_;
};

}  // namespace

ContactModule::ContactModule() : HostSiblingModule("orgContact", "ContactID", "vwContactList") {}

void ContactModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    auto* window = new frmContacto(*engine(), ID, ID <= 0 ? name_ : QString(), frmNucleus);
    name_.clear();
    openRecord(window, Modal, false);
}

void ContactModule::SetProperty(const QString& name, const Variant& value) {
    if (name.compare("ContactName", Qt::CaseInsensitive) == 0) name_ = value.text();
}

int32_t ContactModule::FindContact(const QString& text) {
    DataLayer& dl = *engine()->dataLayer();
    const QList<QStringList> found = frmBuscarContacto::Matches(dl, text);
    if (found.isEmpty()) return 0;
    if (found.size() == 1) return found.first().first().toInt();
    frmBuscarContacto picker(dl, text);
    return picker.exec() == QDialog::Accepted ? picker.Chosen() : -1;
}

}  // namespace corvane
