/*
 * Test fixture pieces for the transport module's shell. RecordingEngine wraps the host engine so
 * that each window service the module calls adds a tag to calls; it passes most calls on to the
 * host, while print, new-instance and label services are only recorded. ShellTest opens the engine
 * on a database file in a temporary directory, points the module at it and resets the module's
 * shared state. ScriptedPanel is a panel whose change, validity and save result the test sets.
 * Tests read and clear the recorded calls with take().
 */
#pragma once
// A fresh database with a host engine that also notes the window services the module
// asks for, a QApplication, and the module's library-wide state reset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include "BoxService.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "Panel.h"
#include "PanelHelpers.h"
#include "TestDatabase.h"
#include "clsMain.h"

namespace shelltest {

class RecordingEngine : public corvane::HostEngine {
public:
    using HostEngine::HostEngine;
    // Each entry is the service name, followed after a colon by the panel name, tab, mode or title
    // where the override has one, kept in call order.
    QStringList calls;
    QString printResult;
    int exitAnswer = -1;  // when set, the close question's answer without asking

    void ShowPanel(QWidget* w, const QString& name) override {
        calls << "ShowPanel:" + name;
        HostEngine::ShowPanel(w, name);
    }
    void ShowPanelTab(QWidget* w, int tab) override {
        calls << "ShowPanelTab:" + QString::number(tab);
        HostEngine::ShowPanelTab(w, tab);
    }
    bool Save(QWidget* w) override {
        calls << "Save";
        return HostEngine::Save(w);
    }
    bool SaveAndClose(QWidget* w) override {
        calls << "SaveAndClose";
        return HostEngine::SaveAndClose(w);
    }
    bool SaveAndNew(QWidget* w) override {
        calls << "SaveAndNew";
        return HostEngine::SaveAndNew(w);
    }
    void Delete(QWidget* w) override {
        calls << "Delete";
        HostEngine::Delete(w);
    }
    // Never reaches the host's printing: it returns whatever the test put in printResult, which is
    // empty by default.
    QString PrintDoc(QWidget*, int mode) override {
        calls << "PrintDoc:" + QString::number(mode);
        return printResult;
    }
    // This override and the label overrides below only record, so the host's behaviour for them
    // never runs.
    void NewInstanceOfThisModule(QWidget*) override { calls << "NewInstanceOfThisModule"; }
    void ShowMultilingualForm(QWidget*, const QString& title, const QString&) override {
        calls << "ShowMultilingualForm:" + title;
    }
    void MultilingualLoadLabelControls(const QString&, QWidget* panel) override {
        calls << "LoadLabels:" + panel->objectName();
    }
    void MultilingualSaveLabelControls(const QString&, QWidget* panel) override {
        calls << "SaveLabels:" + panel->objectName();
    }
    void MultilingualHideLabelControls(QWidget* panel) override { calls << "HideLabels:" + panel->objectName(); }
    int exitform(QWidget* w) override {
        calls << "exitform";
        // The default of -1, or any negative value, hands the question to the host's own exitform.
        return exitAnswer >= 0 ? exitAnswer : HostEngine::exitform(w);
    }
    // Returns the calls so far and empties the list, so each check sees only what happened since
    // the previous take.
    QStringList take() {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

class ShellTest : public ::testing::Test {
protected:
    // dir is declared before engine, so the temporary directory exists when the engine opens
    // shell.sqlite inside it. The module's engine pointer, constants, ID list and closed flag are
    // library-wide, so each test sets them again; otherwise one test's state would reach the next.
    ShellTest() : engine(dir.filePath("shell.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        transport::SetEngine(&engine);
        transport::InitModuleConstants();
        transport::Module().allIDs.clear();
        transport::Module().closed = false;
    }
    ~ShellTest() override {
        // Windows left open go before the engine they call.
        corvane::test::DeleteOpenWindows();
    }
    corvane::DataLayer& dl() { return *engine.dataLayer(); }
    // Inserts a transport row and returns the largest TransportID after the insert, taken as the
    // new row's ID.
    int32_t addTransport(const QString& description, const corvane::Variant& userId = corvane::Variant::Null()) {
        dl().ExecuteNonQuery("INSERT INTO docTransport (TransportDescription, UserID) VALUES (?, ?)",
                             {corvane::Variant(description), userId});
        return dl().ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong();
    }
    // Runs pending events, then the deferred deletes, so widgets that called deleteLater are gone
    // before the test checks them.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    RecordingEngine engine;
};

// A panel whose change and validity the test decides; it notes what is asked of it.
class ScriptedPanel : public transport::Panel {
public:
    ScriptedPanel(const QString& name, int tag, QWidget* parent = nullptr) : Panel(name, tag, parent) {}
    bool changed = false;
    bool valid = true;
    bool throwsOnValid = false;
    int saves = 0;
    QStringList* log = nullptr;

    // Reports a change only once the base panel has loaded its data, whatever changed says.
    bool DataHasChanged() override { return dataLoaded_ && changed; }
    bool ValidData() override {
        if (log) *log << "ValidData:" + objectName();
        // Lets a test check how callers handle a runtime error raised during validation.
        if (throwsOnValid) throw corvane::RuntimeError(438, "Object doesn't support this property or method");
        return valid;
    }
    bool SaveData() override {
        ++saves;
        // Clears changed, so a later check sees nothing left to save.
        changed = false;
        return true;
    }
};

}  // namespace shelltest
