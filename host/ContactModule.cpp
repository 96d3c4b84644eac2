#include "ContactModule.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "CorvaneLib.h"
#include "ObjectRegistry.h"

namespace corvane {

namespace {

const Registrar registrar("Contact.clsMain", [] { return std::make_shared<ContactModule>(); });

const char* const kLicence = "Licencia Manejo";
constexpr int kLicenceType = 5;  // identification type of a driving licence

// "Contacto": one contact's names, RFC, country and driving licence.
class frmContacto : public QDialog {
public:
    frmContacto(CorvaneLib& engine, int32_t id) : engine_(engine), dl_(*engine.dataLayer()), id_(id) {
        setObjectName("frmContacto");
        setWindowTitle("Contacto");
        auto* form = new QFormLayout;
        auto edit = [&](const char* name, const QString& caption) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            form->addRow(caption, e);
            return e;
        };
        firstName = edit("txtFirstName", "Nombre(s)");
        lastNameFather = edit("txtLastNameFather", "Apellido paterno");
        lastNameMother = edit("txtLastNameMother", "Apellido materno");
        rfc = edit("txtRFC", "RFC");
        country = new QComboBox(this);
        country->setObjectName("cboCountry");
        form->addRow(QString::fromUtf8("País"), country);
        licence = edit("txtLicencia", "Licencia de manejo");
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton("&Aceptar", QDialogButtonBox::AcceptRole);
        buttons->addButton("&Cancelar", QDialogButtonBox::RejectRole);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        resize(460, 260);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if ((firstName->text() + lastNameFather->text()).trimmed().isEmpty()) {
                Boxes::MsgBox("Tiene que capturar el nombre del contacto", vb::Information, "Contacto");
                return;
            }
            if (GuardedRun("Contacto", [&] { save(); })) accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        GuardedRun("Contacto", [&] { load(); });
    }

    int32_t Id() const { return id_; }
    QLineEdit *firstName, *lastNameFather, *lastNameMother, *rfc, *licence;
    QComboBox* country;

private:
    void load() {
        RecordsetPtr rs = dl_.GetRecordset("SELECT CountryID, CountryName FROM engRefCountry WHERE DeletedOn is Null "
                                           "ORDER BY CountryName");
        for (; !rs->Eof(); rs->MoveNext()) country->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
        dl_.Dispose(rs);
        country->setCurrentIndex(country->findData(412));
        if (id_ <= 0) return;
        rs = dl_.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", true, {Variant(id_)});
        if (!rs->Eof()) {
            firstName->setText(rs->Value("FirstName").text());
            lastNameFather->setText(rs->Value("LastNameFather").text());
            lastNameMother->setText(rs->Value("LastNameMother").text());
            country->setCurrentIndex(country->findData(engine_.getValue(rs->Value("CountryCityzenshipID")).toLong()));
        }
        dl_.Dispose(rs);
        rfc->setText(dl_.Dlookup("OfficialNumber", "orgContactMainInfo", "ContactID=?", {Variant(id_)}).text());
        licence->setText(dl_.Dlookup("IdentificationValue", "orgIdentificationKey",
                                     "DeletedOn is Null AND IdentificationName=? AND ContactID=?",
                                     {Variant(kLicence), Variant(id_)})
                             .text());
    }

    static Variant textOrNull(const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? Variant::Null() : Variant(t);
    }

    void save() {
        TransactionScope tx(dl_);
        const Variant now(DateToSql(QDateTime::currentDateTime()));
        const Variant user(int32_t(engine_.UserID()));
        RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", false, {Variant(id_)});
        if (rs->Eof()) {
            rs->AddNew();
            rs->Fields("CreatedOn") = now;
            rs->Fields("CreatedBy") = user;
        }
        rs->Fields("FirstName") = textOrNull(firstName);
        rs->Fields("LastNameFather") = textOrNull(lastNameFather);
        rs->Fields("LastNameMother") = textOrNull(lastNameMother);
        rs->Fields("CountryCityzenshipID") = Variant(int32_t(country->currentData().toInt()));
        rs->Update();
        id_ = rs->Value("ContactID").toLong();
        dl_.Dispose(rs);

        rs = dl_.GetRecordset("SELECT * FROM orgContactMainInfo WHERE ContactID=?", false, {Variant(id_)});
        if (rs->Eof()) rs->AddNew();
        rs->Fields("ContactID") = Variant(id_);
        rs->Fields("OfficialNumber") = textOrNull(rfc);
        rs->Update();
        dl_.Dispose(rs);

        rs = dl_.GetRecordset("SELECT * FROM orgIdentificationKey WHERE DeletedOn is Null AND IdentificationName=? "
                              "AND ContactID=?",
                              false, {Variant(kLicence), Variant(id_)});
        if (rs->Eof()) {
            if (licence->text().trimmed().isEmpty()) {
                dl_.Dispose(rs);
                tx.Commit();
                return;
            }
            rs->AddNew();
            rs->Fields("ContactID") = Variant(id_);
            rs->Fields("IdentificationTypeID") = Variant(int32_t(kLicenceType));
            rs->Fields("IdentificationName") = Variant(kLicence);
            rs->Fields("CreatedOn") = now;
            rs->Fields("CreatedBy") = user;
        }
        rs->Fields("IdentificationValue") = textOrNull(licence);
        rs->Update();
        dl_.Dispose(rs);
        tx.Commit();
    }

    CorvaneLib& engine_;
    DataLayer& dl_;
    int32_t id_;
};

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

CorvaneLib* ContactModule::engine() const {
    if (!engine_) throw RuntimeError(91, "Object variable or With block variable not set");
    return engine_;
}

void ContactModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    auto* window = new frmContacto(*engine(), ID);
    if (!Modal) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return;
    }
    if (window->exec() == QDialog::Accepted) last_ = window->Id();
    delete window;
}

Variant ContactModule::Property(const QString& name) const {
    if (name.compare("ContactID", Qt::CaseInsensitive) == 0) return Variant(last_);
    return Variant();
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
