#include "frmFiguraTransporte.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "BoxService.h"
#include "InputRules.h"
#include "ComboFillers.h"
#include "DocumentWindow.h"
#include "EditorCombo.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "SharedAddresses.h"
#include "Siblings.h"
#include "TextSearch.h"
#include "EditorParts.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::GridEdit;
using corvane::Variant;

using editor::band;
using editor::button;
using editor::label;
using editor::number;
using editor::place;

namespace {

frmFiguraTransporte* g_current = nullptr;

constexpr int kWidth = 9585, kHeight = 7230;

const char* const kTitleEmpresas = "Figura de transporte (Empresas)";
const char* const kTitleContactos = "Figura de transporte (Contactos)";

}  // namespace

frmFiguraTransporte::frmFiguraTransporte(QWidget* parent) : QDialog(parent), QuietDestruction(this) {
    g_current = this;
    setObjectName("frmFiguraTransporte");
    setWindowTitle(kTitleEmpresas);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    buildGrid();
}

frmFiguraTransporte::~frmFiguraTransporte() {
    if (g_current == this) g_current = nullptr;
}

frmFiguraTransporte* frmFiguraTransporte::Current() { return g_current; }

void frmFiguraTransporte::buildControls() {
    editor::style(this);

    QFrame* general = band(this, "picTitle1", "General", ":/ribbon/FigurasTransporte.png", 0, kWidth);
    const char* icons[] = {":/ribbon/Autotransporte.png", ":/ribbon/TransporteMaritimo.png", ":/ribbon/TransporteAereo.png",
                           ":/ribbon/TransporteFerroviario.png"};
    const char* names[] = {"imgAutotransporte", "imgMaritimo", "imgAereo", "imgFerroviario"};
    QLabel** imgs[] = {&imgAutotransporte, &imgMaritimo, &imgAereo, &imgFerroviario};
    for (int i = 0; i < 4; ++i) {
        *imgs[i] = new QLabel(general);
        (*imgs[i])->setObjectName(names[i]);
        (*imgs[i])->setPixmap(QIcon(icons[i]).pixmap(Px(255)));
        place(*imgs[i], 0, 60, 255, 255);
    }

    label(this, "lblTipoFigura", "Tipo figura", 120, 510, 1500);
    cboTipoFigura = new QComboBox(this);
    cboTipoFigura->setObjectName("cboTipoFigura");
    cboTipoFigura->setToolTip("Campo requerido");
    place(cboTipoFigura, 1680, 510, 3000, 315);

    picChofer = new QFrame(this);
    picChofer->setObjectName("picChofer");
    place(picChofer, 0, 870, kWidth, 735);
    label(picChofer, "lblChofer", "Chofer", 120, 0, 1500);
    cboChofer = new EditorCombo(true, picChofer);
    cboChofer->setObjectName("cboChofer");
    place(cboChofer, 1680, 0, 6945, 315);
    cmdEditContact = button(picChofer, "cmdEditContact", "Editar Contacto", ":/ribbon/Form.png", 8685, 0);
    cmdFindContact = button(picChofer, "cmdFindContact", "Buscar contacto", ":/ribbon/Find.png", 9045, 0);
    label(picChofer, "lblNumLicencia", "Num. Licencia", 120, 360, 1500);
    txtNumLicencia = new QLineEdit(picChofer);
    txtNumLicencia->setObjectName("txtNumLicencia");
    // The SAT's pattern of a licence number, shown as a hint: OK leaves the check to the complement.
    // Read by the SAT's type of the attribute it feeds; a pasted text is never cut.
    txtNumLicencia->setProperty("DataField", "NumLicencia");
    txtNumLicencia->setAccessibleName(QString::fromUtf8("Número de licencia"));
    txtNumLicencia->setToolTip("Solo debe de existir cuando el tipo de figura sea \"01 - Operador\"");
    place(txtNumLicencia, 1680, 360, 2500, 315);

    picEmpresa = new QFrame(this);
    picEmpresa->setObjectName("picEmpresa");
    place(picEmpresa, 0, 870, kWidth, 735);
    label(picEmpresa, "lblFigura", "Empresa", 120, 0, 1500);
    cboFigura = new EditorCombo(true, picEmpresa);
    cboFigura->setObjectName("cboFigura");
    place(cboFigura, 1680, 0, 6945, 315);
    cmdEditTipoFigura = button(picEmpresa, "cmdEditTipoFigura", QString::fromUtf8("Editar ubicación"), ":/ribbon/Form.png", 8685, 0);
    cmdFindBusinessEntity = button(picEmpresa, "cmdFindBusinessEntity", QString(), ":/ribbon/Find.png", 9045, 0);
    picEmpresa->hide();

    QFrame* parts = band(this, "picTitle0", "Partes transporte", ":/ribbon/Autotransporte.png", 1680, kWidth);
    parts->setToolTip("Solo debe de existir cuando el tipo figura sea \"02 - Propietario\" o \"03 - Arrendador\".");

    QFrame* address = band(this, "picTitle2", QString::fromUtf8("Dirección"), ":/ribbon/Summary.png", 3960, kWidth);
    address->setToolTip(QString::fromUtf8("Información opcional"));
    Domicilio = new ucDomicilio(AddressBuild::Transport, this);
    Domicilio->move(Px(90), Px(4395));

    const editor::Footer foot = editor::footer(this, 6690, kWidth, 540, 90);
    cmdOK = foot.ok;
    cmdCancel = foot.cancel;
    setFixedSize(Px(kWidth), Px(kHeight));

    connect(cmdOK, &QPushButton::clicked, this, [this] { corvane::GuardedRun("cmdOK_Click", [&] { OK(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(cboTipoFigura, &QComboBox::currentIndexChanged, this,
            [this] { corvane::GuardedRun("cboTipoFigura_Click", [&] { TipoFiguraChanged(); }); });
    connect(cboFigura, &EditorCombo::Click, this, [this] {
        if (loaded_) corvane::GuardedRun("cboFigura_Click", [&] { FiguraSelected(); });
    });
    connect(cboChofer, &EditorCombo::Click, this, [this] {
        if (loaded_) corvane::GuardedRun("cboChofer_Click", [&] { ChoferSelected(); });
    });
    connect(cboFigura, &EditorCombo::LostFocus, this,
            [this] { corvane::GuardedRun("cboFigura_LostFocus", [&] { FiguraLostFocus(); }); });
    connect(cboChofer, &EditorCombo::LostFocus, this, [this] { ChoferLostFocus(); });
    connect(cmdFindBusinessEntity, &QToolButton::clicked, this,
            [this] { corvane::GuardedRun("cmdFindBusinessEntity_Click", [&] { FindBusinessEntity(); }); });
    connect(cmdFindContact, &QToolButton::clicked, this, [this] { FindContact(); });
    connect(cmdEditTipoFigura, &QToolButton::clicked, this, [this] { EditSelectedBusinessEntity(); });
    connect(cmdEditContact, &QToolButton::clicked, this, [this] { EditSelectedContact(); });
}

void frmFiguraTransporte::buildGrid() {
    jgdItems = new corvane::UnboundGrid(this);
    jgdItems->setObjectName("jgdItems");
    SetUpKeyedGrid(*jgdItems, {
                                  {"ID", "ID", false, GridEdit::None, 100},
                                  {"ParteTransporte", "ParteTransporte", false, GridEdit::None, 100},
                                  {"ParteTransporteID", "Parte Transporte", true, GridEdit::DropDown, 560},
                              });
    place(jgdItems, 120, 2115, kWidth - 240, 1725);
    parts_.Attach(jgdItems);
    parts_.Dropped = [this](const QString& key, int32_t id) { dropped_.emplace_back(key, id); };
    connect(jgdItems, &corvane::UnboundGrid::ListSelected, this,
            [this](int column, const Variant& value) { partPicked(column, value); });
}

void frmFiguraTransporte::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    Form_Load();
}

// ---------------------------------------------------------------- loading

void frmFiguraTransporte::Form_Load() {
    Cancelled = true;
    loaded_ = false;
    corvane::GuardedRun("Form_Load", [&] {
        if (!FiguraTransporte || !Frm) ThrowObjectNotSet();
        clsFiguraTransporte& fig = *FiguraTransporte;
        // The parts edited here are copies; the figure keeps its own until OK.
        partes_ = std::make_shared<clsPartesTransporte>();
        dropped_.clear();
        if (!NuevoRegistro)
            for (const auto& p : *fig.PartesTransporte()) {
                auto copy = partes_->Add(p->Key.isEmpty() ? "ID" + QString::number(p->ID) : p->Key);
                *copy = *p;
            }
        LoadParteTransporte();
        // A figure of no record has an address of its own: the editor shows it (none yet for a
        // new one), and what is typed there is the figure's.
        openedUnbound_ = fig.BusinessEntityID <= 0 && fig.ContactID <= 0;
        if (openedUnbound_) {
            clsDomicilio own = *fig.Domicilio();
            own.AddressDetailID = std::max(fig.AddressDetailID, 0);
            Domicilio->SetOwnAddress(own);
        }
        if (NuevoRegistro) {
            // A figure typed in the grid's new line opens as typed there.
            LoadTipoFigura(fig.TipoFigura.isEmpty() ? QStringLiteral("0") : fig.TipoFigura);
            FillcboBusinessEntity(cboFigura, 0);
            FillcboChofer(cboChofer, 0);
            jgdItems->SetItemCount(0);
            jgdItems->Refresh();
            Domicilio->DocBloqueado = Frm->DocBloqueado();
            Domicilio->Load();
        } else {
            txtNumLicencia->setText(fig.NumLicencia);
            LoadTipoFigura(fig.TipoFigura);
            countryId_ = fig.CountryID;
            businessEntityId_ = fig.BusinessEntityID;
            FillcboBusinessEntity(cboFigura, fig.BusinessEntityID);
            contactId_ = fig.ContactID;
            FillcboChofer(cboChofer, fig.ContactID);
            addressDetailId_ = fig.AddressDetailID;
            Domicilio->SetCountryID(countryId_);
            Domicilio->SetBusinessEntityID(businessEntityId_);
            Domicilio->SetContactID(contactId_);
            Domicilio->SetAddressDetailID(addressDetailId_);
            Domicilio->DocBloqueado = Frm->DocBloqueado();
            Domicilio->Load();
            jgdItems->SetItemCount(partes_->Count());
            jgdItems->Refresh();
        }
        // A figure of no record shows its own name in the party boxes, whichever its type, so
        // that accepting the dialog as it opened keeps it.
        ownName_ = openedUnbound_ && NamesSomeone(fig.NombreFigura) ? fig.NombreFigura : QString();
        if (!ownName_.isEmpty())
            for (EditorCombo* box : {cboChofer, cboFigura}) box->setEditText(ownName_);
        SetDomicilioBusinessEntity();
        ShowTransportIcons();
        if (cboTipoFigura->currentIndex() < 0 && cboTipoFigura->count() > 0) cboTipoFigura->setCurrentIndex(0);
        const bool blocked = Frm->DocBloqueado();
        if (blocked) {
            corvane::Controls all;
            for (QWidget* w : DialogFieldsToLock(this, {cmdOK, cmdCancel}))
                if (!qobject_cast<QFrame*>(w)) all << w;
            LockPanelFields(all);
        }
        for (QToolButton* b : {cmdFindBusinessEntity, cmdEditTipoFigura, cmdEditContact, cmdFindContact})
            b->setEnabled(!blocked);
        openedBound_ = !NuevoRegistro && !openedUnbound_;
        openedType_ = cboTipoFigura->currentIndex();
        openedChofer_ = {SelectedId(cboChofer), cboChofer->currentText()};
        openedFigura_ = {SelectedId(cboFigura), cboFigura->currentText()};
        partyRead_ = false;
        loaded_ = true;
    });
}

void frmFiguraTransporte::LoadTipoFigura(const QString& Codigo) {
    corvane::GuardedRun("LoadTipoFigura", [&] {
        const QSignalBlocker quiet(cboTipoFigura);
        cboTipoFigura->clear();
        int selected = -1;
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset("SELECT ID, Value, Codigo FROM vwcboCCP_FiguraTransporte ORDER BY Codigo");
        while (!rs->Eof()) {
            cboTipoFigura->addItem(rs->Value("Value").text(), number(rs->Value("ID")));
            if (rs->Value("Codigo").text() == Codigo) selected = cboTipoFigura->count() - 1;
            rs->MoveNext();
        }
        dl.Dispose(rs);
        cboTipoFigura->setCurrentIndex(selected);
    });
    // The type handling follows the selection, as a pick by the user would.
    if (cboTipoFigura->currentIndex() >= 0) corvane::GuardedRun("cboTipoFigura_Click", [&] { TipoFiguraChanged(); });
}

void frmFiguraTransporte::LoadParteTransporte() {
    jgdItems->ClearValueList("ParteTransporteID");
    corvane::GuardedRun("LoadParteTransporte", [&] {
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset("SELECT ID, Value, Codigo FROM vwcboCCP_ParteTransporte ORDER BY Codigo");
        while (!rs->Eof()) {
            jgdItems->AddValueListItem("ParteTransporteID", rs->Value("ID"), rs->Value("Value").text());
            rs->MoveNext();
        }
        dl.Dispose(rs);
    });
    jgdItems->ApplyColumns();
}

void frmFiguraTransporte::SetDomicilioBusinessEntity() {
    businessEntityId_ = SelectedId(cboFigura);
    Domicilio->SetBusinessEntityID(businessEntityId_);
    Domicilio->SetCountryName();
}

void frmFiguraTransporte::ShowTransportIcons() {
    const std::pair<QLabel*, bool> icons[] = {{imgFerroviario, TransporteFerroviario},
                                              {imgAereo, TransporteAereo},
                                              {imgMaritimo, TransporteMaritimo},
                                              {imgAutotransporte, Autotransporte}};
    int position = kWidth - 490;
    for (const auto& [img, on] : icons) {
        img->setVisible(on);
        if (!on) continue;
        img->move(Px(position), img->y());
        position -= Twips(img->width()) + 60;
    }
}

// ---------------------------------------------------------------- type and parts

void frmFiguraTransporte::TipoFiguraChanged() {
    const int i = cboTipoFigura->currentIndex();
    picChofer->setVisible(i == 0);
    picEmpresa->setVisible(i > 0);
    // The operator is a person from the host's contacts, every other figure a company.
    setWindowTitle(i == 0 ? kTitleContactos : kTitleEmpresas);
    // The box the type hides holds nobody's choice for this figure: a party picked there goes,
    // and with it the addresses the editor showed of it (an operator would state them).
    if (loaded_) {
        EditorCombo* hidden = i == 0 ? cboFigura : cboChofer;
        if (SelectedId(hidden) > 0) DropChosen(hidden);
    }
    if (i != 0) {
        jgdItems->SetAllowAddNew(true);
        jgdItems->SetAllowDelete(true);
        return;
    }
    jgdItems->SetAllowAddNew(false);
    jgdItems->SetAllowDelete(false);
    // An operator provides no parts of transport.
    dropParts();
    jgdItems->SetItemCount(0);
    jgdItems->Refresh();
}

void frmFiguraTransporte::dropParts() {
    if (!partes_) return;
    for (const auto& p : *partes_)
        if (p->ID > 0) dropped_.emplace_back(p->Key.isEmpty() ? "ID" + QString::number(p->ID) : p->Key, p->ID);
    partes_ = std::make_shared<clsPartesTransporte>();
}

void frmFiguraTransporte::partPicked(int column, const Variant& value) {
    if (jgdItems->Column(column).Key != QLatin1String("ParteTransporteID")) return;
    const int32_t id = number(value);
    if (id <= 0) return;
    jgdItems->SetValue("ParteTransporte",
                       Variant(Data().Dlookup("Codigo", "vwcboCCP_ParteTransporte", "ID=?", {Variant(id)}).text()));
}

// ---------------------------------------------------------------- OK

bool frmFiguraTransporte::showsAsOpened(const QComboBox* box) const {
    return openedUnbound_ && SelectedId(box) == 0 && box->currentText() == ownName_;
}

bool frmFiguraTransporte::showsAsStored(const QComboBox* box) const {
    if (!openedBound_ || partyRead_ || cboTipoFigura->currentIndex() != openedType_) return false;
    const auto& opened = box == cboChofer ? openedChofer_ : openedFigura_;
    return SelectedId(box) == opened.first && box->currentText() == opened.second;
}

void frmFiguraTransporte::OK() {
    if (!FiguraTransporte) ThrowObjectNotSet();
    corvane::CorvaneLib& engine = *Engine();
    DropStaleSelection(cboFigura);
    DropStaleSelection(cboChofer);
    // A company or driver typed is one of its list (as leaving the box takes it); any other
    // text is refused naming the box, never a figure of no one's name and data.
    for (const auto& [box, caption] : {std::pair{cboFigura, "Empresa"}, std::pair{cboChofer, "Chofer"}}) {
        if (!box->isVisibleTo(this) || showsOwnName(box) || showsAsStored(box)) continue;
        const corvane::TextSearch::ListReading read =
            corvane::TextSearch::ReadListBox(box, corvane::TextSearch::TypedText::Record, QString::fromUtf8(caption));
        if (!read.fault.isEmpty()) {
            corvane::Boxes::MsgBox(read.fault, corvane::vb::Information, QString::fromUtf8("Validación"));
            box->setFocus();
            return;
        }
        if (read.entry >= 0 && read.entry != box->currentIndex()) box->setCurrentIndex(read.entry);
    }
    if (!showsOwnName(cboFigura) && !(cboFigura->isVisibleTo(this) && showsAsStored(cboFigura)) &&
        !engine.CheckValidationObject(cboFigura, "Tiene que seleccionar una empresa en la lista", QString::fromUtf8("Validación")))
        return;
    if (!engine.CheckValidationObject(cboTipoFigura, "Tiene que seleccionar el tipo de figura en la lista",
                                      QString::fromUtf8("Validación")))
        return;
    if (txtNumLicencia->isVisibleTo(this) &&
        !engine.CheckValidationObject(txtNumLicencia, QString::fromUtf8("El número de licencia es obligatorio con el tipo figura es '01'"),
                                      QString::fromUtf8("Validación")))
        return;
    if (txtNumLicencia->isVisibleTo(this)) {
        const QString fault = corvane::BoxTextFault(txtNumLicencia);
        if (!fault.isEmpty()) {
            corvane::Boxes::MsgBox(fault, corvane::vb::Exclamation, QString::fromUtf8("Validación"));
            txtNumLicencia->setFocus();
            return;
        }
    }
    // A place typed in the address and not left yet is taken as leaving it would, or refused.
    if (!Domicilio->TakeShownPlaces()) return;
    // An emptied driver box (the company's is refused above) is no driver, also when it was
    // not left before "Aceptar".
    if (cboChofer->isVisibleTo(this) && cboChofer->currentText().trimmed().isEmpty() && !showsAsStored(cboChofer))
        DropChosen(cboChofer);
    jgdItems->Refresh();
    const bool operador = cboTipoFigura->currentIndex() == 0;
    // The party is the one the box of the type shows: the other box is hidden, and what it
    // holds is nobody's choice for this figure.
    EditorCombo* party = operador ? cboChofer : cboFigura;
    const bool asOpened = showsAsOpened(party);
    const bool asStored = showsAsStored(party);
    businessEntityId_ = asStored ? FiguraTransporte->BusinessEntityID : operador ? 0 : SelectedId(cboFigura);
    contactId_ = asStored ? FiguraTransporte->ContactID : operador ? SelectedId(cboChofer) : 0;
    countryId_ = asStored ? FiguraTransporte->CountryID : Domicilio->CountryID();
    addressDetailId_ = Domicilio->AddressDetailID();
    const auto chosen =
        Domicilio->Domicilios ? Domicilio->Domicilios->Item("ID" + QString::number(addressDetailId_)) : nullptr;
    // Without an owner the editor shows the figure's own address, which no owner's edits hold.
    const bool ownAddress = Domicilio->BusinessEntityID() <= 0 && Domicilio->ContactID() <= 0;
    // The address edits are the waybill's, written with its save (ucFigurasTransporte), as the
    // location dialog's are: a waybill closed without saving leaves every address as stored.
    // What would refuse them then (another window or session wrote the address since) is said
    // now and keeps the dialog open with what was typed, and the figure as it was.
    if (!ownAddress) CheckAddressesWritable(TransportContext(), Domicilio->Edits());

    clsFiguraTransporte& fig = *FiguraTransporte;
    const bool hadSomeone = fig.BusinessEntityID > 0 || fig.ContactID > 0;
    corvane::DataLayer& dl = Data();
    fig.NumLicencia = txtNumLicencia->isVisibleTo(this) ? corvane::BoxText(txtNumLicencia) : QString();
    if (asStored) {
        // Its party as it stored it: the record it names may hold less (a contact of no name).
    } else if (businessEntityId_ > 0) {
        const corvane::Params id{Variant(businessEntityId_)};
        fig.RFCFigura = dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", id).text();
        fig.NombreFigura = cboFigura->currentText();
        fig.NumRegIdTribFigura = dl.Dlookup("NumRegIdTrib", "orgBusinessEntity", "BusinessEntityID=?", id).text();
        countryId_ = engine.DlookupValue("CountryID", "orgBusinessEntity", "BusinessEntityID=?", id).toLong();
    } else if (contactId_ > 0) {
        const corvane::Params id{Variant(contactId_)};
        fig.RFCFigura = dl.Dlookup("OfficialNumber", "orgContactMainInfo", "ContactID=?", id).text();
        fig.NombreFigura = cboChofer->currentText();
        fig.NumRegIdTribFigura.clear();
        countryId_ = engine.DlookupValue("CountryCityzenshipID", "orgContact", "ContactID=?", id).toLong();
    } else if (!asOpened) {
        // No record, and the box no longer shows the figure's own: it names nobody now, and
        // what named its former party (the box emptied, a record left) goes with it.
        fig.NombreFigura = party->currentText();
        fig.RFCFigura.clear();
        fig.NumRegIdTribFigura.clear();
    }
    // A figure kept as it opened keeps its fiscal residence: it has no record to read one from.
    if (!asStored && (businessEntityId_ > 0 || contactId_ > 0 || !asOpened))
        fig.ResidenciaFiscalFigura = dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Variant(countryId_)}).text();
    fig.TipoFiguraID = number(Variant(SelectedId(cboTipoFigura)));
    fig.TipoFigura = corvane::Format(Variant(fig.TipoFiguraID), "00");
    fig.BusinessEntityID = businessEntityId_;
    fig.ContactID = contactId_;
    if (!ownAddress) fig.AddressDetailID = addressDetailId_;
    fig.CountryID = countryId_;

    // The parts as edited here; the stored ones dropped here are deleted by the next save.
    fig.SetPartesTransporte(partes_);
    auto removed = fig.PartesTransporteDeleted();
    for (const auto& [key, id] : dropped_)
        if (!removed->Contains(key)) removed->Add(key)->ID = id;
    dropped_.clear();

    if (hadSomeone && businessEntityId_ <= 0 && contactId_ <= 0) {
        // The one taken away takes along its tax data and, unless an address is chosen, its
        // address: the figure names no one, as a new one without a driver, and the waybill's
        // checks say what it then lacks.
        fig.RFCFigura.clear();
        fig.NumRegIdTribFigura.clear();
        if (!chosen) fig.SetDomicilio(std::make_shared<clsDomicilio>());
    }
    if (ownAddress) {
        // The figure's own address, taken only when it was edited here: as a new one, which the
        // figure's save stores as a row of its own (the row it had stays as the waybills that
        // name it stated it); one that says nothing any more is none. An editor that shows no
        // address leaves the figure none.
        const auto edits = Domicilio->Edits();
        if (!chosen || std::find(edits.begin(), edits.end(), chosen) != edits.end()) {
            auto own = chosen ? std::make_shared<clsDomicilio>(*chosen) : std::make_shared<clsDomicilio>();
            own->AddressDetailID = 0;
            fig.SetDomicilio(own);
            fig.AddressDetailID = 0;
        }
    } else if (chosen) {
        // The figure shares the editor's address object, as a location does: an edit of it is
        // the one the waybill's save writes, and a new one gives the figure its stored
        // identifier then. Its country decides whether the complement writes the SAT codes.
        fig.SetDomicilio(chosen);
        fig.AddressDetailID = chosen->AddressDetailID;
    }
    PartyAsStored = asStored;
    Cancelled = false;
    hide();
}

}  // namespace transport
