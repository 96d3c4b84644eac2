#pragma once
// The progress of a long run (a folder of CFDI files, a workbook, the migration): Qt's
// progress dialog with "Documento n de N" and the file's name, shown once the run has
// lasted a second, with a Cancel button that the run reads between documents, so a
// cancelled run stops after the document in hand and keeps what it saved.
//
// Without a screen (a benchmark) nothing is shown and nothing cancels.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;

namespace transport {

class RunProgress {
public:
    // total: the number of documents, 0 while unknown (the bar then only moves).
    RunProgress(const QString& title, int total);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void SetTotal(int total);
    int Total() const { return total_; }
    // Before document n (from 1): the label and the bar. They reach the dialog when it is
    // next drawn (a few times a second) or when a watcher (OnStep) sees every step: setting
    // the label of each document cost more than a small document's own work.
    void Step(int n, const QString& label);
    // What the run does before a step lets anything else in (the event loop: the Cancel
    // click, repainting; a watcher of its steps). A run holding a write transaction across
    // documents commits it there, so no other window or session waits on it.
    void BeforeGivingWay(std::function<void()> fn) { beforeGivingWay_ = std::move(fn); }
    // "Documento n de N: name" (without the total while it is unknown).
    static QString Label(int n, int total, const QString& name);
    // A sign of life from inside a long document: shows the dialog once the run has
    // lasted a second and lets it repaint and take the Cancel click. Cheap to call often;
    // does nothing when no run is in progress.
    static void Tick();
    bool Cancelled() const;
    // Takes the dialog off the screen before the run's closing box.
    void Close();
    QProgressDialog* Dialog() const;

    // For tests: called at every Step (the dialog exists whenever there is a screen).
    static std::function<void(RunProgress&)>& OnStep();

private:
    void pump();

    QPointer<QProgressDialog> dialog_;
    QElapsedTimer started_, pumped_;
    int total_ = 0;
    RunProgress* outer_ = nullptr;
    std::function<void()> beforeGivingWay_;
};

}  // namespace transport
