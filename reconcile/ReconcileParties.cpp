/*
 * Forwards the business-entity and contact lookups by party to the platform's shared party rules,
 * over this module's data layer.
 */
#include "ReconcileParties.h"

#include "ModuleEngine.h"

namespace transport::reconcile {

int32_t FindBusinessEntity(const Party& party, ByName byName) {
    return corvane::Parties::FindBusinessEntity(Data(), party, byName);
}

int32_t FindContact(const Party& party, ByName byName) { return corvane::Parties::FindContact(Data(), party, byName); }

}  // namespace transport::reconcile
