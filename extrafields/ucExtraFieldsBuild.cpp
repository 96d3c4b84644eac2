// The build of the extra-fields panel: one caption and one input per definition,
// section headers, stored values and defaults, combo lists.
#include <QLabel>
#include <QScrollArea>

#include "BoxService.h"
#include "ExtraFieldControls.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "ShownText.h"
#include "StoredBoxes.h"
#include "Twips.h"
#include "ucExtraFields.h"

namespace transport {

using corvane::ExtraFieldDefinition;
using corvane::Variant;
using namespace extrafields;

namespace {
// Written into snapshot_ by the fill methods when a mandatory field's input is left empty.
const QString kChangeMarker = "DataHasChanged";
constexpr long kMandatoryCaption = 9528316;
constexpr long kMandatoryBack = 14800638;
// Positions are in twips and Px turns them into pixels; a control moved to kParked sits above the
// visible area until ArrangeControls places it.
constexpr int kCaptionLeft = 180, kInputLeft = 2900, kParked = -1000;

// Runs one step of the build; a failure is shown and the build goes on.
template <class F>
void step(F&& fn) {
    // Only std::exception is caught and shown; whatever the step assigned before it threw stays,
    // and the build goes on with it.
    try {
        fn();
    } catch (const std::exception& e) {
        corvane::Boxes::MsgBox(corvane::ErrorDescription(e), corvane::vb::Information, "Error");
    }
}

void park(QWidget* w) {
    if (w) w->move(w->x(), Px(kParked));
}
}  // namespace

void ucExtraFields::LoadControls() {
    // While building_ is above zero, onChanged ignores the signals that the fills raise, so
    // loading values does not hide, empty or refill dependent fields.
    ++building_;
    // Created if none was given, so the lookups below always have an object.
    if (!values_) values_ = corvane::ObjectRegistry::CreateAs<corvane::clsValores>("Corvanelib.clsValores");
    // k numbers the section headers and i the definitions, both from 1; i is the index under which
    // each row's controls are kept and reused.
    int k = 0, i = 0;
    QString section;
    if (definitions_) {
        for (const corvane::ExtraFieldDefinitionPtr& dp : *definitions_) {
            ExtraFieldDefinition* d = dp.get();
            // Starting from no section, a first definition with an empty Section gets no header,
            // and a section that comes back after another one gets a second header.
            if (d->Section != section) {
                ++k;
                QLabel* h = sectionHeader(k);
                h->resize(Px(Twips(content_->width()) + 1000), h->height());
                corvane::ShowStoredText(h, "  " + d->Section);
                h->show();
                park(h);
                section = d->Section;
            }
            QString stored;
            // A failed lookup shows its box and leaves stored empty, so the field then fills as if
            // nothing were stored.
            step([&] {
                if (corvane::clsValor* v = values_->Item(d->FieldName)) stored = ValueText(v->Valor);
            });
            // It is counted before the name check, so a refused field still uses up its index and
            // later rows keep their indices.
            ++i;
            // A field that could not be stored gets no row: nothing typed into it is lost.
            const QString problem = FieldNameProblem(d->FieldName);
            if (!problem.isEmpty()) {
                // Controls that an earlier build left at this index are hidden and untagged; the
                // null pointers keep layout and tab order off this field.
                retireIndex(i);
                d->ctlObjlabel = nullptr;
                d->ctlObjItem = nullptr;
                d->ScreenItemNumber = static_cast<int16_t>(i);
                corvane::Boxes::MsgBox(problem, corvane::vb::Information, "Error");
                continue;
            }
            QLabel* label = nullptr;
            // Returns null for an unknown control type; the caption label is made in either case
            // and handed back through label.
            QWidget* input = LoadFieldControl(d->FieldName, d->Label, i, d->ControlTypeID, d->FieldMandatory, &label);
            d->ctlObjlabel = label;
            d->ctlObjItem = input;
            d->ScreenItemNumber = static_cast<int16_t>(i);
            park(label);
            if (input) {
                input->setToolTip(d->Description);
                park(input);
            }
            step([&] {
                if (!input) return;
                switch (d->ControlTypeID) {
                    case kEdit: fillText(d, input, stored); break;
                    case kCombo: fillCombo(d, input, stored); break;
                    case kDate: fillDate(d, input, stored); break;
                    case kCheck: fillCheck(d, input, stored); break;
                    default: break;
                }
                // What the input shows of a stored value (a number by its mask, a date to the
                // day or the minute) is no edit: unchanged, the value is written back as stored.
                // A new record's input is written as it stands (its default).
                if (isNewRecord() || d->ControlTypeID == kCheck) corvane::ForgetStored(input);
                else corvane::HoldStored(input, stored.isEmpty() ? Variant::Null() : Variant(stored));
            });
            // The condition reads the controlling field's input as it stands now; a controlling
            // field earlier in the list is already filled.
            step([&] { ApplyShowCondition(d); });
        }
    }
    // Hides controls at indices beyond i and headers beyond k, left by an earlier build that had
    // more definitions or sections.
    retireUnused(i, k);
    // Inputs follow the list order in the tab sequence.
    QWidget* previous = nullptr;
    // Definitions without an input, whether refused or of an unknown type, are skipped in the
    // chain.
    if (definitions_)
        for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_)
            if (QWidget* in = d->ctlObjItem.data()) {
                if (previous) QWidget::setTabOrder(previous, in);
                previous = in;
            }
    --building_;
    ArrangeControls();
    // Item is 1-based here: focus goes to the first definition's input only if it is shown and
    // enabled, not to the first shown input.
    if (definitions_ && definitions_->Count() > 0)
        if (QWidget* first = definitions_->Item(1)->ctlObjItem.data())
            if (!first->isHidden() && first->isEnabled()) first->setFocus();
}

QLabel* ucExtraFields::sectionHeader(int k) {
    // Headers are kept by number and reused across builds; a label is made only for a number not
    // seen before.
    if (QLabel* h = headers_.value(k)) return h;
    auto* h = new QLabel(content_);
    h->setObjectName("lblSection");
    h->setProperty("Index", k);
    h->setAutoFillBackground(true);
    QPalette p = h->palette();
    p.setColor(QPalette::Window, OleColor(0x00FFF7F0));
    p.setColor(QPalette::WindowText, OleColor(0x00793F0F));
    h->setPalette(p);
    QFont f("Segoe UI");
    f.setPointSizeF(8.25);
    f.setBold(true);
    h->setFont(f);
    h->resize(Px(16755), Px(225) + 2);
    headers_[k] = h;
    return h;
}

QWidget* ucExtraFields::LoadFieldControl(const QString& fieldName, const QString& caption, int index, int kind,
                                         bool mandatory, QLabel** label) {
    // Labels are kept by index and reused: a rebuild repaints the existing label.
    QLabel* l = labels_.value(index);
    if (!l) {
        l = new QLabel(content_);
        l->setObjectName("lbl" + QString::number(index));
        l->move(Px(kCaptionLeft), Px(kParked));
        labels_[index] = l;
    }
    // A reused row takes the caption, mark and colours of the definition now at its index.
    corvane::ShowStoredText(l, caption);
    l->adjustSize();
    // Tag ties the control to its field name; retired controls get an empty Tag, and onChanged and
    // eventFilter then ignore them.
    l->setProperty("Tag", fieldName);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, mandatory ? OleColor(kMandatoryCaption) : QColor(Qt::black));
    l->setPalette(lp);
    *label = l;

    // The index belongs to this definition only: an input of another kind left there
    // by an earlier build is retired.
    for (int other : {int(kEdit), int(kCombo), int(kDate), int(kCheck)})
        if (other != kind)
            if (QWidget* stale = inputs_.value(other).value(index)) {
                stale->hide();
                stale->setProperty("Tag", QString());
            }
    // Kinds outside kEdit..kCheck get a label but no input; prefixes is indexed directly by kind
    // within that range.
    if (kind < kEdit || kind > kCheck) return nullptr;
    QWidget* input = inputs_.value(kind).value(index);
    if (!input) {
        static const char* const prefixes[] = {"", "txt", "cbo", "dtp", "chk"};
        switch (kind) {
            case kEdit: input = NewTextBox(content_); break;
            case kCombo: input = NewComboBox(content_); break;
            case kDate: input = NewDatePicker(content_); break;
            default: input = NewCheckBox(content_); break;
        }
        input->setObjectName(QString::fromLatin1(prefixes[kind]) + QString::number(index));
        // New inputs start hidden and parked; connectInput runs only here, so a reused input is
        // never connected twice.
        input->move(Px(kInputLeft), Px(kParked));
        input->hide();
        connectInput(input);
        inputs_[kind][index] = input;
    }
    input->setProperty("Tag", fieldName);
    input->setProperty("TabIndex", index - 1);
    // A reused input names the definition it now stands for in its messages.
    input->setAccessibleName(caption);
    if (kind == kEdit || kind == kCombo) {
        // Width in twips is the content's width less the input's left edge and a 420 margin, with
        // a floor of 600; for example, 10000 twips of content gives 10000 - 2900 - 420 = 6680.
        input->resize(std::max(Px(600), Px(Twips(content_->width()) - kInputLeft - 420)), input->height());
        if (mandatory) SetBackColor(input, kMandatoryBack);
        else {
            // A reused input that was mandatory before loses its back colour here.
            input->setPalette(QPalette());
            input->setProperty("BackColor", QVariant());
        }
    }
    return input;
}

// Controls an earlier build left at index i stop being a field's.
void ucExtraFields::retireIndex(int i) {
    QList<QWidget*> left{labels_.value(i)};
    for (const auto& byIndex : inputs_) left << byIndex.value(i);
    for (QWidget* w : left)
        if (w) {
            w->hide();
            w->setProperty("Tag", QString());
        }
}

void ucExtraFields::retireUnused(int lastIndex, int lastHeader) {
    // An index can appear in several maps; retiring it twice only hides its controls again.
    QList<int> indices = labels_.keys();
    for (const auto& byIndex : inputs_) indices += byIndex.keys();
    for (int i : indices)
        if (i > lastIndex) retireIndex(i);
    for (auto it = headers_.begin(); it != headers_.end(); ++it)
        if (it.key() > lastHeader) it.value()->hide();
}

void ucExtraFields::fillText(ExtraFieldDefinition* d, QWidget* input, const QString& stored) {
    auto* box = qobject_cast<QPlainTextEdit*>(input);
    // The text shape, taken from the data type and size, sets whether the box is multi-line and
    // its height in twips, which ArrangeControls reads back through HeightTw.
    const TextBoxShape shape = TextShape(d->DataTypeID, d->DataSize);
    SetMultiLine(box, shape.multiLine);
    box->setProperty("HeightTw", shape.height);
    box->resize(box->width(), Px(shape.height));
    if (!stored.isEmpty()) SetText(box, stored);
    // For a new record, a default replaces any stored text; the field format is then applied to
    // whichever text is in the box.
    if (isNewRecord() && !d->Defaultvalue.isEmpty()) SetText(box, d->Defaultvalue);
    if (!d->FieldFormat.isEmpty()) SetText(box, DisplayFormat(TextOf(box), d->FieldFormat));
    if (TextOf(box).isEmpty() && d->FieldMandatory) snapshot_ = kChangeMarker;
}

void ucExtraFields::fillCombo(ExtraFieldDefinition* d, QWidget* input, const QString& stored) {
    auto* c = qobject_cast<QComboBox*>(input);
    c->setProperty("HeightTw", kComboHeight);
    // A reused combo starts empty, in the template's style.
    c->clear();
    MakeEditable(c);
    const bool isNew = isNewRecord();
    int selected = -1;
    QString typed;  // text written into the combo after the items
    // Only the first non-empty source is used: the key list, then the simple list, then the query.
    if (!d->KeyList.isEmpty()) {
        corvane::DataLayer& dl = Data();
        // Rows of the key list's group come in cboOrder; each item shows ItemValue and keeps
        // RefComboID as its code, which is matched against the stored text.
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT RefComboID AS ComboID, Custom1, ItemData, ItemValue FROM engRefCombo WHERE cboGroupName=? "
            "ORDER BY cboOrder",
            true, {Variant(d->KeyList)});
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString code = rs->Fields("ComboID").Value().text();
            AddItem(c, {rs->Fields("ItemValue").Value().text(), code, true});
            if (code == stored) selected = c->count() - 1;
        }
        dl.Dispose(rs);
        // A key list's default is written as text after the items, not selected by code.
        if (isNew && !d->Defaultvalue.isEmpty()) typed = d->Defaultvalue;
    } else if (!d->SimpleList.isEmpty()) {
        const FixedList list = ParseSimpleList(d->SimpleList);
        if (list.listOnly) c->setEditable(false);
        for (const ListItem& item : list.items) {
            AddItem(c, item);
            const int at = c->count() - 1;
            // Coded items are matched by code to the stored text and, on a new record, to the
            // default. If any item has no code, the stored text is typed in as it stands, and the
            // default is matched by item text.
            if (item.hasCode) {
                if (item.code == stored) selected = at;
                if (isNew && item.code == d->Defaultvalue) selected = at;
            } else {
                if (!stored.isEmpty()) typed = stored;
                if (isNew && item.text == d->Defaultvalue) selected = at;
            }
        }
    } else if (!d->SQL.isEmpty()) {
        const ListQuery q = ResolveListQuery(
            d->SQL,
            [&](const QString& name) {
                corvane::clsValor* v = values_ ? values_->Item(name) : nullptr;
                return v ? ValueText(v->Valor) : QString();
            },
            Frm->PrimaryKey, Frm->ID);
        // When run is false, no query is opened and the list stays empty.
        if (q.run) {
            corvane::RecordsetPtr rs = openListQuery(d, q);
            if (rs->State() != 0) {
                for (; !rs->Eof(); rs->MoveNext()) {
                    const QString first = addQueryRow(c, *rs);
                    // The first column is compared with the stored text and the default; if
                    // several rows match, the last one wins.
                    if (first == stored) selected = c->count() - 1;
                    if (isNew && first == d->Defaultvalue) selected = c->count() - 1;
                }
            }
            Data().Dispose(rs);
        }
    }
    // Adding the first item selects it: the selection is set once the list is complete.
    c->setCurrentIndex(selected);
    if (selected < 0 && c->isEditable()) c->setEditText(QString());
    if (!typed.isEmpty()) SetText(c, typed);
    if (c->currentText().isEmpty() && d->FieldMandatory) snapshot_ = kChangeMarker;
}

void ucExtraFields::fillDate(ExtraFieldDefinition* d, QWidget* input, const QString& stored) {
    auto* p = qobject_cast<QDateTimeEdit*>(input);
    p->setProperty("HeightTw", kDateHeight);
    // DataTypeID 2 shows hours and minutes; any other type shows a day.
    p->setDisplayFormat(d->DataTypeID == 2 ? "HH:mm" : "dd/MM/yyyy");
    SetDate(p, PickerFromStored(stored));
    if (!DateOf(p) && d->FieldMandatory) snapshot_ = kChangeMarker;
    // A new record's default is read against the current civil time; if PickerFromDefault gives
    // nothing, the stored date stays.
    if (isNewRecord() && !d->Defaultvalue.isEmpty())
        if (auto v = PickerFromDefault(d->Defaultvalue, corvane::CivilNow())) SetDate(p, v);
}

void ucExtraFields::fillCheck(ExtraFieldDefinition* d, QWidget* input, const QString& stored) {
    auto* b = qobject_cast<QCheckBox*>(input);
    b->setProperty("HeightTw", kCheckHeight);
    if (auto ticked = CheckFromStored(stored)) b->setChecked(*ticked);
    // On a new record, the default always sets the box, overriding any stored state.
    if (isNewRecord()) b->setChecked(CheckFromDefault(d->Defaultvalue));
}

}  // namespace transport
