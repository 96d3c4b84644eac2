#pragma once
// Rewrites the Access / SQL Server forms that module SQL uses into SQLite, and
// registers the functions SQLite lacks (Now, GetDate, IsNull, IIf, Nz, Len, Left, Right, ...).
#include <QString>

#include "platform_export.h"

struct sqlite3;

namespace corvane::SqlDialect {

// TOP n -> LIMIT n, bare True/False -> -1/0, #date# -> 'date', @@IDENTITY, dbo. prefixes,
// and calls of IsNull/Left/Right (SQLite keywords) to the registered cv_ functions.
// Quoted texts and bracketed names are left untouched.
PLATFORM_EXPORT QString Rewrite(const QString& sql);

PLATFORM_EXPORT void RegisterFunctions(sqlite3* db);

}  // namespace corvane::SqlDialect
