#pragma once
// The keys of the SAT's lists the program keeps among its own lists (engRefCombo, by group),
// as a key box reads them: one rule for the waybill's dialogs and the host's windows.
#include <QString>
#include <vector>

#include "Variant.h"
#include "platform_export.h"

namespace corvane {

class DataLayer;

// The key of the list `group` that a text typed into a key box names: the text before its
// first "-", read as SatKey reads it ("1a1" and "1A1 - Bidones de acero" name "1A1"), as the
// list writes it; empty when the list holds no such key. `where` (an " AND …" of the list's
// columns) and `params` narrow the list.
PLATFORM_EXPORT QString ListedSatKey(DataLayer& dl, const QString& group, const QString& typed,
                                     const QString& where = QString(), const std::vector<Variant>& params = {});

}  // namespace corvane
