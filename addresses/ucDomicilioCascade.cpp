// The postal-code cascade of the address editor: for a Mexican owner the postal code,
// state, colonia, locality and municipality fill each other's lists from the SAT
// postal catalogue (engRefCountryAddress), chosen names go into the selected address
// and each place's SAT code is looked up and marked beside it. A catalogue without postal
// codes lists only the states with their municipalities and localities
// (ucDomicilioPlaces.cpp). A Mexican place typed that its list lacks is kept as its name
// without a code; for other countries the places are free text with code "0", and the
// state's code is looked up by its name.
//
// EventsEnabled keeps the events that a cascade raises in the editor's own controls
// from starting another cascade. Texts of the controls reach the catalogue's queries
// only as bound values.
#include <QApplication>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>

#include "AddressPlaces.h"
#include "BoxService.h"
#include "AddressRows.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Params;
using corvane::Variant;

namespace {

namespace catalogue = corvane::AddressCatalogue;

QString Lookup(ModuleContext& context, const QString& column, const QString& criteria, const Params& params) {
    return catalogue::Lookup(context.Data(), column, criteria, params);
}

// Shows the hourglass while the state's lists are read, also when a query fails.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

ucDomicilio::PlaceInfo ucDomicilio::Info(Place p) {
    switch (p) {
        case Place::Estado:
            return {cboEstado, &clsDomicilio::Estado, &clsDomicilio::EstadoCode, &imgEstado, "Código de estado: ",
                    "Código de estado: (Sin código)"};
        case Place::Colonia:
            // Without a code the box says what the complement states of the colonia as the
            // address keeps it (ShowMark).
            return {cboColonia, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode, &imgColonia, "Código de Colonia: ",
                    QString()};
        case Place::Localidad:
            return {cboLocalidad, &clsDomicilio::Localidad, &clsDomicilio::LocalidadCode, &imgLocalidad,
                    "Código de Localidad: ", "Código de Localidad: (Sin código)"};
        case Place::Municipio:
        default:
            return {cboMunicipio, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode, &imgMunicipio,
                    "Código de Municipio: ", "Código de Municipio: (Sin código)"};
    }
}

void ucDomicilio::WriteName(clsDomicilio& a, QString clsDomicilio::*field, const QString& text) {
    if (a.*field != text) a.Dirty = true;
    a.*field = text;
}

void ucDomicilio::Fill(EditorCombo* combo, const QString& column, const QString& filter, const Params& params,
                       const QString& keepText) {
    for (const QString& value : catalogue::List(context_.Data(), column, filter, params)) {
        combo->AddItem(value);  // a Null adds an empty entry
        if (!keepText.isEmpty() && value == keepText) combo->SetText(value);
    }
}

void ucDomicilio::SingleEntryPick(EditorCombo* combo) {
    if (combo->count() == 1) combo->SetListIndex(0);
}

// ---------------------------------------------------------------- the postal code

void ucDomicilio::CodigoPostalChanged() {
    if (!eventsEnabled_) return;
    if (const auto a = Selected()) WriteName(*a, &clsDomicilio::CodigoPostal, txtCodigoPostal->text());
    eventsEnabled_ = false;
    if (IsMexico()) {
        cboColonia->ClearList();
        cboMunicipio->ClearList();
        cboLocalidad->ClearList();
        cboEstado->SetText(QString());
        const QString zip = Lookup(context_, "Zipcode", "Zipcode=?", {Variant(txtCodigoPostal->text())});
        if (!zip.isEmpty()) {
            const Params byZip{Variant(zip)};
            Fill(cboColonia, "City", "Zipcode=?", byZip);
            Fill(cboLocalidad, "Autonomia", "Zipcode=?", byZip);
            if (cboLocalidad->Text().isEmpty() && cboLocalidad->count() == 1) cboLocalidad->SetListIndex(0);
            Fill(cboMunicipio, "Municipality", "Zipcode=?", byZip);
            cboEstado->SetText(Lookup(context_, "State", "Zipcode=?", byZip));
            context_.Engine()->SetComboItemValueBasedOnText(cboEstado);
            SingleEntryPick(cboColonia);
            SingleEntryPick(cboMunicipio);
            SingleEntryPick(cboLocalidad);
        }
        eventsEnabled_ = true;
        SetEstadoCode();
        SetColoniaCode();
        SetMunicipioCode();
        SetLocalidadCode();
    }
    eventsEnabled_ = true;
}

// ---------------------------------------------------------------- choosing a place

void ucDomicilio::EstadoClick() {
    if (!eventsEnabled_ || !HasSelectedEntry()) return;
    const QString state = cboEstado->Text();
    if (const auto a = Selected()) {
        WriteName(*a, &clsDomicilio::Estado, state);
        a->EstadoCode = StateCodeOf(context_.Data(), countryId_, state);
    }
    if (!IsMexico()) {
        if (HasMexicanPlaces()) {
            FillPlacesOfState(true);
            SetEstadoCode();
            SetMunicipioCode();
            SetLocalidadCode();
        }
        return;
    }
    eventsEnabled_ = false;
    txtCodigoPostal->setText(QString());  // the address keeps its postal code until a colonia is chosen
    cboColonia->ClearList();
    cboMunicipio->ClearList();
    cboLocalidad->ClearList();
    if (!state.isEmpty()) {
        const Params byState{Variant(state)};
        {
            WaitCursor wait;
            Fill(cboColonia, "City", "State=?", byState);
            Fill(cboLocalidad, "Autonomia", "State=?", byState);
            if (cboLocalidad->Text().isEmpty() && cboLocalidad->count() == 1) cboLocalidad->SetListIndex(0);
            Fill(cboMunicipio, "Municipality", "State=?", byState);
        }
        SingleEntryPick(cboColonia);
        SingleEntryPick(cboMunicipio);
        SingleEntryPick(cboLocalidad);
    }
    eventsEnabled_ = true;
    SetEstadoCode();
    SetColoniaCode();
    SetMunicipioCode();
    SetLocalidadCode();
}

void ucDomicilio::ColoniaClick() {
    if (!HasSelectedEntry()) return;
    const auto a = Selected();
    if (a) {
        WriteName(*a, &clsDomicilio::Colonia, cboColonia->Text());
        SetColoniaCode();
    }
    const QString colonia = cboColonia->Text();
    const QString state = cboEstado->Text();
    if (colonia.isEmpty() || state.isEmpty() || !eventsEnabled_ || !IsMexico() || !a) return;
    eventsEnabled_ = false;

    // Complete the postal code from the colonia (within its locality and municipality).
    QString tail;
    Params tailParams;
    if (!cboLocalidad->Text().isEmpty()) {
        tail += " AND Autonomia=?";
        tailParams.push_back(Variant(cboLocalidad->Text()));
    }
    if (!cboMunicipio->Text().isEmpty()) {
        tail += " AND Municipality=?";
        tailParams.push_back(Variant(cboMunicipio->Text()));
    }
    const QString postal = txtCodigoPostal->text();
    Params second{Variant(state), Variant(colonia)};
    second.insert(second.end(), tailParams.begin(), tailParams.end());
    const QString secondCriteria = "State=? AND City=?" + tail;
    if (!postal.isEmpty()) {
        Params first{Variant(postal)};
        first.insert(first.end(), second.begin(), second.end());
        QString zip = Lookup(context_, "Zipcode", "ZipCode=? AND State=? AND City=?" + tail, first);
        if (zip.isEmpty()) zip = Lookup(context_, "Zipcode", secondCriteria, second);
        if (zip != txtCodigoPostal->text()) a->Dirty = true;
        txtCodigoPostal->setText(zip);
    } else {
        txtCodigoPostal->setText(Lookup(context_, "Zipcode", secondCriteria, second));
        a->Dirty = true;
    }
    a->CodigoPostal = txtCodigoPostal->text();

    // The municipalities of that colonia (and postal code).
    const QString kept = cboMunicipio->Text();
    cboMunicipio->ClearList();
    QString filter = " State=? AND City =?";
    Params params{Variant(state), Variant(colonia)};
    if (!txtCodigoPostal->text().isEmpty()) {
        filter += " AND Zipcode =?";
        params.push_back(Variant(txtCodigoPostal->text()));
    }
    Fill(cboMunicipio, "Municipality", filter, params);
    cboMunicipio->SetText(kept);
    context_.Engine()->SetComboItemValueBasedOnText(cboMunicipio);
    if (cboMunicipio->ListIndex() < 0 && cboMunicipio->count() == 1) cboMunicipio->SetListIndex(0);
    eventsEnabled_ = true;
    SetMunicipioCode();
}

void ucDomicilio::LocalidadClick() {
    if (!HasSelectedEntry()) return;
    if (const auto a = Selected()) {
        WriteName(*a, &clsDomicilio::Localidad, cboLocalidad->Text());
        SetLocalidadCode();
    }
    const QString state = cboEstado->Text();
    if (state.isEmpty() || !eventsEnabled_ || !IsMexico()) return;
    eventsEnabled_ = false;
    const QString keptColonia = cboColonia->Text();
    const QString keptMunicipio = cboMunicipio->Text();
    cboColonia->ClearList();
    cboMunicipio->ClearList();
    QString filter = " State=?";
    Params params{Variant(state)};
    const QString locality = cboLocalidad->Text();
    if (!locality.isEmpty()) {
        filter += " AND Autonomia=?";
        params.push_back(Variant(locality));
    } else {
        filter += " AND Autonomia is null";
    }
    if (!txtCodigoPostal->text().isEmpty()) {
        filter += " AND Zipcode=?";
        params.push_back(Variant(txtCodigoPostal->text()));
    }
    Fill(cboColonia, "City", filter, params, keptColonia);
    Fill(cboMunicipio, "Municipality", filter, params, keptMunicipio);
    SingleEntryPick(cboColonia);
    SingleEntryPick(cboMunicipio);
    eventsEnabled_ = true;
    SetLocalidadCode();
    SetColoniaCode();
    SetMunicipioCode();
}

void ucDomicilio::MunicipioClick() {
    if (const auto a = Selected()) {
        WriteName(*a, &clsDomicilio::Municipio, cboMunicipio->Text());
        SetMunicipioCode();
    }
}

// ---------------------------------------------------------------- typing and leaving a place

void ucDomicilio::PlaceTextChanged(Place p) {
    const auto a = Selected();
    if (!HasSelectedEntry() || !eventsEnabled_ || !a) return;
    const PlaceInfo info = Info(p);
    const QString text = info.combo->Text();
    if (p == Place::Estado) {
        if (HasMexicanPlaces()) {
            // A Mexican state comes from its list only; emptying the box leaves none.
            if (!text.isEmpty()) return;
            WriteName(*a, info.name, text);
            a->EstadoCode.clear();
            SetCode(p);
            return;
        }
        WriteName(*a, info.name, text);
        // A state of the country's list (the United States', Canada's) by its name or code.
        a->EstadoCode = StateCodeOf(context_.Data(), countryId_, text);
        return;
    }
    if (IsMexico() || (HasMexicanPlaces() && p != Place::Colonia)) {
        // A Mexican place comes from its list (a colonia only where the catalogue lists
        // colonias); only emptying it clears the place.
        if (!text.isEmpty()) return;
        WriteName(*a, info.name, text);
        a.get()->*info.code = "0";
        SetCode(p);
        return;
    }
    WriteName(*a, info.name, text);
    // Without the catalogue's colonias, a Mexican colonia typed as its SAT code is that
    // code, as it is from a workbook. Any other Mexican place typed is kept as its name
    // without a code, which the complement states; an emptied one has none ("0"), as abroad
    // a place has no SAT code.
    const bool mexico = countryId_ == 412;
    a.get()->*info.code = p == Place::Colonia && mexico && catalogue::IsColoniaCodeForm(text) ? text
                          : mexico && !text.trimmed().isEmpty()                             ? QString()
                                                                                            : QString("0");
    if (p == Place::Colonia) SetCode(p);
}

void ucDomicilio::PlaceLostFocus(Place p) {
    if (p == Place::Estado && HasMexicanPlaces()) {
        LeaveEstado();
        return;
    }
    EditorCombo* combo = Info(p).combo;
    const int before = combo->currentIndex();
    context_.Engine()->SetComboItemValueBasedOnText(combo);
    const int i = combo->currentIndex();
    const bool listed = i >= 0 && combo->itemText(i).compare(combo->Text(), Qt::CaseInsensitive) == 0;
    // A Mexican place comes from its list: a name typed that the list lacks is kept, and
    // the clerk told, never dropped unseen.
    if (!listed && (IsMexico() || (HasMexicanPlaces() && p != Place::Colonia))) {
        KeepUnlisted(p);
        return;
    }
    // Where the catalogue has postal codes, leaving the municipality does nothing more.
    if (p == Place::Municipio && IsMexico()) return;
    if (!listed) return;
    if (combo->itemText(i) != combo->Text()) {
        // The entry was matched regardless of letter case: show it as listed.
        QSignalBlocker block(combo);
        combo->SetText(combo->itemText(i));
    }
    // A new selection has already run the Click handler.
    if (i != before) return;
    switch (p) {
        case Place::Estado: EstadoClick(); break;
        case Place::Colonia: ColoniaClick(); break;
        case Place::Localidad: LocalidadClick(); break;
        case Place::Municipio: MunicipioClick(); break;
    }
}

void ucDomicilio::KeepUnlisted(Place p) {
    const auto a = Selected();
    const PlaceInfo info = Info(p);
    const QString typed = info.combo->Text();
    if (!HasSelectedEntry() || !a || typed.trimmed().isEmpty() || a.get()->*info.name == typed) return;
    WriteName(*a, info.name, typed);
    // Kept as the place's name, without a code, as the host's address box keeps it: the
    // complement states that name ("0" would say the address has none there, and the
    // complement would leave out what the clerk typed).
    a.get()->*info.code = QString();
    const QString list = p == Place::Colonia     ? QString::fromUtf8("colonias")
                         : p == Place::Localidad ? QString::fromUtf8("localidades")
                                                 : QString::fromUtf8("municipios");
    // Where the SAT's list of the place holds keys, the check before stamping asks for one
    // of them, as it does for the same name from a file or the host's box.
    bool held = false;
    try {
        const catalogue::Place place = p == Place::Colonia     ? catalogue::Place::Colonia
                                       : p == Place::Localidad ? catalogue::Place::Localidad
                                                               : catalogue::Place::Municipio;
        held = catalogue::FindListed(context_.Data(), place, QString(), countryId_, a->EstadoCode, a->CodigoPostal).held;
    } catch (const std::exception&) {
        held = false;  // a catalogue that cannot be read holds no list
    }
    const QString why =
        QString::fromUtf8("«%1» no está en la lista de %2 del SAT para este domicilio: se guarda como se escribió, sin "
                          "clave del SAT, y la Carta Porte escribirá su nombre.")
            .arg(typed.trimmed(), list) +
        (held ? QString::fromUtf8(" Esa lista tiene claves para este domicilio: elíjalo de ella, o la revisión antes de "
                                  "timbrar lo pedirá.")
              : QString());
    ShowMark(p, QString());
    (*info.img)[1]->setToolTip(why);
    corvane::Boxes::MsgBox(why, corvane::vb::Information, "Domicilio");
}

// ---------------------------------------------------------------- the SAT code marks

void ucDomicilio::SetCode(Place p) {
    const auto a = Selected();
    if (p == Place::Localidad && a) a->LocalidadCode.clear();
    if (!eventsEnabled_) return;
    if (!HasSelectedEntry() || !a || !HasMexicanPlaces()) return;
    const PlaceInfo info = Info(p);
    const QString text = info.combo->Text();
    // Without postal codes the catalogue lists no colonias: a typed one has no code, and
    // its mark says what that means for the complement.
    if (p == Place::Colonia && !IsMexico()) {
        if (text.isEmpty()) HideMark(p);
        else ShowMark(p, catalogue::IsColoniaCodeForm(text) && a->ColoniaCode == text ? text : QString());
        return;
    }
    if (text.isEmpty()) {
        HideMark(p);
        return;
    }
    const QString state = cboEstado->Text();
    if (p == Place::Estado) a->Estado = state;  // without marking the address changed
    const corvane::AddressPlaces names{state, QString(), cboMunicipio->Text(), QString(), cboLocalidad->Text(), QString(),
                                       cboColonia->Text(), QString(), txtCodigoPostal->text()};
    const catalogue::Place place = p == Place::Estado    ? catalogue::Place::Estado
                                   : p == Place::Colonia ? catalogue::Place::Colonia
                                   : p == Place::Localidad ? catalogue::Place::Localidad
                                                           : catalogue::Place::Municipio;
    const QString code = catalogue::Code(context_.Data(), place, names, IsMexico());
    a.get()->*info.code = code;
    ShowMark(p, code);
}

void ucDomicilio::ShowMark(Place p, const QString& code) {
    const PlaceInfo info = Info(p);
    QString noCode = info.noCode;
    if (p == Place::Colonia) {
        // What the complement states of the colonia as the address keeps it: its name, or
        // nothing for the code "0".
        const auto a = Selected();
        const catalogue::StatedPlace stated =
            a ? catalogue::Stated(true, catalogue::Place::Colonia, a->ColoniaCode, a->Colonia) : catalogue::StatedPlace();
        noCode = catalogue::NoColoniaCodeText(stated.form == catalogue::PlaceForm::Name && !stated.text.isEmpty());
    }
    (*info.img)[0]->setVisible(!code.isEmpty());
    (*info.img)[1]->setVisible(code.isEmpty());
    info.combo->setToolTip(code.isEmpty() ? noCode : info.prefix + code);
    (*info.img)[1]->setToolTip(noCode);
    if (p == Place::Estado) PaintRequired();
}

void ucDomicilio::HideMark(Place p) {
    const PlaceInfo info = Info(p);
    (*info.img)[0]->hide();
    (*info.img)[1]->hide();
    info.combo->setToolTip(QString());
    if (p == Place::Estado) PaintRequired();
}

// ---------------------------------------------------------------- required boxes

bool ucDomicilio::CodigoPostalValid() const {
    const QString zip = txtCodigoPostal->text().trimmed();
    if (countryId_ != 412) return !zip.isEmpty();
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    // With the SAT's postal catalogue the code must be one of it.
    return fiveDigits.match(zip).hasMatch() && (!IsMexico() || Listed("Zipcode", zip));
}

bool ucDomicilio::EstadoValid() const {
    const QString state = cboEstado->Text().trimmed();
    if (state.isEmpty()) return false;
    // A state of Mexico's list counts when it is one of the list, by its name.
    return !HasMexicanPlaces() || Listed("State", state);
}

bool ucDomicilio::Listed(const QString& column, const QString& value) const {
    try {
        return !Lookup(context_, column, column + "=? AND CountryID=412", {Variant(value)}).isEmpty();
    } catch (const std::exception&) {
        return true;  // a catalogue that cannot be read marks nothing as missing
    }
}

}  // namespace transport
