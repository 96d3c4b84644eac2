#pragma once
// The host contract as a small sibling module of the stand-in host answers it: a list
// view, one table with its key, records opened in a window of the module's own, and
// nothing else (no ribbon rows, panes or functions). The record a window ended on is the
// property named after the key.
#include <QDialog>
#include <QWidget>

#include "CorvaneLib.h"
#include "HostRecordWindow.h"
#include "ModuleMain.h"

namespace corvane {

template <class Base = ModuleMain>
class HostSiblingModule : public Base {
public:
    HostSiblingModule(QString table, QString key, QString view)
        : table_(std::move(table)), key_(std::move(key)), view_(std::move(view)) {}

    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }
    QString PrimaryKey() const override { return key_; }
    QString TableName() const override { return table_; }
    QString QuerySummary() const override { return view_; }
    void SetAllIDs(const QString& ids) override { allIds_ = ids; }
    QString AllIDs() const { return allIds_; }
    void SetConnectionStr(const QString&) override {}
    int MustRefreshList() const override { return mustRefresh_; }
    void SetMustRefreshList(int value) override { mustRefresh_ = value; }
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }
    Variant Property(const QString& name) const override {
        return name.compare(key_, Qt::CaseInsensitive) == 0 ? Variant(last_) : Variant();
    }

protected:
    CorvaneLib* engine() const {
        if (!engine_) throw RuntimeError(91, "Object variable or With block variable not set");
        return engine_;
    }
    // Shows a record's window: modal for a caller that waits, otherwise on its own.
    void present(QDialog* window, bool modal) {
        if (modal) {
            window->exec();
            delete window;
        } else {
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
        }
    }

    // Shows a record's window; a saved record becomes the property and makes the host's
    // list stale. With learnOnClose a caller that waits (modal) takes the record the window
    // shows even when the user closed it without saving.
    void openRecord(HostRecordWindow* window, bool modal, bool learnOnClose) {
        QObject::connect(window, &QDialog::accepted, window, [this, window] {
            last_ = window->RecordID();
            mustRefresh_ = 1;
        });
        if (!modal || !learnOnClose) {
            present(window, modal);
            return;
        }
        window->exec();
        last_ = window->RecordID();
        mustRefresh_ = 1;
        delete window;
    }

    QString table_, key_, view_, allIds_;
    CorvaneLib* engine_ = nullptr;
    int mustRefresh_ = 0;
    int32_t last_ = 0;
};

}  // namespace corvane
