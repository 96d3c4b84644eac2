#include "BusinessEntityModule.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "HostRecordForm.h"
#include "ObjectRegistry.h"
#include "SatPatterns.h"

namespace corvane {

namespace {

const Registrar registrar("BusinessEntity.clsMain", [] { return std::make_shared<BusinessEntityModule>(); });

const QString kTitle = QStringLiteral("Empresas");

// The live entities whose name or RFC contains the text, by name: (id, name, RFC).
QList<QStringList> matches(DataLayer& dl, const QString& text) {
    QList<QStringList> out;
    const Variant pattern("%" + text.trimmed() + "%");
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT e.BusinessEntityID, e.OfficialName, m.OfficialNumber FROM orgBusinessEntity e "
        "LEFT JOIN orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID "
        "WHERE e.DeletedOn is Null AND (e.OfficialName LIKE ? OR m.OfficialNumber LIKE ?) ORDER BY e.OfficialName",
        true, {pattern, pattern});
    while (!rs->Eof()) {
        out << QStringList{rs->Fields(0).Value().text(), rs->Fields(1).Value().text(), rs->Fields(2).Value().text()};
        rs->MoveNext();
    }
    dl.Dispose(rs);
    return out;
}

// "Buscar empresa": the matches in a list, narrowed as the user types.
class frmBuscarEmpresa : public QDialog {
public:
    frmBuscarEmpresa(DataLayer& dl, const QString& text, QWidget* parent) : QDialog(parent), dl_(dl) {
        setObjectName("frmBuscarEmpresa");
        setWindowTitle("Buscar empresa");
        auto* layout = new QVBoxLayout(this);
        filter = new QLineEdit(text, this);
        filter->setObjectName("txtFiltro");
        filter->setPlaceholderText("Nombre o RFC");
        layout->addWidget(filter);
        list = new QTreeWidget(this);
        list->setObjectName("lvEmpresas");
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
            else Boxes::MsgBox("Seleccione una empresa de la lista.", vb::Information, "Buscar empresa");
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        fill();
    }
    int32_t Chosen() const { return list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toInt() : -1; }

    QLineEdit* filter = nullptr;
    QTreeWidget* list = nullptr;

private:
    void fill() {
        list->clear();
        for (const QStringList& m : matches(dl_, filter->text())) {
            auto* item = new QTreeWidgetItem(list, {m[1], m[2]});
            item->setData(0, Qt::UserRole, m[0].toInt());
        }
        if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    }
    DataLayer& dl_;
};

// The entity window: its row, and its RFC in the entity's summary row.
class frmEmpresa : public HostRecordForm {
public:
    frmEmpresa(CorvaneLib* engine, int32_t id)
        : HostRecordForm(engine, kTitle, "orgBusinessEntity", "BusinessEntityID", id,
                         {{"OfficialName", "Nombre"},
                          {"NumRegIdTrib", QString::fromUtf8("Núm. reg. id. tributario")},
                          {"CountryID", QString::fromUtf8("País"), FormField::Country}}) {
        setObjectName("frmEmpresa");
        rfc = new QLineEdit(this);
        rfc->setObjectName("OfficialNumber");
        rfc->setMaxLength(13);
        form_->insertRow(1, "RFC", rfc);
        if (id > 0)
            rfc->setText(engine->dataLayer()
                             ->Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", {Variant(id)})
                             .text());
        else
            SetValue("CountryID", Variant(int32_t(412)));
        RequiredColumn = "OfficialName";
        RequiredMessage = "Escriba el nombre de la empresa.";
        resize(480, sizeHint().height());
    }
    QLineEdit* rfc = nullptr;

private:
    // An RFC is optional here (a foreign company may have none), but one that is typed
    // must have the SAT's shape.
    bool check() override {
        const QString problem = rfc->text().trimmed().isEmpty() ? QString() : SatPatterns::RfcProblem(rfc->text());
        if (problem.isEmpty()) return true;
        Boxes::MsgBox(problem, vb::Exclamation, kTitle);
        rfc->setFocus();
        return false;
    }
    void afterSave(int32_t saved) override {
        const QString text = SatPatterns::NormalizeRfc(rfc->text());
        const Variant number = text.isEmpty() ? Variant::Null() : Variant(text);
        if (dl_.ExecuteNonQuery("UPDATE orgBusinessEntityMainInfo SET OfficialNumber=? WHERE BusinessEntityID=?",
                                {number, Variant(saved)}) == 0)
            dl_.ExecuteNonQuery("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
                                {Variant(saved), number});
    }
};

}  // namespace

BusinessEntityModule::BusinessEntityModule()
    : HostSiblingModule("orgBusinessEntity", "BusinessEntityID", "vwBusinessEntityList") {}

void BusinessEntityModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    openRecord(new frmEmpresa(engine(), ID), Modal, true);
}

int32_t BusinessEntityModule::FindBusinessEntity(const QString& text) {
    DataLayer& dl = *engine()->dataLayer();
    const QList<QStringList> found = matches(dl, text);
    if (found.isEmpty()) return 0;
    if (found.size() == 1) return found.first().first().toInt();
    frmBuscarEmpresa picker(dl, text, frmNucleus);
    if (picker.exec() != QDialog::Accepted) return -1;
    return picker.Chosen();
}

}  // namespace corvane
