#include "HostRecordWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QDialogButtonBox>
#include <QShortcut>
#include <QLineEdit>
#include <QPushButton>

#include "BoxService.h"
#include "EditedBox.h"
#include "HostEngine.h"

namespace corvane {

HostRecordWindow::HostRecordWindow(CorvaneLib& engine, int32_t id, const QString& boxTitle, const QString& table,
                                   const QString& key, QWidget* parent)
    : QDialog(parent), engine_(engine), dl_(*engine.dataLayer()), boxTitle_(boxTitle) {
    ID = id;
    TableName = table;
    PrimaryKey = key;
    ModuleName = boxTitle;
    AllowAdd = AllowEdit = AllowDelete = true;
    // The mark is taken and the version read before the record is read into the inputs:
    // what the window shows is at least as new as the version it will save over.
    if (!table.isEmpty()) GuardedRun(boxTitle_, [&] { engine_.VerifyRecordUsage(this); });
}

HostRecordWindow::~HostRecordWindow() { releaseMark(); }

HostRecordWindow::Buttons HostRecordWindow::addButtons(QBoxLayout* layout, const QString& acceptText,
                                                       const QString& rejectText) {
    auto* box = new QDialogButtonBox(this);
    Buttons buttons;
    if (!acceptText.isEmpty()) {
        buttons.accept = box->addButton(acceptText, QDialogButtonBox::AcceptRole);
        buttons.accept->setObjectName("cmdGuardar");
        // Clicked, it runs the leave of the box being edited before it saves (Save does too).
        TakesEditedBoxFirst(buttons.accept);
    }
    buttons.reject = box->addButton(rejectText, QDialogButtonBox::RejectRole);
    buttons.reject->setObjectName("cmdCancelar");
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (Save()) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ctrl+S saves as the waybill's window does, wherever the focus is in the window.
    if (buttons.accept) {
        auto* save = new QShortcut(QKeySequence::Save, this);
        connect(save, &QShortcut::activated, buttons.accept, [b = buttons.accept] {
            if (b->isEnabled()) b->click();
        });
    }
    return buttons;
}

void HostRecordWindow::loadGuarded() {
    GuardedRun(boxTitle_, [&] { read(); });
}

int32_t HostRecordWindow::write(DataLayer&) { return ID; }

void HostRecordWindow::keepAsRead() {
    asRead_ = shownValues();
    asReadKept_ = true;
}

QStringList HostRecordWindow::shownValues() const {
    QStringList out;
    // A list's own text box is among the boxes as well; a key kept beside a text ("Tag") too.
    for (const QWidget* w : findChildren<QWidget*>()) {
        const QVariant tag = w->property("Tag");
        if (auto* box = qobject_cast<const QLineEdit*>(w)) out << box->text();
        else if (auto* list = qobject_cast<const QComboBox*>(w))
            out << QString::number(list->currentIndex()) << list->currentText() << list->currentData().toString();
        else if (auto* check = qobject_cast<const QAbstractButton*>(w); check && check->isCheckable())
            out << (check->isChecked() ? "1" : "0");
        else if (auto* text = qobject_cast<const QPlainTextEdit*>(w)) out << text->toPlainText();
        else if (auto* rich = qobject_cast<const QTextEdit*>(w)) out << rich->toPlainText();
        else if (auto* grid = qobject_cast<const QTableWidget*>(w)) {
            out << QString::number(grid->rowCount());
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const QTableWidgetItem* item = grid->item(r, c);
                    out << (item ? item->text() + QChar(0x1F) + item->data(Qt::UserRole).toString() : QString());
                }
        }
        if (tag.isValid()) out << tag.toString();
    }
    return out;
}

bool HostRecordWindow::unchangedSinceRead() const {
    return asReadKept_ && ID > 0 && !TableName.isEmpty() && shownValues() == asRead_;
}

bool HostRecordWindow::Save() {
    // What the box being edited shows is taken as leaving it would, or the save stops.
    if (!TakeEditedBox(this)) return false;
    // Nothing typed or chosen since the record was read: nothing to write, nothing to check
    // (a stored value the checks would now refuse stays as it is), and the version stays,
    // so that another session's save of the record is not refused for nothing.
    if (unchangedSinceRead()) return true;
    if (!validate()) return false;
    auto* host = dynamic_cast<HostEngine*>(&engine_);
    // A save that is rolled back leaves the window naming the record it named before.
    const SaveMark mark = MarkBeforeSave();
    QString refusal;
    std::optional<qint64> version;
    const bool ok = GuardedRun(boxTitle_, [&] {
        TransactionScope scope(dl_);
        // Whether this window may still write its record is decided under the write lock.
        if (host) refusal = host->WriteRefusal(*this);
        if (!refusal.isEmpty()) return;  // the scope rolls back
        ID = write(dl_);
        if (host && !TableName.isEmpty()) version = host->RecordWritten(*this);
        scope.Commit();
    });
    if (!ok) RestoreAfterFailedSave(mark);
    if (!refusal.isEmpty()) Boxes::MsgBox(refusal, vb::Exclamation, boxTitle_);
    if (!ok || !refusal.isEmpty()) return false;
    if (version) HoldVersion(*version);
    committed();
    // What was saved is what the window holds now, for a window that stays open.
    if (asReadKept_) keepAsRead();
    return true;
}

void HostRecordWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window that did not say when its record was read: as it is first shown.
    if (!asReadKept_) keepAsRead();
    if (!ReadOnlyRecord()) return;
    // Text boxes stay readable and selectable, and look locked (grey) as a module's do.
    Controls texts;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w)) texts << w;
        else if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        else if (qobject_cast<QComboBox*>(w) || (qobject_cast<QAbstractButton*>(w) && w->objectName() != "cmdCancelar"))
            w->setEnabled(false);
    }
    engine_.LockAllFields(texts);
}

void HostRecordWindow::done(int result) {
    releaseMark();
    QDialog::done(result);
}

void HostRecordWindow::releaseMark() {
    auto* host = dynamic_cast<HostEngine*>(&engine_);
    if (!host) return;
    // Closed: its record may be deleted from now on.
    host->RemoveBCLFromCollection(this);
    if (ID <= 0 || TableName.isEmpty()) return;
    try {
        host->ReleaseOwnMark(TableName, PrimaryKey, ID);
    } catch (const std::exception& e) {
        // The mark stays until this session ends or its lease runs out.
        qWarning("%s: el registro no se liberó: %s", qUtf8Printable(boxTitle_), e.what());
    }
}

}  // namespace corvane
