#pragma once
// The host's document module ("Document.clsMain"): the list of commercial documents
// (vwQELDocumentList) and a window that shows one document with its lines. Documents are
// written by the modules that create them; this window only shows them.
#include <QDialog>
#include <functional>

#include "ModuleMain.h"

class QTableWidget;

namespace corvane {

class CorvaneLib;

class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    DocumentWindow(CorvaneLib& engine, int32_t documentId, QWidget* parent = nullptr);
    QTableWidget* Lines() const { return lines_; }

private:
    QTableWidget* lines_ = nullptr;
};

class DocumentMain : public ModuleMain {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }
    QString PrimaryKey() const override { return "DocumentID"; }
    QString TableName() const override { return "docDocument"; }
    QString QuerySummary() const override { return "vwQELDocumentList"; }
    void SetAllIDs(const QString& ids) override { allIDs_ = ids; }
    QString AllIDs() const { return allIDs_; }
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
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
    // The module is the host's transfer module (type 44 for customers): the schema
    // writes that row with the database, so the module has no set-up rows of its own.
    QString AffectDB(int16_t) override { return QString(); }
    Variant Property(const QString& name) const override;

    // Shows a modal window without waiting for a person; tests replace it.
    static void SetModalRunner(std::function<void(DocumentWindow&)> runner);

private:
    CorvaneLib* engine_ = nullptr;
    QString allIDs_;
    int32_t documentId_ = 0;
};

}  // namespace corvane
