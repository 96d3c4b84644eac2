#pragma once
// The host's engine as the modules see it: data, lookups, user context, form
// binding, window/ribbon/panel services, commands on a window and translations.
// The host implements it; modules hold it through the pointer handed to clsMain.
#include <QList>
#include <QPointer>
#include <functional>
#include <QWidget>
#include <QString>
#include <QVariantList>

#include "DataLayer.h"
#include "Variant.h"

class QComboBox;
class QWidget;

namespace corvane {

class CommandBars;
using Controls = QList<QWidget*>;

// A text box that shows a code's text and keeps the code itself in its "Tag" (a key
// box) carries this dynamic property set to true: emptying the box empties the code.
inline constexpr const char* kKeyBoxProperty = "KeyBox";

class PLATFORM_EXPORT CorvaneLib {
public:
    virtual ~CorvaneLib();

    // --- Data
    virtual DataLayer* dataLayer() = 0;

    // --- Lookups
    // The column of the first matching row; Null when no row matches.
    virtual Variant Dlookup(const QString& column, const QString& table, const QString& condition,
                            const Params& params = {});
    // As Dlookup, but 0 when no row matches or the column is Null.
    virtual Variant DlookupValue(const QString& column, const QString& table, const QString& condition,
                                 const Params& params = {});
    // Null, Empty and empty text become 0; anything else comes back as it is ("01000" stays text).
    virtual Variant getValue(const Variant& value);
    // What getValue does, for code that holds no engine.
    static Variant ZeroForNull(const Variant& value);
    // The n-th piece (1-based) of text split by separator; empty text past the end.
    virtual QString GetValueString(const QString& text, int n, const QString& separator);
    virtual Variant getModuleParameter(int moduleId, const QString& key);
    virtual QString GetModuleConnectionString(int moduleId);
    virtual QString GetModuleDLLName(int moduleId);
    virtual Variant GetDefaultvalue(const QString& key);
    virtual void saveDefaultvalue(const QString& key, const Variant& value);
    // The exchange rate of a currency at a moment (the latest one stored on or before it);
    // 0 when none is known.
    virtual Variant getcurrencyRate(int currencyId, const QDateTime& when);

    // --- Context
    virtual int UserID() const = 0;
    // The running host session, which in-use marks carry beside the user (one user may
    // run the host twice); 0 for an engine that tells no sessions apart.
    virtual int SessionID() const { return 0; }
    virtual int GroupID() const = 0;
    virtual int OwnedBusinessEntityID() const = 0;
    virtual int ProductID() const = 0;
    virtual int ActiveModuleID() const = 0;
    virtual QString SoftwareVersion() const = 0;

    // --- Form binding (controls carry the column in the dynamic property "DataField")
    virtual QString FillDataForm(const Controls& controls, Recordset& rs);
    virtual QString GetValuesForm(const Controls& controls);
    virtual void SaveDataUC(const Controls& controls, Recordset& rs);
    // Empties the controls; a key box (kKeyBoxProperty) loses its code with its text.
    virtual void ClearData(const Controls& controls);
    virtual void LockAllFields(const Controls& controls);
    virtual void UnlockAllFields(const Controls& controls);
    virtual void LoadMultilingual(QWidget* panel, const QString& title, const QString& section, const Controls& controls);
    virtual void SetCboItemValue(QComboBox* combo, const QString& text);
    virtual void SetCboListIndexBasedOnItemData(QComboBox* combo, const Variant& value);
    virtual void SetComboItemValueBasedOnText(QComboBox* combo);

    // --- Window, ribbon and panels
    // The document window the engine works for, set by the window's load (and again when
    // the user comes back to it); none once that window has closed.
    virtual void setFrm(QWidget* window);
    virtual QWidget* Frm() const;
    // The host's main window, which the engine's dialogs open over when no document
    // window is shown.
    void SetMainWindow(QWidget* window);
    // What a dialog of the engine opens over: the document window while it is shown,
    // else the host's main window (none in a host without one).
    QWidget* DialogOwner() const;
    virtual void TranslateCmd(CommandBars* bars, int mode);
    virtual void SetModulePermissions(QWidget* window);
    virtual bool VerifyRecordUsage(QWidget* window);
    virtual void LoadRibbon(CommandBars* bars, int moduleId, QVariantList& tabs, QVariantList& groups,
                            QVariantList& controls, QVariantList& menus);
    virtual void RefreshRibbon(CommandBars* bars, const QString& a, int moduleId, const QString& b, QVariantList& tabs);
    virtual void LoadLayoutCommandBars(CommandBars* bars, const QString& title);
    virtual void SaveLayoutCommandBars(CommandBars* bars, const QString& title);
    virtual void CommandBarsCustomization(CommandBars* bars, const Variant& options);
    virtual void RibbonEditGroup(CommandBars* bars);
    virtual Variant RibbonMenusEditGroup() const { return Variant(); }
    virtual void ShowPanel(QWidget* window, const QString& panelName);
    virtual void ShowPanelTab(QWidget* window, int tab);
    virtual void SetSkinFramework(QWidget* window);
    virtual void AddBCLToCollection(int moduleId, int id, const QString& libraryName, QWidget* window);
    virtual void RemoveBCLFromCollection(QWidget* window);
    virtual void ArrangeDBNewDLLVersion(int productId, const QString& fileName, const QString& dllVersion);
    virtual void TriggerNucleusForm(QWidget* window, QWidget* nucleus);
    // 0 keeps the window open, 1 saves and closes, any other value closes unsaved.
    virtual int exitform(QWidget* window);

    // --- Commands on a window
    // Saving a window is the host's: every loaded panel in one transaction. False when
    // the save failed; the record and the window are then as they were before.
    virtual bool Save(QWidget* window) = 0;
    // Closes the window only when the save went through.
    virtual bool SaveAndClose(QWidget* window) = 0;
    // Clears the window for a new record only when the save went through.
    virtual bool SaveAndNew(QWidget* window) = 0;
    // Deleting is the host's too: under its record marks and versions, in one transaction.
    virtual void Delete(QWidget* window) = 0;
    virtual QString PrintDoc(QWidget* window, int mode);
    virtual void NewInstanceOfThisModule(QWidget* window);

    // --- Translations
    virtual void MultilingualLoadLabelControls(const QString& title, QWidget* panel);
    virtual void MultilingualSaveLabelControls(const QString& title, QWidget* panel);
    virtual void MultilingualHideLabelControls(QWidget* panel);
    virtual void ShowMultilingualForm(QWidget* window, const QString& title, const QString& extra);

    // --- Panels of a document window by their Tag (the window's ribbon update)
    virtual QWidget* GetPanel(QWidget* window, int tag);

    // --- File dialogs
    // The path of a file the user picks to open, empty text when cancelled. The filter
    // is written "Caption (*.ext)|*.ext". Without interactive boxes (tests, batch runs)
    // no dialog opens and the answer is empty text.
    virtual QString CmdlgShowOpen(const QString& title, const QString& initialDir, const QString& filter);
    // The file dialog's filters for such a list: each caption's name with the patterns
    // written after it ("MS Excel (*.xls; *xlsx)|*.xls; *.xlsx" gives
    // "MS Excel (*.xls *.xlsx)"), since the dialog filters by what the caption shows.
    static QStringList FileDialogFilters(const QString& filter);

    // --- Names of people (the contact a transport figure creates)
    // One part of a full name written the Mexican way: "FirstName" (the given names),
    // "LastNameFather" or "LastNameMother" (the two surnames). With three words or more
    // the last two are the surnames; two words are a given name and the father's surname;
    // one word is a given name. Any other part name gives empty text.
    virtual QString GetContactPartName(const QString& part, const QString& name);

    // --- Products and units (the goods dialog)
    // How many base units of a product one unit of another name holds (the factor that
    // turns one base unit into that unit): 1 for the base unit itself, the product's own
    // conversion when the host has one, 0 when it knows none.
    virtual double GetCoefConversion(int productId, const QString& baseUnit, const QString& unit);
    // Empties the combo and adds one entry per row of the table (or view) that meets the
    // criteria, in the order of orderColumn, showing textColumn with idColumn as item
    // data (none when idColumn is empty). The names must be plain names; the criteria
    // text is the caller's own SQL, never outside text.
    virtual void FillComboFromTable(QComboBox* combo, const QString& table, const QString& textColumn,
                                    const QString& idColumn, const QString& orderColumn,
                                    const QString& criteria = QString());

    // --- Checks and shell services of the document panels
    // False when the control holds no valid choice (a combo with nothing selected, an
    // empty text box, or a code box whose "Tag" holds no code); the user is told with
    // message and title. A control that its own panel does not show passes.
    virtual bool CheckValidationObject(QWidget* control, const QString& message, const QString& title);
    // Opens a file with the program the desktop associates with it (verb "open"). When
    // the system has no such program, a text file (the XML preview, a CFDI) is shown in
    // a window of the program instead, so the user always sees it.
    virtual void RunShellExecute(const QString& verb, const QString& file, const QString& parameters,
                                 const QString& directory, int showMode);

protected:
    // Hands the file to the desktop's program for it; false when none took it. When that is
    // known only later, `lateFailure` runs then (OpenWithDesktop).
    virtual bool OpenWithAssociatedProgram(const QString& file, const std::function<void()>& lateFailure);

private:
    // Guarded: a closed document window is deleted, and a dialog must never be given a
    // deleted parent.
    QPointer<QWidget> frm_;
    QPointer<QWidget> mainWindow_;
};

}  // namespace corvane
