#pragma once
// A Sí/No mark as stored: the hazardous-material mark of a product or a goods line, read one way
// by every window, save and command.
#include <QString>

#include "Variant.h"
#include "platform_export.h"

namespace corvane {

// "Sí" or "No" from a stored mark: any spelling SatSiNo (InputRules.h) takes, or the 1 and 0
// "Productos" once stored (any number but 0 is "Sí", as True and -1 are). Empty for no mark
// (Null, empty text) and for any other value. What is written is always "Sí" or "No".
PLATFORM_EXPORT QString StoredSiNo(const Variant& stored);

// The mark as a goods line keeps it: "Sí" or "No" where the stored one reads so, else the
// text as it is, for the check before stamping to name.
PLATFORM_EXPORT QString LineSiNo(const Variant& stored);

// A product's mark as its windows and the goods dialog show it: StoredSiNo, a product stored
// without one (Null, empty text) saying "No". Two stored marks this reads alike are one value:
// writing one over the other changes nothing the product says. Empty for a value no reading takes.
PLATFORM_EXPORT QString ProductSiNo(const Variant& stored);

}  // namespace corvane
