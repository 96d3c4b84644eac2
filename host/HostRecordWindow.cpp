#include "HostRecordWindow.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

#include "BoxService.h"

namespace corvane {

HostRecordWindow::HostRecordWindow(CorvaneLib& engine, int32_t id, const QString& boxTitle, QWidget* parent)
    : QDialog(parent), engine_(engine), dl_(*engine.dataLayer()), id_(id), boxTitle_(boxTitle) {}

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
    return buttons;
}

void HostRecordWindow::loadGuarded() {
    GuardedRun(boxTitle_, [&] { read(); });
}

int32_t HostRecordWindow::write(DataLayer&) { return id_; }

bool HostRecordWindow::Save() {
    if (!validate()) return false;
    int32_t saved = id_;
    const bool ok = GuardedRun(boxTitle_, [&] {
        TransactionScope scope(dl_);
        saved = write(dl_);
        scope.Commit();
    });
    if (ok) {
        id_ = saved;
        committed();
    }
    return ok;
}

}  // namespace corvane
