/*
 * Builds the address inputs, fills their state, municipality, locality and colonia lists from the
 * postal catalogue, and reads or writes one orgAddressDetail row. Read loads the row and records
 * the inputs' values in shown_, which chosenPlaces and Write compare against to tell which places
 * the user changed. Write stores only on a difference, under a version claim, and holds what it
 * wrote in wrote_, written_ and wrotePlaces_ until Committed makes that the box's read state.
 * Changing the state refills the dependent lists, an edited postal code can fill state and places,
 * and the colonia mark follows each change of colonia or postal code.
 */
#include "HostAddressBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "AddressVersions.h"
#include "BoxService.h"
#include "HostInputs.h"
#include "InputRules.h"
#include "SatPatterns.h"

namespace corvane {

namespace catalogue = AddressCatalogue;

namespace {

// Compared with countryId_; it equals the box's default country, so a new box offers this
// country's states.
constexpr int32_t kMexico = 412;

// The positions of values(): the country, the three listed places, then the typed texts.
enum Value { kCountry, kEstado, kMunicipio, kLocalidad, kCalle, kNumExt, kNumInt, kColonia, kZip };

QComboBox* placeCombo(QWidget* parent, const char* name, int length) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(length);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// An empty entry, then the catalogue's places with their codes as the entries' data.
void fillCoded(QComboBox* combo, const QList<std::pair<QString, QString>>& places) {
    // Blocked so that clearing and refilling fire no currentIndexChanged; callers that need the
    // dependent refill run it themselves.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Index 0 is always this empty entry with an empty code, so currentIndex() > 0 means a real
    // place is chosen.
    combo->addItem(QString(), QString());
    for (const auto& [name, code] : places) combo->addItem(name, code);
}

// Selects the entry of the code, else of the name; the empty one when neither is listed.
void select(QComboBox* combo, const QString& code, const QString& name) {
    // An empty code never matches by data and falls to the name; MatchFixedString compares the
    // whole name without regard to case.
    int i = code.isEmpty() ? -1 : combo->findData(code);
    if (i < 0 && !name.trimmed().isEmpty()) i = combo->findText(name.trimmed(), Qt::MatchFixedString);
    // Both finds give -1 on no match, which qMax turns into 0, the empty entry: a stored state no
    // longer listed leaves the state blank.
    combo->setCurrentIndex(qMax(0, i));
}

// The text and code are joined by a control character, so the value changes when either the shown
// name or the listed code changes.
QString placeValue(const QComboBox* combo) { return combo->currentText() + QChar(0x1f) + combo->currentData().toString(); }

}  // namespace

Variant HostTextOrNull(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? Variant::Null() : Variant(t);
}

HostAddressBox::HostAddressBox(DataLayer& dl, const QString& title, QWidget* parent) : QGroupBox(title, parent), dl_(dl) {
    auto* grid = new QGridLayout(this);
    txtCalle = HostLineEdit(this, "txtCalle");
    txtNumExt = HostLineEdit(this, "txtNumExt");
    txtNumInt = HostLineEdit(this, "txtNumInt");
    cboColonia = placeCombo(this, "cboColonia", 14);
    // Editable so a colonia can be typed; NoInsert keeps typed text out of the list, and
    // txtColonia is the combo's own line edit.
    cboColonia->setEditable(true);
    cboColonia->setInsertPolicy(QComboBox::NoInsert);
    txtColonia = cboColonia->lineEdit();
    txtColonia->setObjectName("txtColonia");
    txtCodigoPostal = HostLineEdit(this, "txtCodigoPostal");
    cboEstado = placeCombo(this, "cboEstado", 14);
    cboMunicipio = placeCombo(this, "cboMunicipio", 18);
    cboLocalidad = placeCombo(this, "cboLocalidad", 14);
    lblColoniaCodigo = new QLabel(this);
    lblColoniaCodigo->setObjectName("lblColoniaCodigo");
    auto add = [&](int row, int column, const QString& caption, QWidget* w, int span = 1) {
        grid->addWidget(new QLabel(caption, this), row, column);
        grid->addWidget(w, row, column + 1, 1, span);
    };
    add(0, 0, "Calle", txtCalle, 3);
    add(1, 0, QString::fromUtf8("Núm. exterior"), txtNumExt);
    add(1, 2, QString::fromUtf8("Núm. interior"), txtNumInt);
    add(2, 0, "Colonia", cboColonia);
    add(2, 2, QString::fromUtf8("Código postal"), txtCodigoPostal);
    grid->addWidget(lblColoniaCodigo, 3, 1, 1, 3);
    add(4, 0, "Estado", cboEstado);
    add(4, 2, "Municipio", cboMunicipio);
    add(5, 0, "Localidad", cboLocalidad);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Read once: whether colonias are listed and postal codes fill places holds for the box's
    // whole life.
    postal_ = catalogue::HasPostalCodes(dl_);
    fillEstados();
    connect(cboEstado, &QComboBox::currentIndexChanged, this, [this] {
        GuardedRun("Estado", [this] { fillPlacesOfState(); });
    });
    // textEdited fires only on user edits, not on setText, so Read does not overwrite a stored
    // state and places from the postal code.
    connect(txtCodigoPostal, &QLineEdit::textEdited, this, [this] {
        GuardedRun(QString::fromUtf8("Código postal"), [this] { postalCodeEdited(); });
    });
    // textChanged also follows setText, so the mark updates after Read and after postalCodeEdited
    // fills the colonia.
    for (QLineEdit* e : {txtColonia, txtCodigoPostal})
        connect(e, &QLineEdit::textChanged, this, [this] { GuardedRun("Colonia", [this] { showColoniaCode(); }); });
}

// The states of the address's country, as the plug-ins' address editor offers them (the
// SAT's c_Estado lists those of Mexico, the United States and Canada); the state chosen
// stays when the new list has its code.
void HostAddressBox::fillEstados() {
    // The code is kept rather than the index, since the new country's list orders its states
    // differently.
    const QString code = cboEstado->currentData().toString();
    fillCoded(cboEstado, catalogue::CodedList(dl_, "State", "StateCode", "CountryID=?", {Variant(countryId_)}));
    {
        // Blocked so the reselection does not refill the places; the call below does it once.
        const QSignalBlocker quiet(cboEstado);
        select(cboEstado, code, QString());
    }
    fillPlacesOfState();
}

// A state's municipalities and localities, and where the catalogue lists them its colonias;
// a place of the state shown before goes.
void HostAddressBox::fillPlacesOfState() {
    const QString state = cboEstado->currentText();
    const Params byState{Variant(countryId_), Variant(state)};
    // With the empty state chosen, the municipality and locality lists hold only their empty entry
    // and the colonia list nothing.
    const bool any = cboEstado->currentIndex() > 0;
    fillCoded(cboMunicipio,
              any ? catalogue::CodedList(dl_, "Municipality", "MunicipalityCode", "CountryID=? AND State=?", byState)
                  : QList<std::pair<QString, QString>>());
    fillCoded(cboLocalidad, any ? catalogue::CodedList(dl_, "Autonomia", "AutonomiaCode", "CountryID=? AND State=?", byState)
                                : QList<std::pair<QString, QString>>());
    if (postal_) {
        // The typed colonia is saved across clear(), which empties the editable combo's text.
        const QString typed = txtColonia->text();
        const QSignalBlocker quiet(cboColonia);
        cboColonia->clear();
        if (any) cboColonia->addItems(catalogue::List(dl_, "City", "CountryID=? AND State=? AND City is not Null", byState));
        // Index -1 chooses no entry, so setEditText shows the typed text instead of the first
        // colonia listed.
        cboColonia->setCurrentIndex(-1);
        cboColonia->setEditText(typed);
    }
    showColoniaCode();
}

// Where the catalogue has postal codes, a listed one brings its state and its places, as in
// the plug-ins' address editor; a place it has only one of is chosen.
void HostAddressBox::postalCodeEdited() {
    const QString zip = txtCodigoPostal->text().trimmed();
    // A code partly typed or not listed returns here and leaves every input as it was.
    if (!postal_ || countryId_ != kMexico || catalogue::Lookup(dl_, "Zipcode", "Zipcode=?", {Variant(zip)}).isEmpty())
        return;
    const Params byZip{Variant(zip)};
    // Not blocked: a state that changes fires its handler, refilling municipalities, localities
    // and colonias before the loop picks among them.
    select(cboEstado, QString(), catalogue::Lookup(dl_, "State", "Zipcode=?", byZip));
    const std::pair<QComboBox*, const char*> places[] = {{cboMunicipio, "Municipality"}, {cboLocalidad, "Autonomia"}};
    for (const auto& [combo, column] : places) {
        const QStringList ofZip = catalogue::List(dl_, column, QString(column) + " is not Null AND Zipcode=?", byZip);
        // Chosen only when the code has exactly one such place; otherwise the list keeps what it
        // shows.
        if (ofZip.size() == 1) select(combo, QString(), ofZip.first());
    }
    const QStringList colonias = catalogue::List(dl_, "City", "City is not Null AND Zipcode=?", byZip);
    const QString typed = txtColonia->text();
    {
        const QSignalBlocker quiet(cboColonia);
        cboColonia->clear();
        cboColonia->addItems(colonias);
        cboColonia->setCurrentIndex(-1);
    }
    // One colonia for the code is filled in; with several or none the typed text stays.
    cboColonia->setEditText(colonias.size() == 1 ? colonias.first() : typed);
}

void HostAddressBox::showColoniaCode() {
    const QString colonia = txtColonia->text().trimmed();
    // Only a Mexican colonia is marked; an empty one clears both the text and the tooltip.
    if (countryId_ != kMexico || colonia.isEmpty()) {
        lblColoniaCodigo->clear();
        lblColoniaCodigo->setToolTip(QString());
        return;
    }
    // What the save stores, and so what the complement states of it: the key, the name, or
    // nothing where the code "0" says the address has none.
    const AddressPlaces places = catalogue::CodedPlaces(dl_, read_, chosenPlaces(read_));
    const catalogue::StatedPlace stated =
        catalogue::Stated(true, catalogue::Place::Colonia, places.coloniaCode, places.colonia);
    // Only a key with text drops the warning colour and tooltip; a name means the document states
    // the name, neither means it states nothing.
    const bool coded = stated.form == catalogue::PlaceForm::Key && !stated.text.isEmpty();
    const bool named = stated.form == catalogue::PlaceForm::Name && !stated.text.isEmpty();
    lblColoniaCodigo->setText(coded   ? QString::fromUtf8("Clave SAT de la colonia: %1").arg(stated.text)
                              : named ? QString::fromUtf8("⚠ Colonia sin clave del SAT: la Carta Porte escribirá su nombre")
                                      : QString::fromUtf8("⚠ Colonia sin clave del SAT: la Carta Porte no la escribirá"));
    lblColoniaCodigo->setStyleSheet(coded ? QString() : QStringLiteral("color: rgb(160, 90, 0);"));
    lblColoniaCodigo->setToolTip(coded ? QString() : catalogue::NoColoniaCodeText(named));
}

void HostAddressBox::SetCountryID(int32_t countryId) {
    // The same country changes nothing, so the chosen places stay.
    if (countryId == countryId_) return;
    countryId_ = countryId;
    fillEstados();
}

QStringList HostAddressBox::values(int32_t countryId) const {
    // Positions follow the Value enum; the country is the argument, so comparisons by place index
    // ignore it while Write's whole-list comparison sees it.
    QStringList out{QString::number(countryId), placeValue(cboEstado), placeValue(cboMunicipio), placeValue(cboLocalidad)};
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal}) out << e->text().trimmed();
    return out;
}

AddressPlaces HostAddressBox::chosenPlaces(const AddressPlaces& stored) const {
    const QStringList now = values(0);
    AddressPlaces p = stored;
    const std::tuple<int, QComboBox*, QString AddressPlaces::*, QString AddressPlaces::*> listed[] = {
        {kEstado, cboEstado, &AddressPlaces::estado, &AddressPlaces::estadoCode},
        {kMunicipio, cboMunicipio, &AddressPlaces::municipio, &AddressPlaces::municipioCode},
        {kLocalidad, cboLocalidad, &AddressPlaces::localidad, &AddressPlaces::localidadCode},
    };
    for (const auto& [index, combo, name, code] : listed) {
        // Unchanged text and code mean the user left the place alone, so the stored name and code
        // win even where the list would code it otherwise.
        if (now[index] == shown_.value(index)) continue;  // as shown: as stored
        p.*name = combo->currentText();
        p.*code = combo->currentData().toString();
    }
    // A colonia typed anew keeps the stored code for CodedPlaces to find it stale.
    if (now[kColonia] != shown_.value(kColonia)) p.colonia = now[kColonia];
    // The postal code always comes from the input.
    p.codigoPostal = now[kZip];
    return p;
}

void HostAddressBox::Read(DataLayer& dl, int32_t addressDetailId) {
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal}) e->clear();
    // Resetting the state to its empty entry also empties the dependent lists through its handler,
    // so a missing row shows a blank box.
    cboEstado->setCurrentIndex(0);
    readId_ = writtenId_ = addressDetailId;
    version_ = written_ = StoredAddressVersion(dl, addressDetailId);
    read_ = wrotePlaces_ = AddressPlaces();
    // For 0 or a missing row shown_ is the blank box, so anything typed counts as a change.
    shown_ = wrote_ = values(0);
    if (addressDetailId <= 0) return;
    RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(addressDetailId)});
    RecordsetHandBack handBack(dl, rs);
    if (rs->Eof()) return;
    read_ = wrotePlaces_ = catalogue::ReadPlaces(*rs);
    txtCalle->setText(rs->Value("Street").text());
    txtNumExt->setText(rs->Value("ExtNumber").text());
    txtNumInt->setText(rs->Value("IntNumber").text());
    // Set before the state: selecting the state refills the colonia list and puts this text back.
    txtColonia->setText(read_.colonia);
    txtCodigoPostal->setText(read_.codigoPostal);
    // The state's handler refills the municipality and locality lists here, before they are
    // selected below; the order matters.
    select(cboEstado, read_.estadoCode, read_.estado);
    select(cboMunicipio, read_.municipioCode, read_.municipio);
    select(cboLocalidad, read_.localidadCode, read_.localidad);
    // Taken after every selection, with a NULL country as 0, so shown_ matches exactly what the
    // inputs show now.
    shown_ = wrote_ = values(rs->Value("CountryID").isNull() ? 0 : rs->Value("CountryID").toLong());
    showColoniaCode();
}

bool HostAddressBox::HasAny() const {
    // Municipality and locality are not checked: without a state they list nothing.
    bool any = cboEstado->currentIndex() > 0;
    for (QLineEdit* e : {txtCalle, txtNumExt, txtNumInt, txtColonia, txtCodigoPostal})
        any = any || !e->text().trimmed().isEmpty();
    return any;
}

QString HostAddressBox::Problem(int32_t countryId) const {
    if (txtCodigoPostal->text().trimmed().isEmpty()) return QString();
    // A pasted code is never cut: one longer than the SAT takes is refused whole.
    if (countryId != kMexico) return SatTextFault(txtCodigoPostal->text(), QString::fromUtf8("Código postal"), "CodigoPostal");
    return SatPatterns::CodigoPostalProblem(txtCodigoPostal->text());
}

QStringList HostAddressBox::toWrite(int32_t countryId) const {
    QStringList out = values(countryId);
    // A shown_ from a NULL country or a blank box carries "0", so picking a country alone does not
    // count as a change.
    if (shown_.value(kCountry) == QLatin1String("0")) out[kCountry] = shown_[kCountry];  // a row kept without country keeps it
    return out;
}

int32_t HostAddressBox::Write(DataLayer& dl, int32_t addressDetailId, int32_t countryId) {
    // Known only when it is the row last read or committed; any other id is compared against
    // nothing and claimed with -1.
    const bool known = addressDetailId > 0 && addressDetailId == readId_;
    // Set before the early return, so Committed after an unchanged save keeps the read state.
    written_ = version_;
    writtenId_ = addressDetailId;
    wrote_ = toWrite(countryId);
    wrotePlaces_ = read_;
    // What the user did not change is not written: another window's later edit of the
    // shared row stays.
    if (known && wrote_ == shown_) return addressDetailId;
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", false,
                                      {Variant(addressDetailId)});
    RecordsetHandBack handBack(dl, rs);  // also when the check below refuses
    AddressPlaces stored;
    if (rs->Eof()) {
        rs->AddNew();
        // A new row has no version to claim.
        written_ = 0;
    } else {
        written_ = ClaimAddressForWrite(dl, addressDetailId, known ? version_ : -1);
        stored = catalogue::ReadPlaces(*rs);
    }
    // Against the row as it is now: a place shown as it was stays as stored.
    const AddressPlaces places = catalogue::CodedPlaces(dl, stored, chosenPlaces(known ? stored : AddressPlaces()));
    rs->Fields("Street") = HostTextOrNull(txtCalle->text());
    rs->Fields("ExtNumber") = HostTextOrNull(txtNumExt->text());
    rs->Fields("IntNumber") = HostTextOrNull(txtNumInt->text());
    catalogue::WritePlaces(*rs, places);
    // The country given is written, not countryId_, with its ISO3 code from engRefCountry passed
    // through HostTextOrNull.
    rs->Fields("CountryID") = Variant(countryId);
    rs->Fields("CountryCode") =
        HostTextOrNull(dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Variant(countryId)}).text());
    rs->Update();
    // Read back after Update so a new row returns the id it was given.
    const int32_t detail = rs->Value("AddressDetailID").toLong();
    writtenId_ = detail;
    wrotePlaces_ = places;
    return detail;
}

void HostAddressBox::Committed() {
    // Only a commit moves the pending state into the read state; after a rolled-back save the next
    // Write still compares against the row as read.
    readId_ = writtenId_;
    version_ = written_;
    shown_ = wrote_;
    read_ = wrotePlaces_;
}

}  // namespace corvane
