// The Mexican places of the address editor where the catalogue lists them without postal
// codes (the SAT's states, municipalities and localities): a state is chosen from its
// list, typed by its name or its SAT code, and brings its municipalities and localities
// into their lists; the colonia and the postal code are typed.
#include "BoxService.h"
#include "EditedBox.h"
#include "InputRules.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Variant;

namespace {

// A name as a person may type it: without accents, letter case or extra blanks.
QString Folded(const QString& name) {
    QString out;
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded().simplified();
}

void RefuseState(const QString& typed) {
    corvane::Boxes::MsgBox(QString::fromUtf8("El estado «%1» no está en la lista de estados de México. Elíjalo de la "
                                             "lista o escriba su nombre o su clave del SAT (por ejemplo, JAL).")
                               .arg(typed.trimmed()),
                           corvane::vb::Information, "Domicilio");
}

}  // namespace

void ucDomicilio::FillPlacesOfState(bool stateChosen) {
    const QString state = cboEstado->Text();
    const bool flag = eventsEnabled_;
    const std::pair<EditorCombo*, QString> places[] = {{cboMunicipio, "Municipality"}, {cboLocalidad, "Autonomia"}};
    for (const auto& [combo, column] : places) {
        const QString kept = combo->Text();
        eventsEnabled_ = false;
        combo->ClearEntries();
        if (!state.isEmpty()) Fill(combo, column, "State=? AND " + column + " is not Null", {Variant(state)});
        eventsEnabled_ = flag;
        // A place of the state chosen before goes; emptying its text clears it in the address.
        if (stateChosen && !kept.isEmpty() && combo->findText(kept, Qt::MatchExactly) < 0) combo->SetText(QString());
    }
}

int ucDomicilio::MatchState(const QString& typed) {
    const QString name = Folded(typed);
    if (name.isEmpty()) return -1;
    for (int i = 0; i < cboEstado->count(); ++i)
        if (Folded(cboEstado->itemText(i)) == name) return i;
    const QString byCode = context_.Data()
                               .Dlookup("State", "engRefCountryAddress", "CountryID=? AND StateCode=?",
                                        {Variant(countryId_), Variant(corvane::SatKey(typed))})
                               .text();
    return byCode.isEmpty() ? -1 : cboEstado->findText(byCode, Qt::MatchExactly);
}

void ucDomicilio::LeaveEstado() {
    const QString typed = cboEstado->Text();
    if (typed.trimmed().isEmpty()) return;
    const int i = MatchState(typed);
    if (i < 0) {
        // Never taken silently, nor dropped: the address keeps its own state, and the text
        // stays in its box, refused again by every save or "Aceptar" (TakeShownPlaces) until
        // the clerk changes or empties it.
        RefuseState(typed);
        corvane::RefuseLeaving(cboEstado);
        return;
    }
    if (i != cboEstado->currentIndex()) {
        cboEstado->SetListIndex(i);  // its Click takes the state
        return;
    }
    cboEstado->SetText(cboEstado->itemText(i));
    EstadoClick();
}

bool ucDomicilio::TakeShownPlaces() {
    // As the boxes' own handlers: a failure leaves the editor usable, unreported.
    const bool flag = eventsEnabled_;
    try {
        const auto a = Selected();
        if (!HasSelectedEntry() || !a || locked_) return true;
        for (Place p : {Place::Estado, Place::Municipio, Place::Localidad, Place::Colonia}) {
            const PlaceInfo info = Info(p);
            const QString shown = info.combo->Text();
            if (!info.combo->isEnabled() || shown == a.get()->*info.name) continue;
            if (p == Place::Estado && HasMexicanPlaces() && !shown.trimmed().isEmpty() && MatchState(shown) < 0) {
                RefuseState(shown);
                info.combo->setFocus();
                return false;
            }
            PlaceLostFocus(p);
        }
    } catch (const std::exception&) {
        eventsEnabled_ = flag;
    }
    return true;
}

}  // namespace transport
