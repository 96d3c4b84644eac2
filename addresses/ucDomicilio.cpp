/*
 * Address editor widget for one owner, a business entity or a contact, laid out at a fixed size in
 * twips. It holds the owner's clsDomicilios set, read from orgAddress and orgAddressDetail, and
 * lists it in cboAddressName, where each entry's item data is an AddressDetailID and a final entry
 * with data 0 starts a new address. Typing flows through FieldEdited into the selected address and
 * marks it Dirty. loadedTexts_ keeps each address's texts as read, so Edits and
 * DropForAnotherOwner can tell what the clerk changed. eventsEnabled_ silences the name list's
 * Click while code rebuilds or reselects the list. SyncStoredIds moves saved addresses from
 * temporary negative keys to their stored identifiers.
 */
#include "ucDomicilio.h"

#include <algorithm>

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <tuple>
#include <utility>

#include "AddressPlaces.h"
#include "AddressRows.h"
#include "BoxService.h"
#include "PanelHelpers.h"
#include "ReadingOrder.h"
#include "StampedAddresses.h"

namespace transport {

using corvane::Variant;

namespace {

constexpr long kWhite = 16777215;
constexpr long kLightGrey = 14737632;
// Text of the list's last entry, whose item data is 0; choosing it makes ShowDomicilio open the
// prompt for a new address.
const char* const kAddEntry = "(Añadir dirección)";

// Converts twips to pixels at fifteen twips per pixel, rounded: 315 twips give 21 pixels and 2235
// give 149.
int Twips(int t) { return qRound(t / 15.0); }
QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// A 16×16 green tick on a transparent ground; it becomes the first image of every mark panel.
QPixmap CheckMark() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 150, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return pm;
}

// A 16×16 yellow triangle with an exclamation stroke and dot; it becomes the second image of every
// mark panel.
QPixmap WarningMark() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(8, 1.5);
    tri.lineTo(15, 14.5);
    tri.lineTo(1, 14.5);
    tri.closeSubpath();
    p.fillPath(tri, QColor(240, 190, 0));
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.5));
    return pm;
}

}  // namespace

// Built without a context, the editor is the waybill module's (as its own code and
// tests build it).
ucDomicilio::ucDomicilio(AddressBuild build, QWidget* parent)
    : ucDomicilio(ContextOfModule("Transport"), build, parent) {}

// The controls are all created before ConnectEvents runs, so every connect finds its widget
// pointer already set.
ucDomicilio::ucDomicilio(ModuleContext& context, AddressBuild build, QWidget* parent)
    : QWidget(parent), QuietDestruction(this), context_(context), build_(build) {
    setObjectName("ucDomicilio");
    BuildControls();
    ConnectEvents();
}

void ucDomicilio::BuildControls() {
    QFont font("Segoe UI");
    font.setPointSizeF(8.25);
    setFont(font);
    // 9390 by 2235 twips is 626 by 149 pixels.
    setFixedSize(Twips(9390), Twips(2235));
    setAutoFillBackground(true);
    SetBackColor(this, kWhite);

    auto label = [this](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    // Each line edit carries its Tag text as a dynamic property named "Tag".
    auto edit = [this](const char* name, QRect r, const char* tag) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(r);
        e->setProperty("Tag", QString::fromLatin1(tag));
        return e;
    };
    // Only the place combos are editable; cboAddressName is not, so a name changes only through
    // EditName.
    auto combo = [this](const char* name, QRect r, const char* tag, bool editable) {
        auto* c = new EditorCombo(editable, this);
        c->setObjectName(name);
        c->setGeometry(r);
        if (tag) c->setProperty("Tag", QString::fromLatin1(tag));
        return c;
    };

    label("País", TwipsRect(60, 30, 1850, 315));
    // Read-only: its text comes from the owner's or the address's country, never from typing.
    txtCountryName = edit("txtCountryName", TwipsRect(1950, 30, 2370, 315), "AddressFiscalIntNumber");
    txtCountryName->setReadOnly(true);
    label("Nombre", TwipsRect(4440, 0, 1150, 315));
    cboAddressName = combo("cboAddressName", TwipsRect(5640, 0, 2985, 315), nullptr, false);
    cmdAddressEditName = new QPushButton(this);
    cmdAddressEditName->setObjectName("cmdAddressEditName");
    cmdAddressEditName->setGeometry(TwipsRect(8610, 0, 345, 315));
    cmdAddressEditName->setToolTip("Editar nombre de la dirección seleccionada");
    cmdAddressEditName->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdAddressDelete = new QPushButton(this);
    cmdAddressDelete->setObjectName("cmdAddressDelete");
    cmdAddressDelete->setGeometry(TwipsRect(8940, 0, 360, 315));
    cmdAddressDelete->setToolTip("Suprimir dirección seleccionada");
    cmdAddressDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Enter in a box of the address, in whatever dialog holds the editor, neither renames
    // nor deletes the address: its buttons act only when clicked (or pressed with the focus
    // on them), never as the dialog's default button.
    for (QPushButton* b : {cmdAddressEditName, cmdAddressDelete}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    label("Calle", TwipsRect(60, 390, 1850, 315));
    txtCalle = edit("txtCalle", TwipsRect(1950, 390, 7350, 315), "AddressFiscalStreet");
    label("Num. Exterior", TwipsRect(60, 750, 1850, 315));
    txtNumeroExterior = edit("txtNumeroExterior", TwipsRect(1950, 750, 2370, 315), "AddressFiscalExtNumber");
    label("Num. Interior", TwipsRect(4440, 750, 1150, 315));
    txtNumeroInterior = edit("txtNumeroInterior", TwipsRect(5610, 750, 3690, 315), "AddressFiscalIntNumber");
    label("Código Postal", TwipsRect(60, 1110, 1850, 315));
    txtCodigoPostal = edit("txtCodigoPostal", TwipsRect(1950, 1110, 2370, 315), "AddressFiscalZipCode");
    // The postal code and the state are the two boxes marked "Mandatory"; PaintRequired gives them
    // the mandatory colour while they are not valid.
    txtCodigoPostal->setProperty("DataMember", "Mandatory");
    label("Colonia", TwipsRect(4440, 1110, 1150, 315));
    cboColonia = combo("cboColonia", TwipsRect(5610, 1110, 3690, 315), "AddressFiscalCity", true);
    label("Referencia", TwipsRect(60, 1470, 1850, 315));
    txtReferencia = edit("txtReferencia", TwipsRect(1950, 1470, 2370, 315), "AddressFiscalIntNumber");
    label("Localidad", TwipsRect(4440, 1470, 1150, 315));
    cboLocalidad = combo("cboLocalidad", TwipsRect(5610, 1470, 3690, 315), "AddressFiscalMunicipality", true);
    label("Municipio/Deleg.", TwipsRect(60, 1830, 1850, 315));
    cboMunicipio = combo("cboMunicipio", TwipsRect(1950, 1830, 3585, 315), "AddressFiscalMunicipality", true);
    label("Estado", TwipsRect(5640, 1830, 850, 315));
    cboEstado = combo("cboEstado", TwipsRect(6525, 1830, 2775, 315), "AddressFiscalStateProvince", true);
    cboEstado->setProperty("DataMember", "Mandatory");

    // The marks sit over the right end of their combos, left of the drop-down arrow.
    const QPixmap marks[2] = {CheckMark(), WarningMark()};
    // A small filled panel holding both marks stacked at the same spot, all hidden at first.
    // raise() puts the panel above the combo created before it, so it covers that combo's right
    // end.
    auto pic = [this, &marks](const char* name, QRect r, std::array<QLabel*, 2>& img) {
        auto* p = new QWidget(this);
        p->setObjectName(name);
        p->setGeometry(r);
        p->setAutoFillBackground(true);
        for (int i = 0; i < 2; ++i) {
            img[i] = new QLabel(p);
            img[i]->setPixmap(marks[i]);
            img[i]->setGeometry(2, 0, 16, 16);
            img[i]->hide();
        }
        p->raise();
        return p;
    };
    picColonia = pic("picColonia", TwipsRect(8760, 1140, 315, 255), imgColonia);
    picLocalidad = pic("picLocalidad", TwipsRect(8760, 1500, 315, 255), imgLocalidad);
    // The municipality combo spans 1950 to 5535 twips, so its mark starts at 4980 and, 315 twips
    // wide, ends at 5295, inside the combo.
    picMunicipio = pic("picMunicipio", TwipsRect(4980, 1860, 315, 255), imgMunicipio);
    picEstado = pic("picEstado", TwipsRect(8760, 1860, 315, 255), imgEstado);
    // picEstado is left out of this loop because the next line gives it the mandatory colour.
    for (QWidget* w : {picColonia, picLocalidad, picMunicipio}) SetBackColor(w, kWhite);
    // The required boxes show it from the start, as their marks do.
    for (QWidget* w : std::initializer_list<QWidget*>{txtCodigoPostal, cboEstado, picEstado}) SetBackColor(w, MandatoryColor);
    SetBackColor(txtCountryName, kLightGrey);
}

void ucDomicilio::ConnectEvents() {
    // The Click is ignored while eventsEnabled_ is false, so a programmatic SetListIndex during a
    // rebuild neither refills the boxes nor opens the add prompt.
    connect(cboAddressName, &EditorCombo::Click, this, [this] { Handle([this] { if (eventsEnabled_) ShowDomicilio(); }); });
    connect(cmdAddressEditName, &QPushButton::clicked, this, [this] { Handle([this] { EditName(); }); });
    connect(cmdAddressDelete, &QPushButton::clicked, this, [this] { Handle([this] { DeleteDomicilio(); }); });
    // Each plain text box paired with the member it writes, so that one connect loop serves all
    // four.
    const std::pair<QLineEdit*, QString clsDomicilio::*> edits[] = {
        {txtCalle, &clsDomicilio::Calle},
        {txtNumeroExterior, &clsDomicilio::NumeroExterior},
        {txtNumeroInterior, &clsDomicilio::NumeroInterior},
        {txtReferencia, &clsDomicilio::Referencia},
    };
    for (const auto& [box, field] : edits)
        connect(box, &QLineEdit::textChanged, this,
                [this, field](const QString& t) { Handle([&] { FieldEdited(field, t); }); });
    // PaintRequired runs outside Handle, so the postal box is recoloured even when
    // CodigoPostalChanged throws.
    connect(txtCodigoPostal, &QLineEdit::textChanged, this, [this] {
        Handle([this] { CodigoPostalChanged(); });
        PaintRequired();
    });
    connect(cboEstado, &EditorCombo::Change, this, [this] { PaintRequired(); });
    connect(cboEstado, &EditorCombo::Click, this, [this] { Handle([this] { EstadoClick(); }); });
    connect(cboColonia, &EditorCombo::Click, this, [this] { Handle([this] { ColoniaClick(); }); });
    connect(cboLocalidad, &EditorCombo::Click, this, [this] { Handle([this] { LocalidadClick(); }); });
    connect(cboMunicipio, &EditorCombo::Click, this, [this] { Handle([this] { MunicipioClick(); }); });
    // Each place's handler captures its Place by value; one loop serves the four combos.
    for (Place p : {Place::Estado, Place::Colonia, Place::Localidad, Place::Municipio})
        connect(Info(p).combo, &EditorCombo::Change, this, [this, p] { Handle([&] { PlaceTextChanged(p); }); });
    // Leaving the municipality matters only where the catalogue has no postal codes.
    for (Place p : {Place::Estado, Place::Colonia, Place::Localidad, Place::Municipio})
        connect(Info(p).combo, &EditorCombo::LostFocus, this, [this, p] { Handle([&] { PlaceLostFocus(p); }); });
}

template <class F>
void ucDomicilio::Handle(F&& fn) {
    // The flag is read on entry so that it can be put back if the handler fails.
    const bool flag = eventsEnabled_;
    try {
        fn();
    } catch (const std::exception&) {
        // A handler that turned events off and then threw would otherwise leave the name list
        // deaf. The exception is absorbed here and goes no further.
        eventsEnabled_ = flag;
    }
}

template <class F>
void ucDomicilio::AsShown(F&& fill) {
    // What the boxes' handlers write into the address while they are filled (the postal
    // cascade, the codes looked up for the marks, "0" for a place the catalogue lacks) is
    // not the clerk's: the address stays as it was read or edited, and unchanged it is
    // never written.
    const auto shown = Selected();
    // The selected address is copied before the fill and written back afterwards, so anything the
    // boxes' handlers wrote into it is undone, including a Dirty mark. With no selection, fill
    // gets a blank address and nothing is restored.
    const clsDomicilio held = shown ? *shown : clsDomicilio();
    fill(held);
    if (shown) *shown = held;
}

corvane::Controls ucDomicilio::UserControls() const {
    // The controls that LockPanelFields and UnlockPanelFields act on.
    return {txtCountryName, cboAddressName, cmdAddressEditName, cmdAddressDelete, txtCalle,
            txtNumeroExterior, txtNumeroInterior, txtCodigoPostal, cboColonia, txtReferencia,
            cboLocalidad, cboMunicipio, cboEstado};
}

// ---------------------------------------------------------------- owner and country

void ucDomicilio::SetBusinessEntityID(int32_t id) {
    // Setting the current owner again keeps the set and its edits. Otherwise the set is dropped
    // while the former id is still held, so DiffersFromStored compares against the former owner's
    // rows.
    if (id == businessEntityId_) return;
    DropForAnotherOwner();
    businessEntityId_ = id;
}

void ucDomicilio::ChangeBusinessEntity(int32_t id, const QString& recordName) {
    if (id == businessEntityId_) return;
    std::optional<clsDomicilio> shown;
    // The check runs only with a current owner and a live selected address. shown is taken when
    // any typed text column is non-blank.
    if (const auto a = businessEntityId_ > 0 || contactId_ > 0 ? Selected() : nullptr; a && !a->IsDeleted()) {
        for (const AddressDetailColumn& c : AddressDetailTextColumns())
            if (TypedAddressColumn(c) && !(a.get()->*c.field).trimmed().isEmpty()) shown = *a;
        // What was typed in it follows the record: not dropped unsaid with the former owner's set.
        if (shown) loadedTexts_.insert(a->AddressDetailID, AddressTexts(*a));
    }
    // Kept before Load, because Load rereads countryId_ from the new owner.
    const int32_t formerCountry = countryId_;
    SetAddressDetailID(0);
    SetBusinessEntityID(id);
    Load();
    // A blocked document, or no new owner, gets no new address and nothing copied.
    if (DocBloqueado || id <= 0) return;
    // Adds and selects a new address named after the record; the shown texts are copied into it
    // below.
    AddOwnAddress(recordName);
    if (!shown) return;
    // The shown address's own country if it has one, else the former owner's country.
    const int32_t country = shown->CountryID > 0 ? shown->CountryID : formerCountry;
    // The clerk is asked only when both countries are known and differ. With the same country, or
    // an unknown one, the texts are copied without a question.
    if (country > 0 && countryId_ > 0 && country != countryId_) {
        corvane::DataLayer& dl = context_.Data();
        const auto name = [&dl](int32_t c) {
            return dl.Dlookup("CountryName", "engRefCountry", "CountryID=?", {Variant(c)}).text();
        };
        const QString owner = dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(id)}).text();
        const int answer = corvane::Boxes::MsgBox(
            QString::fromUtf8("La dirección que se mostraba está en %1 y «%2» es de %3. ¿Desea copiarla como la "
                              "dirección de la ubicación? Con «No» la dirección queda vacía, para escribirla.")
                .arg(name(country), owner.trimmed(), name(countryId_)),
            corvane::vb::YesNo | corvane::vb::Question, "Domicilio");
        // With "No" the new address stays empty.
        if (answer != corvane::vb::Yes) return;
        TakeTypedAddress(*shown);
        // Copied, it is still the place it was, in its own country.
        if (const auto a = Selected()) {
            // Only the text columns were copied, so the address's country fields and the editor's
            // country are set to the shown address's country here.
            a->CountryID = country;
            a->CountryCode = CountryCodeOf(dl, country);
            a->Pais = name(country);
            countryId_ = country;
            txtCountryName->setText(a->Pais);
            ShowDomicilio();
        }
        return;
    }
    TakeTypedAddress(*shown);
}

void ucDomicilio::SetContactID(int32_t id) {
    if (id == contactId_) return;
    DropForAnotherOwner();
    contactId_ = id;
}

// Nothing is written before the window's save, and that save writes the addresses of the
// owner the record ends with: another owner's set is dropped, what the clerk typed in it
// with it, and the clerk is told which addresses went.
void ucDomicilio::DropForAnotherOwner() {
    // Domicilios is left null from here on, so nothing after this point sees the dropped set.
    const std::shared_ptr<clsDomicilios> dropped = std::exchange(Domicilios, nullptr);
    if (!dropped) return;
    QStringList names;
    for (const auto& a : *dropped) {
        const auto read = loadedTexts_.constFind(a->AddressDetailID);
        // An address whose texts equal those recorded when it was read holds no edits.
        if (read != loadedTexts_.constEnd() && *read == AddressTexts(*a)) continue;
        bool unsaved = a->AddressDetailID <= 0;
        if (unsaved) {
            // A new address nothing was typed into is no loss.
            unsaved = false;
            for (const AddressDetailColumn& c : AddressDetailTextColumns())
                if (TypedAddressColumn(c) && !(a.get()->*c.field).trimmed().isEmpty()) unsaved = true;
        } else {
            try {
                // A stored address is compared with its rows under the former owner's ids, which
                // are still set here.
                unsaved = a->DiffersFromStored(context_, businessEntityId_, contactId_);
            } catch (const std::exception&) {
                // When the comparison fails, the address is counted as holding unsaved changes.
                unsaved = true;
            }
        }
        if (unsaved) names << QString::fromUtf8("«%1»").arg(a->Nombre);
    }
    // The recorded texts belonged to the dropped set.
    loadedTexts_.clear();
    if (names.isEmpty()) return;
    corvane::Boxes::MsgBox(QString::fromUtf8("Los cambios de la dirección %1 eran de la empresa o persona elegida antes y "
                                             "no se guardaron: se descartan.")
                               .arg(names.join(", ")),
                           corvane::vb::Information, "Domicilio");
}

void ucDomicilio::SetCountryName() {
    // A business entity wins over a contact. With neither, countryId_ keeps its former value.
    if (businessEntityId_ > 0)
        countryId_ = context_.Engine()
                         ->DlookupValue("CountryID", "orgBusinessEntity", "BusinessEntityID=" + QString::number(businessEntityId_))
                         .toLong();
    else if (contactId_ > 0)
        countryId_ =
            context_.Engine()->DlookupValue("CountryCityzenshipID", "orgContact", "ContactID=" + QString::number(contactId_)).toLong();
    // A country id of zero or less shows an empty country name.
    if (countryId_ <= 0)
        txtCountryName->setText(QString());
    else
        txtCountryName->setText(
            context_.Data().Dlookup("CountryName", "engRefCountry", "CountryID=" + QString::number(countryId_)).text());
}

int32_t ucDomicilio::AddressDetailID() {
    // A negative id is synced first, so an address saved since reports its stored identifier.
    if (addressDetailId_ < 0) SyncStoredIds();
    return addressDetailId_;
}

// ---------------------------------------------------------------- load and save

void ucDomicilio::Load() {
    Domicilios.reset();
    // Unlocks only when the editor was locked and the document is no longer blocked.
    if (locked_ && !DocBloqueado) {
        UnlockPanelFields(context_, UserControls());
        locked_ = false;
    }
    SetCountryName();
    hasPostalCodes_ = corvane::AddressCatalogue::HasPostalCodes(context_.Data());
    hasPlaces_ = corvane::AddressCatalogue::HasMexicanPlaces(context_.Data());
    // Kept because LoadDomicilios sets addressDetailId_ to 0 when the owner's list does not select
    // it.
    const int32_t requested = addressDetailId_;
    LoadDomicilios();
    eventsEnabled_ = true;
    if (EarlierEdits && (businessEntityId_ > 0 || contactId_ > 0)) {
        const auto earlier = EarlierEdits(businessEntityId_, contactId_);
        // A new address of an earlier showing, not stored yet, is the one the record names:
        // shown, not taken for none.
        if (requested < 0 &&
            std::any_of(earlier.begin(), earlier.end(), [requested](const auto& a) { return a->AddressDetailID == requested; }))
            addressDetailId_ = requested;
        // Edits from an earlier showing of the same owner replace or join the addresses just read.
        TakeEdits(earlier);
    }
    // Looking up the codes writes into the selected address, so it runs under AsShown and the
    // address stays as read.
    AsShown([this](const clsDomicilio&) {
        SetEstadoCode();
        SetColoniaCode();
        SetMunicipioCode();
        SetLocalidadCode();
    });
    if (DocBloqueado) {
        LockPanelFields(context_, UserControls());
        locked_ = true;
    }
    // Each mark panel takes its combo's colour after locking may have changed it.
    SetBackColor(picColonia, BackColor(cboColonia));
    SetBackColor(picMunicipio, BackColor(cboMunicipio));
    SetBackColor(picLocalidad, BackColor(cboLocalidad));
    SetBackColor(picEstado, BackColor(cboEstado));
    SetBackColor(txtCountryName, kLightGrey);
}

void ucDomicilio::LoadDomicilios() {
    corvane::GuardedRun("LoadDomicilios", [this] {
        cboAddressName->ClearList();
        loadedTexts_.clear();
        if (businessEntityId_ <= 0 && contactId_ <= 0) {
            // The own address is listed without the add entry, because this return leaves the
            // lambda early.
            if (ownAddress_) return LoadOwnAddress();
            ClearDomicilioFields();
            DisableDomicilioFields();
        } else {
            Domicilios = std::make_shared<clsDomicilios>(build_);
            // Only live links whose detail row is live too.
            QString sql = "SELECT * FROM orgAddress  WHERE DeletedOn is Null "
                          " AND AddressDetailID in(SELECT AddressDetailID FROM orgAddressDetail WHERE DeletedOn is Null) ";
            // With both ids set, both filter the rows.
            if (businessEntityId_ > 0) sql += " AND BusinessEntityID=" + QString::number(businessEntityId_);
            if (contactId_ > 0) sql += " AND ContactID=" + QString::number(contactId_);
            corvane::DataLayer& dl = context_.Data();
            // A stamped waybill's copy is listed in place of the owner's row it was made of.
            const int32_t live = corvane::StampedAddresses::LiveAddressOf(dl, addressDetailId_);
            corvane::RecordsetPtr rs = dl.GetRecordset(sql);
            for (; !rs->Eof(); rs->MoveNext()) {
                int32_t n = context_.Engine()->getValue(rs->Value("AddressDetailID")).toLong();
                // The owner's row that a stamped copy came from is listed under the copy's id, so
                // the copy is read and selected. For example, with addressDetailId_ 57 and live
                // 12, row 12 becomes ID57.
                if (n == live && live != addressDetailId_) n = addressDetailId_;
                const QString key = "ID" + QString::number(n);
                // A second link of the owner to the same address lists it once.
                if (n <= 0 || Domicilios->Contains(key)) continue;
                // A key other than "IDNew" is used as given, so the address is keyed by its stored
                // identifier.
                auto a = Domicilios->Add(key);
                a->AddressDetailID = n;
                a->Nombre = rs->Value("AddressName").text();
                corvane::RecordsetPtr detail = dl.GetRecordset(
                    "SELECT * FROM orgAddressDetail WHERE DeletedOn is Null AND AddressDetailID=" + QString::number(n));
                if (!detail->Eof()) {
                    ReadAddressDetail(context_, *a, *detail);
                    a->Pais = dl.Dlookup("CountryName", "engrefcountry", "CountryID=" + QString::number(a->CountryID)).text();
                }
                dl.Dispose(detail);
                // The baseline that Edits and DropForAnotherOwner compare against.
                loadedTexts_.insert(n, AddressTexts(*a));
                cboAddressName->AddItem(a->Nombre, n);
                // Reselects the requested address as soon as it is listed.
                if (n == addressDetailId_) cboAddressName->SetListIndex(cboAddressName->count() - 1);
            }
            dl.Dispose(rs);
        }
        cboAddressName->AddItem(QString::fromUtf8(kAddEntry), 0);
        // When no address was requested and nothing is selected, the first stored address is
        // chosen, if there is one besides the add entry.
        if (addressDetailId_ == 0 && !HasSelectedEntry() && cboAddressName->count() > 1) cboAddressName->SetListIndex(0);
        if (!HasSelectedEntry()) {
            // Nothing selected is no address: a requested one that this owner lacks or
            // that was deleted is not reported back as chosen.
            addressDetailId_ = 0;
            ClearDomicilioFields();
            DisableDomicilioFields();
        } else {
            ShowDomicilio();
        }
    });
}

void ucDomicilio::LoadOwnAddress() {
    Domicilios = std::make_shared<clsDomicilios>(build_);
    // Listed by its stored identifier, or as a new address (one not stored yet, or none).
    const bool stored = ownAddress_->AddressDetailID > 0;
    // A stored address is keyed "ID" plus its identifier; otherwise "IDNew" gives it the set's
    // next negative number.
    const auto a = Domicilios->Add(stored ? "ID" + QString::number(ownAddress_->AddressDetailID) : QStringLiteral("IDNew"));
    const int32_t id = stored ? ownAddress_->AddressDetailID : a->AddressDetailID;
    const QString key = a->Key;
    *a = *ownAddress_;
    a->AddressDetailID = id;
    a->Key = key;
    a->Build = build_;
    a->Dirty = false;
    // Its country is the editor's, as an owner's is: one of none is Mexico, as a new address of
    // an owner becomes (CrearDireccion).
    if (a->CountryID <= 0) a->CountryID = countryId_ > 0 ? countryId_ : 412;
    countryId_ = a->CountryID;
    const QString country = "CountryID=" + QString::number(countryId_);
    // Missing country codes and names are filled from engrefcountry by the id just settled.
    if (a->CountryCode.isEmpty()) a->CountryCode = context_.Data().Dlookup("ISO3", "engrefcountry", country).text();
    if (a->Pais.isEmpty()) a->Pais = context_.Data().Dlookup("CountryName", "engrefcountry", country).text();
    txtCountryName->setText(a->Pais);
    // Shown as it is, it is no edit.
    loadedTexts_.insert(id, AddressTexts(*a));
    // An unnamed address is listed as "Dirección".
    cboAddressName->AddItem(a->Nombre.isEmpty() ? QString::fromUtf8("Dirección") : a->Nombre, id);
    cboAddressName->SetListIndex(0);
    addressDetailId_ = id;
    ShowDomicilio();
}

bool ucDomicilio::Save() {
    // With no set or no owner there is nothing to write, and the save counts as done.
    if (!Domicilios || (businessEntityId_ <= 0 && contactId_ <= 0)) return true;
    const bool ok = Domicilios->Save(context_, businessEntityId_, contactId_);
    // Runs after the save, so addresses just stored leave their temporary keys.
    SyncStoredIds();
    return ok;
}

void ucDomicilio::PutBackStored(int32_t id) {
    const auto a = Domicilios && id > 0 ? Domicilios->Item("ID" + QString::number(id)) : nullptr;
    if (!a) return;
    corvane::DataLayer& dl = context_.Data();
    // Reads the row whatever its DeletedOn. Without a row, the address is left as it is.
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(id)});
    corvane::RecordsetHandBack handBack(dl, rs);
    if (rs->Eof()) return;
    ReadAddressDetail(context_, *a, *rs);
    a->Pais = dl.Dlookup("CountryName", "engrefcountry", "CountryID=?", {Variant(a->CountryID)}).text();
    // The name comes from this owner's link, filtered by whichever of the two ids is set.
    QString link = "AddressDetailID=?";
    corvane::Params params{Variant(id)};
    if (businessEntityId_ > 0) {
        link += " AND BusinessEntityID=?";
        params.emplace_back(businessEntityId_);
    }
    if (contactId_ > 0) {
        link += " AND ContactID=?";
        params.emplace_back(contactId_);
    }
    a->Nombre = dl.Dlookup("AddressName", "orgAddress", link, params).text();
    const int entry = cboAddressName->findData(id);
    if (entry >= 0) cboAddressName->setItemText(entry, a->Nombre);
    // The boxes are refilled only when this address is the one shown.
    if (entry >= 0 && entry == cboAddressName->currentIndex()) ShowDomicilio();
    a->Dirty = false;  // shown again, yet nothing of it to write
    // A new baseline, so Edits no longer reports this address.
    loadedTexts_.insert(id, AddressTexts(*a));
}

std::vector<std::shared_ptr<clsDomicilio>> ucDomicilio::Edits() const {
    std::vector<std::shared_ptr<clsDomicilio>> out;
    if (Domicilios)
        for (const auto& a : *Domicilios) {
            const auto read = loadedTexts_.constFind(a->AddressDetailID);
            // An address with no baseline, such as a new one or one taken from earlier edits,
            // counts as edited.
            if (read == loadedTexts_.constEnd() || *read != AddressTexts(*a)) out.push_back(a);
        }
    return out;
}

void ucDomicilio::TakeEdits(const std::vector<std::shared_ptr<clsDomicilio>>& edits) {
    // Edits are taken only for a set with an owner.
    if (edits.empty() || (businessEntityId_ <= 0 && contactId_ <= 0)) return;
    if (!Domicilios) Domicilios = std::make_shared<clsDomicilios>(build_);
    for (const auto& edit : edits) {
        const QString key = "ID" + QString::number(edit->AddressDetailID);
        // An address already held is overwritten whole; any other is added under its own key.
        auto a = Domicilios->Contains(key) ? Domicilios->Item(key) : Domicilios->Add(key);
        *a = *edit;
    }
    // The list is rebuilt and reselected without its Click, which would fill the boxes or open the
    // add prompt.
    eventsEnabled_ = false;
    cboAddressName->ClearList();
    for (const auto& each : *Domicilios)
        if (!each->IsDeleted()) cboAddressName->AddItem(each->Nombre, each->AddressDetailID);
    cboAddressName->AddItem(QString::fromUtf8(kAddEntry), 0);
    context_.Engine()->SetCboListIndexBasedOnItemData(cboAddressName, Variant(addressDetailId_));
    eventsEnabled_ = true;
    // The boxes are refilled only for a real address, never for the add entry, which would open
    // the prompt.
    if (HasSelectedEntry() && cboAddressName->ItemData(cboAddressName->currentIndex()).toInt() != 0) ShowDomicilio();
}

// An address added here keeps its temporary key in the set until it is stored; from
// then on the set, the name list and AddressDetailID use the stored identifier, so
// that the embedding dialogs never take a temporary one for a host address. Run after
// the editor's own save and before every lookup, since the embedding dialogs may save
// the set or one address themselves.
void ucDomicilio::SyncStoredIds() {
    if (!Domicilios) return;
    // Positions in the set are 1-based.
    for (int pos = 1; pos <= Domicilios->Count(); ++pos) {
        const auto a = Domicilios->Item(pos);
        bool isNumber = false;
        // The key without its "ID" prefix: for example "ID-3" gives -3.
        const int32_t temporary = Domicilios->KeyAt(pos).mid(2).toInt(&isNumber);
        // Only a negative key whose address now holds a positive stored id is moved.
        if (!a || !isNumber || temporary >= 0 || a->AddressDetailID <= 0) continue;
        const QString stored = "ID" + QString::number(a->AddressDetailID);
        // When the stored key is already held, that entry is left as it is.
        if (Domicilios->Contains(stored)) continue;
        Domicilios->Rekey(pos, stored);
        const int entry = cboAddressName->findData(temporary);
        // The list entry moves to the stored id too, so Selected finds the address under its new
        // key.
        if (entry >= 0) cboAddressName->setItemData(entry, a->AddressDetailID);
        if (addressDetailId_ == temporary) addressDetailId_ = a->AddressDetailID;
    }
}

// ---------------------------------------------------------------- the selected address

std::shared_ptr<clsDomicilio> ucDomicilio::Selected() {
    // The set may have been saved directly (clsDomicilios.Save, an address's own Save):
    // its keys and the list follow the stored identifiers before anything is looked up.
    SyncStoredIds();
    const int i = cboAddressName->currentIndex();
    if (i < 0 || !Domicilios) return nullptr;
    // Looked up by the entry's item data, not by its text, since names need not be unique.
    return Domicilios->Item("ID" + QString::number(cboAddressName->ItemData(i).toInt()));
}

// The states of the owner's country, offered whatever address is shown or added.
void ucDomicilio::FillEstados() {
    // Without a country, the state list is left as it was.
    if (countryId_ <= 0) return;
    cboEstado->ClearEntries();
    corvane::DataLayer& dl = context_.Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT Distinct State FROM engRefCountryAddress WHERE CountryID=" + QString::number(countryId_) + " GROUP BY State");
    QStringList states;
    for (; !rs->Eof(); rs->MoveNext()) states << rs->Value("State").text();
    dl.Dispose(rs);
    // Sorted for display once read, instead of in the query's order.
    corvane::SortForReader(states);
    for (const QString& state : states) cboEstado->AddItem(state);
}

void ucDomicilio::ShowDomicilio() {
    FillEstados();
    const int i = cboAddressName->currentIndex();
    const int data = i >= 0 ? cboAddressName->ItemData(i).toInt() : 0;
    // A real address fills the boxes. The add entry opens the new-address prompt, but only while
    // events are on.
    if (i >= 0 && data != 0) {
        const auto a = Selected();
        if (!a) return;
        // Follows the selection, so AddressDetailID reports the address shown.
        addressDetailId_ = a->AddressDetailID;
        AsShown([this](const clsDomicilio& held) { FillBoxes(held); });
    } else if (i >= 0 && eventsEnabled_) {
        AddDomicilio();
    }
}

void ucDomicilio::ShowCodeHint(EditorCombo* box, const QString& code) {
    // "0" is the code of no place (an emptied one): no key of the SAT to show.
    const QString key = code.trimmed();
    if (QLineEdit* edit = box->lineEdit())
        edit->setPlaceholderText(key.isEmpty() || key == "0" ? QString() : key + QString::fromUtf8(" (clave del SAT)"));
}

// The boxes show the address as held; the marks follow what they show.
void ucDomicilio::FillBoxes(const clsDomicilio& a) {
    // Each setText here fires FieldEdited into the selected address, which is why ShowDomicilio
    // runs FillBoxes under AsShown.
    txtCalle->setText(a.Calle);
    txtNumeroExterior->setText(a.NumeroExterior);
    txtNumeroInterior->setText(a.NumeroInterior);
    txtCodigoPostal->setText(a.CodigoPostal);
    cboColonia->SetText(a.Colonia);
    txtReferencia->setText(a.Referencia);
    cboLocalidad->SetText(a.Localidad);
    cboMunicipio->SetText(a.Municipio);
    cboEstado->SetText(a.Estado);
    // A place stored by its SAT code alone (as a workbook or a CFDI states it) shows the code
    // as the box's hint: the box stays empty, so that a save writes no name nobody typed.
    for (const auto& [box, name, code] : {std::tuple{cboColonia, &a.Colonia, &a.ColoniaCode},
                                          std::tuple{cboLocalidad, &a.Localidad, &a.LocalidadCode},
                                          std::tuple{cboMunicipio, &a.Municipio, &a.MunicipioCode}})
        ShowCodeHint(box, name->trimmed().isEmpty() ? *code : QString());
    EnableDomicilioFields();
    if (HasMexicanPlaces() && !IsMexico()) FillPlacesOfState(false);
    // The codes are looked up after the boxes hold the shown names.
    SetEstadoCode();
    SetColoniaCode();
    SetMunicipioCode();
    SetLocalidadCode();
}

void ucDomicilio::TakeTypedAddress(const clsDomicilio& typed) {
    const auto a = Selected();
    if (!a || a->IsDeleted()) return;
    // Only the typed text columns are copied; identifiers, name, country and deletion stay the new
    // address's own.
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) a.get()->*c.field = typed.*c.field;
    // Marked so the next save writes the copied texts.
    a->Dirty = true;
    ShowDomicilio();
}

void ucDomicilio::AddDomicilio() {
    // The list is rebuilt from the addresses' identifiers: the set's keys must match them.
    SyncStoredIds();
    QString proposal;
    // The name is proposed only for the first address, when the list holds just the add entry:
    // "Dirección Principal" for a contact, "Dirección Fiscal" otherwise.
    if (cboAddressName->count() == 1) proposal = contactId_ > 0 ? "Dirección Principal" : "Dirección Fiscal";
    const QString answer = corvane::Boxes::InputBox("Nueva dirección:", "Añadir dirección", proposal);
    // On cancel, or an empty name, the previous address is reselected if the set holds it, else
    // nothing is. Events are off meanwhile, so the add entry does not prompt again.
    if (answer.isEmpty()) {
        eventsEnabled_ = false;
        // The set is created so that the Contains check can run.
        if (!Domicilios) Domicilios = std::make_shared<clsDomicilios>(build_);
        if (Domicilios->Contains("ID" + QString::number(addressDetailId_)))
            context_.Engine()->SetCboListIndexBasedOnItemData(cboAddressName, Variant(addressDetailId_));
        else
            cboAddressName->SetListIndex(-1);
        eventsEnabled_ = true;
        return;
    }
    AddNamed(answer);
}

void ucDomicilio::AddOwnAddress(const QString& locationName) {
    if (businessEntityId_ <= 0 && contactId_ <= 0) return;
    SyncStoredIds();
    const QString name = locationName.trimmed();
    // A blank record name gives the default name.
    AddNamed(name.isEmpty() ? QString::fromUtf8("Dirección de la ubicación") : name);
}

void ucDomicilio::AddNamed(const QString& answer) {
    if (!Domicilios) Domicilios = std::make_shared<clsDomicilios>(build_);
    // "IDNew" gives the next negative number, which becomes both the key and AddressDetailID.
    auto a = Domicilios->Add(QStringLiteral("IDNew"));
    a->Nombre = answer;
    a->CountryID = countryId_;
    const QString country = "CountryID=" + QString::number(countryId_);
    a->CountryCode = context_.Data().Dlookup("ISO3", "engrefcountry", country).text();
    a->Pais = context_.Data().Dlookup("CountryName", "engrefcountry", country).text();
    addressDetailId_ = a->AddressDetailID;

    cboAddressName->ClearList();
    for (const auto& each : *Domicilios)
        if (!each->Nombre.isEmpty() && !each->IsDeleted()) cboAddressName->AddItem(each->Nombre, each->AddressDetailID);
    cboAddressName->AddItem(QString::fromUtf8(kAddEntry), 0);
    // Names need not be unique: the new address is found by its identifier.
    eventsEnabled_ = false;
    // With events off, selecting the new entry does not run ShowDomicilio.
    context_.Engine()->SetCboListIndexBasedOnItemData(cboAddressName, Variant(a->AddressDetailID));
    eventsEnabled_ = true;
    EnableDomicilioFields();
    // Clearing fires FieldEdited with empty texts, which equal the new address's empty fields, so
    // it stays unmarked.
    ClearDomicilioFields();
    // An owner without stored addresses showed none yet: its states were never listed.
    FillEstados();
}

void ucDomicilio::EditName() {
    if (!HasSelectedEntry()) {
        corvane::Boxes::MsgBox("Tiene que seleccionar o añadir una dirección para poder editar el nombre",
                               corvane::vb::Information, "Editar nombre dirección");
        return;
    }
    const QString answer =
        corvane::Boxes::InputBox("Nombre dirección:", "Editar nombre dirección", cboAddressName->currentText());
    // An empty answer leaves the name as it was.
    if (answer.isEmpty()) return;
    const auto a = Selected();
    if (!a) return;
    const int i = cboAddressName->currentIndex();
    // Marked only when the name actually changes.
    if (answer != cboAddressName->itemText(i)) a->Dirty = true;
    a->Nombre = answer;
    cboAddressName->setItemText(i, answer);
}

void ucDomicilio::DeleteDomicilio() {
    // A count of 1 or less means only the add entry is listed, so there is nothing to delete.
    if (!HasSelectedEntry() || cboAddressName->count() <= 1) return;
    if (corvane::Boxes::MsgBox("¿Está seguro de querer suprimir esta dirección?",
                               corvane::vb::YesNo | corvane::vb::Question, "Suprimir dirección") != corvane::vb::Yes)
        return;
    const auto a = Selected();
    if (!a) return;
    // A new address was never stored, so it is simply removed from the set and nothing is written.
    if (a->AddressDetailID < 0) {
        Domicilios->Remove("ID" + QString::number(a->AddressDetailID));
    } else {
        // A stored address stays in the set, marked deleted with the civil time and the user.
        a->DeletedOn = corvane::CivilNow();
        a->DeletedBy = context_.Engine()->UserID();
        a->Dirty = true;  // the next save writes the deletion into both rows
    }
    {
        // Removing the selected entry selects no other by itself.
        QSignalBlocker block(cboAddressName);
        cboAddressName->removeItem(cboAddressName->currentIndex());
        cboAddressName->setCurrentIndex(-1);
    }
    // When only the add entry is left, the boxes are emptied and disabled and no address is
    // chosen; otherwise the first entry is shown.
    if (cboAddressName->count() < 2) {
        ClearDomicilioFields();
        DisableDomicilioFields();
        addressDetailId_ = 0;
    } else {
        cboAddressName->SetListIndex(0);
    }
}

void ucDomicilio::FieldEdited(QString clsDomicilio::*field, const QString& text) {
    // With nothing selected, the typed text is not kept in any address.
    if (const auto a = Selected()) {
        // Marked only when the text actually differs.
        if (a.get()->*field != text) a->Dirty = true;
        a.get()->*field = text;
    }
}

// ---------------------------------------------------------------- clearing, enabling, colours

void ucDomicilio::ClearDomicilioFields() {
    // Each clearing fires FieldEdited, so with an address still selected its fields are emptied
    // too. Callers deselect first, or clear a new empty address.
    txtCalle->setText(QString());
    txtNumeroExterior->setText(QString());
    txtNumeroInterior->setText(QString());
    txtCodigoPostal->setText(QString());
    cboColonia->SetText(QString());
    txtReferencia->setText(QString());
    cboLocalidad->SetText(QString());
    cboMunicipio->SetText(QString());
    cboEstado->SetText(QString());
    for (EditorCombo* box : {cboColonia, cboLocalidad, cboMunicipio}) ShowCodeHint(box, QString());
    // Emptied places have no code to mark.
    for (Place p : {Place::Estado, Place::Colonia, Place::Localidad, Place::Municipio}) HideMark(p);
}

void ucDomicilio::SetFieldColours(bool enabled) {
    const bool hasOwner = businessEntityId_ > 0 || contactId_ > 0;
    // A locked editor (blocked document) stays locked whatever is shown in it.
    cboAddressName->setEnabled(hasOwner && !locked_);
    SetBackColor(cboAddressName, hasOwner ? kWhite : kLightGrey);
    // A blocked document can neither rename nor delete an address.
    cmdAddressDelete->setEnabled(hasOwner && !DocBloqueado);
    cmdAddressEditName->setEnabled(hasOwner && !DocBloqueado);
    for (QWidget* w : std::initializer_list<QWidget*>{txtCalle, txtNumeroExterior, txtNumeroInterior, cboColonia,
                                                      txtReferencia, cboLocalidad, cboMunicipio}) {
        // A locked editor keeps its combos disabled; the line edits follow enabled alone.
        w->setEnabled(enabled && !(locked_ && qobject_cast<QComboBox*>(w)));
        SetBackColor(w, enabled ? kWhite : kLightGrey);
    }
    // The postal box follows enabled alone, which PaintRequired relies on.
    txtCodigoPostal->setEnabled(enabled);
    cboEstado->setEnabled(enabled && !locked_);
    for (QWidget* w : {picColonia, picLocalidad, picMunicipio}) SetBackColor(w, enabled ? kWhite : kLightGrey);
    // PaintRequired runs after the postal box's enabled state is set, because it reads that state.
    PaintRequired();
    SetBackColor(txtCountryName, kLightGrey);
}

void ucDomicilio::PaintRequired() {
    // The postal code box is disabled exactly while the editor shows no address.
    const bool enabled = txtCodigoPostal->isEnabled();
    // Disabled boxes are grey, valid ones white, and the rest take the mandatory colour.
    const auto colour = [enabled](bool valid) { return !enabled ? kLightGrey : valid ? kWhite : MandatoryColor; };
    SetBackColor(txtCodigoPostal, colour(CodigoPostalValid()));
    SetBackColor(cboEstado, colour(EstadoValid()));
    // The state's mark panel takes the state box's colour.
    SetBackColor(picEstado, BackColor(cboEstado));
}

void ucDomicilio::DisableDomicilioFields() { SetFieldColours(false); }
void ucDomicilio::EnableDomicilioFields() { SetFieldColours(true); }

}  // namespace transport
