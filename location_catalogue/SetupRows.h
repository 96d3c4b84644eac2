#pragma once
// The rows the catalogue module needs in the host's tables (its ribbon and the
// module parameters TableName and PrimaryKey), as the descriptor texts the host reads
// through clsMain.AffectDB.
#include <QString>

namespace estrava {

// Descriptor i (1 to 22); the empty text for every other index. Never fails.
QString AffectDB(int i);

}  // namespace estrava
