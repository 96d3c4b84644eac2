/*
 * Wraps QComboBox so code-added entries never become selected, and turns Qt's index, text and
 * focus signals into the Click, Change and LostFocus signals the editor's handlers use. AddItem
 * and ClearEntries block signals while reshaping the list, and ListIndex counts a selection only
 * while its text still matches.
 */
#include "EditorCombo.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace transport {

EditorCombo::EditorCombo(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);  // a typed text is no new entry
    // A reset to -1, as clear() makes, raises no Click.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) emit Click();
    });
    if (editable) connect(this, &QComboBox::editTextChanged, this, [this](const QString&) { emit Change(); });
}

void EditorCombo::AddItem(const QString& text, const QVariant& itemData) {
    if (count() > 0) {
        addItem(text, itemData);
        return;
    }
    // Qt selects the first entry added to an empty list; the editor's lists do not.
    const QString kept = currentText();
    // Blocked so the automatic first selection raises no Click or Change; the text it replaced is
    // put back.
    QSignalBlocker block(this);
    addItem(text, itemData);
    setCurrentIndex(-1);
    if (isEditable()) setEditText(kept);
}

void EditorCombo::ClearList() {
    clear();
    if (isEditable() && !currentText().isEmpty()) setEditText(QString());
}

void EditorCombo::ClearEntries() {
    const QString kept = currentText();
    QSignalBlocker block(this);
    clear();
    if (isEditable()) setEditText(kept);
}

int EditorCombo::ListIndex() const {
    const int i = currentIndex();
    if (i < 0) return -1;
    return !isEditable() || itemText(i) == currentText() ? i : -1;
}

void EditorCombo::SetText(const QString& text) {
    if (isEditable()) {
        setEditText(text);
        return;
    }
    const int i = findText(text, Qt::MatchExactly);
    setCurrentIndex(i);
}

void EditorCombo::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Focus moving into the combo's own open list is not a loss of focus.
    if (e->reason() != Qt::PopupFocusReason) emit LostFocus();
}

}  // namespace transport
