#pragma once
// The rules of the extra-fields panel that need no window: show conditions, fixed
// lists, query-list placeholders, the layout of the rows, the checks before saving,
// the stored forms of the values and the display masks. The panel feeds them the
// state of its controls and applies what they return.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "DataLayer.h"
#include "Variant.h"

namespace corvane {
class ExtraFieldDefinition;
}

namespace transport::extrafields {

// Kinds of input (ControlTypeID).
enum Kind { kEdit = 1, kCombo = 2, kDate = 3, kCheck = 4 };

// Template heights in twips, by kind.
constexpr int kTextHeight = 285, kComboHeight = 315, kDateHeight = 315, kCheckHeight = 225;

// ---------------------------------------------------------------- names in SQL

// A table or column name that may be put into a statement (letters, digits, "_").
bool IsSafeIdentifier(const QString& name);

// The key column of the extra-fields table: one row per document.
inline const QString kKeyColumn = QStringLiteral("IDExtra");
// Why a field cannot have a column of its own in the extra-fields table, or empty text
// when it can. Statements put column names between brackets, so any name serves that
// holds no "]" (accents, blanks and signs included); the key column is no field.
QString FieldNameProblem(const QString& fieldName);

// ---------------------------------------------------------------- show conditions

struct Condition {
    QString op;       // "=", "<>", "<", "<=", ">", ">="
    QString operand;
    bool any = false; // the whole condition is "*": any non-empty value
};
Condition ParseCondition(const QString& valueFieldCondition);
// "=" ignores letter case; the ordering operators compare numbers when both sides
// read as numbers (empty text counts as 0) and texts otherwise.
bool CompareCondition(const QString& value, const QString& operand, const QString& op);
// Whether a condition holds for the controlling value.
bool ConditionMet(const QString& valueFieldCondition, const QString& controllingValue);

// ---------------------------------------------------------------- lists

struct ListItem {
    QString text;
    QString code;
    bool hasCode = false;
};
struct FixedList {
    QList<ListItem> items;
    bool listOnly = false;  // the combo takes no typed text
};
FixedList ParseSimpleList(const QString& simpleList);
// A fixed list whose items carry codes ("code=text").
inline bool ListHasCodes(const QString& simpleList) { return simpleList.contains('='); }

// A combo's query with the values it depends on bound; run is false when the query
// may not be sent (a placeholder that nothing resolves).
struct ListQuery {
    bool run = false;
    QString sql;
    corvane::Params params;
};
// The first "[name]" of the query: a field's stored value, or the document's ID when
// it names the primary key (any letter case); every occurrence of it is bound.
ListQuery ResolveListQuery(const QString& sql, const std::function<QString(const QString&)>& storedValue,
                           const QString& primaryKey, int32_t id);
// True when the query depends on the field ("[" + field + "]", letter case counts).
bool QueryNamesField(const QString& sql, const QString& field);
// The query with every "[" + field + "]" bound to value.
// A value written between quotes in the query ('[field]') is bound with its quotes.
ListQuery BindField(const QString& sql, const QString& field, const corvane::Variant& value);

// ---------------------------------------------------------------- layout (twips)

struct LayoutRow {
    QString section;
    bool hasInput = true;
    bool visible = false;
    int inputHeight = kTextHeight;
};
struct RowPlace {
    bool placed = false;  // false: the row keeps its place
    int captionTop = 0;
    int inputTop = 0;
};
struct HeaderPlace {
    bool visible = false;
    int top = 0;
};
struct Layout {
    QList<RowPlace> rows;
    QList<HeaderPlace> headers;  // header k at k - 1
    int height = 0;              // the container's scrollable height
};
// Rows one under another; a section header opens before the first shown row of its
// section and stays hidden when none of them is shown.
Layout ArrangeRows(const QList<LayoutRow>& rows);

// ---------------------------------------------------------------- build rules

// Height and line mode of an edit box: DataTypeID 1 sizes it by DataSize; the
// template is one line high.
struct TextBoxShape {
    int height = kTextHeight;
    bool multiLine = false;
};
TextBoxShape TextShape(int dataTypeId, const corvane::Variant& dataSize);
// A stored yes/no value ticks the box unless it is 0; empty leaves it as it is.
std::optional<bool> CheckFromStored(const QString& stored);
// A check box's default ticks it only when it reads as 1.
bool CheckFromDefault(const QString& defaultValue);
// A stored date as the picker takes it, whole; nothing when empty or unreadable.
std::optional<QDateTime> PickerFromStored(const QString& stored);
// A date default: "HOY" (any case) is now.
std::optional<QDateTime> PickerFromDefault(const QString& defaultValue, const QDateTime& now);

// ---------------------------------------------------------------- stored forms

corvane::Variant StoredText(const QString& text);           // Null when empty
corvane::Variant StoredCheck(bool ticked);                  // 0 or -1
corvane::Variant StoredDate(const std::optional<QDateTime>& value);  // Null or "YYYY-MM-DD HH:NN:SS"
// A combo's column: a plain fixed list keeps its text; a coded one its code (Null
// without a choice); other lists the chosen item's code, or its text when it has none.
corvane::Variant StoredCombo(const QString& simpleList, const std::optional<ListItem>& selected, const QString& text);
// A stored column as the value collection holds it: a yes/no column as 0 or -1 (Null
// reads as 0), anything else as text.
corvane::Variant ReadBack(const corvane::Variant& stored, bool yesNoColumn);
QString ValueText(const corvane::Variant& v);

// ---------------------------------------------------------------- checks before saving

// What the check reads of a shown field's input.
struct InputState {
    QString text;
    bool hasDate = false;
};
// The message for the first rule the input breaks; empty when it passes.
QString ValidationMessage(const corvane::ExtraFieldDefinition& d, const InputState& input);
// Plain decimal numbers with optional sign, thousands separators and blanks around.
bool ReadNumber(const QString& text, double* out);

// ---------------------------------------------------------------- display masks

// The text through a display mask ("#,##0.00", "0.0", "Standard", date masks);
// text the mask cannot take stays as it is.
QString DisplayFormat(const QString& text, const QString& mask);

}  // namespace transport::extrafields
