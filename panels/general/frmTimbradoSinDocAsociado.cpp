/*
 * Asks, when a waybill is stamped with no related commercial document, whether the company may
 * invoice transport, and whether to relate an existing document or create a new one of a chosen
 * type. The carrier answer is read from the stored default TransportePreguntaSoyFletero at the
 * first show and decides whether Factura is offered besides Traslado. The type list and its label
 * show only for a new document. Aceptar saves the answer, sets TipoDocumento, clears Cancelled and
 * hides the dialog; Cancel only hides it and saves nothing.
 */
#include "frmTimbradoSinDocAsociado.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "BoxService.h"
#include "FirstShow.h"
#include "ModuleEngine.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

namespace {

void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(Px(x), Px(y), Px(width), Px(height)); }

}  // namespace

frmTimbradoSinDocAsociado::frmTimbradoSinDocAsociado(QWidget* parent) : QDialog(parent) {
    setObjectName("frmTimbradoSinDocAsociado");
    setWindowTitle("Timbrado");
    // A fixed dialog: no minimise or maximise box, no entry in the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont("Segoe UI", 8));

    lblTop = new QLabel(QString::fromUtf8("Para poder timbrar, se tiene que asociar un documento administrativo de tipo "
                                          "Traslado o de tipo factura."),
                        this);
    lblTop->setObjectName("lblTop");
    lblTop->setWordWrap(true);
    place(lblTop, 240, 180, 6600, 480);
    lblPregunta = new QLabel(QString::fromUtf8("Soy una empresa dedicada al transporte o, en mis estatus, tengo la "
                                               "opción de poder facturar el servicio de transporte:"),
                             this);
    lblPregunta->setObjectName("lblPregunta");
    lblPregunta->setWordWrap(true);
    place(lblPregunta, 240, 780, 6600, 480);
    // Button ids match the array index: 0 is No, 1 is Si.
    auto* fletero = new QButtonGroup(this);
    const char* answers[] = {"No", "Si"};
    for (int i = 0; i < 2; ++i) {
        optPreguntaFletero[i] = new QRadioButton(answers[i], this);
        optPreguntaFletero[i]->setObjectName(QString("optPreguntaFletero%1").arg(i));
        place(optPreguntaFletero[i], 480 + i * 1200, 1320, 1000, 300);
        fletero->addButton(optPreguntaFletero[i], i);
    }
    // The answer is kept for every later waybill and hides or shows the ribbon's invoice
    // command: the clerk is told so, and that this dialog is where it changes.
    lblRespuesta = new QLabel(QString::fromUtf8("Con «No», las cartas porte ya no muestran «Crear Factura Cliente». "
                                                 "La respuesta se guarda y se cambia aquí, al timbrar una carta porte "
                                                 "sin documento relacionado."),
                              this);
    lblRespuesta->setObjectName("lblRespuesta");
    lblRespuesta->setWordWrap(true);
    // Under the answers, across the dialog, as tall as its text wraps to in the font shown;
    // what stands below moves down by what the note needs beyond the form's own gap.
    const int noteWidth = Px(6600);
    // The label already has the dialog's font, set above, so heightForWidth measures the wrapped
    // text as it will show; 300 twips is the least height.
    const int noteHeight = qMax(Px(300), lblRespuesta->heightForWidth(noteWidth));
    lblRespuesta->setGeometry(Px(240), Px(1680), noteWidth, noteHeight);
    // In twips, a note that needs 480 moves the group box and buttons down by 1680 + 480 + 90 -
    // 1800 = 450 and makes the dialog 4530 high; even the 300 floor moves them down 270.
    const int below = qMax(0, Px(1680) + noteHeight + Px(90) - Px(1800));

    fraAsociacion = new QGroupBox(QString::fromUtf8("Asociación con un documento administrativo"), this);
    fraAsociacion->setObjectName("fraAsociacion");
    place(fraAsociacion, 240, 1800, 6600, 1500);
    // Id 0 relates an existing document and id 1 creates a new one; ShowHideControls and Aceptar
    // read button 1.
    auto* asociacion = new QButtonGroup(this);
    const char* options[] = {"Quiero relacionar un documento existente", "Quiero crear un nuevo documento"};
    for (int i = 0; i < 2; ++i) {
        optAsociacionDocumento[i] = new QRadioButton(QString::fromUtf8(options[i]), fraAsociacion);
        optAsociacionDocumento[i]->setObjectName(QString("optAsociacionDocumento%1").arg(i));
        place(optAsociacionDocumento[i], 240, 330 + i * 360, 4500, 300);
        asociacion->addButton(optAsociacionDocumento[i], i);
    }
    lblTipoDocumento = new QLabel("Tipo documento:", fraAsociacion);
    lblTipoDocumento->setObjectName("lblTipoDocumento");
    place(lblTipoDocumento, 600, 1080, 1400, 300);
    cboTipoDocumento = new QComboBox(fraAsociacion);
    cboTipoDocumento->setObjectName("cboTipoDocumento");
    place(cboTipoDocumento, 2040, 1050, 2400, 315);

    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    place(cmdOK, 4260, 3480, 1215, 375);
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    place(cmdCancel, 5625, 3480, 1215, 375);
    for (QWidget* moved : {static_cast<QWidget*>(fraAsociacion), static_cast<QWidget*>(cmdOK),
                           static_cast<QWidget*>(cmdCancel)})
        moved->move(moved->x(), moved->y() + below);
    setFixedSize(Px(7080), Px(4080) + below);

    connect(asociacion, &QButtonGroup::idClicked, this, [this] { ShowHideControls(); });
    // Changing the answer updates SoyFletero at once and refills the type list, which gains or
    // loses Factura.
    connect(fletero, &QButtonGroup::idClicked, this, [this] {
        SoyFletero = optPreguntaFletero[1]->isChecked();
        FillCboTipoDocumento();
        ShowHideControls();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

void frmTimbradoSinDocAsociado::showEvent(QShowEvent* e) {
    if (corvane::CentreOnFirstShow(this, loaded_)) load();
    QDialog::showEvent(e);
}

void frmTimbradoSinDocAsociado::load() {
    Cancelled = true;
    // The defaults are No and relate an existing document; the stored answer counts as Si only
    // when it reads as the number 1, so a missing or unreadable value leaves No.
    optPreguntaFletero[0]->setChecked(true);
    optAsociacionDocumento[0]->setChecked(true);
    corvane::CorvaneLib& engine = *Engine();
    double answer = 0;
    SoyFletero = corvane::ParseNumber(engine.getValue(engine.GetDefaultvalue("TransportePreguntaSoyFletero")).text(), &answer) &&
                 answer == 1;
    if (SoyFletero) optPreguntaFletero[1]->setChecked(true);
    FillCboTipoDocumento();
    ShowHideControls();
}

void frmTimbradoSinDocAsociado::FillCboTipoDocumento() {
    // A type chosen that the list still offers stays chosen when the answer changes.
    const QVariant chosen = cboTipoDocumento->currentIndex() >= 0 ? cboTipoDocumento->currentData() : QVariant();
    cboTipoDocumento->clear();
    // Item data 0 is Traslado and 1 is Factura; Aceptar maps 0 to Traslado and any other value to
    // Factura.
    cboTipoDocumento->addItem("Traslado", 0);
    // The customer invoice is offered only to a company that may invoice transport.
    if (optPreguntaFletero[1]->isChecked()) cboTipoDocumento->addItem("Factura", 1);
    const int kept = chosen.isValid() ? cboTipoDocumento->findData(chosen) : -1;
    // Example: with Factura chosen, answering No leaves only Traslado, the old choice is not
    // found, and the lone Traslado is selected; with Traslado chosen, answering Si keeps it; with
    // no earlier choice and both types offered, nothing is selected.
    cboTipoDocumento->setCurrentIndex(kept >= 0 ? kept : cboTipoDocumento->count() == 1 ? 0 : -1);
}

void frmTimbradoSinDocAsociado::ShowHideControls() {
    const bool nuevo = optAsociacionDocumento[1]->isChecked();
    lblTipoDocumento->setVisible(nuevo);
    cboTipoDocumento->setVisible(nuevo);
}

void frmTimbradoSinDocAsociado::Aceptar() {
    // A type is required only when creating a new document; relating an existing one is accepted
    // without it.
    if (optAsociacionDocumento[1]->isChecked() && cboTipoDocumento->currentIndex() < 0) {
        corvane::Boxes::MsgBox("Tiene que seleccionar un tipo de documento", corvane::vb::Information,
                               QString::fromUtf8("Validación"));
        cboTipoDocumento->setFocus();
        return;
    }
    // Set whenever a type is selected, whichever option is chosen; otherwise TipoDocumento keeps
    // its previous value.
    if (cboTipoDocumento->currentIndex() >= 0)
        TipoDocumento = cboTipoDocumento->currentData().toInt() == 0 ? QStringLiteral("Traslado") : QStringLiteral("Factura");
    // Saved on every acceptance, as 1 for Si and 0 for No; cancelling leaves the stored value as
    // it was.
    Engine()->saveDefaultvalue("TransportePreguntaSoyFletero",
                               Variant(int32_t(optPreguntaFletero[1]->isChecked() ? 1 : 0)));
    Cancelled = false;
    hide();
}

}  // namespace transport
