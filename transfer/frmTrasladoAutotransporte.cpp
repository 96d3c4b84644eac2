/*
 * Asks the clerk, in a fixed-size modal dialog, whether a transfer carries the waybill complement
 * and, if so, its departure and arrival moments, driver, vehicle, up to two trailers and distance,
 * and whether to stamp it at once. ShowModal runs Form_Load, which fills the boxes from ContactID,
 * VehicleID and DistanciaRecorrida as they stand, and then the modal runner; afterwards the caller
 * reads Cancelled and the chosen values. Form_Load sets Cancelled to true. In this code only
 * cmdOK_Click sets it to false, and only once its checks pass; it then hides the dialog. Cancelar
 * and the frame's close just hide it. The clock and the runner are process-wide functions shared
 * by every instance, and passing an empty one restores the default.
 */
#include "frmTrasladoAutotransporte.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "BoxService.h"
#include "ComboFillers.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "SectionTyping.h"

namespace transport {

namespace {

// The module's own title, which the driver and vehicle checks carry.
const QString kModuleTitle = QStringLiteral("Transporte");
// Title of the dialog's own refusal boxes; the driver and vehicle checks use kModuleTitle instead.
const QString kValidacion = QStringLiteral("Validación");

// One clock for the whole process, made on first use; SetClock swaps it, and both Form_Load's
// defaults and cmdOK_Click's departure check read it.
frmTrasladoAutotransporte::Clock& TheClock() {
    static frmTrasladoAutotransporte::Clock clock = [] { return corvane::CivilNow(); };
    return clock;
}

// How ShowModal runs the dialog, shared by every instance; by default a blocking exec, which
// returns once the dialog is hidden.
frmTrasladoAutotransporte::ModalRunner& TheRunner() {
    static frmTrasladoAutotransporte::ModalRunner runner = [](frmTrasladoAutotransporte& f) { f.exec(); };
    return runner;
}

// Cuts a moment to the minute as fixed-width digits, so comparing the strings compares the moments
// and seconds never count: 09:30:59 and 09:30:00 give the same text, so a departure set to 09:30
// passes a check made at 09:30:59.
QString Minutes(const QDateTime& d) { return d.toString("yyyyMMddHHmm"); }

// The distance box's caption, in the refusals.
const char* const kDistancia = "Distancia recorrida";

// The distance box as a number ("1,250.5" as typed); what is no number counts as 0 (the
// dialog refuses it on "Aceptar").
double DistanceOf(const QLineEdit* box) {
    // Checks the text first, so BoxNumber is asked only for text it accepts; any fault gives 0,
    // which reaches the caller when the complement is off and the box was not checked.
    return corvane::BoxNumberFault(box, kDistancia, "DistanciaRecorrida").isEmpty()
               ? corvane::BoxNumber(box, kDistancia, "DistanciaRecorrida")
               : 0;
}

// The trailers of one slot, with an empty first entry that stands for none.
void FillTrailers(QComboBox* combo) {
    // Same filler as the vehicle box, with other arguments and 0 where that box gets VehicleID;
    // the empty entry inserted at 0 carries data 0, so choosing it yields identifier 0.
    FillcboVehicle(combo, 1, 2, 0);
    combo->insertItem(0, QString(), 0);
}

}  // namespace

void frmTrasladoAutotransporte::SetClock(Clock clock) {
    // An empty clock restores the civil now, so the dialog never calls an empty function.
    TheClock() = clock ? std::move(clock) : [] { return corvane::CivilNow(); };
}

void frmTrasladoAutotransporte::SetModalRunner(ModalRunner runner) {
    // An empty runner restores the blocking exec.
    TheRunner() = runner ? std::move(runner) : [](frmTrasladoAutotransporte& f) { f.exec(); };
}

// Builds the widgets only: the combos stay empty until Form_Load, and every complement box starts
// disabled to match the unchecked chkEmitirCCP.
frmTrasladoAutotransporte::frmTrasladoAutotransporte(QWidget* parent) : QDialog(parent), QuietDestruction(this) {
    setObjectName("frmTrasladoAutotransporte");
    setWindowTitle("Traslado Autotransporte");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f("Segoe UI");
    f.setPointSizeF(8.25);
    setFont(f);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 8);
    body->setSpacing(8);
    top->addLayout(body);

    auto* note = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    note->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* Label6 = new QLabel(
        "El documento de traslado es requerido unicamente en caso de trasladar mercancia o activos fijos con medios "
        "de transporte propios.",
        this);
    Label6->setObjectName("Label6");
    auto* Label7 = new QLabel(
        "El complemento de carta porte es requerido, adicionalmente al documento de traslado, en caso de transitar "
        "por zona federal.",
        this);
    Label7->setObjectName("Label7");
    for (QLabel* l : {Label6, Label7}) {
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    note->addLayout(texts, 1);
    body->addLayout(note);

    // The check box sits on the group's top edge as its title.
    fraCCP = new QGroupBox(this);
    fraCCP->setObjectName("fraCCP");
    auto* grid = new QGridLayout(fraCCP);
    // The 22-pixel top margin keeps the first grid row below the check box, which is placed over
    // the frame's top edge rather than laid out.
    grid->setContentsMargins(12, 22, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    chkEmitirCCP = new QCheckBox("Emitir complemento de carta porte", fraCCP);
    chkEmitirCCP->setObjectName("chkEmitirCCP");
    // With auto-fill on and a white palette, the check box paints its whole area, so the frame
    // line does not show through its text.
    chkEmitirCCP->setAutoFillBackground(true);
    QPalette titlePal = pal;
    titlePal.setColor(QPalette::Button, Qt::white);
    titlePal.setColor(QPalette::Base, Qt::white);
    chkEmitirCCP->setPalette(titlePal);
    chkEmitirCCP->setBackgroundRole(QPalette::Window);
    // Sized to its text here because no layout sizes it.
    chkEmitirCCP->adjustSize();
    chkEmitirCCP->move(10, 0);

    // Typed part by part as every date box is: a date or hour that does not exist is refused
    // naming the box, never moved to a neighbouring one.
    auto datePicker = [this](const char* name, const char* caption) {
        auto* d = corvane::NewDateBox<QDateEdit>(fraCCP);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
        corvane::TypeBySection(d, QString::fromUtf8(caption));
        return d;
    };
    auto hourPicker = [this](const char* name, const char* caption) {
        auto* t = corvane::NewDateBox<QTimeEdit>(fraCCP);
        t->setObjectName(name);
        t->setDisplayFormat("HH:mm");
        corvane::TypeBySection(t, QString::fromUtf8(caption));
        return t;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(fraCCP);
        c->setObjectName(name);
        c->setMinimumWidth(260);
        return c;
    };
    dtpFechaSalida = datePicker("dtpFechaSalida", "Fecha de salida");
    dtpHoraSalida = hourPicker("dtpHoraSalida", "Hora de salida");
    dtpFechaLlegada = datePicker("dtpFechaLlegada", "Fecha de llegada");
    dtpHoraLlegada = hourPicker("dtpHoraLlegada", "Hora de llegada");
    cboContact = combo("cboContact");
    cboVehicle = combo("cboVehicle");
    cboRemolque1 = combo("cboRemolque1");
    cboRemolque2 = combo("cboRemolque2");
    txtDistanciaRecorrida = new QLineEdit(fraCCP);
    txtDistanciaRecorrida->setObjectName("txtDistanciaRecorrida");
    txtDistanciaRecorrida->setProperty("DataField", "DistanciaRecorrida");

    int row = 0;
    auto label = [&](const QString& text) { grid->addWidget(new QLabel(text, fraCCP), row, 0); };
    auto pair = [&](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch();
        grid->addLayout(h, row, 1);
    };
    label("Fecha/Hora Salida");
    pair(dtpFechaSalida, dtpHoraSalida);
    ++row;
    label("Fecha/Hora Llegada");
    pair(dtpFechaLlegada, dtpHoraLlegada);
    ++row;
    for (auto [text, c] : {std::pair{"Operador", cboContact}, std::pair{"Vehículo", cboVehicle},
                           std::pair{"Remolque 1", cboRemolque1}, std::pair{"Remolque 2", cboRemolque2}}) {
        label(QString::fromUtf8(text));
        grid->addWidget(c, row++, 1);
    }
    label(kDistancia);
    auto* km = new QLabel("Km", fraCCP);
    auto* h = new QHBoxLayout;
    txtDistanciaRecorrida->setMaximumWidth(110);
    h->addWidget(txtDistanciaRecorrida);
    h->addWidget(km);
    h->addStretch();
    grid->addLayout(h, row, 1);
    body->addWidget(fraCCP);

    chkTimbrar = new QCheckBox("Timbrar el traslado ", this);
    chkTimbrar->setObjectName("chkTimbrar");
    chkTimbrar->setChecked(true);
    body->addWidget(chkTimbrar);

    auto* band = new QWidget(this);
    band->setObjectName("band");
    band->setAutoFillBackground(true);
    QPalette bandPal = band->palette();
    bandPal.setColor(QPalette::Window, QColor(0xE3, 0xEA, 0xF4));
    band->setPalette(bandPal);
    auto* buttons = new QHBoxLayout(band);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->addStretch();
    cmdOK = new QPushButton("&Aceptar", band);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("&Cancelar", band);
    cmdCancel->setObjectName("cmdCancel");
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addWidget(band);

    // This list must stay the same as the one chkEmitirCCP_Click toggles, or a box would be left
    // enabled with the check off.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpFechaLlegada, dtpFechaSalida, dtpHoraLlegada, dtpHoraSalida,
                                                      cboContact, cboVehicle, cboRemolque1, cboRemolque2,
                                                      txtDistanciaRecorrida})
        w->setEnabled(false);

    connect(chkEmitirCCP, &QCheckBox::clicked, this, [this] { chkEmitirCCP_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // At least 460 wide; ShowModal fixes the size again after Form_Load has filled the combos,
    // whose contents may change the size hint.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

void frmTrasladoAutotransporte::ShowModal() {
    // Runs on every showing, so a dialog shown twice starts each time with Cancelled set to true.
    // The check box keeps its state, and the boxes it enabled stay enabled.
    Form_Load();
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
    TheRunner()(*this);
}

void frmTrasladoAutotransporte::Form_Load() {
    Cancelled = true;
    const QDateTime now = corvane::AsCivil(TheClock()());
    // The next full hour and the one after it, each with its own date.
    const QDateTime departure = now.addSecs(3600);
    const QDateTime arrival = now.addSecs(7200);
    dtpFechaSalida->setDate(departure.date());
    // Minutes are dropped. At 14:37 the departure is 15:00 and the arrival 16:00. At 23:20 the
    // departure is 00:00 and the arrival 01:00, both on the next date, which is why each takes its
    // date from its own moment.
    dtpHoraSalida->setTime(QTime(departure.time().hour(), 0));
    dtpFechaLlegada->setDate(arrival.date());
    dtpHoraLlegada->setTime(QTime(arrival.time().hour(), 0));
    // The trailer boxes are filled without RemolqueVehicleID1 or RemolqueVehicleID2, unlike the
    // driver and vehicle boxes.
    corvane::ShowNumber(txtDistanciaRecorrida, DistanciaRecorrida);
    FillcboChofer(cboContact, ContactID);
    FillcboVehicle(cboVehicle, 1, 1, VehicleID);
    FillTrailers(cboRemolque1);
    FillTrailers(cboRemolque2);
}

void frmTrasladoAutotransporte::chkEmitirCCP_Click() {
    const bool on = chkEmitirCCP->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{dtpFechaLlegada, dtpFechaSalida, dtpHoraLlegada, dtpHoraSalida,
                                                      cboContact, cboVehicle, cboRemolque1, cboRemolque2,
                                                      txtDistanciaRecorrida})
        w->setEnabled(on);
}

void frmTrasladoAutotransporte::cmdOK_Click() {
    // Stored before any check, so it holds the box's state even when a refusal keeps the dialog
    // open.
    EmitirCCP = chkEmitirCCP->isChecked();
    if (EmitirCCP) {
        auto moment = [](const QDateEdit* date, const QTimeEdit* hour) {
            const QTime t = hour->time();
            return corvane::CivilDateTime(date->date(), QTime(t.hour(), t.minute()));
        };
        FechaHoraSalida = moment(dtpFechaSalida, dtpHoraSalida);
        // A refusal returns without hiding: the dialog stays open and Cancelled stays true, as for
        // every check below.
        if (Minutes(FechaHoraSalida) < Minutes(corvane::AsCivil(TheClock()()))) {
            corvane::Boxes::MsgBox("La fecha de la salida no puede ser antes de hoy a esta hora",
                                   corvane::vb::Information, kValidacion);
            return;
        }
        FechaHoraLlegada = moment(dtpFechaLlegada, dtpHoraLlegada);
        // An arrival equal to the departure, to the minute, is accepted; only an earlier one is
        // refused.
        if (Minutes(FechaHoraLlegada) < Minutes(FechaHoraSalida)) {
            corvane::Boxes::MsgBox("La fecha/hora de llegada no puede ser antes de la fecha/hora de salida",
                                   corvane::vb::Information, kValidacion);
            return;
        }
        // With no driver to choose from, the clerk learns where drivers come from.
        const QString sinChofer =
            cboContact->count() > 0
                ? QStringLiteral("Tiene que asignar un chofer")
                : QString::fromUtf8("Tiene que asignar un chofer. No hay ningún chofer registrado: los choferes son los "
                                    "contactos marcados como «Chofer de la empresa» en «Contactos».");
        if (!Engine()->CheckValidationObject(cboContact, sinChofer, kModuleTitle)) return;
        if (!Engine()->CheckValidationObject(cboVehicle, QString::fromUtf8("Tiene que asignar un vehículo"), kModuleTitle))
            return;
        // A zero (or nothing) gets the dialog's own words before the general rule of the SAT's
        // type, which refuses it too; anything else it refuses is told in that rule's words.
        double typed = 0;
        const QString text = txtDistanciaRecorrida->text().trimmed();
        // Empty text and a number read as 0 get the zero message. Text ReadTypedNumber cannot read
        // goes on to BoxNumberFault, whose refusal uses its own words: "0" gets the zero message,
        // "abc" gets the rule's.
        if (text.isEmpty() || (corvane::ReadTypedNumber(text, &typed) && typed == 0)) {
            corvane::Boxes::MsgBox("La distancia recorrida no puede ser 0", corvane::vb::Information, kValidacion);
            return;
        }
        const QString fault = corvane::BoxNumberFault(txtDistanciaRecorrida, kDistancia, "DistanciaRecorrida");
        if (!fault.isEmpty()) {
            corvane::Boxes::MsgBox(fault, corvane::vb::Information, kValidacion);
            return;
        }
    }
    // With no current entry the identifier is 0. The trailers differ: with no current entry they
    // keep what they held, while their empty first entry gives 0.
    auto chosen = [](const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; };
    ContactID = chosen(cboContact);
    VehicleID = chosen(cboVehicle);
    if (cboRemolque1->currentIndex() >= 0) RemolqueVehicleID1 = cboRemolque1->currentData().toInt();
    if (cboRemolque2->currentIndex() >= 0) RemolqueVehicleID2 = cboRemolque2->currentData().toInt();
    // Read whether or not the complement is on; with it off, unreadable text gives 0 rather than a
    // refusal.
    DistanciaRecorrida = DistanceOf(txtDistanciaRecorrida);
    TimbrarDeInmediato = chkTimbrar->isChecked();
    // Cleared just before hiding, so the caller sees false only after every check has passed.
    Cancelled = false;
    hide();
}

// No field is written; Cancelled stays as Form_Load left it, true.
void frmTrasladoAutotransporte::cmdCancel_Click() { hide(); }

void frmTrasladoAutotransporte::closeEvent(QCloseEvent* event) {
    // Closing by the frame is a cancel.
    event->accept();
    QDialog::closeEvent(event);
}

}  // namespace transport
