#include "HostRecordWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QShortcut>
#include <QLineEdit>
#include <QPushButton>

#include "BoxService.h"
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

bool HostRecordWindow::Save() {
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
    return true;
}

void HostRecordWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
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
