#pragma once
// The document window as the shared panels and helpers see it: the host's window
// fields plus the status and display fields that the panels write.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "HostedWindow.h"
#include "ModuleContext.h"
#include "QuietDestruction.h"
#include "Variant.h"

class QKeyEvent;

namespace transport {

class Panel;

class DocumentWindow : public QWidget, public corvane::HostedWindow, private corvane::QuietDestruction {
    Q_OBJECT
public:
    // The window belongs to one plug-in and reaches its engine and state through it.
    // A box that loses the focus while the window goes (it is hidden as it is destroyed)
    // runs no handler of the window or its panels (QuietDestruction).
    explicit DocumentWindow(ModuleContext& context, QWidget* parent = nullptr)
        : QWidget(parent), QuietDestruction(this), context_(context) {}

    ModuleContext& Context() const { return context_; }

    bool OpenFromExternalModule = false;
    corvane::Variant Bookmark;
    int16_t DefaultTab = 0;
    QString LastTabDisplayed;
    int32_t NumErrores = 0;
    bool DocTimbrado = false;
    bool DocSuprimido = false;
    bool DocCancelado = false;
    bool MostrarFacturarCliente = false;

    QWidget* widget() override { return this; }
    // The module's title (the key of its translations and saved layout) and list view.
    virtual QString AppTitle() const = 0;
    virtual QString QuerySummary() const = 0;
    // The document may not be changed.
    virtual bool DocBloqueado() const { return !AllowEdit || DocCancelado || DocSuprimido || DocTimbrado; }
    bool RecordLocked() const override { return ID > 0 && (DocTimbrado || DocCancelado); }
    // Asks the ribbon for its states again; the window calls it on every change that
    // moves them, and panels call it when they change what the ribbon shows.
    virtual void RefreshRibbon() {}

protected:
    // Esc closes the window (the close request runs) when no control of it takes the
    // key itself: an open drop-down, a calendar or a grid cell being edited closes
    // first, and only the next Esc reaches the window.
    void keyPressEvent(QKeyEvent* e) override;

private:
    ModuleContext& context_;
};

}  // namespace transport
