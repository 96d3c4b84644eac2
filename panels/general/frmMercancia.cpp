/*
 * Edits one goods line held in a shared clsMercancia. Each show copies the line's fields into the
 * boxes and resets Cancelled; OK copies the boxes back, clears Cancelled and hides; Cancel only
 * hides. The most recently constructed dialog is reachable through Current until it is destroyed.
 */
#include "frmMercancia.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "BoxService.h"
#include "Twips.h"

namespace transport {

namespace {
// Points at the newest dialog constructed; the destructor clears it only if it still points at
// that one, so destroying an older dialog leaves a newer one current.
frmMercancia* g_current = nullptr;

// Zero shows as an empty box, and parse turns an empty or unreadable box back into 0, so zero
// survives the round trip.
QString number(double d) { return d == 0 ? QString() : corvane::DoubleToText(d); }
double parse(const QLineEdit* e) {
    double d = 0;
    return corvane::ParseNumber(e->text().trimmed(), &d) ? d : 0;
}
}  // namespace

frmMercancia::frmMercancia(QWidget* parent) : QDialog(parent) {
    g_current = this;
    setObjectName("frmMercancia");
    setWindowTitle("Mercancía");
    auto* form = new QFormLayout;
    auto field = [&](const char* name, const char* caption, bool numeric) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (numeric) {
            // Numeric boxes accept 0 to 1e12 with up to six decimals and a point as separator,
            // whatever the system locale.
            auto* v = new QDoubleValidator(0, 1e12, 6, e);
            v->setLocale(QLocale::c());
            e->setValidator(v);
        }
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    txtCantidad = field("txtCantidad", "Cantidad", true);
    txtDescripcion = field("txtDescripcion", "Descripción", false);
    txtBienesTransp = field("txtBienesTransp", "Clave Producto", false);
    txtClaveUnidad = field("txtClaveUnidad", "Clave Unidad", false);
    txtUnidad = field("txtUnidad", "Unidad", false);
    txtPesoEnKg = field("txtPesoEnKg", "Peso (Kg)", true);
    cmdOK = new QPushButton("&Aceptar", this);
    cmdCancel = new QPushButton("&Cancelar", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { accept_(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
    resize(Px(6600), Px(3600));
}

frmMercancia::~frmMercancia() {
    if (g_current == this) g_current = nullptr;
}

frmMercancia* frmMercancia::Current() { return g_current; }

void frmMercancia::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Reset on every show, so a dialog shown again reads as cancelled until OK.
    Cancelled = true;
    if (!Mercancia) return;
    txtCantidad->setText(number(Mercancia->Cantidad));
    txtDescripcion->setText(Mercancia->Descripcion);
    txtBienesTransp->setText(Mercancia->BienesTransp);
    txtClaveUnidad->setText(Mercancia->ClaveUnidad);
    txtUnidad->setText(Mercancia->Unidad);
    txtPesoEnKg->setText(number(Mercancia->PesoEnKg));
}

void frmMercancia::accept_() {
    // Without a line, OK still clears Cancelled. The two keys are trimmed; the description and the
    // unit are kept as typed.
    if (Mercancia) {
        Mercancia->Cantidad = parse(txtCantidad);
        Mercancia->Descripcion = txtDescripcion->text();
        Mercancia->BienesTransp = txtBienesTransp->text().trimmed();
        Mercancia->ClaveUnidad = txtClaveUnidad->text().trimmed();
        Mercancia->Unidad = txtUnidad->text();
        Mercancia->PesoEnKg = parse(txtPesoEnKg);
    }
    Cancelled = false;
    hide();
}

}  // namespace transport
