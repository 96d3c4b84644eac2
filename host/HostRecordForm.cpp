#include "HostRecordForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "BoxService.h"
#include "InputRules.h"
#include "RowRules.h"
#include "HostInputs.h"
#include "TextSearch.h"

namespace corvane {

namespace {

// The entries of a choice field: (value, text), an empty choice first.
QList<QPair<Variant, QString>> choices(DataLayer& dl, const FormField& f) {
    QList<QPair<Variant, QString>> out;
    RecordsetPtr rs;
    if (f.kind == FormField::Code)
        rs = dl.GetRecordset("SELECT Custom1, ItemValue, Custom2 FROM engRefCombo WHERE cboGroupName=? AND "
                             "DeletedOn is Null ORDER BY cboOrder",
                             true, {Variant(f.group)});
    else if (f.kind == FormField::Entity)
        rs = dl.GetRecordset(
            "SELECT BusinessEntityID, OfficialName FROM orgBusinessEntity WHERE DeletedOn is Null ORDER BY OfficialName COLLATE cv_es");
    else
        rs = dl.GetRecordset("SELECT CountryID, CountryName FROM engRefCountry ORDER BY CountryName COLLATE cv_es");
    for (; !rs->Eof(); rs->MoveNext()) {
        if (!f.way.isEmpty()) {
            QStringList ways = rs->Fields(2).Value().text().split(',');
            for (QString& w : ways) w = w.trimmed();
            if (!ways.contains(f.way)) continue;
        }
        out.append({rs->Fields(0).Value(), rs->Fields(1).Value().text()});
    }
    dl.Dispose(rs);
    return out;
}

bool isChoice(FormField::Kind k) { return k == FormField::Code || k == FormField::Entity || k == FormField::Country; }

}  // namespace

HostRecordForm::HostRecordForm(CorvaneLib* engine, const QString& title, const QString& table, const QString& key,
                               int32_t id, const QList<FormField>& fields, QWidget* parent)
    : HostRecordWindow(*engine, id, title, table, key, parent), fields_(fields) {
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addLayout(form_);
    for (const FormField& f : fields_) {
        QWidget* editor = nullptr;
        if (isChoice(f.kind)) {
            auto* c = new QComboBox(this);
            c->addItem(QString(), QVariant());
            for (const auto& [value, text] : choices(dl_, f)) c->addItem(text, value.toQVariant());
            c->setMaxVisibleItems(20);
            c->setMinimumContentsLength(30);
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // A long list (countries, a SAT catalogue's keys) is found by typing, not by its
            // first letter; a typed text no entry names is refused, naming the box.
            if (f.kind != FormField::Entity) TextSearch::TypeToFindEntry(c, f.caption);
            editor = c;
        } else {
            auto* e = new QLineEdit(this);
            if (f.kind == FormField::Year) SetYearInput(e);
            editor = e;
        }
        editor->setObjectName(f.column);
        // The SAT attribute the box feeds, by which its value is read (SatFields.h).
        if (!f.sat.isEmpty()) editor->setProperty("DataField", f.sat);
        form_->addRow(f.caption, editor);
        editors_.insert(f.column.toLower(), editor);
    }
    addButtons(outer);
    // A row that cannot be read fails the opening: an empty window must not write over it.
    read();
}

Variant HostRecordForm::Value(const QString& column) const {
    QWidget* w = Editor(column);
    const FormField* f = fieldOf(column);
    const QString caption = f ? f->caption : column;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && !TextSearch::TakeTypedEntry(c))
            throw RuntimeError(RuntimeError::TypeMismatch, TextSearch::NotInListText(c, c->currentText(), caption));
        const QVariant v = c->currentData();
        return v.isValid() && !v.isNull() ? Variant::fromQVariant(v) : Variant::Null();
    }
    auto* e = qobject_cast<QLineEdit*>(w);
    // Blank by the rules' blanks: a name of no-break or zero-width spaces is no name.
    if (!e || IsBlankText(e->text())) return Variant::Null();
    // A year left incomplete by a refused keystroke ("199") is refused naming the box.
    if (f && f->kind == FormField::Year) return Variant(TypedYear(e->text(), caption));
    if (f && (f->kind == FormField::Number || f->kind == FormField::Whole)) {
        // The typed-number rule of every number box: "1,500.50" taken, "1x5" refused naming
        // it; a value left as read is written back as stored.
        const double d = BoxNumber(e, caption, f->sat, f->kind == FormField::Whole);
        return f->kind == FormField::Whole ? Variant(int32_t(d)) : Variant(d);
    }
    // A text that feeds a SAT attribute, as its type reads it (blanks it collapses taken
    // off); one the type refuses, naming the box and the whole text.
    if (f && !f->sat.isEmpty()) return Variant(SatTypedText(e->text(), caption, f->sat));
    return Variant(e->text());
}

void HostRecordForm::SetValue(const QString& column, const Variant& value) {
    QWidget* w = Editor(column);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(0);
        bool listed = value.isNull() || value.text().isEmpty();
        for (int i = 1; i < c->count(); ++i)
            if (!value.isNull() && Variant::fromQVariant(c->itemData(i)).text() == value.text()) {
                c->setCurrentIndex(i);
                listed = true;
            }
        // A stored key the list lacks is shown as it is: saving then says so instead of
        // emptying it unseen.
        const FormField* f = fieldOf(column);
        if (!listed && f && f->kind == FormField::Code) c->setEditText(value.text());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const FormField* f = fieldOf(column);
        const FormField::Kind kind = f ? f->kind : FormField::Text;
        if ((kind == FormField::Number || kind == FormField::Whole) && !value.isNull() && !value.isEmpty())
            ShowNumber(e, value.toDouble(), f->sat);
        else if (kind == FormField::Year && value.text() == "0")
            e->setText(QString());  // no year
        else
            e->setText(value.text());
    }
}

const FormField* HostRecordForm::fieldOf(const QString& column) const {
    for (const FormField& f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

void HostRecordForm::read() {
    if (ID <= 0) return;
    RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM " + TableName + " WHERE " + PrimaryKey + "=?", true, {Variant(ID)});
    if (!rs->Eof())
        for (const FormField& f : fields_)
            if (rs->HasField(f.column)) SetValue(f.column, rs->Value(f.column));
    dl_.Dispose(rs);
}

void HostRecordForm::ShowKind(int kind) {
    kind_ = kind;
    for (const FormField& f : fields_) {
        const bool shown = (f.kinds & kind) != 0;
        QWidget* editor = Editor(f.column);
        editor->setVisible(shown);
        if (QWidget* l = form_->labelForField(editor)) l->setVisible(shown);
    }
    adjustSize();
}

bool HostRecordForm::validate() {
    if (!RequiredColumn.isEmpty() && Value(RequiredColumn).isNull()) {
        Boxes::MsgBox(RequiredMessage, vb::Information, windowTitle());
        return false;
    }
    // A country emptied is refused: the record's addresses and its CFDI need one.
    for (const FormField& f : fields_) {
        auto* c = qobject_cast<QComboBox*>(Editor(f.column));
        if (f.kind != FormField::Country || !(f.kinds & kind_) || !c) continue;
        if (TextSearch::TakeTypedEntry(c) && c->currentData().toInt() <= 0) {
            Boxes::MsgBox(CountryRequiredText(), vb::Exclamation, windowTitle());
            c->setFocus();
            return false;
        }
    }
    return check();
}

int32_t HostRecordForm::write(DataLayer& dl) {
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM " + TableName + " WHERE " + PrimaryKey + "=?", false, {Variant(ID)});
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = Variant(DateToSql(corvane::CivilNow()));
        rs->Fields("CreatedBy") = Variant(int32_t(engine_.UserID()));
    }
    for (const FormField& f : fields_)
        if (f.kinds & kind_) rs->Fields(f.column) = Value(f.column);
    beforeUpdate(*rs);
    rs->Update();
    const int32_t saved = rs->Value(PrimaryKey).toLong();
    dl.Dispose(rs);
    afterSave(saved);
    return saved;
}

}  // namespace corvane
