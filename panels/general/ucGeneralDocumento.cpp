// The general panel's related administrative document: its box, whose text names the
// document and whose "Tag" may keep a created invoice's identifier; the buttons that open
// the document and pick another one; and removing the relation with Backspace.
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "BoxService.h"
#include "DocumentLinks.h"
#include "ModuleEngine.h"
#include "frmDocumentos.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Variant;

void ucGeneral::connectDocumentControls() {
    connect(cmdAbrirDocumento, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdAbrirDocumento_Click", [&] { onAbrirDocumento(); });
    });
    connect(cmdBuscarDocumento, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdBuscarDocumento_Click", [&] { BuscarDocumento(true); });
    });
    txtDocumento->installEventFilter(this);
}

void ucGeneral::RecuperarDocumentoRelacionado() {
    if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    if (CartaPorte->DocumentID != 0 || txtDocumento->text().isEmpty()) return;
    const Variant tag = Engine()->getValue(Variant::fromQVariant(txtDocumento->property("Tag")));
    double id = 0;
    if (corvane::ParseNumber(tag.text(), &id) && id > 0) CartaPorte->DocumentID = int32_t(id);
}

void ucGeneral::onAbrirDocumento() {
    RecuperarDocumentoRelacionado();
    // Module 0: the module that holds the document; it opens modal.
    if (CartaPorte->DocumentID > 0) OpenDocument(CartaPorte->DocumentID, 0);
}

void ucGeneral::BuscarDocumento(bool MostrarFacturas) {
    if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    frmDocumentos picker(window());
    picker.MostrarFacturas = MostrarFacturas;
    picker.exec();
    if (!picker.Cancelled) {
        // Held in memory until the next save; the box's text makes it a change of the
        // panel, so the window asks to save it before it closes.
        CartaPorte->DocumentID = picker.DocumentID;
        documentoPorCrear_ = nullptr;  // the chosen one is the waybill's document
        RefreshDocumentoRelacionado();
    }
}

void ucGeneral::SetDocumentoPorCrear(DocumentoPorCrear crear, const QString& nombre) {
    documentoPorCrear_ = std::move(crear);
    if (!documentoPorCrear_) return;
    // Nothing stored yet: the box names it, and holds no identifier.
    txtDocumento->setProperty("Tag", QString());
    txtDocumento->setText(nombre);
}

void ucGeneral::onQuitarDocumento() {
    RecuperarDocumentoRelacionado();
    // A document still to be made is removed as a related one is.
    if (CartaPorte->DocumentID <= 0 && documentoPorCrear_ && Frm && !Frm->DocBloqueado()) {
        if (corvane::Boxes::MsgBox(QString::fromUtf8("¿Está seguro de querer quitar la asignación de este documento?"),
                                   corvane::vb::Question | corvane::vb::YesNo,
                                   QString::fromUtf8("Quitar asignación documento")) != corvane::vb::Yes)
            return;
        documentoPorCrear_ = nullptr;
        RefreshDocumentoRelacionado();
        return;
    }
    if (CartaPorte->DocumentID <= 0 || !Frm || Frm->DocBloqueado()) return;
    if (corvane::Boxes::MsgBox(QString::fromUtf8("¿Está seguro de querer quitar la asignación de este documento?"),
                               corvane::vb::Question | corvane::vb::YesNo,
                               QString::fromUtf8("Quitar asignación documento")) != corvane::vb::Yes)
        return;
    CartaPorte->DocumentID = 0;
    // The box empties; its "Tag" stays, but with the box empty nothing recovers it.
    RefreshDocumentoRelacionado();
}

bool ucGeneral::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtDocumento && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->text() == QLatin1String("."))
            corvane::GuardedRun("txtDocumento_KeyPress", [&] { onQuitarDocumento(); });
        // The key itself is left to the read-only box.
    }
    return Panel::eventFilter(watched, e);
}

}  // namespace transport
