#include "RunProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace transport {

namespace {

constexpr int kShowAfterMs = 1000;  // a run that ends sooner shows nothing
constexpr int kPumpEveryMs = 100;

RunProgress* g_current = nullptr;

}  // namespace

std::function<void(RunProgress&)>& RunProgress::OnStep() {
    static std::function<void(RunProgress&)> hook;
    return hook;
}

RunProgress::RunProgress(const QString& title, int total) : total_(total), outer_(g_current) {
    started_.start();
    pumped_.start();
    g_current = this;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    dialog_ = new QProgressDialog;
    dialog_->setObjectName("RunProgress");
    dialog_->setWindowTitle(title);
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    // Input elsewhere waits while the run works; the dialog's own Cancel is taken.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(kShowAfterMs);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumWidth(420);
    dialog_->setRange(0, total);
    dialog_->setValue(0);
}

RunProgress::~RunProgress() {
    g_current = outer_;
    delete dialog_.data();
}

void RunProgress::SetTotal(int total) {
    total_ = total;
    if (dialog_) dialog_->setRange(0, total);
}

QString RunProgress::Label(int n, int total, const QString& name) {
    const QString head = total > 0 ? QStringLiteral("Documento %1 de %2").arg(n).arg(total)
                                   : QStringLiteral("Documento %1").arg(n);
    return name.isEmpty() ? head : head + QStringLiteral(": ") + name;
}

void RunProgress::Step(int n, const QString& label) {
    if (dialog_) {
        dialog_->setLabelText(label);
        // Qt shows the dialog here once the run is expected to pass a second.
        dialog_->setValue(total_ > 0 ? qMin(n - 1, total_) : 0);
        pump(true);
    }
    if (OnStep()) OnStep()(*this);
}

bool RunProgress::Cancelled() const { return dialog_ && dialog_->wasCanceled(); }

void RunProgress::Close() {
    if (dialog_) dialog_->hide();
}

void RunProgress::pump(bool force) {
    if (!dialog_ || (!force && pumped_.elapsed() < kPumpEveryMs)) return;
    pumped_.restart();
    if (!dialog_->isVisible() && started_.elapsed() >= kShowAfterMs) dialog_->show();
    if (dialog_->isVisible()) QCoreApplication::processEvents();
}

void RunProgress::Tick() {
    if (g_current) g_current->pump(false);
}

}  // namespace transport
