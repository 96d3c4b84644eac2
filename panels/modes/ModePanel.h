#pragma once
// What the four transport-mode panels share: each edits one mode object of the open
// document in place (no copy), writes the whole panel back into it on every edit and
// then has the general panel recount the complement's errors. Codes of the SAT lists
// live in a key box's "Tag" while the box shows the list's text; vehicles, shipping
// lines and shippers are host records chosen in combos by their identifiers.
//
// Every value the panel sets itself is set with the control's signals blocked and the
// reaction called directly: nothing is written back while the panel loads, and a
// prefill writes back once, at its end.
#include <QList>
#include <QString>
#include <functional>

#include "Panel.h"
#include "TextSearch.h"
#include "Variant.h"

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corvane {
class UnboundGrid;
}

namespace transport {

class clsMercancias;

// Colours of the mode panels (BGR).
constexpr long kModeTitleColor = 15849921;   // title bars
constexpr long kModeDeadColor = 13617917;    // title bars of a suppressed or cancelled document
constexpr long kModeLockedColor = 16773864;  // a field the panel colours as locked
constexpr long kModeWhite = 16777215;

class ModePanel : public Panel {
    Q_OBJECT
public:
    ModePanel(const QString& name, int tag, QWidget* parent = nullptr);

    // Shows the mode object of the open document; a failure shows "LoadData" and leaves
    // the panel not loaded.
    void LoadData() override;
    // RefreshData, then the snapshot. A value the mode object cannot take fails the save
    // and leaves the snapshot, so the panel still counts as changed; other failing steps
    // are passed over.
    bool SaveData() override;
    // The write-back, before the save writes anything; a value that fails brings the panel
    // to the front with its box.
    bool TakeTypedValues() override;
    // Empties the controls (writing nothing back) and, when loaded, shows the mode
    // object again as a new document's; the snapshot is empty afterwards.
    void ClearData() override;
    QString cadena() override;
    void UnlockFields() override;

    // Writes every control into the mode object, then recounts the errors. Nothing
    // while the panel is not loaded; a failure shows "RefreshData" and what was written
    // before it stays; false then.
    bool RefreshData();

    QLabel* lblDocStatus = nullptr;
    QList<QFrame*> picTitle;

protected:
    // The panel's own steps of the load and the write-back.
    virtual void loadPanel() = 0;
    virtual void writeBack() = 0;
    // The grids' part of cadena (every item's Value 1..n, in collection order).
    virtual QString gridValues() { return QString(); }
    // The grids of the panel, refreshed before cadena reads them.
    virtual QList<corvane::UnboundGrid*> grids() const { return {}; }
    // Runs after the lock and the buttons (the road panel colours its trailer rows).
    virtual void afterLock() {}

    // The document's goods and modes; error 91 while the general panel has no document.
    std::shared_ptr<clsMercancias> goods() const;
    bool blocked() const;

    // --- Building the panel (positions in twips)
    QFrame* addTitle(const QString& caption, int top, int width = 12690);
    QLabel* addLabel(const QString& caption, int left, int top, int width = 1600, QWidget* parent = nullptr);
    QLineEdit* addText(const QString& name, int left, int top, int width, const QString& tip, bool mandatory = false);
    // A key box (read-only: its code is chosen from the list) and its "Abrir" button.
    QLineEdit* addKey(const QString& name, int left, int top, int width, const QString& tip, bool mandatory,
                      const QString& buttonName, int buttonLeft);
    QComboBox* addCombo(const QString& name, int left, int top, int width, const QString& tip, bool editable = false,
                        bool mandatory = false);
    QToolButton* addButton(const QString& name, int left, int top, const QString& tip, int width = 315);
    // Names a box after the caption on its row (its buddy), for the messages about its value.
    void nameAfterLabel(QWidget* box);
    // The status label on the first title bar.
    void addStatusLabel();

    // --- Key fields
    // Load: the code in "Tag" and, when there is one, its list text (deleted entries too).
    static void showKey(QLineEdit* box, const QString& group, const QString& code);
    // Prefill: the code in "Tag" and its text among the entries not deleted.
    static void prefillKey(QLineEdit* box, const QString& group, const QString& code);
    // An emptied key: no text and the code "0".
    static void emptyKey(QLineEdit* box);
    static QString tagOf(const QWidget* box);
    // The list picker on a key box (narrowed to Custom2 like the pattern, when given);
    // a confirmed pick is written back at once.
    void pickKey(QLineEdit* box, const QString& group, const QString& custom2Like = QString());
    static void setText(QLineEdit* box, const QString& text);
    // A stored number, every digit of it: unchanged, the box gives it back as stored.
    static void showNumber(QLineEdit* box, double value);
    // A stored column's number (a host record's); Null leaves the box empty.
    static void showNumber(QLineEdit* box, const corvane::Variant& stored);
    // Numbers as the panels read them, by the typed-number rule of the box's SAT field:
    // empty text is 0; text that is no number, carries more decimals than the SAT keeps or
    // is not above zero where the SAT wants it so, fails naming the box.
    static double numberOf(const QLineEdit* box);
    // A text box's text as the SAT type of its field reads it (blanks collapsed, codes in
    // capitals); a text that type refuses fails naming the box.
    static QString textOf(const QLineEdit* box);
    // A year box's year ("" or four digits, 1900 to 2099); anything else fails naming the box.
    static QString yearOf(const QLineEdit* box);
    // The decimals the SAT keeps of the box's field; -1 for a box that holds no such number.
    static int decimalsOf(const QLineEdit* box);
    static int32_t itemData(const QComboBox* combo);

    // --- Host records
    // Opens the vehicle selected in the combo in the host's vehicle module, then lists
    // the way's vehicles again with the same one selected. Nothing without a selection.
    void openVehicle(QComboBox* combo, int16_t way, int16_t subWay);
    // The host's entity search on the combo's text: 0 tells the user nothing was found,
    // above 0 lists the live entities plus the found one and selects it, below 0
    // empties typed text that selects nothing.
    void searchBusinessEntity(QComboBox* combo);
    // Lists the way's vehicles again each time the combo's list opens, the chosen one kept
    // and nothing written back: a vehicle made meanwhile in the host's vehicle window is
    // offered without reopening the waybill.
    void refillOnOpen(QComboBox* combo, int16_t way, int16_t subWay);
    // Selects the entry with that item data, without raising the combo's reaction.
    static void selectItemData(QComboBox* combo, const corvane::Variant& value);

    // Connects a text box's edits and a combo's selection to the write-back.
    void refreshOnChange(QLineEdit* box);
    void refreshOnChange(QComboBox* combo);
    // A combo that takes typing: each text `fault` takes (empty) is written back as it is
    // typed; one it refuses is written back when the box is left, which says why naming the
    // box. A text taken then shows the entry it names, with the entry's own text.
    void refreshOnTyping(QComboBox* combo, corvane::TextSearch::TypedText kind, const std::function<QString()>& fault);

    // The buttons whose use follows the blocked document.
    QList<QAbstractButton*> buttons_;
    // Key boxes: read-only whatever the lock does.
    QList<QLineEdit*> keys_;
    // The first title bar's caption ("Autotransporte"): the title of the panel's boxes.
    QString title_;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Lays out what depends on the panel's size (title bars; grids in the panels).
    virtual void layoutPanel();
};

}  // namespace transport
