#pragma once
// The stand-in host's main window: the installed modules, the selected module's
// records from its list view, and New / Open / Delete through the module's clsMain.
#include <QMainWindow>
#include <QMap>
#include <functional>
#include <memory>

#include "ModuleMain.h"

class QListWidget;
class QTableWidget;
class QToolBar;

namespace corvane {

class HostEngine;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(HostEngine& engine, QWidget* parent = nullptr);
    ~HostWindow() override;

    // The clsMain of a module, created by its identifier on first use.
    std::shared_ptr<ModuleMain> Module(int moduleId);
    void RefreshList();
    int SelectedModuleID() const;
    QList<int> SelectedRecordIDs() const;
    QTableWidget* RecordList() const { return records_; }

signals:
    // The host closed, every module window with it.
    void Closed();

protected:
    // Closes every module window through its own close (each asks to save its
    // changes); when any of them stays open, the host stays open too.
    void closeEvent(QCloseEvent* e) override;
    // Return on a selected row of the list opens it.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Lists the installed modules and runs each one's data migration (every start).
    void loadModules();
    void newRecord();
    void openRecord();
    void deleteRecords();
    // An administrator frees the in-use marks of the selected records.
    void releaseRecords();
    // Runs a command of the selected module on the selected records, then lists them again.
    void onSelection(const std::function<void(ModuleMain&, const QList<int>&)>& command);
    // The list-level commands of the selected module (engModuleFunction), each run by the
    // module it names with the selected records.
    void loadFunctions();
    void runFunction(const QString& dll, const QString& functionName);
    QString selectionText() const;

    HostEngine& engine_;
    QListWidget* modules_ = nullptr;
    QToolBar* functions_ = nullptr;
    QTableWidget* records_ = nullptr;
    QMap<int, std::shared_ptr<ModuleMain>> mains_;
};

}  // namespace corvane
