/*
 * A record window for one contact, built on HostRecordWindow with the table orgContact and key
 * ContactID. The constructor lays out the name, RFC, country, licence and driver boxes above an
 * address box, then loads the record. read fills the boxes from orgContact, orgContactMainInfo,
 * orgIdentificationKey, orgEmployee and the contact's address. validate stops at the first problem
 * and puts the focus on its box. write stores all of it through the DataLayer it is given, and
 * committed then keeps the address detail that write produced, so the window's own state changes
 * only for a kept save.
 */
#include "frmContacto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "BoxService.h"
#include "TextSearch.h"
#include "HostInputs.h"
#include "CorvaneLib.h"
#include "HostAddressBox.h"
#include "InputRules.h"
#include "RowRules.h"
#include "SatPatterns.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Contacto");
// The IdentificationName that both read and write use to find the licence row; if the two texts
// differed, each save would add a new licence row instead of updating the one shown.
const char* const kLicence = "Licencia Manejo";
constexpr int kLicenceType = 5;  // identification type of a driving licence
// The CountryID selected before the contact's own country is read, and the one a new contact
// keeps.
constexpr int32_t kMexico = 412;

}  // namespace

frmContacto::frmContacto(CorvaneLib& engine, int32_t id, const QString& name, QWidget* parent)
    : HostRecordWindow(engine, id, kTitle, "orgContact", "ContactID", parent) {
    setObjectName("frmContacto");
    setWindowTitle(kTitle);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    txtFirstName = HostLineEdit(this, "txtFirstName");
    txtLastNameFather = HostLineEdit(this, "txtLastNameFather");
    txtLastNameMother = HostLineEdit(this, "txtLastNameMother");
    txtRFC = HostLineEdit(this, "txtRFC");
    cboCountry = new QComboBox(this);
    cboCountry->setObjectName("cboCountry");
    txtLicencia = HostLineEdit(this, "txtLicencia");
    // The driver's licence is the figure's NumLicencia, read by that attribute's type.
    txtLicencia->setProperty("DataField", "NumLicencia");
    // read checks this box for a new contact, so a new contact is offered as a driver unless the
    // user clears it.
    chkChofer = new QCheckBox(QString::fromUtf8("Chofer de la empresa (se ofrece como chofer en las cartas porte)"), this);
    chkChofer->setObjectName("chkChofer");
    form->addRow("Nombre(s)", txtFirstName);
    form->addRow("Apellido paterno", txtLastNameFather);
    form->addRow("Apellido materno", txtLastNameMother);
    form->addRow("RFC", txtRFC);
    form->addRow(QString::fromUtf8("País"), cboCountry);
    TextSearch::TypeToFindEntry(cboCountry, QString::fromUtf8("País"));
    form->addRow("Licencia de manejo", txtLicencia);
    form->addRow(QString(), chkChofer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buildAddress());
    addButtons(layout);
    loadGuarded();
    // Only a new contact (ID 0 or below) takes the given name, and a blank or all-space name
    // leaves the three boxes empty; GetContactPartName picks each part out of the one text.
    if (ID <= 0 && !name.trimmed().isEmpty()) {
        txtFirstName->setText(engine_.GetContactPartName("FirstName", name));
        txtLastNameFather->setText(engine_.GetContactPartName("LastNameFather", name));
        txtLastNameMother->setText(engine_.GetContactPartName("LastNameMother", name));
    }
    resize(qMax(540, sizeHint().width()), sizeHint().height());
    keepAsRead();
}

QWidget* frmContacto::buildAddress() {
    address_ = new HostAddressBox(dl_, QString::fromUtf8("Dirección"), this);
    // Each change of country passes the chosen CountryID to the address box, so the address
    // follows the country shown.
    connect(cboCountry, &QComboBox::currentIndexChanged, address_,
            [this] { address_->SetCountryID(cboCountry->currentData().toInt()); });
    // The address box's inputs are exposed under the window's own field names, so write can read
    // them like its other boxes.
    txtCalle = address_->txtCalle;
    txtNumExt = address_->txtNumExt;
    txtNumInt = address_->txtNumInt;
    txtColonia = address_->txtColonia;
    txtCodigoPostal = address_->txtCodigoPostal;
    cboEstado = address_->cboEstado;
    cboMunicipio = address_->cboMunicipio;
    return address_;
}

void frmContacto::read() {
    RecordsetPtr rs = dl_.GetRecordset("SELECT CountryID, CountryName FROM engRefCountry WHERE DeletedOn is Null "
                                       "ORDER BY CountryName COLLATE cv_es");
    // Field 1 (the name) is the text and field 0 (the CountryID) is the item data, which every
    // later findData call matches against.
    for (; !rs->Eof(); rs->MoveNext()) cboCountry->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
    dl_.Dispose(rs);
    // If that CountryID is not in the list, findData gives -1 and the combo is left with nothing
    // selected.
    cboCountry->setCurrentIndex(cboCountry->findData(kMexico));
    // A new contact has no rows to read, so it keeps the default country and the checked driver
    // box.
    if (ID <= 0) {
        chkChofer->setChecked(true);
        return;
    }
    const Params id{Variant(ID)};
    rs = dl_.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", true, id);
    if (!rs->Eof()) {
        txtFirstName->setText(rs->Value("FirstName").text());
        txtLastNameFather->setText(rs->Value("LastNameFather").text());
        txtLastNameMother->setText(rs->Value("LastNameMother").text());
        // The stored country replaces the default; a CountryID that is not in the list leaves
        // nothing selected.
        cboCountry->setCurrentIndex(cboCountry->findData(engine_.getValue(rs->Value("CountryCityzenshipID")).toLong()));
    }
    dl_.Dispose(rs);
    txtRFC->setText(dl_.Dlookup("OfficialNumber", "orgContactMainInfo", "ContactID=?", id).text());
    txtLicencia->setText(dl_.Dlookup("IdentificationValue", "orgIdentificationKey",
                                     "DeletedOn is Null AND IdentificationName=? AND ContactID=?",
                                     {Variant(kLicence), Variant(ID)})
                             .text());
    // Checked only when a live orgEmployee row ties this contact to the business entity that owns
    // the records.
    chkChofer->setChecked(engine_.DlookupValue("EmployeeID", "orgEmployee",
                                               "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?",
                                               {Variant(int32_t(engine_.OwnedBusinessEntityID())), Variant(ID)})
                              .toLong() > 0);
    // The main address, else the first.
    addressDetailId_ = engine_.getValue(dl_.ExecuteScalar("SELECT a.AddressDetailID FROM orgAddress a INNER JOIN orgAddressDetail d ON "
                                         "d.AddressDetailID = a.AddressDetailID WHERE a.ContactID=? AND a.DeletedOn is "
                                         "Null AND d.DeletedOn is Null ORDER BY a.IsMainAddress, a.AddressID",
                                         id))
                           .toLong();
    // addressDetailId_ is also the detail that saveAddress writes over, so a save rewrites the
    // address shown here.
    address_->Read(dl_, addressDetailId_);
}

bool frmContacto::validate() {
    auto refuse = [this](const QString& message, QWidget* field) {
        Boxes::MsgBox(message, vb::Exclamation, kTitle);
        field->setFocus();
        return false;
    };
    // No name in any of its boxes, by the blanks the database's rules know: no contact.
    if (IsBlankText(txtFirstName->text() + txtLastNameFather->text() + txtLastNameMother->text()))
        return refuse("Tiene que capturar el nombre del contacto", txtFirstName);
    // The RFC is optional; only a non-blank one has to pass the SAT shape check.
    if (!txtRFC->text().trimmed().isEmpty())
        if (const QString p = SatPatterns::RfcProblem(txtRFC->text()); !p.isEmpty()) return refuse(p, txtRFC);
    if (const QString p = BoxTextFault(txtLicencia, "Licencia de manejo"); !p.isEmpty()) return refuse(p, txtLicencia);
    if (!TextSearch::TakeTypedEntry(cboCountry))
        return refuse(TextSearch::NotInListText(cboCountry, cboCountry->currentText(), QString::fromUtf8("País")), cboCountry);
    // A country is required: an empty selection has item data 0 and is refused here.
    if (cboCountry->currentData().toInt() <= 0) return refuse(CountryRequiredText(), cboCountry);
    // Address problems put the focus on the postal code box.
    if (const QString p = address_->Problem(cboCountry->currentData().toInt()); !p.isEmpty())
        return refuse(p, txtCodigoPostal);
    // The RFC is normalized only after every check has passed, so a refused save leaves the typed
    // text untouched.
    txtRFC->setText(SatPatterns::NormalizeRfc(txtRFC->text()));
    return true;
}

int32_t frmContacto::write(DataLayer& dl) {
    const Variant now(DateToSql(corvane::CivilNow()));
    const Variant user(int32_t(engine_.UserID()));
    const Variant country(int32_t(cboCountry->currentData().toInt()));
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgContact WHERE ContactID=?", false, {Variant(ID)});
    // No row for ID means a new contact; only then are the creation date and user stamped.
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = now;
        rs->Fields("CreatedBy") = user;
    }
    rs->Fields("FirstName") = HostTextOrNull(txtFirstName->text());
    rs->Fields("LastNameFather") = HostTextOrNull(txtLastNameFather->text());
    rs->Fields("LastNameMother") = HostTextOrNull(txtLastNameMother->text());
    rs->Fields("CountryCityzenshipID") = country;
    rs->Update();
    // Read after Update, so a new contact also yields the ContactID it was just given, which every
    // following table is keyed on.
    const int32_t saved = rs->Value("ContactID").toLong();
    dl.Dispose(rs);
    const Variant id(saved);

    // The main-info row is created if it is missing; it keeps the RFC as OfficialNumber, together
    // with text copies of the country and address boxes.
    rs = dl.GetRecordset("SELECT * FROM orgContactMainInfo WHERE ContactID=?", false, {id});
    if (rs->Eof()) rs->AddNew();
    rs->Fields("ContactID") = id;
    rs->Fields("OfficialNumber") = HostTextOrNull(txtRFC->text());
    rs->Fields("CountryName") = HostTextOrNull(cboCountry->currentText());
    rs->Fields("StateProvince") = HostTextOrNull(cboEstado->currentText());
    rs->Fields("City") = HostTextOrNull(txtColonia->text());
    rs->Fields("Zipcode") = HostTextOrNull(txtCodigoPostal->text());
    rs->Fields("Municipality") = HostTextOrNull(cboMunicipio->currentText());
    rs->Fields("Street") = HostTextOrNull(txtCalle->text());
    rs->Fields("ExtNumber") = HostTextOrNull(txtNumExt->text());
    rs->Fields("IntNumber") = HostTextOrNull(txtNumInt->text());
    rs->Update();
    dl.Dispose(rs);

    rs = dl.GetRecordset("SELECT * FROM orgIdentificationKey WHERE DeletedOn is Null AND IdentificationName=? "
                          "AND ContactID=?",
                          false, {Variant(kLicence), id});
    const QString licence = BoxText(txtLicencia, "Licencia de manejo");
    // A licence row is touched only when one exists or a licence was typed; an empty box with no
    // row writes nothing, and an empty box with a row overwrites that row's value.
    if (!rs->Eof() || !licence.isEmpty()) {
        if (rs->Eof()) {
            rs->AddNew();
            rs->Fields("ContactID") = id;
            rs->Fields("IdentificationTypeID") = Variant(int32_t(kLicenceType));
            rs->Fields("IdentificationName") = Variant(kLicence);
            rs->Fields("CreatedOn") = now;
            rs->Fields("CreatedBy") = user;
        }
        rs->Fields("IdentificationValue") = HostTextOrNull(licence);
        rs->Update();
    }
    dl.Dispose(rs);

    // Only the company's employees are offered as drivers.
    const Variant owner(int32_t(engine_.OwnedBusinessEntityID()));
    const bool employee = engine_.DlookupValue("EmployeeID", "orgEmployee",
                                               "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?", {owner, id})
                              .toLong() > 0;
    // Only a change is written: checked without an employee row inserts one, unchecked with a row
    // marks it deleted, and otherwise nothing happens, so repeated saves add no duplicate employee
    // rows.
    if (chkChofer->isChecked() && !employee)
        dl.ExecuteNonQuery("INSERT INTO orgEmployee (BusinessEntityID, ContactID, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?)",
                            {owner, id, now, user});
    else if (!chkChofer->isChecked() && employee)
        dl.ExecuteNonQuery("UPDATE orgEmployee SET DeletedOn=?, DeletedBy=? WHERE DeletedOn is Null AND BusinessEntityID=? "
                            "AND ContactID=?",
                            {now, user, owner, id});

    // Held aside until committed, so a save that is not kept leaves addressDetailId_ as it was
    // read.
    writtenAddressDetailId_ = saveAddress(dl, saved);
    return saved;
}

void frmContacto::committed() {
    addressDetailId_ = writtenAddressDetailId_;
    address_->Committed();
}

int32_t frmContacto::saveAddress(DataLayer& dl, int32_t contactId) {
    // An address box with nothing in it and no address read writes no rows, and returns the
    // current id unchanged.
    if (!address_->HasAny() && addressDetailId_ <= 0) return addressDetailId_;
    // Write returns the detail it wrote; the same id means it was updated in place and its
    // orgAddress link already exists.
    const int32_t detail = address_->Write(dl, addressDetailId_, cboCountry->currentData().toInt());
    if (detail == addressDetailId_) return detail;
    // A row made of a stamped one took the contact's link with it.
    if (dl.ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE DeletedOn is Null AND ContactID=? AND AddressDetailID=?",
                         {Variant(contactId), Variant(detail)})
            .toLong() > 0)
        return detail;
    // The new row (the one read was gone) is the contact's main address from now on; the one
    // it replaces stays listed, as other records may name it.
    if (addressDetailId_ > 0)
        dl.ExecuteNonQuery("UPDATE orgAddress SET IsMainAddress=0 WHERE ContactID=? AND AddressDetailID=?",
                           {Variant(contactId), Variant(addressDetailId_)});
    // IsMainAddress -1 sorts before 0 under read's ascending ORDER BY a.IsMainAddress, so the next
    // read picks this new row.
    dl.ExecuteNonQuery("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
                       "VALUES (?, ?, 1, ?, -1)",
                       {Variant(contactId), Variant(detail), Variant(QString::fromUtf8("Dirección Principal"))});
    return detail;
}

}  // namespace corvane
