// Show conditions, the layout pass and the reactions to input of the extra-fields panel.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "BoxService.h"
#include "ExtraFieldControls.h"
#include "InputRules.h"
#include "RowRules.h"
#include "StoredBoxes.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "ucExtraFields.h"

namespace transport {

using corvane::ExtraFieldDefinition;
using corvane::Variant;
using namespace extrafields;

namespace {
// These must equal the build's columns, where new controls are first placed.
constexpr int kCaptionLeft = 180, kInputLeft = 2900;

int heightTw(const QWidget* input) {
    // The fills set HeightTw in twips; an input without it is measured as it stands.
    const QVariant h = input->property("HeightTw");
    return h.isValid() ? h.toInt() : Twips(input->height());
}
}  // namespace

// ---------------------------------------------------------------- show conditions

QString ucExtraFields::controllingValue(const ExtraFieldDefinition* c, const ExtraFieldDefinition* d) {
    // Gives the text that ConditionMet compares: an edit box's text; a combo's item code, "0" for
    // an item without one, or the typed text when nothing is selected; a date as yyyyMMdd; a check
    // box's "1" or "0".
    QWidget* in = c->ctlObjItem.data();
    switch (KindOf(in)) {
        case kEdit: return TextOf(in);
        case kCombo: {
            auto* combo = qobject_cast<QComboBox*>(in);
            const auto item = SelectedItem(combo);
            if (!item) return combo->currentText();
            return item->hasCode ? item->code : QStringLiteral("0");
        }
        case kDate: {
            const auto v = DateOf(qobject_cast<QDateTimeEdit*>(in));
            return v ? v->toString("yyyyMMdd") : QString();
        }
        case kCheck: {
            const bool ticked = qobject_cast<QCheckBox*>(in)->isChecked();
            // Under the condition "*", an unticked box gives an empty text rather than "0".
            if (d->ValueFieldCondition == "*") return ticked ? "1" : QString();
            return ticked ? "1" : "0";
        }
        default: return QString();
    }
}

bool ucExtraFields::shownByCondition(const ExtraFieldDefinition* d) {
    bool shown = true;
    if (!d->ShowFieldCondition.isEmpty()) {
        // A condition that names no known field leaves the definition shown; a known field without
        // an input hides it.
        const ExtraFieldDefinition* c = definitions_ ? definitions_->Item(d->ShowFieldCondition) : nullptr;
        if (c) shown = c->ctlObjItem && ConditionMet(d->ValueFieldCondition, controllingValue(c, d));
    }
    // A definition tied to an addenda definition shows only when that number equals the panel's
    // AddendaDefinicionID or ComplementoDefinicionID.
    if (d->AddendaDefinicionID > 0)
        shown = shown && (d->AddendaDefinicionID == AddendaDefinicionID || d->AddendaDefinicionID == ComplementoDefinicionID);
    return shown;
}

void ucExtraFields::setShown(ExtraFieldDefinition* d, bool shown) {
    if (QWidget* in = d->ctlObjItem.data()) in->setVisible(shown);
    if (QWidget* l = d->ctlObjlabel.data()) l->setVisible(shown);
    // Visible is what ArrangeControls reads to place or skip the row.
    d->Visible = shown;
}

void ucExtraFields::ApplyShowCondition(ExtraFieldDefinition* d) {
    if (!d) return;
    if (QWidget* in = d->ctlObjItem.data()) in->hide();
    if (QWidget* l = d->ctlObjlabel.data()) l->hide();
    setShown(d, shownByCondition(d));
}

// ---------------------------------------------------------------- layout

bool ucExtraFields::stamped() {
    // Only a form of the module whose DLL is "Document", with an ID above 0, can be stamped; this
    // lookup runs on every layout pass.
    const QString dll =
        Data().Dlookup("DLL", "engModule", "ModuleID=?", {Variant(Frm->ModuleID)}).text();
    if (dll != "Document" || Frm->ID <= 0) return false;
    return corvane::DocumentStamped(Data(), Frm->ID);
}

// A new record's default is applied once per load: the first pass after the build
// (which may have written it already) fills an input still empty, and a default the
// user clears afterwards stays cleared.
void ucExtraFields::applyDefault(ExtraFieldDefinition* d) {
    QWidget* in = d->ctlObjItem.data();
    // Check boxes are left to fillCheck; fields without an input or a default, and records that
    // are not new, are skipped.
    if (!in || !isNewRecord() || d->ControlTypeID == kCheck || d->Defaultvalue.isEmpty()) return;
    // Field names are compared lower-cased, so names that differ only in case share one entry.
    if (defaultsApplied_.contains(d->FieldName.toLower())) return;
    defaultsApplied_.insert(d->FieldName.toLower());
    ++building_;
    if (auto* p = qobject_cast<QDateTimeEdit*>(in)) {
        // A date takes the default only when it is empty; any other input takes it only when its
        // text is empty.
        if (!DateOf(p)) SetDate(p, PickerFromDefault(d->Defaultvalue, corvane::CivilNow()));
    } else if (TextOf(in).isEmpty()) {
        SetText(in, d->Defaultvalue);
    }
    --building_;
}

void ucExtraFields::ArrangeControls() {
    if (!definitions_ || !Frm) return;
    QScrollBar* bar = resizer_->verticalScrollBar();
    // The scroll position is kept across the pass and restored at the end.
    const int saved = bar->value();
    corvane::GuardedRun("ArrangeControls", [&] {
        // Read once per pass; when it holds, inputs whose BloqueadoSiDocTimbrado is set are
        // disabled.
        const bool isStamped = stamped();
        bar->setValue(0);
        QList<LayoutRow> rows;
        for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_) {
            QWidget* in = d->ctlObjItem.data();
            // Each row gives its section, whether it has both an input and a caption, whether it
            // is shown, and its height in twips (0 without an input).
            rows << LayoutRow{d->Section, in && d->ctlObjlabel, d->Visible, in ? heightTw(in) : 0};
        }
        const Layout layout = ArrangeRows(rows);
        // layout.headers counts from 0 and headers_ from 1, as the build numbers them.
        for (int i = 0; i < layout.headers.size(); ++i)
            if (QLabel* h = headers_.value(i + 1)) {
                h->setVisible(layout.headers[i].visible);
                if (layout.headers[i].visible) h->move(0, Px(layout.headers[i].top));
            }
        int i = 0;
        for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_) {
            const RowPlace& place = layout.rows[i++];
            QWidget* in = d->ctlObjItem.data();
            if (place.placed) {
                d->ctlObjlabel->move(Px(kCaptionLeft), Px(place.captionTop));
                in->move(Px(kInputLeft), Px(place.inputTop));
            }
            if (!in) continue;
            // A lock for the user's rights holds over the layout; edit boxes are locked read-only.
            const bool rightsLock = lockedByRights_ && KindOf(in) != kEdit;
            in->setEnabled(!rightsLock && !(d->BloqueadoSiDocTimbrado && isStamped));
            // This runs on every pass, but applyDefault writes each field's default once per load.
            applyDefault(d.get());
        }
        // The content's height follows the layout, so the scroll range fits the shown rows.
        content_->resize(content_->width(), Px(layout.height));
    });
    bar->setValue(saved);
}

// ---------------------------------------------------------------- reactions

void ucExtraFields::connectInput(QWidget* input) {
    input->installEventFilter(this);
    if (auto* t = qobject_cast<QPlainTextEdit*>(input)) {
        // textChanged, like dateTimeChanged below, also fires on text set in code; building_ keeps
        // those changes out of onChanged.
        connect(t, &QPlainTextEdit::textChanged, this, [this, t] { onChanged(t); });
    } else if (auto* c = qobject_cast<QComboBox*>(input)) {
        // activated comes only from the user's choice, so the build's setCurrentIndex does not
        // fire it; an editable combo's line edit also gets the filter, for its focus-out.
        connect(c, &QComboBox::activated, this, [this, c] { onChanged(c); });
        if (c->lineEdit()) c->lineEdit()->installEventFilter(this);
    } else if (auto* p = qobject_cast<QDateTimeEdit*>(input)) {
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [this, p] { onChanged(p); });
    } else if (auto* b = qobject_cast<QCheckBox*>(input)) {
        connect(b, &QCheckBox::clicked, this, [this, b] { onChanged(b); });
    }
}

void ucExtraFields::onChanged(QWidget* input, QSet<QString>* visited) {
    // Changes made before the data is loaded, or while building_ is raised, are ignored.
    if (!dataLoaded_ || building_ > 0 || !definitions_) return;
    const QString f = input->property("Tag").toString();
    if (f.isEmpty()) return;
    // Conditions that refer to each other in a cycle are followed once.
    QSet<QString> own;
    // visited is shared by the calls that emptyField makes, so a chain of emptied combos stops at
    // a field it has already reached.
    if (!visited) visited = &own;
    if (visited->contains(f.toLower())) return;
    visited->insert(f.toLower());

    const int kind = KindOf(input);
    if (kind == kCombo) {
        auto* c = qobject_cast<QComboBox*>(input);
        const auto item = SelectedItem(c);
        // w is the chosen item's code, "0" for an item without one, or empty when nothing is
        // chosen.
        const QString w = item ? (item->hasCode ? item->code : QStringLiteral("0")) : QString();
        const bool done = corvane::GuardedRun("Error en aplicar una consulta", [&] {
            for (const corvane::ExtraFieldDefinitionPtr& e : *definitions_) {
                QWidget* in = e->ctlObjItem.data();
                // Only a shown query list that names the changed field is refilled, with the
                // chosen code bound to it.
                if (!e->SQL.isEmpty() && in && !in->isHidden() && QueryNamesField(e->SQL, f)) {
                    // Refilling ends the whole loop, so show conditions of definitions after this
                    // list are not applied by this change.
                    refillList(e.get(), f, w);
                    break;  // one dependent list per choice; the next repaint does the rest
                }
                if (e->ShowFieldCondition != f) continue;
                const bool met = shownByCondition(e.get());
                // A field that is no longer shown is emptied, so its value is not left in its
                // input.
                if (!met) emptyField(e.get(), visited);
                setShown(e.get(), met);
            }
        });
        if (done) ArrangeControls();
        return;
    }
    bool found = false;
    // Other kinds only re-evaluate the fields whose condition names this one; one failing field
    // does not stop the rest.
    for (const corvane::ExtraFieldDefinitionPtr& e : *definitions_) {
        if (e->ShowFieldCondition != f) continue;
        try {
            const bool met = shownByCondition(e.get());
            if (!met) emptyField(e.get(), visited);
            setShown(e.get(), met);
        } catch (const std::exception&) {
            // On error, go on: the dependent field keeps its state until the next repaint
            // applies its condition again; nothing is written here.
        }
        found = true;
    }
    // A date change always redoes the layout; other kinds redo it only when some field depends on
    // them.
    if (found || kind == kDate) ArrangeControls();
}

void ucExtraFields::emptyField(ExtraFieldDefinition* e, QSet<QString>* visited) {
    QWidget* in = e->ctlObjItem.data();
    if (!in) return;
    // Emptying is done under the guard, so its own signals do not start onChanged.
    ++building_;
    switch (KindOf(in)) {
        case kEdit: SetText(in, QString()); break;
        case kCombo: {
            auto* c = qobject_cast<QComboBox*>(in);
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(QString());
            break;
        }
        case kDate: SetDate(qobject_cast<QDateTimeEdit*>(in), std::nullopt); break;
        case kCheck: qobject_cast<QCheckBox*>(in)->setChecked(false); break;
        default: break;
    }
    --building_;
    // An emptied combo passes the change on to the fields that depend on it.
    if (KindOf(in) == kCombo) onChanged(in, visited);
}

void ucExtraFields::refillList(ExtraFieldDefinition* e, const QString& field, const QString& value) {
    auto* c = qobject_cast<QComboBox*>(e->ctlObjItem.data());
    // A combo whose Tag no longer names this definition now stands for another field, and is left
    // alone.
    if (!c || c->property("Tag").toString() != e->FieldName) return;
    ++building_;
    // Done lowers building_ on every exit, including when the query throws.
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{building_};
    c->clear();
    if (c->isEditable()) c->setEditText(QString());
    // The field's query is opened with the changed field bound to the chosen value.
    corvane::RecordsetPtr rs = openListQuery(e, BindField(e->SQL, field, Variant(value)));
    for (; !rs->Eof(); rs->MoveNext()) addQueryRow(c, *rs);
    Data().Dispose(rs);
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(QString());
}

// A field's list query runs only when it reads: the definitions are configuration, and a
// statement that writes must not run because a panel was shown.
corvane::RecordsetPtr ucExtraFields::openListQuery(const ExtraFieldDefinition* d, const ListQuery& q) {
    try {
        // The error is thrown again with the same number and the field's label in front of its
        // description.
        return Data().ReadRecordset(q.sql, q.params);
    } catch (const corvane::RuntimeError& e) {
        throw corvane::RuntimeError(e.Number(), "La lista del campo '" + d->Label + "' no se llenó. " + e.Description());
    }
}

QString ucExtraFields::addQueryRow(QComboBox* c, corvane::Recordset& rs) {
    // With two or more columns, the first is the item's code and the second its text; a single
    // column is the text, with no code. The first column is returned for matching.
    const QString first = ValueText(rs.Fields(0).Value());
    if (rs.FieldCount() >= 2) AddItem(c, {ValueText(rs.Fields(1).Value()), first, true});
    else AddItem(c, {first, QString(), false});
    return first;
}

bool ucExtraFields::eventFilter(QObject* watched, QEvent* e) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    // The line edit inside an editable combo stands for its combo.
    if (auto* le = qobject_cast<QLineEdit*>(watched); le && qobject_cast<QComboBox*>(le->parentWidget()))
        w = le->parentWidget();
    if (!w || w->property("Tag").toString().isEmpty()) return Panel::eventFilter(watched, e);
    const ExtraFieldDefinition* d = definitions_ ? definitions_->Item(w->property("Tag").toString()) : nullptr;
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        // Single-line boxes swallow Enter, so it inserts no line break.
        if (e->type() == QEvent::KeyPress && !t->property("MultiLine").toBool()) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;  // one line only
        }
        if (e->type() == QEvent::FocusIn) {
            ++building_;
            // A number is edited without its display mask, with every digit stored; an empty
            // box stays empty, so that entering a mandatory number does not fill it with 0. A
            // typed number a stored one cannot keep stays as typed: the save refuses it, naming
            // the box, rather than the box turning it into another number.
            double v = 0;
            const QString shown = TextOf(t);
            // Only a number box (DataTypeID 2) whose text reads as a number, and which either
            // still shows its stored value or keeps every digit, is rewritten.
            if (d && d->ControlTypeID == kEdit && d->DataTypeID == 2 && corvane::ReadTypedNumber(shown, &v) &&
                (corvane::ShowsStored(t) || corvane::StoredExactly(shown, v))) {
                // While the stored value is still shown, its held value gives the digits rather
                // than the masked text.
                if (corvane::ShowsStored(t)) ReadNumber(ValueText(corvane::HeldStored(t)), &v);
                corvane::Reformat(t, [&] { SetText(t, corvane::ExactNumberText(v)); });
            }
            --building_;
            t->selectAll();
        } else if (e->type() == QEvent::FocusOut && d && !d->FieldFormat.isEmpty()) {
            ++building_;
            // On leaving, the box shows its text in the field format again.
            corvane::Reformat(t, [&] { SetText(t, DisplayFormat(TextOf(t), d->FieldFormat)); });
            --building_;
        }
    } else if (auto* c = qobject_cast<QComboBox*>(w); c && e->type() == QEvent::FocusOut) {
        // Typed text that matches no list index is selected by text when the combo loses focus.
        if (!c->currentText().isEmpty() && ListIndex(c) < 0) {
            const QString typed = c->currentText();
            ++building_;
            SelectByText(c, typed);
            --building_;
        }
    }
    return Panel::eventFilter(watched, e);
}

}  // namespace transport
