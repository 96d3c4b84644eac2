#pragma once
// What libxml2's validator says, read: the names and numbers in its messages, and what
// the SAT wants in the words of the diagnostics list. Read by hand: there are thousands of
// messages in a large waybill with faults, and a regular expression per look costs more
// than the rest of the check.
#include <QString>
#include <optional>

#include "SchemaModel.h"

namespace transport::schema {

// The names without their namespaces ("{http://...}Mercancia" is "Mercancia").
QString Unqualified(QString names);
// "Element 'E', attribute 'A': ..." gives A; nothing when the message is not about an attribute.
std::optional<QString> AttributeOfMessage(const QString& message);
// "... The attribute 'A' ..." gives A (empty text when there is none).
QString NamedAttribute(const QString& message);
// The names after "Expected is ( ... )" or "Expected is one of ( ... )" (empty text when none).
QString ExpectedNames(const QString& message);
// The last quoted text of a facet message: the limit the schema sets.
QString LimitOf(const QString& message);
// The length a facet message gives ("has a length of '12'").
QString LengthOf(const QString& message);
// The type a datatype message names ("... not a valid value of the atomic type 'xs:int'").
QString TypeOf(const QString& message);

// A value that breaks a pattern of the schema: what the pattern asks for, in words.
QString PatternDescription(const QString& pattern);
// What the schema wants, in the words of the diagnostics list. `value` is the attribute's:
// where the validator cut its message short (a value of tens of thousands of characters),
// the length is counted from it and the limit taken from `attr`'s declaration.
QString Describe(int code, const QString& message, const AttributeInfo* attr, const QString& value = QString());

}  // namespace transport::schema
