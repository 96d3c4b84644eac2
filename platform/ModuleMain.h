#pragma once
// The host contract of a module's entry object (clsMain).
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "CartaPorteText.h"
#include "IssuedFiles.h"
#include "Variant.h"

class QWidget;

namespace corvane {

class CorvaneLib;

// What the host asks of a module's bringing of its stamped records to their files at a start
// (ModuleMain::BringStampedToFiles), and what the module says back.
struct StampedRun {
    // The strength of the proof the start brings them by: what a module recorded done at another
    // strength is done again.
    int level = 0;
    // Set by the module when it left some for the next start (the user cancelled its progress, or
    // another process kept the database): the host then leaves the whole work due.
    bool left = false;
    // What the module read of the registered files it compared, by their rows in the host's
    // list, each proved its row's file by the hash the row kept: the host's part of the work
    // takes it rather than read each file again.
    QHash<int32_t, StatedFile> read;
};

class PLATFORM_EXPORT ModuleMain : public Object {
public:
    ~ModuleMain() override;

    Variant Bookmark;
    // The window that opened the module; none once it has closed.
    QPointer<QWidget> frmNucleus;
    int ModuleID = 0;

    virtual void SetCorvaneLib(CorvaneLib* engine) = 0;
    virtual QString PrimaryKey() const = 0;
    virtual QString TableName() const = 0;
    virtual QString QuerySummary() const = 0;
    virtual void SetAllIDs(const QString& ids) = 0;
    virtual void SetConnectionStr(const QString& text) = 0;
    virtual void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) = 0;
    virtual int MustRefreshList() const = 0;
    virtual void SetMustRefreshList(int value) = 0;
    virtual int16_t NbrFormsOpened() const = 0;
    virtual void ExecuteFunction(const QString& functionName) = 0;
    virtual void OpenNewFormBasedOn(int ID) = 0;
    virtual QString DLLVersion() const = 0;
    virtual bool BCLClosed() = 0;
    virtual void SetOpenFromExternalModule(bool value) = 0;
    virtual Variant AllowDeleteRecords() = 0;
    virtual intptr_t GetPanelPane() = 0;
    virtual void LoadPaneData(int ID, const QString& sID) = 0;
    virtual int GetPanelHeight() = 0;
    virtual QString AffectDB(int16_t i) = 0;

    // Members only some modules offer; the defaults answer as a module without them.
    virtual Variant GetFunction(const QString& /*functionName*/, int32_t /*documentId*/) { return Variant(); }
    virtual void MigracionDatosv1() {}
    virtual void MigracionDatosv2() {}
    // At the start that brings a database's stamped CFDIs to what their files state (once for
    // each strength of that check, whichever version wrote the database), before the host proves
    // the files: the module's records of a CFDI registered from its file are made to state that
    // file, as the module now makes them of it; what it could not bring, or finds stating
    // otherwise than what was stamped, comes back one note each. A long run shows its progress
    // itself, before the host's window; one it ends short sets `run.left`.
    virtual QList<IssuedNote> BringStampedToFiles(StampedRun& /*run*/) { return {}; }
    // A property read by name after a modal OpenForm (the record the window ended on,
    // such as "ProductID" or "UbicacionID"); Empty when the module has no such property.
    virtual Variant Property(const QString& /*name*/) const { return Variant(); }
    // A property written by name before OpenForm (such as "UbicacionNombre"); a module
    // without such a property ignores it.
    virtual void SetProperty(const QString& /*name*/, const Variant& /*value*/) {}
};

}  // namespace corvane
