#pragma once
// The field definitions of host addenda models, keyed by the caller (the migration files
// them under their reference). Loads read the active definitions of a module type, or
// every definition; Save and RemoveDeleted store or delete what the collection holds.
#include "KeyedCollection.h"
#include "clsAddendaItem.h"

namespace transport {

class clsAddendaItems : public EntityCollection<clsAddendaItem, Numbering::Variant2> {
public:
    corvane::CorvaneLib* Corvane = nullptr;  // the host engine; set before Load or LoadAll

    // Adds the active definitions that fit the arguments (nothing for a module type of 0
    // or less), to what the collection already holds; a definition already held is the
    // duplicate-key error, and the items filed before it stay.
    void Load(int32_t BusinessEntityID, int16_t ModuleTypeID, int16_t DocumentTypeID = 0, int16_t DocRecipientID = 0);
    // Replaces the contents by every definition of a model that is not deleted.
    void LoadAll();
    void Save();           // Save of every item held
    void RemoveDeleted();  // Delete of every item held; the items stay

    // The text Load runs; empty when it runs nothing.
    static QString LoadQuery(int32_t BusinessEntityID, int16_t ModuleTypeID, int16_t DocumentTypeID,
                             int16_t DocRecipientID, int32_t OwnedBusinessEntityID);
    static QString LoadAllQuery();

private:
    corvane::CorvaneLib& engine() const;
    void fileRows(const QString& query);
};

}  // namespace transport
