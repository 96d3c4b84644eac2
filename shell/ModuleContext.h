#pragma once
// What one plug-in keeps for itself: the engine the host handed its clsMain, the
// module's constants and library-wide values, its loaded windows and the result of
// its catalogue picker. Each plug-in's clsMain creates one and hands it to the shared
// code (panels, helpers, address editor), so that two plug-ins loaded into one
// process never share any of it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "CorvaneLib.h"

namespace transport {

class frmCatalogo;
class frmPanel;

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

// The module constants (table, key, views, captions).
struct ModuleConstants {
    QString tableName;
    QString primaryKey;
    QString querySummary;
    QString queryPrint;
    QString moduleName;
    QString newCaption;
    QString captionPrefix;
};

// What the catalogue picker returns; it outlives the picker window.
struct CatalogoResult {
    QString Codigo;
    QString Nombre;
    bool Cancelled = true;
};

class ModuleContext : public corvane::Object {
public:
    // title: the module's title ("Transport"), which keys its translations and layout.
    explicit ModuleContext(const QString& title) : Title(title) {}
    ModuleContext(const ModuleContext&) = delete;
    ModuleContext& operator=(const ModuleContext&) = delete;

    const QString Title;

    // The engine; a module whose clsMain was never given one fails the call (error 91).
    corvane::CorvaneLib* Engine() const;
    bool HasEngine() const { return engine_ != nullptr; }
    void SetEngine(corvane::CorvaneLib* engine) { engine_ = engine; }
    // The engine's data layer; fails as Engine() does.
    corvane::DataLayer& Data() const;

    // In-use marks of the module's table: UserID names the user and UserSessionID the
    // host session that holds the mark, so one user's two sessions are told apart. A mark
    // without a session (from an engine that tells none apart) is the user's own.
    // Releases record id's mark when this session holds it.
    void ReleaseRecordMark(int32_t id) const;
    // Releases every mark this session holds (the module's first window: none can be in use).
    void ReleaseSessionMarks() const;

    ModuleConstants constants;
    QString allIDs;
    QString connectionStr;
    int mustRefreshList = 0;
    // Set by a window's close; read by clsMain.BCLClosed.
    bool closed = false;
    // Whether the label-translation controls are shown.
    bool labelsShown = false;
    LoadedForms forms;
    CatalogoResult catalogo;
    QPointer<frmCatalogo> picker;
    QPointer<frmPanel> pane;

private:
    corvane::CorvaneLib* engine_ = nullptr;
};

// The error a call gets when an object it needs is missing (no engine, no window).
[[noreturn]] void ThrowObjectNotSet();

// A plug-in's context by the plug-in's name ("Transport"), for shared code built
// without one handed in; the plug-in registers it as "<name>.ModuleContext". Fails
// (error 429) when that plug-in is not there.
ModuleContext& ContextOfModule(const QString& module);

}  // namespace transport
