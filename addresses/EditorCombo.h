#pragma once
// A combo box with the list behaviour the address editor's handlers rely on: adding
// entries never selects one, clearing the list also empties its text, and a selection
// counts only while the text is that of the selected entry. Click and Change fire for
// changes made by code as well as by the user.
#include <QComboBox>

namespace transport {

class EditorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit EditorCombo(bool editable, QWidget* parent = nullptr);

    void AddItem(const QString& text, const QVariant& itemData = QVariant());
    // Empties the list and the text.
    void ClearList();
    // Empties the list and keeps the text, without raising Click or Change.
    void ClearEntries();
    // Index of the selected entry; -1 when none or when the text was changed away from it.
    int ListIndex() const;
    void SetListIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    QVariant ItemData(int index) const { return itemData(index); }

signals:
    void Click();      // an entry became the selected one
    void Change();     // the text in the edit field changed
    void LostFocus();  // the focus went to another control

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace transport
