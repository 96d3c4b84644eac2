/*
 * Creates addresses under resolved keys, giving each one the set's build and, for a generated key,
 * its negative identifier. Saves each dirty member in turn and returns one overall success flag.
 */
#include "clsDomicilios.h"

namespace transport {

clsDomicilios::Ptr clsDomicilios::Add(QString& key) {
    const int32_t n = ResolveKey(key, Numbering::Rule1);
    auto address = std::make_shared<clsDomicilio>();
    address->Build = Build;
    if (n != 0) {
        address->AddressDetailID = n;
        if (Build == AddressBuild::Estrava) address->Key = key;
    }
    return Append(key, address);
}

bool clsDomicilios::Save(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    bool all = true;
    for (const Ptr& address : *this)
        if (address->Dirty && !address->Save(context, BusinessEntityID, ContactID)) all = false;
    return all;
}

}  // namespace transport
