// The location dialog's choices that draw on other records: the catalogue location
// (filled from its cEstrava row, added or edited in the location catalogue module) and
// the sender or recipient (searched and edited in the host's business-entity module).
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "BoxService.h"
#include "BusinessEntityMain.h"
#include "DocumentWindow.h"
#include "EditorCombo.h"
#include "EditorParts.h"
#include "AddressRows.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Siblings.h"
#include "TextSearch.h"
#include "frmUbicacion.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Variant;

using editor::number;

namespace {

// A column the catalogue row lacks reads as Null.
Variant field(corvane::Recordset& rs, const QString& name) { return rs.HasField(name) ? rs.Value(name) : Variant::Null(); }

std::shared_ptr<corvane::ModuleMain> catalogueModule(QWidget* nucleus) {
    auto module = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Estrava.clsmain");
    if (!module) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    module->SetCorvaneLib(Engine());
    module->frmNucleus = nucleus;
    module->ModuleID = GetModuleID("Estrava");
    return module;
}

}  // namespace

void frmUbicacion::UbicacionSelected() {
    corvane::CorvaneLib& engine = *Engine();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM cEstrava WHERE UbicacionID=?", true, {Variant(SelectedId(cboUbicacion))});
    if (!rs->Eof()) {
        txtName->setText(field(*rs, "UbicacionNombre").text());
        const int32_t entity = number(field(*rs, "BusinessEntityID"));
        engine.SetCboListIndexBasedOnItemData(cboTipoFigura, Variant(entity));
        // An entity that a stored waybill's short list leaves out is brought in, so that
        // the box shows the sender or recipient the location takes.
        if (entity > 0 && SelectedId(cboTipoFigura) != entity) LoadBusinessEntities(entity);
        engine.SetCboListIndexBasedOnItemData(cboTipoTransporte, Variant(number(field(*rs, "TipoTransporteID"))));
        const QString station = field(*rs, "NumEstacion").text();
        if (!station.isEmpty()) {
            setStationCode(station);
            txtNumEstacion->setText(StationDescription(station));
        }
        engine.SetCboListIndexBasedOnItemData(cboTipoEstacion, Variant(number(field(*rs, "TipoEstacion"))));
        txtNombreEstacion->setText(field(*rs, "NombreEstacion").text());
        cboNavegacionTrafico->setEditText(field(*rs, "NavegacionTrafico").text());
        Domicilio->SetBusinessEntityID(entity);
        // The catalogue location's own address is the one shown, when it has one.
        const int32_t address = number(field(*rs, "AddressDetailID"));
        if (address > 0) Domicilio->SetAddressDetailID(address);
        Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
        Domicilio->Load();
    }
    dl.Dispose(rs);
}

void frmUbicacion::UbicacionLostFocus() {
    // Closing the dialog takes the focus too: that is no leaving of the box.
    if (!loaded_ || !isVisible() || Leaving()) return;
    if (cboUbicacion->currentText().isEmpty() || cboUbicacion->ListIndex() >= 0) return;
    // A name typed as a listed one reads, accents and letter case aside, is that location.
    DropStaleSelection(cboUbicacion);
    Engine()->SetComboItemValueBasedOnText(cboUbicacion);
    if (cboUbicacion->ListIndex() >= 0) return;
    // The one location the box suggested for the typed text is the one meant.
    const int suggested = corvane::TextSearch::SoleEntryHolding(cboUbicacion, cboUbicacion->currentText());
    if (suggested >= 0) {
        cboUbicacion->SetListIndex(suggested);
        return;
    }
    if (!OfferNewUbicacion(cboUbicacion->currentText())) cboUbicacion->setFocus();
}

bool frmUbicacion::OfferNewUbicacion(const QString& name) {
    if (corvane::Boxes::MsgBox(QString::fromUtf8("La ubicación «%1» no existe en el catálogo. ¿Desea agregarla?\n\n"
                                                 "Se abrirá el catálogo de ubicaciones con lo que escribió aquí (nombre, "
                                                 "remitente o destinatario, vía de transporte y domicilio): complete lo "
                                                 "que falte y guárdela; al cerrar, quedará elegida en esta ubicación.")
                                   .arg(name.trimmed()),
                               corvane::vb::Question | corvane::vb::YesNo) != corvane::vb::Yes)
        return false;
    AddNewUbicacion(name.trimmed());
    return true;
}

void frmUbicacion::AddNewUbicacion(const QString& UbicacionNombre) {
    corvane::GuardedRun("AddNewUbicacion", [&] {
        int32_t id = 0;
        {
            auto module = catalogueModule(this);
            module->SetProperty("UbicacionNombre", Variant(UbicacionNombre));
            // The rest of what the clerk typed here goes with the name.
            module->SetProperty("BusinessEntityID", Variant(SelectedId(cboTipoFigura)));
            module->SetProperty("TipoTransporteID", Variant(SelectedId(cboTipoTransporte)));
            if (const auto shown = Domicilio->ShownAddress())
                module->SetProperty("Domicilio", Variant(PackAddress(*shown)));
            // And the station typed here, which the location's row keeps.
            if (!txtNumEstacion->text().trimmed().isEmpty()) module->SetProperty("NumEstacion", Variant(stationCode()));
            module->SetProperty("TipoEstacion", Variant(SelectedId(cboTipoEstacion)));
            module->SetProperty("NombreEstacion", Variant(txtNombreEstacion->text()));
            module->SetProperty("NavegacionTrafico", Variant(cboNavegacionTrafico->currentText()));
            module->SetOpenFromExternalModule(true);
            module->OpenForm(0, Variant(), true);
            id = number(module->Property("UbicacionID"));
        }  // released here
        LoadUbicaciones(id);
        ReloadUbicaciones = true;
    });
}

void frmUbicacion::EditUbicacion() {
    int32_t id = SelectedId(cboUbicacion);
    const QString typed = cboUbicacion->currentText().trimmed();
    if (id == 0 && !typed.isEmpty()) {
        const int same = cboUbicacion->findText(typed, Qt::MatchFixedString);
        if (same >= 0) {
            cboUbicacion->SetListIndex(same);
            id = SelectedId(cboUbicacion);
        }
    }
    // No location chosen yet: the catalogue's window opens on a new one, with the name typed.
    if (id == 0) {
        AddNewUbicacion(typed);
        return;
    }
    corvane::GuardedRun("cmdUbicacionAdd_Click", [&] {
        {
            auto module = catalogueModule(this);
            module->OpenForm(id, Variant(int16_t(1)), true);
        }
        LoadUbicaciones(id);
    });
}

void frmUbicacion::TipoFiguraSelected() {
    const int32_t before = Domicilio->BusinessEntityID(), shown = Domicilio->AddressDetailID();
    SetDomicilioBusinessEntity();
    txtNumEstacion->clear();
    txtNombreEstacion->clear();
    lookup_ = false;
    const int32_t entity = SelectedId(cboTipoFigura);
    const bool another = entity != before;
    // The same entity again (its window edited) reads its stored address shown anew; a new
    // one, not stored yet, stays as typed.
    if (another || shown > 0) {
        Domicilio->SetAddressDetailID(another ? 0 : shown);
        Domicilio->SetBusinessEntityID(entity);
        Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
        Domicilio->Load();
    }
    // The entity's stored addresses are its own or other locations': what is typed for
    // this location goes into a new address, unless the clerk picks one in the list.
    if (another && !Domicilio->DocBloqueado) Domicilio->AddOwnAddress(txtName->text());
    ShowHideEstacionControls();
}

void frmUbicacion::TipoFiguraLostFocus() {
    if (!loaded_ || !isVisible() || Leaving()) return;
    if (cboTipoFigura->currentText().trimmed().isEmpty()) {
        DropBusinessEntity();
        return;
    }
    lookup_ = true;
    // Reset below whatever happens in between.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{lookup_};
    if (cboTipoFigura->ListIndex() < 0) {
        DropStaleSelection(cboTipoFigura);
        Engine()->SetComboItemValueBasedOnText(cboTipoFigura);
    }
    if (cboTipoFigura->ListIndex() < 0) {
        if (corvane::Boxes::MsgBox("Esta empresa no existe en la lista. ¿Desea buscarla?",
                                   corvane::vb::Question | corvane::vb::YesNo, "Buscar empresa") == corvane::vb::Yes) {
            lookup_ = false;
            FindBusinessEntity();
        } else {
            DropBusinessEntity();
        }
    }
}

void frmUbicacion::DropBusinessEntity() {
    {
        const QSignalBlocker quiet(cboTipoFigura);
        cboTipoFigura->setCurrentIndex(-1);
        cboTipoFigura->setEditText(QString());
    }
    if (Domicilio->BusinessEntityID() == 0) return;
    // As choosing another company: the editor lets the former one's addresses go (saying
    // so of what was typed in them) and, without a company, shows none. The station is the
    // way's, not the company's: it stays.
    Domicilio->SetAddressDetailID(0);
    SetDomicilioBusinessEntity();
    Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
    Domicilio->Load();
    ShowHideEstacionControls();
}

QString frmUbicacion::CatalogueCompany() {
    const int32_t location = SelectedId(cboUbicacion);
    if (location <= 0) return QString();
    const int32_t entity =
        number(Engine()->DlookupValue("BusinessEntityID", "cEstrava", "UbicacionID=?", {Variant(location)}));
    if (entity <= 0) return QString();
    const QString name =
        Data().Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(entity)}).text().trimmed();
    return name.isEmpty() ? QString::number(entity) : name;
}

void frmUbicacion::FindBusinessEntity() {
    if (lookup_) return;
    const QString text = cboTipoFigura->currentText();
    int32_t found = 0;
    {
        auto module = CreateSibling<corvane::BusinessEntityMain>("BusinessEntity.clsmain", "BusinessEntity");
        found = module->FindBusinessEntity(text);
    }
    if (found == 0)
        NoCompaniesFound(this, text);
    else if (found > 0)
        LoadBusinessEntities(found);
}

void frmUbicacion::EditSelectedBusinessEntity() {
    const int32_t id = SelectedId(cboTipoFigura);
    if (id == 0) return;
    EditBusinessEntity(id);
}

void frmUbicacion::EditBusinessEntity(int32_t BusinessEntityID) {
    const bool ok = corvane::GuardedRun("EditBusinessEntity", [&] {
        auto module = CreateSibling<corvane::BusinessEntityMain>("BusinessEntity.clsmain", "BusinessEntity");
        module->OpenForm(BusinessEntityID, Variant(int16_t(1)), true);
    });
    if (ok) corvane::GuardedRun("EditBusinessEntity", [&] { TipoFiguraSelected(); });
}

}  // namespace transport
