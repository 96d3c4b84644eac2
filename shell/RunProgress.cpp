#include "RunProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <limits>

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
    // Over the window the run was started from.
    dialog_ = new QProgressDialog(QApplication::activeWindow());
    dialog_->setObjectName("RunProgress");
    dialog_->setWindowTitle(title);
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    // Input elsewhere waits while the run works; the dialog's own Cancel is taken.
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Shown by pump() alone: the dialog's own timer would show it later on its own, over
    // the run's closing box.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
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
    const bool watched = bool(OnStep());
    const bool due = pumped_.elapsed() >= kPumpEveryMs;
    if (!watched && !due) return;
    if (beforeGivingWay_) beforeGivingWay_();
    if (dialog_) {
        dialog_->setLabelText(label);
        dialog_->setValue(total_ > 0 ? qMin(n - 1, total_) : 0);
    }
    pump();
    if (watched) OnStep()(*this);
}

QProgressDialog* RunProgress::Dialog() const { return dialog_; }

bool RunProgress::Cancelled() const { return dialog_ && dialog_->wasCanceled(); }

void RunProgress::Close() {
    if (dialog_) dialog_->hide();
}

void RunProgress::pump() {
    if (pumped_.elapsed() < kPumpEveryMs) return;
    pumped_.restart();
    if (!dialog_) return;
    if (!dialog_->isVisible()) {
        if (started_.elapsed() < kShowAfterMs) return;
        dialog_->show();
    }
    // Takes the Cancel click and has the window system draw the dialog now, while the run
    // keeps the event loop from waiting.
    QGuiApplication::sync();
}

void RunProgress::Tick() {
    if (g_current) g_current->pump();
}

}  // namespace transport
