/*
 * Shared editor helpers: looking up a module's identifier, reading which combo entry the text
 * really names, and turning an address into one comparable text.
 */
#include "Siblings.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "EditorCombo.h"

namespace transport {

using corvane::Variant;

int32_t GetModuleID(const QString& name) {
    return Engine()->DlookupValue("ModuleID", "engModule", "DLL=? AND DeletedOn is Null", {Variant(name)}).toLong();
}

int32_t SelectedId(const QComboBox* combo) {
    if (!combo) return 0;
    int i = combo->currentIndex();
    // EditorCombo keeps its own list index; in a plain editable combo, selected item "Acme" with
    // typed text "Acm" counts as no selection and gives 0.
    if (auto* e = qobject_cast<const EditorCombo*>(combo)) i = e->ListIndex();
    else if (i >= 0 && combo->isEditable() && combo->itemText(i) != combo->currentText()) i = -1;
    return i >= 0 ? combo->itemData(i).toInt() : 0;
}

void DropStaleSelection(QComboBox* combo) {
    if (!combo || !combo->isEditable() || combo->currentIndex() < 0) return;
    if (combo->itemText(combo->currentIndex()) == combo->currentText()) return;
    const QString typed = combo->currentText();
    // Signals are blocked so clearing the index fires no selection handlers; the typed text, saved
    // first, is written back afterwards.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
}

QString SnapshotOf(const clsDomicilio& a) {
    const QStringList parts{a.Nombre,   a.Calle,        a.NumeroExterior, a.NumeroInterior, a.CodigoPostal,
                            a.Colonia,  a.ColoniaCode,  a.Localidad,      a.LocalidadCode,  a.Municipio,
                            a.MunicipioCode, a.Estado,  a.EstadoCode,     a.Referencia,     a.Pais,
                            a.CountryCode, QString::number(a.CountryID), QString::number(a.AddressDetailID)};
    return parts.join(QChar(0x1f));
}

}  // namespace transport
