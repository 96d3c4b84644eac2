#pragma once
// The four kinds of input of the extra-fields panel as the panel reads and writes
// them: an edit box (one or several lines), a combo box whose items carry a code, a
// date picker that can hold no date, and a check box.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <optional>

#include "ExtraFieldRules.h"

namespace transport::extrafields {

// The kind of an input widget (0 for anything else).
int KindOf(const QWidget* w);

QPlainTextEdit* NewTextBox(QWidget* parent);
void SetMultiLine(QPlainTextEdit* box, bool on);
QString TextOf(const QWidget* w);  // an edit box's or combo box's text
void SetText(QWidget* w, const QString& text);

QComboBox* NewComboBox(QWidget* parent);
// The template's style: typed text allowed.
void MakeEditable(QComboBox* c);
// The chosen item; -1 also when the typed text no longer is the chosen item's.
int ListIndex(const QComboBox* c);
std::optional<ListItem> SelectedItem(const QComboBox* c);
void AddItem(QComboBox* c, const ListItem& item);
ListItem ItemAt(const QComboBox* c, int index);
// Selects the first item whose text equals text exactly; false when none does.
bool SelectByText(QComboBox* c, const QString& text);

// A picker that may hold no date (shown blank): typed part by part, a digit into the blank
// starting from today; Delete or Backspace over the whole text empties it; its calendar,
// in Spanish, opens at its date or at today's month.
QDateTimeEdit* NewDatePicker(QWidget* parent);
std::optional<QDateTime> DateOf(const QDateTimeEdit* d);
void SetDate(QDateTimeEdit* d, const std::optional<QDateTime>& value);

QCheckBox* NewCheckBox(QWidget* parent);

}  // namespace transport::extrafields
