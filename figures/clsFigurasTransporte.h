#pragma once
// The transport figures of one waybill, in the order they were added (loaded ones by
// TransportFiguraID). The waybill holds two: its figures and, as placeholders, the stored
// figures removed in the editor, whose rows (with their parts) its save deletes.
#include "clsFiguraTransporte.h"

namespace transport {

class clsFigurasTransporte : public StoredCollection<clsFiguraTransporte> {
public:
    // Load(TransportID) adds the stored figures with their addresses and parts; Save
    // stores each in order and stops at the first failure (both from the base).

    // The operators: figures whose type code is exactly "01".
    int16_t CountOperador() const;
    // Replaces every figure by an unsaved copy (negative identifiers, same order) that
    // takes over the figure's address and parts objects.
    void CloneToNewItems();
};

}  // namespace transport
