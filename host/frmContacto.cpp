#include "frmContacto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "BoxService.h"
#include "CorvaneLib.h"
#include "ReadingOrder.h"
#include "SatCatalogs.h"
#include "SatPatterns.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Contacto");
const char* const kLicence = "Licencia Manejo";
constexpr int kLicenceType = 5;  // identification type of a driving licence
constexpr int32_t kMexico = 412;

// The SAT's states of Mexico and municipalities, (state code, code, name), read once.
struct Place {
    QString estado, code, name;
};
const QList<Place>& places(const char* file, const char* codeColumn) {
    static QMap<QString, QList<Place>> cache;
    if (!cache.contains(file)) {
        QList<QStringList> rows = SatCatalogs::ReadCsv(file);
        const QStringList header = rows.takeFirst();
        const int code = header.indexOf(codeColumn), text = header.indexOf("texto");
        const int estado = header.indexOf(codeColumn == QLatin1String("estado") ? "pais" : "estado");
        QList<Place> list;
        for (const QStringList& r : rows) list.append({r.value(estado), r.value(code), r.value(text)});
        cache.insert(file, list);
    }
    return cache[file];
}

// An empty entry, then the places of one state (or country), in reading order.
void fillList(QComboBox* combo, const QList<Place>& all, const QString& of) {
    QList<Place> listed;
    for (const Place& p : all)
        if (p.estado == of) listed << p;
    std::stable_sort(listed.begin(), listed.end(), [](const Place& a, const Place& b) { return ReadsBefore(a.name, b.name); });
    combo->addItem(QString(), QString());
    for (const Place& p : listed) combo->addItem(p.name, p.code);
}

Variant textOrNull(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? Variant::Null() : Variant(t);
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

frmContacto::frmContacto(CorvaneLib& engine, int32_t id, const QString& name, QWidget* parent)
    : HostRecordWindow(engine, id, kTitle, parent) {
    setObjectName("frmContacto");
    setWindowTitle(kTitle);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    txtFirstName = lineEdit(this, "txtFirstName");
    txtLastNameFather = lineEdit(this, "txtLastNameFather");
    txtLastNameMother = lineEdit(this, "txtLastNameMother");
    txtRFC = lineEdit(this, "txtRFC");
    txtRFC->setMaxLength(13);
    cboCountry = new QComboBox(this);
    cboCountry->setObjectName("cboCountry");
    txtLicencia = lineEdit(this, "txtLicencia");
    chkChofer = new QCheckBox(QString::fromUtf8("Chofer de la empresa (se ofrece como chofer en las cartas porte)"), this);
    chkChofer->setObjectName("chkChofer");
    form->addRow("Nombre(s)", txtFirstName);
    form->addRow("Apellido paterno", txtLastNameFather);
    form->addRow("Apellido materno", txtLastNameMother);
    form->addRow("RFC", txtRFC);
    form->addRow(QString::fromUtf8("País"), cboCountry);
    form->addRow("Licencia de manejo", txtLicencia);
    form->addRow(QString(), chkChofer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buildAddress());
    addButtons(layout);
    loadGuarded();
    if (id_ <= 0 && !name.trimmed().isEmpty()) {
        txtFirstName->setText(engine_.GetContactPartName("FirstName", name));
        txtLastNameFather->setText(engine_.GetContactPartName("LastNameFather", name));
        txtLastNameMother->setText(engine_.GetContactPartName("LastNameMother", name));
    }
    resize(qMax(540, sizeHint().width()), sizeHint().height());
}

QWidget* frmContacto::buildAddress() {
    auto* box = new QGroupBox(QString::fromUtf8("Dirección"), this);
    auto* grid = new QGridLayout(box);
    txtCalle = lineEdit(box, "txtCalle");
    txtNumExt = lineEdit(box, "txtNumExt");
    txtNumInt = lineEdit(box, "txtNumInt");
    txtColonia = lineEdit(box, "txtColonia");
    txtCodigoPostal = lineEdit(box, "txtCodigoPostal");
    txtCodigoPostal->setMaxLength(12);
    cboEstado = new QComboBox(box);
    cboEstado->setObjectName("cboEstado");
    cboEstado->setMinimumContentsLength(14);
    cboEstado->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboMunicipio = new QComboBox(box);
    cboMunicipio->setObjectName("cboMunicipio");
    cboMunicipio->setMinimumContentsLength(18);
    cboMunicipio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto add = [&](int row, int column, const QString& caption, QWidget* w, int span = 1) {
        grid->addWidget(new QLabel(caption, box), row, column);
        grid->addWidget(w, row, column + 1, 1, span);
    };
    add(0, 0, "Calle", txtCalle, 3);
    add(1, 0, QString::fromUtf8("Núm. exterior"), txtNumExt);
    add(1, 2, QString::fromUtf8("Núm. interior"), txtNumInt);
    add(2, 0, "Colonia", txtColonia);
    add(2, 2, QString::fromUtf8("Código postal"), txtCodigoPostal);
    add(3, 0, "Estado", cboEstado);
    add(3, 2, "Municipio", cboMunicipio);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    fillList(cboEstado, places("c_Estado.csv", "estado"), "MEX");
    connect(cboEstado, &QComboBox::currentIndexChanged, this, [this] { fillMunicipios(); });
    fillMunicipios();
    return box;
}

void frmContacto::fillMunicipios() {
    const QString estado = cboEstado->currentData().toString();
    cboMunicipio->clear();
    if (estado.isEmpty()) cboMunicipio->addItem(QString(), QString());
    else fillList(cboMunicipio, places("c_Municipio.csv", "municipio"), estado);
}

void frmContacto::read() {
    RecordsetPtr rs = dl_.GetRecordset("SELECT CountryID, CountryName FROM engRefCountry WHERE DeletedOn is Null "
                                       "ORDER BY CountryName");
    for (; !rs->Eof(); rs->MoveNext()) cboCountry->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
    dl_.Dispose(rs);
    cboCountry->setCurrentIndex(cboCountry->findData(kMexico));
    if (id_ <= 0) {
        chkChofer->setChecked(true);
        return;
    }
    const Params id{Variant(id_)};
    rs = dl_.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", true, id);
    if (!rs->Eof()) {
        txtFirstName->setText(rs->Value("FirstName").text());
        txtLastNameFather->setText(rs->Value("LastNameFather").text());
        txtLastNameMother->setText(rs->Value("LastNameMother").text());
        cboCountry->setCurrentIndex(cboCountry->findData(engine_.getValue(rs->Value("CountryCityzenshipID")).toLong()));
    }
    dl_.Dispose(rs);
    txtRFC->setText(dl_.Dlookup("OfficialNumber", "orgContactMainInfo", "ContactID=?", id).text());
    txtLicencia->setText(dl_.Dlookup("IdentificationValue", "orgIdentificationKey",
                                     "DeletedOn is Null AND IdentificationName=? AND ContactID=?",
                                     {Variant(kLicence), Variant(id_)})
                             .text());
    chkChofer->setChecked(engine_.DlookupValue("EmployeeID", "orgEmployee",
                                               "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?",
                                               {Variant(int32_t(engine_.OwnedBusinessEntityID())), Variant(id_)})
                              .toLong() > 0);
    // The main address, else the first.
    rs = dl_.GetRecordset("SELECT d.* FROM orgAddress a INNER JOIN orgAddressDetail d ON d.AddressDetailID = "
                          "a.AddressDetailID WHERE a.ContactID=? AND a.DeletedOn is Null AND d.DeletedOn is Null "
                          "ORDER BY a.IsMainAddress, a.AddressID",
                          true, id);
    if (!rs->Eof()) {
        addressDetailId_ = rs->Value("AddressDetailID").toLong();
        txtCalle->setText(rs->Value("Street").text());
        txtNumExt->setText(rs->Value("ExtNumber").text());
        txtNumInt->setText(rs->Value("IntNumber").text());
        txtColonia->setText(rs->Value("City").text());
        txtCodigoPostal->setText(rs->Value("ZipCode").text());
        cboEstado->setCurrentIndex(qMax(0, cboEstado->findData(rs->Value("StateProvinceCode").text())));
        cboMunicipio->setCurrentIndex(qMax(0, cboMunicipio->findData(rs->Value("MunicipalityCode").text())));
    }
    dl_.Dispose(rs);
}

bool frmContacto::validate() {
    auto refuse = [this](const QString& message, QWidget* field) {
        Boxes::MsgBox(message, vb::Exclamation, kTitle);
        field->setFocus();
        return false;
    };
    if ((txtFirstName->text() + txtLastNameFather->text()).trimmed().isEmpty())
        return refuse("Tiene que capturar el nombre del contacto", txtFirstName);
    if (!txtRFC->text().trimmed().isEmpty())
        if (const QString p = SatPatterns::RfcProblem(txtRFC->text()); !p.isEmpty()) return refuse(p, txtRFC);
    if (cboCountry->currentData().toInt() == kMexico && !txtCodigoPostal->text().trimmed().isEmpty())
        if (const QString p = SatPatterns::CodigoPostalProblem(txtCodigoPostal->text()); !p.isEmpty())
            return refuse(p, txtCodigoPostal);
    txtRFC->setText(SatPatterns::NormalizeRfc(txtRFC->text()));
    return true;
}

int32_t frmContacto::write(DataLayer& dl) {
    const Variant now(DateToSql(QDateTime::currentDateTime()));
    const Variant user(int32_t(engine_.UserID()));
    const Variant country(int32_t(cboCountry->currentData().toInt()));
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", false, {Variant(id_)});
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = now;
        rs->Fields("CreatedBy") = user;
    }
    rs->Fields("FirstName") = textOrNull(txtFirstName->text());
    rs->Fields("LastNameFather") = textOrNull(txtLastNameFather->text());
    rs->Fields("LastNameMother") = textOrNull(txtLastNameMother->text());
    rs->Fields("CountryCityzenshipID") = country;
    rs->Update();
    const int32_t saved = rs->Value("ContactID").toLong();
    dl.Dispose(rs);
    const Variant id(saved);

    rs = dl.GetRecordset("SELECT * FROM orgContactMainInfo WHERE ContactID=?", false, {id});
    if (rs->Eof()) rs->AddNew();
    rs->Fields("ContactID") = id;
    rs->Fields("OfficialNumber") = textOrNull(txtRFC->text());
    rs->Fields("CountryName") = textOrNull(cboCountry->currentText());
    rs->Fields("StateProvince") = textOrNull(cboEstado->currentText());
    rs->Fields("City") = textOrNull(txtColonia->text());
    rs->Fields("Zipcode") = textOrNull(txtCodigoPostal->text());
    rs->Fields("Municipality") = textOrNull(cboMunicipio->currentText());
    rs->Fields("Street") = textOrNull(txtCalle->text());
    rs->Fields("ExtNumber") = textOrNull(txtNumExt->text());
    rs->Fields("IntNumber") = textOrNull(txtNumInt->text());
    rs->Update();
    dl.Dispose(rs);

    rs = dl.GetRecordset("SELECT * FROM orgIdentificationKey WHERE DeletedOn is Null AND IdentificationName=? "
                          "AND ContactID=?",
                          false, {Variant(kLicence), id});
    if (!rs->Eof() || !txtLicencia->text().trimmed().isEmpty()) {
        if (rs->Eof()) {
            rs->AddNew();
            rs->Fields("ContactID") = id;
            rs->Fields("IdentificationTypeID") = Variant(int32_t(kLicenceType));
            rs->Fields("IdentificationName") = Variant(kLicence);
            rs->Fields("CreatedOn") = now;
            rs->Fields("CreatedBy") = user;
        }
        rs->Fields("IdentificationValue") = textOrNull(txtLicencia->text());
        rs->Update();
    }
    dl.Dispose(rs);

    // Only the company's employees are offered as drivers.
    const Variant owner(int32_t(engine_.OwnedBusinessEntityID()));
    const bool employee = engine_.DlookupValue("EmployeeID", "orgEmployee",
                                               "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?", {owner, id})
                              .toLong() > 0;
    if (chkChofer->isChecked() && !employee)
        dl.ExecuteNonQuery("INSERT INTO orgEmployee (BusinessEntityID, ContactID, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?)",
                            {owner, id, now, user});
    else if (!chkChofer->isChecked() && employee)
        dl.ExecuteNonQuery("UPDATE orgEmployee SET DeletedOn=?, DeletedBy=? WHERE DeletedOn is Null AND BusinessEntityID=? "
                            "AND ContactID=?",
                            {now, user, owner, id});

    addressDetailId_ = saveAddress(dl, saved);
    return saved;
}

int32_t frmContacto::saveAddress(DataLayer& dl, int32_t contactId) {
    const QList<QLineEdit*> texts{txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal};
    bool any = cboEstado->currentIndex() > 0;
    for (QLineEdit* e : texts) any = any || !e->text().trimmed().isEmpty();
    if (!any && addressDetailId_ <= 0) return addressDetailId_;
    const int32_t country = cboCountry->currentData().toInt();
    RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", false, {Variant(addressDetailId_)});
    const bool added = rs->Eof();
    if (added) rs->AddNew();
    rs->Fields("Street") = textOrNull(txtCalle->text());
    rs->Fields("ExtNumber") = textOrNull(txtNumExt->text());
    rs->Fields("IntNumber") = textOrNull(txtNumInt->text());
    rs->Fields("City") = textOrNull(txtColonia->text());
    rs->Fields("ZipCode") = textOrNull(txtCodigoPostal->text());
    rs->Fields("Municipality") = textOrNull(cboMunicipio->currentText());
    rs->Fields("MunicipalityCode") = textOrNull(cboMunicipio->currentData().toString());
    rs->Fields("StateProvince") = textOrNull(cboEstado->currentText());
    rs->Fields("StateProvinceCode") = textOrNull(cboEstado->currentData().toString());
    rs->Fields("CountryID") = Variant(country);
    rs->Fields("CountryCode") = textOrNull(dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Variant(country)}).text());
    rs->Update();
    const int32_t detail = rs->Value("AddressDetailID").toLong();
    dl.Dispose(rs);
    if (added)
        dl.ExecuteNonQuery("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
                           "VALUES (?, ?, 1, ?, -1)",
                           {Variant(contactId), Variant(detail), Variant(QString::fromUtf8("Dirección Principal"))});
    return detail;
}

}  // namespace corvane
