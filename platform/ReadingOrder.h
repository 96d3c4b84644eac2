#pragma once
// Lists of names (states, municipalities, localities) in the order a Spanish reader
// looks for them: accents and letter case do not move a name ("México" comes between
// "Jalisco" and "Michoacán", not after "Zacatecas"), and "ñ" follows "n".
#include <QStringList>

#include "platform_export.h"

namespace corvane {

PLATFORM_EXPORT bool ReadsBefore(const QString& a, const QString& b);
// Below 0, 0 or above 0 as `a` reads before, as or after `b`. The database's lists sort
// by it too: "ORDER BY CountryName COLLATE cv_es" (registered on every connection).
PLATFORM_EXPORT int CompareForReader(const QString& a, const QString& b);
PLATFORM_EXPORT void SortForReader(QStringList& names);

}  // namespace corvane
