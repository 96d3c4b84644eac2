#include "HostAddressBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <algorithm>

#include "AddressVersions.h"
#include "HostInputs.h"
#include "ReadingOrder.h"
#include "SatCatalogs.h"
#include "SatPatterns.h"

namespace corvane {

namespace {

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

}  // namespace

Variant HostTextOrNull(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? Variant::Null() : Variant(t);
}

HostAddressBox::HostAddressBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    auto* grid = new QGridLayout(this);
    txtCalle = HostLineEdit(this, "txtCalle");
    txtNumExt = HostLineEdit(this, "txtNumExt");
    txtNumInt = HostLineEdit(this, "txtNumInt");
    txtColonia = HostLineEdit(this, "txtColonia");
    txtCodigoPostal = HostLineEdit(this, "txtCodigoPostal");
    txtCodigoPostal->setMaxLength(12);
    cboEstado = new QComboBox(this);
    cboEstado->setObjectName("cboEstado");
    cboEstado->setMinimumContentsLength(14);
    cboEstado->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboMunicipio = new QComboBox(this);
    cboMunicipio->setObjectName("cboMunicipio");
    cboMunicipio->setMinimumContentsLength(18);
    cboMunicipio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto add = [&](int row, int column, const QString& caption, QWidget* w, int span = 1) {
        grid->addWidget(new QLabel(caption, this), row, column);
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
}

void HostAddressBox::fillMunicipios() {
    const QString estado = cboEstado->currentData().toString();
    cboMunicipio->clear();
    if (estado.isEmpty()) cboMunicipio->addItem(QString(), QString());
    else fillList(cboMunicipio, places("c_Municipio.csv", "municipio"), estado);
}

QStringList HostAddressBox::values(int32_t countryId) const {
    QStringList out{QString::number(countryId), cboEstado->currentData().toString(), cboMunicipio->currentData().toString()};
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal}) out << e->text().trimmed();
    return out;
}

void HostAddressBox::Read(DataLayer& dl, int32_t addressDetailId) {
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal}) e->clear();
    cboEstado->setCurrentIndex(0);
    readId_ = writtenId_ = addressDetailId;
    version_ = written_ = StoredAddressVersion(dl, addressDetailId);
    shown_ = wrote_ = values(0);
    if (addressDetailId <= 0) return;
    RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(addressDetailId)});
    if (!rs->Eof()) {
        txtCalle->setText(rs->Value("Street").text());
        txtNumExt->setText(rs->Value("ExtNumber").text());
        txtNumInt->setText(rs->Value("IntNumber").text());
        txtColonia->setText(rs->Value("City").text());
        txtCodigoPostal->setText(rs->Value("ZipCode").text());
        cboEstado->setCurrentIndex(qMax(0, cboEstado->findData(rs->Value("StateProvinceCode").text())));
        cboMunicipio->setCurrentIndex(qMax(0, cboMunicipio->findData(rs->Value("MunicipalityCode").text())));
        shown_ = wrote_ = values(rs->Value("CountryID").isNull() ? 0 : rs->Value("CountryID").toLong());
    }
    dl.Dispose(rs);
}

bool HostAddressBox::HasAny() const {
    bool any = cboEstado->currentIndex() > 0;
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal})
        any = any || !e->text().trimmed().isEmpty();
    return any;
}

QString HostAddressBox::Problem(int32_t countryId) const {
    if (countryId != kMexico || txtCodigoPostal->text().trimmed().isEmpty()) return QString();
    return SatPatterns::CodigoPostalProblem(txtCodigoPostal->text());
}

int32_t HostAddressBox::Write(DataLayer& dl, int32_t addressDetailId, int32_t countryId) {
    const bool known = addressDetailId > 0 && addressDetailId == readId_;
    written_ = version_;
    writtenId_ = addressDetailId;
    wrote_ = values(countryId);
    if (shown_.value(0) == QLatin1String("0")) wrote_[0] = shown_[0];  // a row kept without country keeps it
    // What the user did not change is not written: another window's later edit of the
    // shared row stays, and a row a stamped waybill used is left alone.
    if (known && wrote_ == shown_) return addressDetailId;
    RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", false, {Variant(addressDetailId)});
    RecordsetHandBack handBack(dl, rs);  // also when the check below refuses
    if (rs->Eof()) {
        rs->AddNew();
        written_ = 0;
    } else {
        written_ = ClaimAddressForWrite(dl, addressDetailId, known ? version_ : -1);
    }
    rs->Fields("Street") = HostTextOrNull(txtCalle->text());
    rs->Fields("ExtNumber") = HostTextOrNull(txtNumExt->text());
    rs->Fields("IntNumber") = HostTextOrNull(txtNumInt->text());
    rs->Fields("City") = HostTextOrNull(txtColonia->text());
    rs->Fields("ZipCode") = HostTextOrNull(txtCodigoPostal->text());
    rs->Fields("Municipality") = HostTextOrNull(cboMunicipio->currentText());
    rs->Fields("MunicipalityCode") = HostTextOrNull(cboMunicipio->currentData().toString());
    rs->Fields("StateProvince") = HostTextOrNull(cboEstado->currentText());
    rs->Fields("StateProvinceCode") = HostTextOrNull(cboEstado->currentData().toString());
    rs->Fields("CountryID") = Variant(countryId);
    rs->Fields("CountryCode") =
        HostTextOrNull(dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Variant(countryId)}).text());
    rs->Update();
    const int32_t detail = rs->Value("AddressDetailID").toLong();
    dl.Dispose(rs);
    writtenId_ = detail;
    return detail;
}

void HostAddressBox::Committed() {
    readId_ = writtenId_;
    version_ = written_;
    shown_ = wrote_;
}

}  // namespace corvane
