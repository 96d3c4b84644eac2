/*
 * The engine's shared services for hosted windows, all reading and writing through dataLayer():
 * lookups, module parameters, currency rates and default values; binding form boxes to recordset
 * fields by each box's "DataField" property; locking boxes; filling and matching combo boxes;
 * showing panels; the close-time question; opening files; splitting names; unit factors; and
 * file-dialog filters. In binding, FillDataForm puts each stored value into its box and holds it
 * with HoldStored, and SaveDataUC later writes every bound field back through StoredUnlessChanged
 * against what was held. GetValuesForm turns the bound boxes into one text. A save takes
 * MarkBeforeSave first, so that RestoreAfterFailedSave can put the window's identity, caption and
 * panels back.
 */
#include "CorvaneLib.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

#include "BoxService.h"
#include "EditedBox.h"
#include "FileDialogs.h"
#include "HostedWindow.h"
#include "ModuleMain.h"
#include "RowRules.h"
#include "StoredBoxes.h"
#include "TextFileViewer.h"
#include "TextSearch.h"
#include "UnboundGrid.h"

namespace corvane {

CorvaneLib::~CorvaneLib() = default;

void CorvaneLib::setFrm(QWidget* window) { frm_ = window; }
QWidget* CorvaneLib::Frm() const { return frm_.data(); }
void CorvaneLib::SetMainWindow(QWidget* window) { mainWindow_ = window; }

// The form while it is shown, otherwise the main window; null when neither is set.
QWidget* CorvaneLib::DialogOwner() const {
    if (frm_ && frm_->isVisible()) return frm_.data();
    return mainWindow_.data();
}
HostedPanel::~HostedPanel() = default;
// Empty when the panel has no widget.
QString HostedPanel::Name() { return widget() ? widget()->objectName() : QString(); }
// -1 without a widget; a widget without a "Tag" property gives 0, since an invalid QVariant
// converts to 0.
int HostedPanel::Tag() { return widget() ? widget()->property("Tag").toInt() : -1; }
HostedWindow::~HostedWindow() = default;

// A null panel still adds an invalid QVariant, so that mark i always belongs to panel i of
// Panels() when RestoreAfterFailedSave walks them side by side.
SaveMark HostedWindow::MarkBeforeSave() {
    SaveMark m;
    m.ID = ID;
    m.CopyOfID = CopyOfID;
    if (QWidget* w = widget()) m.caption = w->windowTitle();
    for (HostedPanel* p : Panels()) m.panels << (p ? p->MarkBeforeSave() : QVariant());
    return m;
}

// An unsaved window (ID 0 or below) or a table without a versioned key is written with no
// transaction and no version check. Otherwise the row is claimed against the version this window
// holds, inside one transaction with the write.
bool HostedWindow::WriteAsWindow(DataLayer& dl, const std::function<bool()>& write) {
    if (ID <= 0 || RowRules::VersionedKey(TableName).isEmpty()) return write();
    TransactionScope tx(dl);
    const qint64 version = ClaimRow(dl, TableName, ID, HeldVersion());
    if (!write()) return false;  // the scope rolls back
    tx.Commit();
    // The new version is held only after the commit, so a failed write keeps the old one for the
    // next attempt.
    HoldVersion(version);
    return true;
}

void HostedWindow::RestoreAfterFailedSave(const SaveMark& m) {
    ID = m.ID;
    CopyOfID = m.CopyOfID;
    if (QWidget* w = widget()) w->setWindowTitle(m.caption);
    const QList<HostedPanel*> panels = Panels();
    // Bounded by both counts: if the panel list changed length since the mark, only the panels
    // both share are restored, and null panels are skipped.
    for (int i = 0; i < panels.size() && i < m.panels.size(); ++i)
        if (panels[i]) panels[i]->RestoreAfterFailedSave(m.panels[i]);
}
ModuleMain::~ModuleMain() = default;

// ---------------------------------------------------------------- lookups

Variant CorvaneLib::Dlookup(const QString& column, const QString& table, const QString& condition, const Params& params) {
    return dataLayer()->Dlookup(column, table, condition, params);
}

Variant CorvaneLib::DlookupValue(const QString& column, const QString& table, const QString& condition,
                                 const Params& params) {
    // Unlike Dlookup, a missing row or a null or empty result comes back as the integer 0.
    const Variant v = dataLayer()->Dlookup(column, table, condition, params);
    if (v.isNull() || v.isEmpty()) return Variant(int32_t(0));
    return v;
}

Variant CorvaneLib::getValue(const Variant& value) { return ZeroForNull(value); }

Variant CorvaneLib::ZeroForNull(const Variant& value) {
    // Also maps an empty string to 0: "" gives 0, while "abc" or 0.5 come back unchanged.
    if (value.isNull() || value.isEmpty()) return Variant(int32_t(0));
    if (value.type() == VarType::String && value.toString().isEmpty()) return Variant(int32_t(0));
    return value;
}

// n counts from 1: "a|b|c" with n 2 and "|" gives "b"; n 0 or 4 gives an empty string.
QString CorvaneLib::GetValueString(const QString& text, int n, const QString& separator) {
    const QStringList pieces = text.split(separator);
    return n >= 1 && n <= pieces.size() ? pieces[n - 1] : QString();
}

Variant CorvaneLib::getModuleParameter(int moduleId, const QString& key) {
    // Ordering by ModuleParameterID makes the lowest-numbered row the first one when a key appears
    // more than once.
    return dataLayer()->ExecuteScalar(
        "SELECT Value FROM engModuleParameter WHERE ModuleID=? AND ParameterKey=? ORDER BY ModuleParameterID",
        {Variant(int32_t(moduleId)), Variant(key)});
}

Variant CorvaneLib::getcurrencyRate(int currencyId, const QDateTime& when) {
    // The latest rate dated on or before the given moment; with no such rate the result is 0.0.
    const Variant rate = dataLayer()->ExecuteScalar(
        "SELECT Rate FROM engCurrencyRate WHERE CurrencyID=? AND RateDate<=? ORDER BY RateDate DESC",
        {Variant(int32_t(currencyId)), Variant(DateToSql(when))});
    return rate.isNull() || rate.isEmpty() ? Variant(0.0) : rate;
}

// The module id plays no part: every module gets the same database path.
QString CorvaneLib::GetModuleConnectionString(int) { return "Data Source=" + dataLayer()->path(); }

QString CorvaneLib::GetModuleDLLName(int moduleId) {
    return dataLayer()->Dlookup("DLL", "engModule", "ModuleID=?", {Variant(int32_t(moduleId))}).text();
}

Variant CorvaneLib::GetDefaultvalue(const QString& key) {
    // The user's own value wins over the company's.
    const Variant v = dataLayer()->ExecuteScalar(
        "SELECT DefaultValue FROM engDefaultValue WHERE DefaultKey=? AND OwnedBusinessEntityID=? "
        "AND (UserID=? OR UserID is Null) ORDER BY UserID DESC",
        {Variant(key), Variant(int32_t(OwnedBusinessEntityID())), Variant(int32_t(UserID()))});
    // No row, or a null value, gives an empty string rather than 0.
    if (v.isNull() || v.isEmpty()) return Variant(QString());
    return v;
}

// Writes only the company-wide row (UserID null), never a user's own, so a user row read by
// GetDefaultvalue still wins over what is saved here.
void CorvaneLib::saveDefaultvalue(const QString& key, const Variant& value) {
    const Params where{Variant(key), Variant(int32_t(OwnedBusinessEntityID()))};
    const Variant id = dataLayer()->ExecuteScalar(
        "SELECT DefaultValueID FROM engDefaultValue WHERE DefaultKey=? AND OwnedBusinessEntityID=? AND UserID is Null",
        where);
    // A null or empty value is stored as NULL; anything else as its text.
    const Variant text = value.isNull() || value.isEmpty() ? Variant::Null() : Variant(value.text());
    // With no company-wide row yet a new one is inserted, its UserID left unset so that it is the
    // company-wide row next time.
    if (id.isNull())
        dataLayer()->ExecuteNonQuery(
            "INSERT INTO engDefaultValue (DefaultKey, OwnedBusinessEntityID, DefaultValue) VALUES (?, ?, ?)",
            {where[0], where[1], text});
    else
        dataLayer()->ExecuteNonQuery("UPDATE engDefaultValue SET DefaultValue=? WHERE DefaultValueID=?", {text, id});
}

// ---------------------------------------------------------------- form binding

namespace {

// Boxes without a "DataField" property give an empty name, and every binding loop skips them.
QString dataField(QWidget* w) { return w ? w->property("DataField").toString() : QString(); }

// Empty text reads as Null. A combo gives its current item's data when it has any, else its typed
// text; a date box with no valid date gives Null. Any other widget type gives a default Variant.
Variant controlValue(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().isEmpty() ? Variant::Null() : Variant(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText().isEmpty() ? Variant::Null() : Variant(e->toPlainText());
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText().isEmpty() ? Variant::Null() : Variant(e->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // At index -1 currentData() is invalid, so the check falls through to the text an editable
        // combo may hold.
        if (c->currentIndex() >= 0 && c->currentData().isValid()) return Variant::fromQVariant(c->currentData());
        const QString t = c->currentText();
        return t.isEmpty() ? Variant::Null() : Variant(t);
    }
    if (auto* b = qobject_cast<QCheckBox*>(w)) return Variant(b->isChecked());
    if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        const QDateTime when = BoxDateTime(d);
        return when.isValid() ? Variant(when) : Variant::Null();
    }
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) return Variant(s->value());
    if (auto* s = qobject_cast<QSpinBox*>(w)) return Variant(int32_t(s->value()));
    return Variant();
}

// Compared as numbers only when both sides are numeric and non-empty, so 5 and 5.0 match;
// otherwise their texts must be equal.
bool sameValue(const QVariant& a, const Variant& b) {
    const Variant va = Variant::fromQVariant(a);
    if (va.isNumeric() && b.isNumeric() && !va.isEmpty() && !b.isEmpty()) return va.toDouble() == b.toDouble();
    return va.text() == b.text();
}

// The inverse of controlValue. A combo is matched by item data first and, only when nothing
// matched and the value is not null, by text. A check box is checked only for a non-null,
// non-empty true value; spin boxes show 0 for Null. Other widget types are left as they are.
void setControlValue(QWidget* w, const Variant& v, CorvaneLib& engine) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) { e->setText(v.text()); return; }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) { e->setPlainText(v.text()); return; }
    if (auto* e = qobject_cast<QTextEdit*>(w)) { e->setPlainText(v.text()); return; }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        engine.SetCboListIndexBasedOnItemData(c, v);
        if (c->currentIndex() < 0 && !v.isNull()) engine.SetCboItemValue(c, v.text());
        return;
    }
    if (auto* b = qobject_cast<QCheckBox*>(w)) { b->setChecked(!v.isNull() && !v.isEmpty() && v.toBool()); return; }
    if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        ShowDateTime(d, v.isNull() || v.isEmpty() ? QDateTime() : v.toDate());
        return;
    }
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) { s->setValue(v.isNull() ? 0 : v.toDouble()); return; }
    if (auto* s = qobject_cast<QSpinBox*>(w)) { s->setValue(v.isNull() ? 0 : v.toLong()); return; }
}

}  // namespace

// One "Field=value" pair per bound box, in the order of controls, joined by "|": a "Name" box
// showing "Ana" gives "Name=Ana".
QString CorvaneLib::GetValuesForm(const Controls& controls) {
    QStringList parts;
    for (QWidget* w : controls) {
        const QString f = dataField(w);
        if (f.isEmpty()) continue;
        parts << f + "=" + controlValue(w).text();
    }
    return parts.join('|');
}

// Boxes bound to fields the recordset lacks are left untouched. The result is the GetValuesForm
// text of the boxes as filled.
QString CorvaneLib::FillDataForm(const Controls& controls, Recordset& rs) {
    for (QWidget* w : controls) {
        const QString f = dataField(w);
        if (f.isEmpty() || !rs.HasField(f)) continue;
        // Eof means there is no current record to show.
        if (rs.Eof()) {
            // A new record: the box's default (today's date and time, a list's first entry) is
            // its value, a date box's whole though it shows the day.
            if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
                HoldStored(date, Variant(date->dateTime()));
            } else {
                setControlValue(w, Variant::Null(), *this);
                // With nothing held, the box's later value is written as it stands.
                ForgetStored(w);
            }
            continue;
        }
        const Variant stored = rs.Fields(f).Value();
        setControlValue(w, stored, *this);
        // What the box shows of it (a date to the day, a default for nothing stored) is no edit.
        HoldStored(w, stored);
    }
    return GetValuesForm(controls);
}

void CorvaneLib::SaveDataUC(const Controls& controls, Recordset& rs) {
    for (QWidget* w : controls) {
        const QString f = dataField(w);
        if (f.isEmpty() || !rs.HasField(f)) continue;
        // Each bound field takes the box's value through StoredUnlessChanged, checked against what
        // FillDataForm held for that box.
        rs.Fields(f).SetValue(StoredUnlessChanged(w, controlValue(w)));
    }
}

// Date boxes are not cleared; combos lose their selection and, when editable, their typed text.
void CorvaneLib::ClearData(const Controls& controls) {
    for (QWidget* w : controls) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A code left behind an empty box would still be written back as the box's value.
            if (e->property(kKeyBoxProperty).toBool()) e->setProperty("Tag", QString());
            e->clear();
        }
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->clear();
        else if (auto* e = qobject_cast<QTextEdit*>(w)) e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w)) { c->setCurrentIndex(-1); if (c->isEditable()) c->setEditText(QString()); }
        else if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(false);
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) s->setValue(0);
        else if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(0);
    }
}

// A grid keeps its rows readable and its double-click (the item's dialog opens locked);
// it takes no edit, new row or removal.
static void setGridLocked(UnboundGrid* grid, bool locked) {
    // All three permissions follow the one flag, so unlocking gives back edit, new row and removal
    // together.
    grid->SetAllowEdit(!locked);
    grid->SetAllowAddNew(!locked);
    grid->SetAllowDelete(!locked);
}

// A locked text box stays readable and selectable, but looks read-only (grey, as a
// disabled control does); unlocked, it takes back the colours it had.
static void setTextLocked(QWidget* box, bool locked) {
    static const char* const kColoursBeforeLock = "ColoursBeforeLock";
    // The palette is saved only on the first lock, so locking twice keeps the real colours instead
    // of the grey.
    const QVariant before = box->property(kColoursBeforeLock);
    if (locked) {
        if (!before.isValid()) box->setProperty(kColoursBeforeLock, QVariant::fromValue(box->palette()));
        QPalette p = box->palette();
        // Only the Base colour changes; text and selection colours stay.
        p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        box->setPalette(p);
    } else if (before.isValid()) {
        box->setPalette(before.value<QPalette>());
        box->setProperty(kColoursBeforeLock, QVariant());
    }
}

// Locking makes a grid and a text box read-only and disables any other control;
// unlocking undoes that and enables every control.
static void setFieldLocked(QWidget* w, bool locked) {
    if (!w) return;
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    auto* rich = qobject_cast<QTextEdit*>(w);
    if (auto* g = qobject_cast<UnboundGrid*>(w)) setGridLocked(g, locked);
    else if (line || plain || rich) {
        if (line) line->setReadOnly(locked);
        if (plain) plain->setReadOnly(locked);
        if (rich) rich->setReadOnly(locked);
        setTextLocked(w, locked);
    } else if (locked) {
        w->setEnabled(false);
    }
    // Unlocking enables every control, including one that was disabled before it was locked.
    if (!locked) w->setEnabled(true);
}

void CorvaneLib::LockAllFields(const Controls& controls) {
    for (QWidget* w : controls) setFieldLocked(w, true);
}

void CorvaneLib::UnlockAllFields(const Controls& controls) {
    for (QWidget* w : controls) setFieldLocked(w, false);
}

void CorvaneLib::LoadMultilingual(QWidget*, const QString&, const QString&, const Controls&) {}

void CorvaneLib::SetCboItemValue(QComboBox* combo, const QString& text) {
    if (!combo) return;
    // Qt::MatchFixedString finds an exact match, letter case aside. Without one an editable combo
    // shows the text, and any other loses its selection.
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i >= 0) combo->setCurrentIndex(i);
    else if (combo->isEditable()) combo->setEditText(text);
    else combo->setCurrentIndex(-1);
}

void CorvaneLib::SetCboListIndexBasedOnItemData(QComboBox* combo, const Variant& value) {
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        // A null or empty value never matches, so it always ends at index -1; otherwise the first
        // entry with matching data wins.
        if (!value.isNull() && !value.isEmpty() && sameValue(combo->itemData(i), value)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

void CorvaneLib::SetComboItemValueBasedOnText(QComboBox* combo) {
    if (!combo) return;
    // The first entry that reads as the typed text, accents and letter case aside.
    const QString typed = TextSearch::Fold(combo->currentText());
    // With no match the current index stays as it was.
    for (int i = 0; i < combo->count(); ++i)
        if (TextSearch::Fold(combo->itemText(i)) == typed) {
            combo->setCurrentIndex(i);
            return;
        }
}

// ---------------------------------------------------------------- window, ribbon and panels

void CorvaneLib::TranslateCmd(CommandBars*, int) {}
void CorvaneLib::SetModulePermissions(QWidget*) {}
bool CorvaneLib::VerifyRecordUsage(QWidget*) { return true; }
void CorvaneLib::LoadRibbon(CommandBars*, int, QVariantList&, QVariantList&, QVariantList&, QVariantList&) {}
void CorvaneLib::RefreshRibbon(CommandBars*, const QString&, int, const QString&, QVariantList&) {}
void CorvaneLib::LoadLayoutCommandBars(CommandBars*, const QString&) {}
void CorvaneLib::SaveLayoutCommandBars(CommandBars*, const QString&) {}
void CorvaneLib::CommandBarsCustomization(CommandBars*, const Variant&) {}
void CorvaneLib::RibbonEditGroup(CommandBars*) {}

namespace {

// Brings one panel into view, hides the others and loads it on its first showing.
void showOnly(HostedWindow* w, HostedPanel* target) {
    // Panels without a widget are skipped when hiding. The data loads only while DataLoaded() is
    // false, and PanelShown is told after loading.
    if (!w || !target) return;
    for (HostedPanel* p : w->Panels())
        if (p != target && p->widget()) p->widget()->hide();
    if (QWidget* tw = target->widget()) {
        tw->show();
        tw->raise();
    }
    if (!target->DataLoaded()) target->LoadData();
    w->PanelShown(target);
}

}  // namespace

void CorvaneLib::ShowPanel(QWidget* window, const QString& panelName) {
    // A window that is not a HostedWindow is ignored.
    auto* w = dynamic_cast<HostedWindow*>(window);
    if (!w) return;
    for (HostedPanel* p : w->Panels())
        if (p->Name().compare(panelName, Qt::CaseInsensitive) == 0) return showOnly(w, p);
}

void CorvaneLib::ShowPanelTab(QWidget* window, int tab) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    if (!w) return;
    for (HostedPanel* p : w->Panels())
        if (p->Tag() == tab) return showOnly(w, p);
}

QWidget* CorvaneLib::GetPanel(QWidget* window, int tag) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    if (!w) return nullptr;
    for (HostedPanel* p : w->Panels())
        if (p->Tag() == tag) return p->widget();
    return nullptr;
}
void CorvaneLib::SetSkinFramework(QWidget*) {}
void CorvaneLib::AddBCLToCollection(int, int, const QString&, QWidget*) {}
void CorvaneLib::RemoveBCLFromCollection(QWidget*) {}
void CorvaneLib::ArrangeDBNewDLLVersion(int, const QString&, const QString&) {}
void CorvaneLib::TriggerNucleusForm(QWidget*, QWidget*) {}

// Returns 1 to save and close, 2 to close without saving, and 0 to keep the window open. Without a
// HostedWindow, only a grid edit that could not be committed counts as a change.
int CorvaneLib::exitform(QWidget* window) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    bool changed = false;
    // The box being edited is left first, as closing moves the focus out of it only after
    // this question: what it takes is a change to ask about; a text it refuses keeps the
    // window open, the box saying why.
    if (!TakeEditedBox(window)) return 0;
    // What is typed in a grid and not yet committed counts as a change, and the save
    // that a "Sí" runs must store it; a typed cell the grid could not take is a change
    // not yet stored.
    if (!CommitGridEdits(window)) changed = true;
    if (w)
        for (HostedPanel* p : w->Panels())
            if (p->DataLoaded() && p->DataHasChanged()) changed = true;
    if (!changed) return 2;
    // Cancel, or any answer other than Yes or No, gives 0.
    const int answer = Boxes::MsgBox("¿Desea guardar los cambios?", vb::YesNoCancel | vb::Question, "Guardar");
    if (answer == vb::Yes) return 1;
    if (answer == vb::No) return 2;
    return 0;
}

// ---------------------------------------------------------------- commands on a window

QString CorvaneLib::PrintDoc(QWidget*, int) { return QString(); }
void CorvaneLib::NewInstanceOfThisModule(QWidget*) {}

// ---------------------------------------------------------------- translations

void CorvaneLib::MultilingualLoadLabelControls(const QString&, QWidget*) {}
void CorvaneLib::MultilingualSaveLabelControls(const QString&, QWidget*) {}
void CorvaneLib::MultilingualHideLabelControls(QWidget*) {}
void CorvaneLib::ShowMultilingualForm(QWidget*, const QString&, const QString&) {}

// ---------------------------------------------------------------- checks and shell services

bool CorvaneLib::CheckValidationObject(QWidget* control, const QString& message, const QString& title) {
    // A null control passes. The nearest HostedPanel above the control, else its top window,
    // decides visibility, so a control hidden inside it (on a panel not shown, say) passes
    // unchecked.
    if (!control) return true;
    QWidget* panel = control->window();
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
        if (dynamic_cast<HostedPanel*>(p)) {
            panel = p;
            break;
        }
    // panel equals control only when the control is its own window.
    if (panel != control && !control->isVisibleTo(panel)) return true;
    bool ok = true;
    // A combo needs a selected entry. A line edit needs non-blank text and, when it carries a
    // "Tag" property, a tag that is neither empty nor "0". Any other widget type passes.
    if (auto* c = qobject_cast<QComboBox*>(control)) ok = c->currentIndex() >= 0;
    else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        ok = !e->text().trimmed().isEmpty();
        const QVariant tag = e->property("Tag");
        if (ok && tag.isValid()) ok = !tag.toString().isEmpty() && tag.toString() != QLatin1String("0");
    }
    if (ok) return true;
    Boxes::MsgBox(message, vb::Information, title);
    control->setFocus();
    return false;
}


void CorvaneLib::RunShellExecute(const QString& verb, const QString& file, const QString&, const QString&, int) {
    // Any verb other than "open", in any letter case, is ignored.
    if (verb.compare("open", Qt::CaseInsensitive) != 0) return;
    // Without a QApplication there are no windows, so the file is opened with no fallback.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        OpenWithAssociatedProgram(file, {});
        return;
    }
    // The owner as it is now: a late failure may come after this window or engine is gone.
    const QPointer<QWidget> owner = DialogOwner();
    const auto showHere = [file, owner] { ShowTextFile(file, owner.data()); };
    // The text viewer is shown both when opening fails at once and when it fails later through the
    // callback.
    if (!OpenWithAssociatedProgram(file, showHere)) showHere();
}

bool CorvaneLib::OpenWithAssociatedProgram(const QString& file, const std::function<void()>& lateFailure) {
    return OpenWithDesktop(file, lateFailure);
}

// ---------------------------------------------------------------- names of people

QString CorvaneLib::GetContactPartName(const QString& part, const QString& name) {
    // With three or more words the last two are the surnames, with two the last one, with one
    // none: "A B C D" gives "A B", "C" and "D"; "A B" gives "A", "B" and empty. The part name
    // matches without regard to letter case; an unknown part gives an empty string.
    const QStringList words = name.simplified().split(' ', Qt::SkipEmptyParts);
    const qsizetype n = words.size();
    // Given names take every word before the surnames.
    const qsizetype surnames = n >= 3 ? 2 : (n == 2 ? 1 : 0);
    if (part.compare("FirstName", Qt::CaseInsensitive) == 0) return words.mid(0, n - surnames).join(' ');
    if (part.compare("LastNameFather", Qt::CaseInsensitive) == 0) return surnames >= 1 ? words[n - surnames] : QString();
    if (part.compare("LastNameMother", Qt::CaseInsensitive) == 0) return surnames == 2 ? words[n - 1] : QString();
    return QString();
}

// ---------------------------------------------------------------- products and units

double CorvaneLib::GetCoefConversion(int productId, const QString& baseUnit, const QString& unit) {
    // The same unit as the base, trimmed and letter case aside, gives 1: " KG " against "kg". An
    // empty unit never counts as the base unit.
    if (!unit.trimmed().isEmpty() && unit.trimmed().compare(baseUnit.trimmed(), Qt::CaseInsensitive) == 0) return 1;
    if (!dataLayer()->TableExists("orgProductUnit")) return 0;
    const Variant f = dataLayer()->Dlookup("Factor", "orgProductUnit",
                                           "ProductID=? AND UnitName=? AND DeletedOn is Null",
                                           {Variant(int32_t(productId)), Variant(unit.trimmed())});
    // A missing table, a missing or deleted unit row, or a factor text that does not parse gives
    // 0.
    double d = 0;
    if (f.isNull() || f.isEmpty()) return 0;
    if (f.type() == VarType::String) return ParseNumber(f.toString(), &d) ? d : 0;
    return f.toDouble();
}

void CorvaneLib::FillComboFromTable(QComboBox* combo, const QString& table, const QString& textColumn,
                                    const QString& idColumn, const QString& orderColumn, const QString& criteria) {
    if (!combo) return;
    // Table and column names go into the SQL as they are, so each must be a plain identifier or
    // the call throws error 5 before the combo is cleared; the id column may be empty.
    static const QRegularExpression plainName("^[A-Za-z_][A-Za-z0-9_]*$");
    for (const QString& name : {table, textColumn, orderColumn})
        if (!plainName.match(name).hasMatch()) throw RuntimeError(5, "Invalid procedure call or argument");
    if (!idColumn.isEmpty() && !plainName.match(idColumn).hasMatch())
        throw RuntimeError(5, "Invalid procedure call or argument");
    combo->clear();
    QString sql = "SELECT [" + textColumn + "]" + (idColumn.isEmpty() ? QString() : ", [" + idColumn + "]") +
                  " FROM [" + table + "]";
    // The criteria text is appended as given.
    if (!criteria.trimmed().isEmpty()) sql += " WHERE " + criteria;
    sql += " ORDER BY [" + orderColumn + "]";
    RecordsetPtr rs = dataLayer()->GetRecordset(sql);
    while (!rs->Eof()) {
        const QString text = rs->Fields(0).Value().text();
        // The text comes from the first column, and the item data, when an id column is named,
        // from the second.
        if (idColumn.isEmpty()) combo->addItem(text);
        else combo->addItem(text, rs->Fields(1).Value().toQVariant());
        rs->MoveNext();
    }
    dataLayer()->Dispose(rs);
}

QString CorvaneLib::CmdlgShowOpen(const QString& title, const QString& initialDir, const QString& filter) {
    // With no user to ask, or no QApplication, no dialog opens and the result is an empty string.
    if (!Boxes::Interactive() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return QString();
    return FileDialogs::OpenFile(DialogOwner(), title, initialDir, FileDialogFilters(filter));
}

QStringList CorvaneLib::FileDialogFilters(const QString& filter) {
    // "Caption (*.ext)|*.ext|..." lists pairs of caption and pattern. The dialog reads its
    // patterns from the caption's parentheses, where a caption may not match its pattern
    // ("*xlsx", "*.xls;"), so the caption's name goes with the pattern part instead.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Caption and pattern alternate: "Excel (*xlsx)|*.xlsx;*.xls" gives the name "Excel" and the
    // patterns "*.xlsx" and "*.xls", so "Excel (*.xlsx *.xls)". A trailing caption with no pattern
    // is kept as it is, and an empty filter gives one empty entry.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        if (i + 1 >= parts.size()) {
            filters << caption;
            continue;
        }
        const qsizetype open = caption.indexOf(QLatin1Char('('));
        const QString name = (open < 0 ? caption : caption.left(open)).trimmed();
        const QStringList patterns = parts[i + 1].split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

}  // namespace corvane
