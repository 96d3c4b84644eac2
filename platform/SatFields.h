#pragma once
// The CFDI attribute each box, grid column and writer of the program feeds, and the rule of
// that attribute's SAT type, as the SAT's schemas state it. The rule is read from the
// schemas by the same piece the schema check and the imports read a value through (the
// Transport library's SchemaTypes, which hands it over here when it loads); the boxes'
// number and text rules (InputRules.h) ask these, never a table of decimals of their own.
#include <QString>
#include <functional>
#include <vector>

#include "platform_export.h"

namespace corvane {

enum class SatDocument { Cfdi, Complement };

// One field of the program and the attribute it feeds: its element's path from the
// document's root ("CartaPorte/Mercancias/Mercancia") and the attribute's name.
struct SatField {
    const char* field;  // the name boxes and cells are bound by ("PrimaSeguro"), compared without case
    SatDocument document;
    const char* path;
    const char* attribute;
};

// The fields, one row each: the one place that says which attribute a box feeds.
PLATFORM_EXPORT const std::vector<SatField>& SatFields();
// The row of a field, or nothing for a field that feeds no CFDI attribute.
PLATFORM_EXPORT const SatField* FindSatField(const QString& field);

// The rule of an attribute's type, the facets a box reads a value by.
struct SatFieldRule {
    bool known = false;        // the schema declares the attribute
    bool number = false;       // a decimal (or a type derived from one)
    int decimals = -1;         // the most decimals; -1: no limit
    int totalDigits = -1;      // the most digits; -1: no limit
    QString min, max;          // as the schema writes them; empty: none
    bool minExclusive = false, maxExclusive = false;
    int minLength = -1, maxLength = -1;
    QString pattern;           // empty: none
    QString patternWords;      // what the pattern asks for, in a clerk's words
    bool collapse = false;     // blanks at the ends and runs of them are no part of the value
    bool codes = false;        // a code of a SAT catalogue, written in capitals
    // Whether a code is in the catalogue; empty for a type that is no catalogue.
    std::function<bool(const QString&)> inCatalogue;
};

// A text as a rule reads it, and why the rule refuses it (empty when taken): the check
// every box bound to a field reads its text by (SatText and SatTextFault of InputRules.h
// are these, by the field's rule), for a value known by its attribute's place instead (an
// import's cell).
PLATFORM_EXPORT QString SatText(const QString& text, const SatFieldRule& rule);
PLATFORM_EXPORT QString SatTextFault(const QString& text, const QString& box, const SatFieldRule& rule);

// Reads a rule from the schemas; installed by the library that holds them. Gives back the
// reader it replaces (tests put it back).
using SatRuleSource = std::function<SatFieldRule(SatDocument, const QString& path, const QString& attribute)>;
PLATFORM_EXPORT SatRuleSource SetSatRuleSource(SatRuleSource source);

// The rule of the attribute a field feeds (unknown for a field of no row). The first call
// loads the schemas' library when it has not handed its reader over yet.
PLATFORM_EXPORT SatFieldRule SatRuleOf(const QString& field);
PLATFORM_EXPORT SatFieldRule SatRuleOf(SatDocument document, const QString& path, const QString& attribute);

// One thing the SAT's CFDI 3.3 schema refuses in a whole CFDI, outside its complement, or
// an amount that does not add up as the SAT adds it.
struct CfdiFault {
    QString element;      // its local name ("Concepto", "Emisor", "Comprobante", ...)
    int concepto = 0;     // the concept's position (1-based) when the fault is in one, else 0
    QString attribute;    // the attribute refused or missing; empty for the element's content
    QString value;        // the value refused, as written; empty for a missing one
    QString description;  // what the SAT wants, in Spanish
    bool suma = false;    // an amount the schema takes that does not add up
};

// Checks a whole CFDI (UTF-8) against the SAT's cfdv33 schema and its catalogues, leaving
// the complement's content to its own check, and then its amounts against the SAT's sums,
// rounded to the decimals of its currency (`currencyDecimals`); installed by the library
// that holds the schemas. Gives back the checker it replaces (tests put it back).
using CfdiChecker = std::function<std::vector<CfdiFault>(const QByteArray& cfdi, int currencyDecimals)>;
PLATFORM_EXPORT CfdiChecker SetCfdiChecker(CfdiChecker checker);
// The faults of a CFDI, empty when the schema takes it. Loads the schemas' library when it
// has not handed its checker over; without one it throws (a CFDI is never passed unchecked).
PLATFORM_EXPORT std::vector<CfdiFault> CheckCfdi(const QByteArray& cfdi, int currencyDecimals);

}  // namespace corvane
