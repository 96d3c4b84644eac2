#include "ModePanel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include "BoxService.h"
#include "BusinessEntityMain.h"
#include "ComboFillers.h"
#include "InputRules.h"
#include "ModeGrid.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "StoredBoxes.h"
#include "TextSearch.h"
#include "TransportWindow.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "clsMercancias.h"
#include "frmCatalogo.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Variant;

namespace {

constexpr long kTitleTextColor = 7945999;

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// The host's identifier of one of its modules, by its library name.
int32_t moduleIdOf(const QString& dll) {
    return Engine()->DlookupValue("ModuleID", "engModule", "DLL=? AND DeletedOn is Null", {Variant(dll)}).toLong();
}

// Blocks the signals of every control for as long as it lives.
class Quiet {
public:
    explicit Quiet(const corvane::Controls& controls) {
        for (QWidget* w : controls)
            if (w && !w->signalsBlocked()) {
                w->blockSignals(true);
                blocked_ << w;
            }
    }
    ~Quiet() {
        for (QWidget* w : blocked_) w->blockSignals(false);
    }

private:
    QList<QWidget*> blocked_;
};

}  // namespace

ModePanel::ModePanel(const QString& name, int tag, QWidget* parent) : Panel(name, tag, parent) {
    setAutoFillBackground(true);
    SetBackColor(this, kModeWhite);
    QFont f = font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    setFont(f);
    resize(Px(12690), Px(7305));
}

std::shared_ptr<clsMercancias> ModePanel::goods() const {
    auto* w = dynamic_cast<TransportWindow*>(Frm);
    ucGeneral* general = w ? w->GeneralPanel() : nullptr;
    if (!general) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    if (!general->CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return general->CartaPorte->Mercancias();
}

bool ModePanel::blocked() const { return Frm && Frm->DocBloqueado(); }

// ---------------------------------------------------------------- protocol

void ModePanel::LoadData() {
    dataLoaded_ = false;
    corvane::GuardedRun("LoadData", [&] {
        loadPanel();
        if (Frm && Frm->ID > 0 && !Frm->AllowEdit) LockPanelFields(UserControls());
        if (blocked()) LockPanelFields(UserControls());
        for (QLineEdit* k : keys_) k->setReadOnly(true);
        for (QAbstractButton* b : buttons_) b->setEnabled(!blocked());
        afterLock();
        const bool dead = Frm && (Frm->DocSuprimido || Frm->DocCancelado);
        for (QFrame* t : picTitle) SetBackColor(t, dead ? kModeDeadColor : kModeTitleColor);
        if (lblDocStatus) SetDocStatusLabel(lblDocStatus, Frm);
        // What the panel shows once loaded is what the clerk found: only looking at a mode
        // (a stored waybill's values settled by the load, such as a migrated one's) is no
        // change, so closing it never offers a save.
        takeSnapshot();
        dataLoaded_ = true;
    });
}

bool ModePanel::SaveData() {
    try {
        for (corvane::UnboundGrid* g : grids()) g->Refresh();
    } catch (const std::exception&) {
        // On error, go on: a grid that fails reports its own failures under its name.
    }
    // A typed value that cannot be stored must not count as saved (RefreshData said why).
    if (!RefreshData()) return false;
    try {
        takeSnapshot();
    } catch (const std::exception&) {
        // On error, go on: the snapshot stays as it was, so the panel still counts as changed.
    }
    return true;
}

bool ModePanel::TakeTypedValues() {
    // The write-back alone: the save's own RefreshData recounts the errors.
    if (!dataLoaded_ || corvane::GuardedRun(title_, [&] { writeBack(); })) return true;
    try {
        if (Frm) Engine()->ShowPanel(Frm->widget(), objectName());
    } catch (const std::exception&) {
        // On error, go on: the box has named the field; the panel is not brought forward.
    }
    return false;
}

void ModePanel::ClearData() {
    corvane::GuardedRun("ClearData", [&] {
        {
            // Emptying the boxes is no edit: the mode object keeps its values.
            Quiet quiet(UserControls());
            Engine()->ClearData(UserControls());
        }
        if (dataLoaded_) {
            dataLoaded_ = false;
            if (Frm) Frm->ID = 0;
            LoadData();
        }
    });
    snapshot_.clear();
}

QString ModePanel::cadena() {
    for (corvane::UnboundGrid* g : grids()) g->Refresh();
    return GetPanelValues(UserControls()) + gridValues();
}

void ModePanel::UnlockFields() {
    UnlockPanelFields(UserControls());
    for (QLineEdit* k : keys_) k->setReadOnly(true);
    for (QAbstractButton* b : buttons_) b->setEnabled(!blocked());
}

bool ModePanel::RefreshData() {
    if (!dataLoaded_) return true;
    return corvane::GuardedRun(title_, [&] {
        writeBack();
        auto* w = dynamic_cast<TransportWindow*>(Frm);
        if (!w || !w->GeneralPanel()) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        w->GeneralPanel()->RefreshNumErrores();
    });
}

// ---------------------------------------------------------------- building

QFrame* ModePanel::addTitle(const QString& caption, int top, int width) {
    auto* bar = new QFrame(this);
    bar->setAutoFillBackground(true);
    SetBackColor(bar, kModeTitleColor);
    place(bar, 0, top, width, 375);
    QFont f = font();
    f.setPointSizeF(12);
    f.setBold(true);
    if (title_.isEmpty()) title_ = caption;  // the panel's own title names its boxes
    auto* text = new QLabel(caption, bar);
    text->setFont(f);
    text->setStyleSheet(QString("color: %1;").arg(OleColor(kTitleTextColor).name()));
    place(text, 120, 30, 9000, 330);
    picTitle << bar;
    return bar;
}

void ModePanel::addStatusLabel() {
    QFont f = font();
    f.setPointSizeF(12);
    f.setBold(true);
    lblDocStatus = new QLabel("SUPRIMIDO", picTitle.isEmpty() ? static_cast<QWidget*>(this) : picTitle[0]);
    lblDocStatus->setObjectName("lblDocStatus");
    lblDocStatus->setFont(f);
    lblDocStatus->setStyleSheet("color: red;");
    place(lblDocStatus, 11130, 30, 1500, 330);
    lblDocStatus->hide();
}

QLabel* ModePanel::addLabel(const QString& caption, int left, int top, int width, QWidget* parent) {
    auto* l = new QLabel(caption, parent ? parent : this);
    place(l, left, top + 30, width, 255);
    return l;
}

QLineEdit* ModePanel::addText(const QString& name, int left, int top, int width, const QString& tip, bool mandatory) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // The field's name: the panel's values text (cadena) is read through it.
    e->setProperty("DataField", name.mid(3));
    e->setToolTip(tip);
    if (mandatory) e->setProperty("DataMember", "Mandatory");
    SetBackColor(e, mandatory ? MandatoryColor : kModeWhite);
    place(e, left, top, width, 315);
    nameAfterLabel(e);
    return e;
}

void ModePanel::nameAfterLabel(QWidget* box) {
    // The caption standing on the box's row, nearest to its left, names the field in
    // the messages about its value.
    QLabel* nearest = nullptr;
    for (QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->y() == box->y() + Px(30) && l->x() < box->x() && (!nearest || l->x() > nearest->x())) nearest = l;
    if (!nearest) return;
    nearest->setBuddy(box);
    box->setAccessibleName(nearest->text());
}

QLineEdit* ModePanel::addKey(const QString& name, int left, int top, int width, const QString& tip, bool mandatory,
                             const QString& buttonName, int buttonLeft) {
    QLineEdit* e = addText(name, left, top, width, tip, mandatory);
    e->setReadOnly(true);
    e->setProperty(corvane::kKeyBoxProperty, true);
    keys_ << e;
    addButton(buttonName, buttonLeft, top, "Abrir");
    return e;
}

namespace {

// A combo that can bring its list up to date just before the list opens.
class OpeningCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> Opening;
    void showPopup() override {
        if (Opening) Opening();
        QComboBox::showPopup();
    }
};

}  // namespace

QComboBox* ModePanel::addCombo(const QString& name, int left, int top, int width, const QString& tip, bool editable,
                               bool mandatory) {
    auto* c = new OpeningCombo(this);
    c->setObjectName(name);
    c->setProperty("DataField", name.mid(3));
    c->setToolTip(tip);
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(20);
    if (mandatory) c->setProperty("DataMember", "Mandatory");
    SetBackColor(c, mandatory ? MandatoryColor : kModeWhite);
    place(c, left, top, width, 315);
    return c;
}

QToolButton* ModePanel::addButton(const QString& name, int left, int top, const QString& tip, int width) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setText("...");
    place(b, left, top, width, 315);
    buttons_ << b;
    return b;
}

namespace {
// The name the messages give the box (below).
QString fieldOf(const QLineEdit* box);
}  // namespace

void ModePanel::refreshOnChange(QLineEdit* box) {
    // A number box's text on its way to a number ("1," before "1,500.5") is written back once
    // it reads whole; a text left that never does is refused when the box is left.
    // A year box's "19" is on its way to "1999" just the same, and a text box's text to
    // one its SAT type takes.
    const auto unfinished = [box] {
        if (corvane::IsYearBox(box)) return !corvane::TypedYearFault(box->text(), fieldOf(box)).isEmpty();
        if (!corvane::SatNumeric(box->property("DataField").toString()))
            return !box->isReadOnly() && !corvane::BoxTextFault(box, fieldOf(box)).isEmpty();
        return !corvane::BoxNumberFault(box, fieldOf(box), box->property("DataField").toString()).isEmpty();
    };
    connect(box, &QLineEdit::textChanged, this, [this, unfinished] {
        if (!unfinished()) RefreshData();
    });
    connect(box, &QLineEdit::editingFinished, this, [this, box, unfinished] {
        if (unfinished()) {
            RefreshData();
            return;
        }
        // A text left shows what its SAT type reads, which is what the complement says.
        if (box->isReadOnly() || corvane::IsYearBox(box) || corvane::SatNumeric(box->property("DataField").toString()))
            return;
        const QString read = corvane::SatText(box->text(), box->property("DataField").toString());
        if (read != box->text()) setText(box, read);
    });
}

void ModePanel::refreshOnChange(QComboBox* combo) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { RefreshData(); });
}

void ModePanel::refreshOnTyping(QComboBox* combo, corvane::TextSearch::TypedText kind,
                                const std::function<QString()>& fault) {
    connect(combo, &QComboBox::editTextChanged, this, [this, fault] {
        if (fault().isEmpty()) RefreshData();
    });
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo, kind, fault] {
        if (!dataLoaded_) return;
        // The entry a text names ("sct418/..." of "SCT418/...") is shown as the list writes it.
        if (fault().isEmpty() && !corvane::ShowsStored(combo))
            corvane::TextSearch::ShowReading(
                combo, corvane::TextSearch::ReadListBox(combo, kind, combo->accessibleName()));
        RefreshData();
    });
}

void ModePanel::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    layoutPanel();
}

void ModePanel::layoutPanel() {
    const int w = Twips(width());
    for (QFrame* t : picTitle) {
        try {
            t->resize(Px(w + 100), t->height());
        } catch (const std::exception&) {
            // On error, go on: this title strip keeps its width.
        }
    }
    update();
}

// ---------------------------------------------------------------- key fields and values

namespace {

QString listText(const QString& group, const QString& code, bool liveOnly) {
    const QString where = liveOnly ? "cboGroupName=? AND DeletedOn is Null AND Custom1=?" : "cboGroupName=? AND Custom1=?";
    return Data().Dlookup("ItemValue", "engRefCombo", where, {Variant(group), Variant(code)}).text();
}

}  // namespace

void ModePanel::setText(QLineEdit* box, const QString& text) {
    const QSignalBlocker quiet(box);
    box->setText(text);
    box->setCursorPosition(0);  // a long text shows from its start
}

void ModePanel::showKey(QLineEdit* box, const QString& group, const QString& code) {
    const QSignalBlocker quiet(box);
    box->setProperty("Tag", code);
    if (!code.isEmpty()) box->setText(listText(group, code, false));
    box->setCursorPosition(0);
}

void ModePanel::prefillKey(QLineEdit* box, const QString& group, const QString& code) {
    const QSignalBlocker quiet(box);
    box->setProperty("Tag", code);
    box->setText(code.isEmpty() ? QString() : listText(group, code, true));
    box->setCursorPosition(0);
}

void ModePanel::emptyKey(QLineEdit* box) {
    const QSignalBlocker quiet(box);
    box->setText(QString());
    box->setProperty("Tag", QStringLiteral("0"));
}

void ModePanel::pickKey(QLineEdit* box, const QString& group, const QString& custom2Like) {
    {
        const QSignalBlocker quiet(box);
        OpenCatalogo(box, group, true, custom2Like.isEmpty() ? CatalogoWhere() : CatalogoWhere::Like("Custom2", custom2Like));
        box->setCursorPosition(0);
    }
    if (!TransportContext().catalogo.Cancelled) RefreshData();
}

QString ModePanel::tagOf(const QWidget* box) { return box->property("Tag").toString(); }

namespace {
// The field a box stands for, as its caption names it.
QString fieldOf(const QLineEdit* box) {
    return box->accessibleName().isEmpty() ? box->property("DataField").toString() : box->accessibleName();
}
}  // namespace

void ModePanel::showNumber(QLineEdit* box, double value) {
    corvane::ShowNumber(box, value, box->property("DataField").toString());
}

void ModePanel::showNumber(QLineEdit* box, const Variant& stored) {
    if (stored.isNull() || stored.isEmpty()) setText(box, QString());
    else showNumber(box, Engine()->getValue(stored).toDouble());
}

double ModePanel::numberOf(const QLineEdit* box) {
    return corvane::BoxNumber(box, fieldOf(box), box->property("DataField").toString());
}

QString ModePanel::textOf(const QLineEdit* box) { return corvane::BoxText(box, fieldOf(box)); }

QString ModePanel::yearOf(const QLineEdit* box) { return corvane::TypedYear(box->text(), fieldOf(box)); }

int ModePanel::decimalsOf(const QLineEdit* box) {
    return corvane::SatDecimals(box->property("DataField").toString());
}

int32_t ModePanel::itemData(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return 0;
    return Engine()->getValue(Variant::fromQVariant(combo->currentData())).toLong();
}

void ModePanel::selectItemData(QComboBox* combo, const Variant& value) {
    const QSignalBlocker quiet(combo);
    Engine()->SetCboListIndexBasedOnItemData(combo, value);
}

// ---------------------------------------------------------------- host records

void ModePanel::openVehicle(QComboBox* combo, int16_t way, int16_t subWay) {
    if (combo->currentIndex() < 0) return;
    const int32_t id = itemData(combo);
    {
        auto vehicle = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Vehicle.clsmain");
        if (!vehicle) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
        vehicle->SetCorvaneLib(Engine());
        vehicle->frmNucleus = Frm ? Frm->frmNucleus : nullptr;
        vehicle->ModuleID = moduleIdOf("Vehicle");
        vehicle->OpenForm(id, Variant(int16_t(1)), true);
    }
    const QSignalBlocker quiet(combo);
    FillcboVehicle(combo, way, subWay, id);
}

void ModePanel::refillOnOpen(QComboBox* combo, int16_t way, int16_t subWay) {
    auto* opening = dynamic_cast<OpeningCombo*>(combo);
    if (!opening) return;
    opening->Opening = [combo, way, subWay] {
        const int32_t id = combo->currentIndex() >= 0 ? itemData(combo) : 0;
        const QSignalBlocker quiet(combo);
        FillcboVehicle(combo, way, subWay, id);
    };
}

void ModePanel::searchBusinessEntity(QComboBox* combo) {
    const QString text = combo->currentText();
    int32_t found = 0;
    {
        auto entities = corvane::ObjectRegistry::CreateAs<corvane::BusinessEntityMain>("BusinessEntity.clsmain");
        if (!entities) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
        entities->SetCorvaneLib(Engine());
        // The search opens over this window and gives it back when it closes: over the
        // host's main window, that would come forward and hide the waybill.
        entities->frmNucleus = window();
        entities->ModuleID = moduleIdOf("BusinessEntity");
        found = entities->FindBusinessEntity(text);
    }
    if (found == 0) {
        NoCompaniesFound(this, text);
        return;
    }
    if (found < 0) {
        if (combo->currentIndex() < 0 && combo->isEditable()) {
            {
                const QSignalBlocker quiet(combo);
                combo->setEditText(QString());
            }
            RefreshData();  // the box that takes typing stores what it shows: nothing now
        }
        return;
    }
    {
        // The live entities plus the one found, which is selected.
        const QSignalBlocker quiet(combo);
        combo->clear();
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT BusinessEntityID, OfficialName FROM orgBusinessEntity WHERE DeletedOn Is Null OR BusinessEntityID=? "
            "ORDER BY OfficialName COLLATE cv_es",
            true, {Variant(found)});
        while (!rs->Eof()) {
            combo->addItem(rs->Value("OfficialName").text(), rs->Value("BusinessEntityID").toQVariant());
            rs->MoveNext();
        }
        dl.Dispose(rs);
        Engine()->SetCboListIndexBasedOnItemData(combo, Variant(found));
    }
    RefreshData();  // the selection's own reaction
}

// ---------------------------------------------------------------- grids

void modegrid::FillValueList(corvane::UnboundGrid* grid, const QString& key, const QString& group,
                              const QString& title) {
    corvane::GuardedRun(title, [&] {
        grid->ClearValueList(key);
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT ItemData, ItemValue, Custom1 FROM engrefcombo WHERE DeletedOn is Null AND cbogroupName=? "
            "ORDER BY cboOrder",
            true, {Variant(group)});
        while (!rs->Eof()) {
            grid->AddValueListItem(key, Engine()->getValue(rs->Value("ItemData")), rs->Value("ItemValue").text());
            rs->MoveNext();
        }
        dl.Dispose(rs);
    });
    grid->View()->viewport()->update();
}

QString modegrid::CodeOfItem(const QString& group, const Variant& itemData) {
    return Data()
        .Dlookup("Custom1", "engRefCombo", "DeletedOn is Null AND cbogroupname=? AND ItemData=?",
                 {Variant(group), Engine()->getValue(itemData)})
        .text();
}

}  // namespace transport
