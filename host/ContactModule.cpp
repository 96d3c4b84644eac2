/*
 * Registers the host's contact module under "Contact.clsMain" and opens one contact in
 * frmContacto. A name set beforehand through the "ContactName" property prefills a new contact and
 * is used for one open only. FindContact hands HostSearchDialog a search over the contact list
 * view, matching name or RFC regardless of accents and case.
 */
#include "ContactModule.h"

#include "CorvaneLib.h"
#include "HostSearchDialog.h"
#include "ObjectRegistry.h"
#include "TextSearch.h"
#include "frmContacto.h"

namespace corvane {

namespace {

// A namespace-scope object, so the factory is registered when the program loads, before any lookup
// by name.
const Registrar registrar("Contact.clsMain", [] { return std::make_shared<ContactModule>(); });

// The live contacts whose name or RFC contains the text (accents and letter case aside),
// by name: (id, name, RFC).
QList<QStringList> matches(DataLayer& dl, const QString& text) {
    QList<QStringList> out;
    // One pattern value serves both placeholders, the name clause and the RFC clause, so the same
    // text is looked for in either.
    const Variant pattern = TextSearch::ContainsValue(text.trimmed());
    RecordsetPtr rs = dl.GetRecordset("SELECT ContactID, ContactName, OfficialNumber FROM vwQELContactList WHERE " +
                                          TextSearch::ContainsSql("ContactName") + " OR " +
                                          TextSearch::ContainsSql("OfficialNumber") + " ORDER BY ContactName COLLATE cv_es",
                                      true, {pattern, pattern});
    // Each row becomes (id, name, RFC) as text, which the search dialog lists.
    for (; !rs->Eof(); rs->MoveNext())
        out << QStringList{rs->Fields(0).Value().text(), rs->Fields(1).Value().text(), rs->Fields(2).Value().text()};
    dl.Dispose(rs);
    return out;
}

}  // namespace

ContactModule::ContactModule() : HostSiblingModule("orgContact", "ContactID", "vwContactList") {}

void ContactModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    // The preset name only goes to a new contact (ID 0 or below), and it is cleared either way so
    // a later open does not reuse it.
    auto* window = new frmContacto(*engine(), ID, ID <= 0 ? name_ : QString(), frmNucleus);
    name_.clear();
    openRecord(window, Modal, false);
}

void ContactModule::SetProperty(const QString& name, const Variant& value) {
    // Only "ContactName", in any letter case, is kept; any other property is ignored.
    if (name.compare("ContactName", Qt::CaseInsensitive) == 0) name_ = value.text();
}

int32_t ContactModule::FindContact(const QString& text) {
    DataLayer& dl = *engine()->dataLayer();
    // The search callback holds the data layer by reference, which is valid only while Find runs.
    return HostSearchDialog::Find("frmBuscarContacto", "Buscar contacto", "lvContactos",
                                  "Seleccione un contacto de la lista.", text,
                                  [&dl](const QString& t) { return matches(dl, t); });
}

}  // namespace corvane
