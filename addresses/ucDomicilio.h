#pragma once
// The embeddable editor of the named addresses of one owner (a host business entity or
// contact): a list of the owner's address names with "(Añadir dirección)", rename and
// delete buttons, and the fields of the selected address. For a Mexican owner the
// postal code, state, colonia and locality complete each other from the SAT postal
// catalogue, and a mark beside each place tells whether its SAT code was found.
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneLib.h"
#include "EditorCombo.h"
#include "ModuleContext.h"
#include "QuietDestruction.h"
#include "clsDomicilios.h"

namespace transport {

class ucDomicilio : public QWidget, private corvane::QuietDestruction {
    Q_OBJECT
public:
    // The editor of one plug-in: it reads and writes through that plug-in's context.
    explicit ucDomicilio(ModuleContext& context, AddressBuild build = AddressBuild::Transport, QWidget* parent = nullptr);
    // The editor on Transport's own context, for the code of the Transport library.
    explicit ucDomicilio(AddressBuild build = AddressBuild::Transport, QWidget* parent = nullptr);

    // The owner's addresses as loaded or added here; none until a load finds an owner
    // or the user adds an address.
    std::shared_ptr<clsDomicilios> Domicilios;
    // The embedding dialog's document may not be changed (set before Load).
    bool DocBloqueado = false;

    int32_t BusinessEntityID() const { return businessEntityId_; }
    int32_t ContactID() const { return contactId_; }
    // Another owner drops the set held for the previous one, writing nothing: the
    // window's save writes only the addresses of the owner it ends with. When the clerk
    // had changed one of them, a box says it is dropped.
    void SetBusinessEntityID(int32_t id);
    void SetContactID(int32_t id);

    // The selected address: stored identifier, the negative one of an address added here
    // and not stored yet, or 0. Once such an address has been stored (by Save or by its
    // own Save), this reports the stored identifier and the set holds it under that key.
    int32_t AddressDetailID();
    void SetAddressDetailID(int32_t id) { addressDetailId_ = id; }
    int32_t CountryID() const { return countryId_; }
    void SetCountryID(int32_t id) { countryId_ = id; }

    // Reads the owner's addresses (dropping unsaved changes) and shows one.
    void Load();
    // Writes the changed addresses of the set for the owner; false when one failed.
    bool Save();
    // Gives a location an address of its own: a new one of the owner, named after the
    // location (its name, when it has one), selected and shown empty, so that what is typed
    // next never goes into one of the owner's stored addresses.
    void AddOwnAddress(const QString& locationName);
    // Another business entity for the record whose address the editor shows (a location of
    // the catalogue): the owner's addresses are read and the record gets a new address of its
    // own, named after it, which takes what the editor showed (texts and codes), edits not yet
    // saved included: the place stays the place shown, never an empty address nobody typed.
    // Where the shown address is of another country than the new owner, the clerk is asked
    // whether it is copied; "No" leaves the new address empty, to be typed.
    void ChangeBusinessEntity(int32_t id, const QString& recordName);
    // Puts one stored address of the set back as the database holds it now (texts, country,
    // name and version), dropping what was typed over it, and shows it again when it is the
    // one shown; nothing of it is written by the next save. The rest of the set stays.
    void PutBackStored(int32_t addressDetailId);
    // The addresses of the set the clerk edited since they were read (their texts, name,
    // country or deletion; the codes the editor looks up aside), new ones included.
    std::vector<std::shared_ptr<clsDomicilio>> Edits() const;
    // The embedding record's edits of an owner's addresses (a business entity's, or a
    // contact's), made in an earlier showing and not stored yet (as Edits gave them): each
    // load of that owner's addresses shows them over the stored ones, and they stay edits.
    std::function<std::vector<std::shared_ptr<clsDomicilio>>(int32_t BusinessEntityID, int32_t ContactID)> EarlierEdits;
    // The embedding record's own address, for when it has no owner (a transport figure bound
    // to no host record): a load without an owner shows it, alone, and what is typed goes into
    // the set's copy of it, which Edits gives once changed. Unset, a load without an owner shows
    // no address.
    void SetOwnAddress(const clsDomicilio& address) { ownAddress_ = address; }
    // Whether the editor shows an address of its own where it has no owner.
    bool HasOwnAddress() const { return ownAddress_.has_value(); }
    // Takes the country from the owner and shows its name.
    void SetCountryName();
    // The address shown (selected in the name list); null when none.
    std::shared_ptr<clsDomicilio> ShownAddress() { return Selected(); }
    // Puts what a clerk typed elsewhere (another window's editor) into the address shown:
    // its typed places and their codes; shown and kept as an edit of this editor.
    void TakeTypedAddress(const clsDomicilio& typed);

    // Takes what the place boxes (state, municipality, locality, colonia) show and the address
    // does not hold yet, as leaving each box would: for a dialog's "Aceptar", which may come
    // with the cursor still in one (Enter, a shortcut). A state that names none of Mexico's is
    // refused as leaving it is, and stays in its box, which gets the focus: false then, and
    // every later call refuses it again until the clerk changes or empties it.
    bool TakeShownPlaces();

    bool EventsEnabled() const { return eventsEnabled_; }
    // The controls handed to the host's form binding (lock and unlock).
    corvane::Controls UserControls() const;

    // Controls, by the names the host's binding and the embedding dialogs use.
    QLineEdit* txtCountryName;
    EditorCombo* cboAddressName;
    QPushButton* cmdAddressEditName;
    QPushButton* cmdAddressDelete;
    QLineEdit* txtCalle;
    QLineEdit* txtNumeroExterior;
    QLineEdit* txtNumeroInterior;
    QLineEdit* txtCodigoPostal;
    EditorCombo* cboColonia;
    QLineEdit* txtReferencia;
    EditorCombo* cboLocalidad;
    EditorCombo* cboMunicipio;
    EditorCombo* cboEstado;
    QWidget* picColonia;
    QWidget* picLocalidad;
    QWidget* picMunicipio;
    QWidget* picEstado;
    // Image 0: code found (check mark); image 1: no code (warning).
    std::array<QLabel*, 2> imgColonia;
    std::array<QLabel*, 2> imgLocalidad;
    std::array<QLabel*, 2> imgMunicipio;
    std::array<QLabel*, 2> imgEstado;

private:
    // A place of the postal cascade: its combo, name and code fields and code mark.
    enum class Place { Estado, Colonia, Localidad, Municipio };
    struct PlaceInfo {
        EditorCombo* combo;
        QString clsDomicilio::*name;
        QString clsDomicilio::*code;
        std::array<QLabel*, 2>* img;
        QString prefix;
        QString noCode;
    };

    void BuildControls();
    void ConnectEvents();
    PlaceInfo Info(Place p);

    // --- the owner's addresses and the name list
    void LoadDomicilios();
    void LoadOwnAddress();
    void TakeEdits(const std::vector<std::shared_ptr<clsDomicilio>>& edits);
    void ShowDomicilio();
    // Runs fill(the address shown, as held) and puts that address back as it was held:
    // showing an address never changes it.
    template <class F> void AsShown(F&& fill);
    // A place's box shows the SAT code of a place stored without its name as its hint.
    static void ShowCodeHint(EditorCombo* box, const QString& code);
    void FillBoxes(const clsDomicilio& a);
    void DropForAnotherOwner();
    void FillEstados();
    void AddDomicilio();
    void AddNamed(const QString& name);
    void EditName();
    void DeleteDomicilio();
    void FieldEdited(QString clsDomicilio::*field, const QString& text);
    void ClearDomicilioFields();
    void DisableDomicilioFields();
    void EnableDomicilioFields();
    void SetFieldColours(bool enabled);
    void SyncStoredIds();
    bool HasSelectedEntry() const { return cboAddressName->currentIndex() >= 0; }
    std::shared_ptr<clsDomicilio> Selected();

    // --- the postal cascade
    // Mexico with a postal catalogue to complete it from: the whole cascade.
    bool IsMexico() const { return countryId_ == 412 && hasPostalCodes_; }
    // Mexico with its states, municipalities and localities listed (with or without
    // postal codes): those places come from their lists. A host without any of them
    // leaves Mexican places to be typed, as for any other country.
    bool HasMexicanPlaces() const { return countryId_ == 412 && (hasPostalCodes_ || hasPlaces_); }
    // Without postal codes: the state's municipalities and localities fill their lists;
    // a state chosen anew empties a municipality or locality it does not have.
    void FillPlacesOfState(bool stateChosen);
    // The listed state that a typed text names, by its name (ignoring letter case and
    // accents) or by its SAT code; -1 when none.
    int MatchState(const QString& typed);
    // Leaving the state of a Mexican owner: a typed state takes the listed one it names;
    // one that names none is refused with a message.
    void LeaveEstado();
    void WriteName(clsDomicilio& a, QString clsDomicilio::*field, const QString& text);
    void CodigoPostalChanged();
    void EstadoClick();
    void ColoniaClick();
    void LocalidadClick();
    void MunicipioClick();
    void PlaceTextChanged(Place p);
    void PlaceLostFocus(Place p);
    // A name typed into a place whose list lacks it: kept in the address as its name without
    // a code, its mark a warning, and the clerk told that the complement states that name.
    void KeepUnlisted(Place p);
    void SetCode(Place p);
    void SetEstadoCode() { SetCode(Place::Estado); }
    void SetColoniaCode() { SetCode(Place::Colonia); }
    void SetLocalidadCode() { SetCode(Place::Localidad); }
    void SetMunicipioCode() { SetCode(Place::Municipio); }
    void ShowMark(Place p, const QString& code);
    // No mark beside an empty place.
    void HideMark(Place p);
    // The required boxes (postal code, state) keep the required colour until they hold a
    // valid value: a Mexican postal code of five digits (one of the postal catalogue when
    // the host has it), a state of Mexico's list when it has one; abroad, anything written.
    void PaintRequired();
    bool CodigoPostalValid() const;
    bool EstadoValid() const;
    // The value is one of Mexico's places in the catalogue (true when it cannot be read).
    bool Listed(const QString& column, const QString& value) const;
    void Fill(EditorCombo* combo, const QString& column, const QString& filter, const corvane::Params& params,
              const QString& keepText = QString());
    static void SingleEntryPick(EditorCombo* combo);
    // Runs a handler of the editor's controls: a failure is not reported and leaves the
    // events flag as the handler found it, so the editor stays usable.
    template <class F> void Handle(F&& fn);

    ModuleContext& context_;
    AddressBuild build_;
    int32_t businessEntityId_ = 0;
    int32_t contactId_ = 0;
    int32_t addressDetailId_ = 0;
    int32_t countryId_ = 0;
    bool eventsEnabled_ = false;
    bool locked_ = false;
    bool hasPostalCodes_ = false;
    bool hasPlaces_ = false;
    QHash<int32_t, QString> loadedTexts_;  // AddressTexts of each address as read
    std::optional<clsDomicilio> ownAddress_;
};

}  // namespace transport
