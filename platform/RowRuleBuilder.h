#pragma once
// Turns the rules' tables (RowRuleTables.h) into the triggers and views that keep them, for
// the tables and columns the database has: what RowRules::Triggers gives.
#include "RowRules.h"

namespace corvane::rowrules {

QList<RowRules::Trigger> BuildTriggers(DataLayer& dl);

}  // namespace corvane::rowrules
