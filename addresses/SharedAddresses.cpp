/*
 * Guards saves of address rows shared by several catalogue locations. SharedAddressesAgreed walks
 * the edited addresses, lists the other live cEstrava locations on each stored one and asks one
 * Yes/No per shared address, stopping at the first No after restoring that address in the editor.
 * CheckAddressesWritable runs the held-location refusal and version claim per stored address in a
 * transaction it never commits, so a refusal reaches the caller and no claim remains.
 */
#include "SharedAddresses.h"

#include <QStringList>

#include "AddressVersions.h"
#include "BoxService.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Variant;

bool SharedAddressesAgreed(ModuleContext& context, ucDomicilio& editor,
                           const std::vector<std::shared_ptr<clsDomicilio>>& edited, int32_t ownLocationId) {
    corvane::DataLayer& dl = context.Data();
    for (const auto& a : edited) {
        // A new address has no row yet, so no location can share it.
        if (a->AddressDetailID <= 0) continue;
        QStringList others;
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT UbicacionNombre FROM cEstrava WHERE AddressDetailID=? AND UbicacionID<>? AND DeletedOn is null "
            "ORDER BY UbicacionNombre",
            true, {Variant(a->AddressDetailID), Variant(ownLocationId)});
        for (; !rs->Eof(); rs->MoveNext()) others << "«" + rs->Value("UbicacionNombre").text() + "»";
        dl.Dispose(rs);
        if (others.isEmpty()) continue;
        const QString text =
            QString::fromUtf8("La dirección «%1» es también la de %2 %3. El cambio se guardará para todas. ¿Desea "
                              "cambiarla? Si no, no se guarda nada y puede agregar una dirección nueva para esta "
                              "ubicación.")
                .arg(a->Nombre, others.size() == 1 ? QString::fromUtf8("la ubicación") : QString::fromUtf8("las ubicaciones"),
                     corvane::ListedInLine(others));
        if (corvane::Boxes::MsgBox(text, corvane::vb::YesNo | corvane::vb::Question,
                                   QString::fromUtf8("Dirección compartida")) != corvane::vb::Yes) {
            // "No" keeps the other locations' address as stored: the edit is dropped, so
            // the next save neither asks again nor writes it.
            editor.PutBackStored(a->AddressDetailID);
            return false;
        }
    }
    return true;
}

void CheckAddressesWritable(ModuleContext& context, const std::vector<std::shared_ptr<clsDomicilio>>& edited) {
    corvane::DataLayer& dl = context.Data();
    corvane::TransactionScope probe(dl);  // never committed
    for (const auto& a : edited)
        if (a->AddressDetailID > 0) {
            corvane::RefuseAddressOfHeldLocation(dl, a->AddressDetailID);
            // The claimed version is discarded: the address keeps the version it was read at for
            // the real save.
            corvane::ClaimAddressForWrite(dl, a->AddressDetailID, a->RowVersion);
        }
}

}  // namespace transport
