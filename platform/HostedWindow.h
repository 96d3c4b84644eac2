#pragma once
// What the host needs of a module's document window and its panels to run the
// window commands (save, delete, close) and to switch panels.
#include <QList>
#include <QString>

#include "platform_export.h"

class QWidget;

namespace corvane {

class PLATFORM_EXPORT HostedPanel {
public:
    virtual ~HostedPanel();
    virtual QWidget* widget() = 0;
    virtual bool DataLoaded() const = 0;
    virtual void LoadData() = 0;
    // Writes the panel's data; false when the save failed (the whole save is then undone).
    virtual bool SaveData() = 0;
    virtual void ClearData() = 0;
    virtual bool DataHasChanged() = 0;
    virtual bool ValidData() = 0;
};

class PLATFORM_EXPORT HostedWindow {
public:
    virtual ~HostedWindow();
    virtual QWidget* widget() = 0;
    virtual int ID() const = 0;
    virtual void SetID(int id) = 0;
    virtual int ModuleID() const = 0;
    virtual QString TableName() const = 0;
    virtual QString PrimaryKey() const = 0;
    virtual QList<HostedPanel*> Panels() = 0;
    virtual void ShowPanelByName(const QString& name) = 0;
    // Clears the window for a new record (the host's "save and new").
    virtual void ClearForNew() = 0;
};

}  // namespace corvane
