#pragma once
// Writes that keep a session's own bookkeeping (its periodic mark of being alive), rows no
// reader of the data keeps anything of: the connection's DataLayer::Stamp leaves them out,
// so what was kept while the data stayed as it was (a workbook run's complements, the
// catalogue flags a complement reads) is not given up for them.
#include "DataLayer.h"

namespace corvane {

// ExecuteNonQuery of a statement that writes only such rows.
PLATFORM_EXPORT int BookkeepingWrite(DataLayer& dl, const QString& statement, const Params& params = {});

}  // namespace corvane
