#pragma once
// The document window as the shared panels and helpers see it: the host's window
// fields plus the status and display fields that the panels write.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "HostedWindow.h"
#include "Variant.h"

namespace transport {

class Panel;

class DocumentWindow : public QWidget, public corvane::HostedWindow {
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget* parent = nullptr) : QWidget(parent) {}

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
};

// The windows of one plug-in that are loaded (document windows, dialogs, the side
// pane, the diagnostics list), in load order.
class LoadedForms {
public:
    void Add(QWidget* form);
    void Remove(QWidget* form);
    int Count() const;
    QList<QWidget*> All() const;

private:
    mutable QList<QPointer<QWidget>> forms_;
};
// The Transport plug-in's loaded windows.
LoadedForms& TransportForms();

}  // namespace transport
