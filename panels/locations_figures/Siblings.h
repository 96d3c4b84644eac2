#pragma once
// The editors reach the location catalogue module and the host's business-entity and
// contact modules by their programmatic identifiers, each set up with the engine and
// its module identifier, and released after each use; and a few helpers the four
// editors share (combo selection, change snapshots).
#include <QString>
#include <memory>

#include "BoxService.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "clsDomicilio.h"

class QComboBox;

namespace transport {

// The host's identifier of an installed module by its library name; 0 when none.
int32_t GetModuleID(const QString& name);

// Creates a sibling module and hands it the engine and its ModuleID. A module that
// cannot be created, or that lacks the members asked for, is error 429.
template <class T>
std::shared_ptr<T> CreateSibling(const QString& progId, const QString& moduleName) {
    auto module = corvane::ObjectRegistry::CreateAs<T>(progId);
    if (!module) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    module->SetCorvaneLib(Engine());
    module->ModuleID = GetModuleID(moduleName);
    return module;
}

// The identifier of a combo's selected entry; 0 when none is selected (in an editable
// combo, also when the text was typed away from the selected entry).
int32_t SelectedId(const QComboBox* combo);
// A typed text that no longer names the selected entry leaves no entry selected; the
// text stays.
void DropStaleSelection(QComboBox* combo);

// Every field of an address as one text, for the editors' change snapshots.
QString SnapshotOf(const clsDomicilio& address);

}  // namespace transport
