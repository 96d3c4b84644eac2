#pragma once
// The host's document module ("Document.clsMain"): the list of commercial documents
// (vwQELDocumentList), the window that makes and changes a sale or a purchase
// (frmDocumento), and a window that shows any other document with its lines, as the
// modules that wrote it (transfers, issued CFDIs) left it.
#include <functional>

#include "HostRecordWindow.h"
#include "HostSiblingModule.h"

class QFormLayout;
class QTableWidget;

namespace corvane {

class frmDocumento;

class DocumentWindow : public HostRecordWindow {
    Q_OBJECT
public:
    // A document that does not exist fails the opening (error 3021).
    DocumentWindow(CorvaneLib& engine, int32_t documentId, QWidget* parent = nullptr);
    QTableWidget* Lines() const { return lines_; }

private:
    void read() override;

    QFormLayout* form_ = nullptr;
    QTableWidget* lines_ = nullptr;
};

class DocumentMain : public HostSiblingModule<ModuleMain> {
public:
    // The module is the host's transfer module (type 44 for customers): the schema
    // writes that row with the database, so the module has no set-up rows of its own.
    DocumentMain();
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;

    // Shows a modal window without waiting for a person; tests replace it.
    static void SetModalRunner(std::function<void(DocumentWindow&)> runner);
    static void SetEditorRunner(std::function<void(frmDocumento&)> runner);
};

}  // namespace corvane
