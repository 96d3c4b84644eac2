/*
 * Builds and runs the road-transport panel, which edits the document's clsAutotransporte: vehicle,
 * permit, vehicle configuration, plate, model year, two trailer slots and three insurance rows.
 * loadPanel copies the model into the boxes and keeps the model in road_. writeBack copies the
 * boxes back and adds or removes trailers by the sub-type code each slot holds. Choosing a vehicle
 * or trailer pre-fills boxes from its orgVehicle row and then calls RefreshData. SetControlsColor
 * shows or hides the trailer rows from what the current configuration requires or allows.
 */
#include "ucAutotransporte.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "BoxService.h"
#include "ComboFillers.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "clsMercancias.h"
#include "frmCatalogo.h"

namespace transport {

using corvane::Variant;

namespace {

// Catalogue group names shared by showKey, prefillKey, pickKey, OpenCatalogo and the engRefCombo
// lookup; changing one must keep all of these in step.
const QString kPermiso = QStringLiteral("CartaPorte_TipoPermiso");
const QString kConfig = QStringLiteral("CartaPorte20_ConfigAutotransporte");
const QString kSubTipoRem = QStringLiteral("CartaPorte_SubTipoRem");

// Trailer collection keys are "ID1" and "ID2", matching the 1-based row indexes of the trailer
// arrays.
QString slotKey(int i) { return "ID" + QString::number(i); }

// A trailer slot holds a trailer while its sub-type box holds a code ("0" is none),
// whether or not the code still has a row in its list.
bool holdsCode(const QString& code) { return !code.isEmpty() && code != QLatin1String("0"); }

}  // namespace

// Control positions are given in the units the add helpers take, laid out as rows 360 apart
// starting at 480 below the title.
ucAutotransporte::ucAutotransporte(QWidget* parent) : ModePanel("ucAutotransporte", 3, parent) {
    addTitle("Autotransporte", 0);
    addStatusLabel();
    // Placed on the first title with setGeometry rather than through the add helpers, so its
    // position is divided by 15 here; it starts hidden and SetControlsColor hides it again.
    picMaterialPeligroso = new QLabel(picTitle[0]);
    picMaterialPeligroso->setObjectName("picMaterialPeligroso");
    picMaterialPeligroso->setGeometry(9270 / 15, 30 / 15, 21, 21);
    picMaterialPeligroso->hide();

    addLabel(QString::fromUtf8("Vehículo"), 150, 480);
    // The same pair of numbers (1, 1) goes to refillOnOpen, openVehicle and FillcboVehicle for
    // this combo; trailers use (1, 2) in all three places.
    cboVehicle = addCombo("cboVehicle", 1770, 480, 7455, QString());
    refillOnOpen(cboVehicle, 1, 1);
    cmdOpenVehicle = addButton("cmdOpenVehicle", 9210, 480, "Abrir");

    addLabel("Tipo permiso", 150, 840);
    txtPermSCT = addKey("txtPermSCT", 1770, 840, 4125,
                        QString::fromUtf8("Requerido. Para registrar la clave del tipo de permiso proporcionado por la SCT "
                                          "o la autoridad análoga, el cual debe corresponder con el tipo de autotransporte "
                                          "utilizado para el traslado de los bienes y/o mercancías de acuerdo al catálogo "
                                          "correspondiente."),
                        true, "cmdPermSCT", 5880);
    addLabel("No. Permiso", 6330, 840, 1000);
    txtNumPermisoSCT = addText("txtNumPermisoSCT", 7380, 840, 2145,
                               QString::fromUtf8("Requerido. Para registrar el número del permiso otorgado por la SCT o la "
                                                 "autoridad correspondiente, al autotransporte utilizado para el traslado "
                                                 "de los bienes y/o mercancías."),
                               true);

    addLabel("Config. vehicular", 150, 1200);
    txtConfigVehicular = addKey("txtConfigVehicular", 1770, 1200, 7455,
                                QString::fromUtf8("Requerido. Para expresar la clave de nomenclatura del autotransporte que "
                                                  "es utilizado para transportar los bienes y/o mercancías."),
                                true, "cmdConfigVehicular", 9210);

    addLabel("Placa", 150, 1560);
    txtPlacaVM = addText("txtPlacaVM", 1770, 1560, 1545,
                         QString::fromUtf8("Requerido. Para registrar solo los caracteres alfanuméricos, sin guiones ni "
                                           "espacios de la placa vehicular del autotransporte que es utilizado para "
                                           "transportar los bienes y/o mercancías."),
                         true);
    addLabel(QString::fromUtf8("Año modelo"), 3480, 1560, 1100);
    txtAnioModeloVM = addText("txtAnioModeloVM", 4650, 1560, 1545,
                              QString::fromUtf8("Requerido. Para registrar el año del autotransporte que es utilizado para "
                                                "transportar los bienes y/o mercancías."),
                              true);
    // Restricts the box to year input; writeBack reads it back through yearOf rather than textOf.
    corvane::SetYearInput(txtAnioModeloVM);

    // Each trailer takes two lines, at top and top + 360: row 1 at 1920 and 2280, row 2 at 2640
    // and 3000, leaving 3480 for the insurance title.
    for (int i = 1; i <= 2; ++i) {
        const int top = i == 1 ? 1920 : 2640;
        const QString n = QString::number(i);
        lblRemolque[i] = addLabel("Remolque " + n, 150, top);
        lblRemolque[i]->setObjectName("lblRemolque" + n);
        cboRemolque[i] = addCombo("cboRemolque" + n, 1770, top, 7455, QString());
        cboRemolque[i]->setProperty("DataField", "Remolque" + n + "VehicleID");
        // Lets eventFilter catch the Delete key on the trailer combo before the combo handles it.
        cboRemolque[i]->installEventFilter(this);
        refillOnOpen(cboRemolque[i], 1, 2);
        cmdEditRemolque[i] = addButton("cmdEditRemolque" + n, 9210, top, "Abrir");
        lblTipoRemolque[i] = addLabel("Tipo remolque " + n, 150, top + 360);
        lblTipoRemolque[i]->setObjectName("lblTipoRemolque" + n);
        // Not mandatory, unlike the vehicle boxes, because a trailer is only needed when the
        // configuration asks for one.
        txtSubTipoRem[i] = addKey("txtSubTipoRem" + n, 1770, top + 360, 4125,
                                  QString::fromUtf8("Requerido cuando existe un remolque. Para expresar la clave del "
                                                    "subtipo de remolque o semirremolques que se emplean con el "
                                                    "autotransporte para el traslado de los bienes y/o mercancías."),
                                  false, "cmdSubTipoRem" + n, 5880);
        // Relies on addKey having just appended its catalogue button as the last entry of
        // buttons_; creating another button between the two calls would bind the wrong one.
        cmdSubTipoRem[i] = qobject_cast<QToolButton*>(buttons_.last());
        lblRemolquePlaca[i] = addLabel("Placa", 6330, top + 360, 1000);
        lblRemolquePlaca[i]->setObjectName("lblRemolquePlaca" + n);
        txtRemolquePlaca[i] = addText("txtRemolquePlaca" + n, 7380, top + 360, 2145,
                                      QString::fromUtf8("Requerido cuando existe el remolque. Para registrar los caracteres "
                                                        "alfanuméricos, sin guiones ni espacios de la placa vehicular del "
                                                        "remolque o semirremolque que es utilizado para transportar los "
                                                        "bienes y/o mercancías."));
    }

    addTitle("Seguros", 3480);
    // Table of the three insurance rows; the loop below writes each created box through the stored
    // pointer into the matching member.
    struct Row {
        const char* caption;
        QLineEdit** insurer;
        const char* insurerName;
        const char* insurerTip;
        QLineEdit** policy;
        const char* policyName;
        const char* policyTip;
        bool mandatory;
    };
    // Only the civil-liability row is mandatory; the environment row is coloured by read-only
    // state in SetControlsColor instead.
    const Row rows[] = {
        {"Seguro resp. civil", &txtAseguraRespCivil, "txtAseguraRespCivil",
         "Requerido. Para registrar el nombre de la aseguradora que cubre los riesgos por responsabilidad civil del "
         "autotransporte utilizado para el traslado de los bienes y/o mercancías.",
         &txtPolizaRespCivil, "txtPolizaRespCivil",
         "Requerido. Para registrar el número de póliza asignado por la aseguradora, que cubre los riesgos por "
         "responsabilidad civil del autotransporte utilizado para el traslado de los bienes y/o mercancías.",
         true},
        {"Seguro medio amb.", &txtAseguraMedAmbiente, "txtAseguraMedAmbiente",
         "Requerido cuando se transporte material peligroso. Para registrar el nombre de la aseguradora, que cubre los "
         "posibles daños al medio ambiente (aplicable para los transportistas de materiales, residuos o remanentes y "
         "desechos peligrosos).",
         &txtPolizaMedAmbiente, "txtPolizaMedAmbiente",
         "Requerido cuando se transporta material peligroso. Para registrar el número de póliza asignado por la "
         "aseguradora, que cubre los posibles daños al medio ambiente (aplicable para los transportistas de "
         "materiales, residuos o remanentes y desechos peligrosos).",
         false},
        {"Aseguradora carga", &txtAseguraCarga, "txtAseguraCarga",
         "Opcional. Para registrar el nombre de la aseguradora que cubre los riesgos de la carga (bienes y/o "
         "mercancías) del autotransporte utilizado para el traslado.",
         &txtPolizaCarga, "txtPolizaCarga",
         "Opcional. Para expresar el número de póliza asignado por la aseguradora que cubre los riesgos de la carga "
         "(bienes y/o mercancías) del autotransporte utilizado para el traslado.",
         false},
    };
    // Rows land at 3960, 4320 and 4680, so the premium row follows at 5040.
    int top = 3960;
    for (const Row& r : rows) {
        addLabel(QString::fromUtf8(r.caption), 150, top);
        *r.insurer = addText(r.insurerName, 1770, top, 4425, QString::fromUtf8(r.insurerTip), r.mandatory);
        addLabel(QString::fromUtf8("No. Póliza"), 6330, top, 1000);
        *r.policy = addText(r.policyName, 7380, top, 2145, QString::fromUtf8(r.policyTip), r.mandatory);
        top += 360;
    }
    addLabel("Prima seguro", 150, 5040);
    txtPrimaSeguro = addText(
        "txtPrimaSeguro", 1770, 5040, 4425,
        QString::fromUtf8("Opcional. Para registrar el valor del importe por el cargo adicional convenido entre el "
                          "transportista y el cliente, el cual será igual al valor de la prima del seguro contratado, "
                          "conforme a lo establecido en la cláusula novena del Acuerdo por el que se homologa la Carta de "
                          "Porte regulada por la Ley de Caminos, Puentes y Autotransporte Federal, con el complemento "
                          "Carta Porte que debe acompañar al Comprobante Fiscal Digital por Internet (CFDI).\t\t"));

    // Handlers. The permit box and the configuration box write nothing on their own.
    for (QLineEdit* box : {txtNumPermisoSCT, txtPlacaVM, txtAnioModeloVM, txtRemolquePlaca[1], txtRemolquePlaca[2],
                           txtSubTipoRem[1], txtSubTipoRem[2], txtAseguraRespCivil, txtPolizaRespCivil,
                           txtAseguraMedAmbiente, txtPolizaMedAmbiente, txtAseguraCarga, txtPolizaCarga, txtPrimaSeguro})
        refreshOnChange(box);
    connect(cboVehicle, &QComboBox::currentIndexChanged, this, [this] { cboVehicle_Click(); });
    connect(cmdOpenVehicle, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdOpenVehicle_Click", [&] { openVehicle(cboVehicle, 1, 1); });
    });
    // Found by the object name passed to addKey, so that name must stay "cmdPermSCT".
    auto* permit = findChild<QToolButton*>("cmdPermSCT");
    connect(permit, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdPermSCT_Click", [&] { cmdPermSCT_Click(); });
    });
    connect(findChild<QToolButton*>("cmdConfigVehicular"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdConfigVehicular_Click", [&] { cmdConfigVehicular_Click(); });
    });
    // Each lambda captures i by value so each slot's handlers act on its own row.
    for (int i = 1; i <= 2; ++i) {
        connect(cboRemolque[i], &QComboBox::currentIndexChanged, this, [this, i] { cboRemolque_Click(i); });
        connect(cmdEditRemolque[i], &QToolButton::clicked, this, [this, i] {
            corvane::GuardedRun("cmdEditRemolque_Click", [&] { openVehicle(cboRemolque[i], 1, 2); });
        });
        connect(cmdSubTipoRem[i], &QToolButton::clicked, this, [this, i] {
            corvane::GuardedRun("cmdSubTipoRem_Click", [&] { cmdSubTipoRem_Click(i); });
        });
    }
}

// ---------------------------------------------------------------- load and write-back

void ucAutotransporte::loadPanel() {
    // Kept so writeBack, the handlers and SetControlsColor work on the same model object;
    // writeBack throws while it is empty.
    road_ = goods()->Autotransporte();
    clsAutotransporte& a = *road_;
    {
        // Blocks the combos' change signals while they are filled, so filling does not run
        // cboVehicle_Click or cboRemolque_Click and overwrite the boxes from vehicle records.
        const QSignalBlocker q0(cboVehicle), q1(cboRemolque[1]), q2(cboRemolque[2]);
        FillcboVehicle(cboVehicle, 1, 1, a.VehicleID);
        // Trailer combos are filled with no preselection; the stored trailers are selected below
        // only for slots that exist in the model.
        FillcboVehicle(cboRemolque[1], 1, 2, 0);
        FillcboVehicle(cboRemolque[2], 1, 2, 0);
    }
    selectItemData(cboVehicle, Variant(a.VehicleID));
    showKey(txtPermSCT, kPermiso, a.PermSCT);
    setText(txtNumPermisoSCT, a.NumPermisoSCT);
    showKey(txtConfigVehicular, kConfig, a.IdentificacionVehicular()->ConfigVehicular);
    setText(txtPlacaVM, a.IdentificacionVehicular()->PlacaVM);
    setText(txtAnioModeloVM, a.IdentificacionVehicular()->AnioModeloVM);
    for (int i = 1; i <= 2; ++i) {
        // A slot missing from the collection leaves its row's boxes as they are.
        auto t = a.Remolques()->Item(slotKey(i));
        if (!t) continue;
        selectItemData(cboRemolque[i], Variant(t->VehicleID));
        showKey(txtSubTipoRem[i], kSubTipoRem, t->SubTipoRem);
        // An empty stored code also clears the visible text, whatever showKey left in the box.
        if (t->SubTipoRem.isEmpty()) setText(txtSubTipoRem[i], QString());
        setText(txtRemolquePlaca[i], t->Placa);
    }
    const clsSeguros& s = *a.Seguros();
    setText(txtAseguraRespCivil, s.AseguraRespCivil);
    setText(txtPolizaRespCivil, s.PolizaRespCivil);
    setText(txtAseguraMedAmbiente, s.AseguraMedAmbiente);
    setText(txtPolizaMedAmbiente, s.PolizaMedAmbiente);
    setText(txtAseguraCarga, s.AseguraCarga);
    setText(txtPolizaCarga, s.PolizaCarga);
    showNumber(txtPrimaSeguro, s.PrimaSeguro);
}

void ucAutotransporte::writeBack() {
    // Reached when writeBack runs before loadPanel has set road_.
    if (!road_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    clsAutotransporte& a = *road_;
    // With no selection the stored VehicleID is kept rather than reset.
    if (cboVehicle->currentIndex() >= 0) a.VehicleID = itemData(cboVehicle);
    a.PermSCT = tagOf(txtPermSCT);
    a.NumPermisoSCT = textOf(txtNumPermisoSCT);
    a.IdentificacionVehicular()->ConfigVehicular = tagOf(txtConfigVehicular);
    a.IdentificacionVehicular()->PlacaVM = textOf(txtPlacaVM);
    a.IdentificacionVehicular()->AnioModeloVM = yearOf(txtAnioModeloVM);
    for (int i = 1; i <= 2; ++i) {
        const QString key = slotKey(i);
        const QString code = tagOf(txtSubTipoRem[i]);
        // A typed plate is judged though its trailer has no subtype yet: it is kept in view.
        const QString plate = textOf(txtRemolquePlaca[i]);
        auto t = a.Remolques()->Item(key);
        // The sub-type code alone decides whether the slot exists: "3" with no trailer adds "ID1";
        // "" or "0" removes an existing trailer even if a plate or vehicle is still chosen.
        if (holdsCode(code)) {
            if (!t) t = a.Remolques()->Add(key);
            t->SubTipoRem = code;
            t->Placa = plate;
            // As for the main vehicle, a trailer without a chosen combo item keeps its previous
            // VehicleID.
            if (cboRemolque[i]->currentIndex() >= 0) t->VehicleID = itemData(cboRemolque[i]);
        } else if (t) {
            a.Remolques()->Remove(key);
        }
    }
    clsSeguros& s = *a.Seguros();
    s.AseguraRespCivil = textOf(txtAseguraRespCivil);
    s.PolizaRespCivil = textOf(txtPolizaRespCivil);
    s.AseguraMedAmbiente = textOf(txtAseguraMedAmbiente);
    s.PolizaMedAmbiente = textOf(txtPolizaMedAmbiente);
    s.AseguraCarga = textOf(txtAseguraCarga);
    s.PolizaCarga = textOf(txtPolizaCarga);
    s.PrimaSeguro = numberOf(txtPrimaSeguro);
}

// ---------------------------------------------------------------- vehicle and trailers

void ucAutotransporte::cboVehicle_Click() {
    // Ignores selection changes until data is loaded, so filling the combo cannot overwrite the
    // loaded boxes.
    if (!dataLoaded_) return;
    corvane::GuardedRun("cboVehicle_Click", [&] {
        const int32_t id = itemData(cboVehicle);
        // Choosing no vehicle (id 0 or below) empties the vehicle and insurance boxes but leaves
        // both trailer rows untouched.
        if (id < 1) {
            emptyKey(txtPermSCT);
            setText(txtNumPermisoSCT, QString());
            emptyKey(txtConfigVehicular);
            for (QLineEdit* box : {txtPlacaVM, txtAnioModeloVM, txtAseguraRespCivil, txtPolizaRespCivil,
                                   txtAseguraMedAmbiente, txtPolizaMedAmbiente, txtAseguraCarga, txtPolizaCarga,
                                   txtPrimaSeguro})
                setText(box, QString());
        } else {
            corvane::DataLayer& dl = Data();
            // Fetches the chosen vehicle's row; when none is found the boxes keep their current
            // values.
            corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgVehicle WHERE VehicleID=?", true, {Variant(id)});
            if (!rs->Eof()) {
                // Permit and configuration go through prefillKey with their catalogue group, while
                // the other fields are set as plain text.
                prefillKey(txtPermSCT, kPermiso, rs->Value("AutotransportePermSCT").text());
                setText(txtNumPermisoSCT, rs->Value("AutotransporteNumPermisoSCT").text());
                prefillKey(txtConfigVehicular, kConfig, rs->Value("AutotransporteConfigVehicular").text());
                setText(txtPlacaVM, rs->Value("PlateNumber").text());
                setText(txtAnioModeloVM, rs->Value("AutotransporteAnioModeloVM").text());
                setText(txtAseguraRespCivil, rs->Value("AutotransporteAseguraRespCivil").text());
                setText(txtPolizaRespCivil, rs->Value("AutotransportePolizaRespCivil").text());
                setText(txtAseguraMedAmbiente, rs->Value("AutotransporteAseguraMedAmbiente").text());
                setText(txtPolizaMedAmbiente, rs->Value("AutotransportePolizaMedAmbiente").text());
                setText(txtAseguraCarga, rs->Value("AutotransporteAseguraCarga").text());
                setText(txtPolizaCarga, rs->Value("AutotransportePolizaCarga").text());
                showNumber(txtPrimaSeguro, rs->Value("AutotransportePrimaSeguro"));
            }
            // The recordset is released on both the found and not-found paths.
            dl.Dispose(rs);
        }
        // Written back first: the trailer rows follow the configuration just taken.
        RefreshData();
        SetControlsColor();
    });
}

void ucAutotransporte::cboRemolque_Click(int i) {
    if (!dataLoaded_) return;
    corvane::GuardedRun("cboVehicle_Click", [&] {
        const int32_t id = itemData(cboRemolque[i]);
        // Choosing no trailer empties the row's code, so the next write-back removes that slot.
        if (id <= 0) {
            emptyKey(txtSubTipoRem[i]);
            setText(txtRemolquePlaca[i], QString());
        } else {
            corvane::DataLayer& dl = Data();
            corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgVehicle WHERE VehicleID=?", true, {Variant(id)});
            if (!rs->Eof()) {
                const QString code = rs->Value("AutotransporteSubTipoRem").text();
                // The box shows the catalogue caption found by the code in Custom1, while the code
                // itself goes to the Tag property; a code with no catalogue row leaves the text
                // empty but the Tag still set, so holdsCode still keeps the trailer.
                setText(txtSubTipoRem[i],
                        Data()
                            .Dlookup("ItemValue", "engRefCombo", "cboGroupName=? AND Custom1=?",
                                     {Variant(kSubTipoRem), Variant(code)})
                            .text());
                txtSubTipoRem[i]->setProperty("Tag", code);
                setText(txtRemolquePlaca[i], rs->Value("AutotransporteRemolquePlaca").text());
            }
            dl.Dispose(rs);
        }
        RefreshData();
    });
}

void ucAutotransporte::cboRemolque_Delete(int i) {
    {
        // Blocks the change signal so clearing the selection does not run cboRemolque_Click.
        const QSignalBlocker quiet(cboRemolque[i]);
        cboRemolque[i]->setCurrentIndex(-1);
    }
    // With the code emptied, the RefreshData below writes back and removes the trailer from the
    // model.
    emptyKey(txtSubTipoRem[i]);
    setText(txtRemolquePlaca[i], QString());
    RefreshData();
}

bool ucAutotransporte::eventFilter(QObject* watched, QEvent* e) {
    // Only Delete on an enabled trailer combo is consumed; everything else goes on to ModePanel.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        for (int i = 1; i <= 2; ++i)
            if (watched == cboRemolque[i] && cboRemolque[i]->isEnabled()) {
                corvane::GuardedRun("cboRemolque_KeyDown", [&] { cboRemolque_Delete(i); });
                return true;
            }
    }
    return ModePanel::eventFilter(watched, e);
}

// ---------------------------------------------------------------- catalogue buttons

void ucAutotransporte::cmdPermSCT_Click() {
    // The chosen permit reaches the model with the panel's next write-back.
    const QSignalBlocker quiet(txtPermSCT);
    // Lists only permit rows whose Custom2 ends in "01" under SQL LIKE matching; the signal
    // blocker keeps the pick from starting its own refresh.
    OpenCatalogo(txtPermSCT, kPermiso, true, CatalogoWhere::Like("Custom2", "%01"));
}

void ucAutotransporte::cmdConfigVehicular_Click() {
    {
        const QSignalBlocker quiet(txtConfigVehicular);
        OpenCatalogo(txtConfigVehicular, kConfig, true);
    }
    // Written into the model before RefreshData so RemolqueRequerido and RemolqueOpcional already
    // see the new configuration when the colours are set.
    if (road_) road_->IdentificacionVehicular()->ConfigVehicular = tagOf(txtConfigVehicular);
    RefreshData();
    SetControlsColor();
}

void ucAutotransporte::cmdSubTipoRem_Click(int i) {
    pickKey(txtSubTipoRem[i], kSubTipoRem);  // the write-back creates the trailer when its slot was empty
}

// ---------------------------------------------------------------- colours

void ucAutotransporte::SetControlsColor() {
    // With no model loaded both flags are false, so only rows holding a trailer would show.
    const bool required = road_ && road_->RemolqueRequerido();
    const bool optional = road_ && road_->RemolqueOpcional();
    for (int i = 1; i <= 2; ++i) {
        // A trailer the configuration does not take (migrated, imported, or left from an
        // earlier configuration) stays in view, so the clerk can see and remove what the
        // diagnostics report.
        const bool held = road_ && road_->Remolques()->Item(slotKey(i));
        for (QWidget* w : std::initializer_list<QWidget*>{lblRemolque[i], cboRemolque[i], cmdEditRemolque[i],
                                                          txtSubTipoRem[i], cmdSubTipoRem[i], lblRemolquePlaca[i],
                                                          txtRemolquePlaca[i], lblTipoRemolque[i]})
            w->setVisible(required || optional || held);
    }
    // Only trailer row 1 takes the mandatory colour: grey when disabled, mandatory when the
    // configuration requires a trailer, otherwise white; row 2 is never recoloured here.
    const long first = !cboRemolque[1]->isEnabled() ? kModeLockedColor : required ? MandatoryColor : kModeWhite;
    for (QWidget* w : std::initializer_list<QWidget*>{cboRemolque[1], txtRemolquePlaca[1], txtSubTipoRem[1]})
        SetBackColor(w, first);
    // The environment insurance boxes carry no mandatory colour; they are grey when read-only and
    // white otherwise.
    for (QLineEdit* box : {txtAseguraMedAmbiente, txtPolizaMedAmbiente})
        SetBackColor(box, box->isReadOnly() ? kModeLockedColor : kModeWhite);
    picMaterialPeligroso->hide();
}

}  // namespace transport
