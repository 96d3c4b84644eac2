#pragma once
// The one way the Transport plug-in adds a company to the host's orgBusinessEntity: a
// location's sender or receiver, a transport figure and a vessel's shipping line that the
// host has no record of. A company is made only of a name someone stated.
#include <QString>
#include <cstdint>
#include <optional>

#include "RowRules.h"

namespace transport {

struct NewBusinessEntity {
    QString name;                          // OfficialName
    int32_t countryId = 0;                 // CountryID (0 written as 0)
    QString rfc;                           // kept in Comments, as stated; empty: Null
    std::optional<QString> numRegIdTrib;   // NumRegIdTrib, written only when given
};

// Whether a name names someone: a text of blanks names nobody, by the blanks the database's
// rules know (a no-break or zero-width space too).
inline bool NamesSomeone(const QString& name) { return !corvane::IsBlankText(name); }

// Inserts the company (type 1, category 1, language 3, stamped with its creation) and returns
// its new key; 0, and nothing written, when the name names nobody (NamesSomeone): a company of
// no name would list blank in "Empresas" and be taken for any other of no name. Every caller
// goes on without a company then. Errors reach the caller.
int32_t InsertBusinessEntity(const NewBusinessEntity& company);

}  // namespace transport
