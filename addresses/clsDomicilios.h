#pragma once
// The named addresses of one owner (a host business entity or contact) as the address
// editor holds them: keyed "ID" & AddressDetailID, new ones "ID" & a negative number.
#include "KeyedCollection.h"
#include "clsDomicilio.h"

namespace transport {

class clsDomicilios : public KeyedCollection<clsDomicilio> {
public:
    explicit clsDomicilios(AddressBuild build = AddressBuild::Transport) : Build(build) {}

    // The build handed to every address the set creates.
    AddressBuild Build;

    // New address under key. "IDNew" (exactly) gives it the next free negative number,
    // written back into key and into its AddressDetailID (and, for Estrava, its Key);
    // any other key is used as given. A key already held is the duplicate-key error.
    Ptr Add(QString& key);
    Ptr Add(const QString& key) {
        QString k = key;
        return Add(k);
    }

    // Saves, in order, every address marked Dirty for the owner. Each failing address
    // shows its own box and the others are still saved; false when any failed.
    // Marks and keys stay as they are.
    bool Save(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID);
    // The same on Transport's own context, for the code of the Transport library.
    bool Save(int32_t BusinessEntityID, int32_t ContactID);
};

}  // namespace transport
