#include "ucExtraFields.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "BoxService.h"
#include "ExtraFieldControls.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "RowRules.h"
#include "PanelHelpers.h"
#include "StoredBoxes.h"
#include "TextSearch.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;
using namespace extrafields;

namespace {
constexpr int kTitleHeight = 375;
const QString kChangeMarker = "DataHasChanged";
}  // namespace

ucExtraFields::ucExtraFields(QWidget* parent) : Panel("ucExtraFields", 8, parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));

    title_ = new QWidget(this);
    title_->setObjectName("picTitle");
    title_->setStyleSheet("background-color: rgb(193, 217, 241);");
    auto* caption = new QLabel("Campos Extras", title_);
    caption->setObjectName("lblTitle");
    caption->setStyleSheet("color: rgb(15, 63, 121); font: bold 12pt \"Segoe UI\";");
    caption->move(Px(480), Px(45));

    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();

    resizer_ = new QScrollArea(this);
    resizer_->setObjectName("Resizer");
    resizer_->setFrameShape(QFrame::NoFrame);
    resizer_->setWidgetResizable(false);
    resizer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setObjectName("ResizerContent");
    content_->setAutoFillBackground(true);
    content_->setPalette(pal);
    content_->resize(Px(12000), 0);
    resizer_->setWidget(content_);
    // Without a field the panel says so, and where fields are defined, instead of standing blank.
    noFields_ = new QLabel(QString::fromUtf8("No hay campos extras definidos para este módulo. Los define un "
                                             "administrador con el botón «Campos extras» de la ventana principal."),
                           content_);
    noFields_->setObjectName("lblNoFields");
    noFields_->setWordWrap(true);
    noFields_->setGeometry(Px(180), Px(120), Px(9000), Px(600));
    noFields_->hide();
    resizeHandling();
}

QWidget* ucExtraFields::InputOf(const QString& fieldName) const {
    const corvane::ExtraFieldDefinition* d = definitions_ ? definitions_->Item(fieldName) : nullptr;
    return d ? d->ctlObjItem.data() : nullptr;
}

corvane::Controls ucExtraFields::UserControls() {
    corvane::Controls out{title_, resizer_};
    for (QLabel* h : headers_) out << h;
    QList<int> indices = labels_.keys();
    for (const auto& byIndex : inputs_)
        for (int i : byIndex.keys())
            if (!indices.contains(i)) indices << i;
    std::sort(indices.begin(), indices.end());
    for (int i : indices) {
        if (QLabel* l = labels_.value(i)) out << l;
        for (int kind : {int(kEdit), int(kCombo), int(kDate), int(kCheck)})
            if (QWidget* w = inputs_.value(kind).value(i)) out << w;
    }
    return out;
}

// ---------------------------------------------------------------- protocol

void ucExtraFields::LoadData() {
    if (!Frm) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    content_->resize(content_->width(), 0);
    Engine()->LoadMultilingual(this, Frm->AppTitle(), objectName(), UserControls());
    ClearData();
    definitions_ = corvane::ObjectRegistry::CreateAs<corvane::clsModuleExtraFields>("Corvanelib.clsModuleExtraFields");
    values_.reset();
    defaultsApplied_.clear();
    lockedByRights_ = false;
    shownFor_ = 0;
    if (Frm->ModuleID > 0) {
        definitions_->Corvane = Engine();
        definitions_->Load(Frm->ModuleID);
        LoadValues();
        LoadControls();
    }
    // A stamped or cancelled waybill takes no change of its values (the database refuses it):
    // its fields are shown as stored, locked, as a user without the right to edit sees them.
    if ((!Frm->AllowAdd && Frm->ID == 0) || (!Frm->AllowEdit && Frm->ID > 0) || Frm->RecordLocked()) {
        corvane::Controls inputs;
        for (const auto& byIndex : inputs_) for (QWidget* w : byIndex) inputs << w;
        LockPanelFields(inputs);
        lockedByRights_ = true;
    }
    noFields_->setVisible(definitions_->Count() == 0);
    if (noFields_->isVisible()) content_->resize(content_->width(), noFields_->geometry().bottom() + Px(120));
    if (snapshot_ != kChangeMarker) snapshot_ = cadena();
    dataLoaded_ = true;
    resizeHandling();
}

bool ucExtraFields::SaveData() {
    // A field the check refuses stops every save, whichever panel the user was on (ValidData
    // brings it forward).
    if (!ValidData()) return false;
    // Values that still show the document's stored row write nothing: a document without a
    // row of its own gets none of empty values, and a row is not written over with itself.
    if (Frm && Frm->ID > 0 && shownFor_ == Frm->ID && cadena() == snapshot_) return true;
    if (!SaveValues()) return false;
    snapshot_ = cadena();
    shownFor_ = Frm->ID;
    return true;
}

void ucExtraFields::ClearData() {
    ++building_;
    Engine()->ClearData(UserControls());
    // The engine leaves pickers as they are.
    for (QWidget* w : inputs_.value(kDate)) SetDate(qobject_cast<QDateTimeEdit*>(w), std::nullopt);
    --building_;
    snapshot_ = cadena();
}

QString ucExtraFields::cadena() {
    QString out;
    for (QWidget* w : UserControls()) {
        const QString tag = w->property("Tag").toString();
        if (tag.isEmpty()) continue;
        switch (KindOf(w)) {
            case kEdit: out += TextOf(w); break;
            case kCombo: {
                auto* c = qobject_cast<QComboBox*>(w);
                const corvane::ExtraFieldDefinition* d = definitions_ ? definitions_->Item(tag) : nullptr;
                const QString list = d ? d->SimpleList : QString();
                if (!c->isEditable() || !ListHasCodes(list)) {
                    out += c->currentText();
                } else if (auto item = SelectedItem(c)) {
                    out += item->hasCode ? item->code : QStringLiteral("0");
                }
                break;
            }
            case kCheck: out += qobject_cast<QCheckBox*>(w)->isChecked() ? "-1" : "0"; break;
            case kDate:
                if (auto v = DateOf(qobject_cast<QDateTimeEdit*>(w))) out += corvane::DateToSql(*v);
                break;
            default: break;
        }
    }
    return out;
}

bool ucExtraFields::ValidData() {
    if (!definitions_) return true;
    for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_) {
        try {
            ApplyShowCondition(d.get());
        } catch (const std::exception&) {
            // On error, go on: a condition that cannot be evaluated leaves the field shown or
            // hidden as it was, and it is judged as it stands; nothing is written here.
        }
        if (!d->Visible) continue;
        QWidget* input = d->ctlObjItem.data();
        if (!input) continue;
        InputState state;
        state.text = TextOf(input);
        if (auto* p = qobject_cast<QDateTimeEdit*>(input)) state.hasDate = DateOf(p).has_value();
        QString message = ValidationMessage(*d, state);
        // A list of codes or of a query's rows keeps only its entries: a text typed that names
        // none would be stored as nothing, so it is refused naming the field; one that names
        // an entry ("rojo" of "Rojo") is that entry.
        auto* c = qobject_cast<QComboBox*>(input);
        if (message.isEmpty() && c && c->isEditable() && !corvane::ShowsStored(c) &&
            (d->SimpleList.isEmpty() || ListHasCodes(d->SimpleList))) {
            const corvane::TextSearch::ListReading read =
                corvane::TextSearch::ReadListBox(c, corvane::TextSearch::TypedText::Record, d->Label);
            message = read.fault;
            corvane::TextSearch::ShowReading(c, read);
        }
        if (message.isEmpty()) continue;
        // Whichever panel asked (the general panel checks these fields too), the clerk is
        // shown the field the box names, in its panel.
        try {
            if (Frm) Engine()->ShowPanel(Frm->widget(), objectName());
        } catch (const std::exception&) {
            // On error, go on: the box still names the field; the panel is not brought forward.
        }
        if (resizer_) resizer_->ensureWidgetVisible(input);
        corvane::Boxes::MsgBox(message, corvane::vb::Information, "Validación");
        input->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- storage

QString ucExtraFields::extraTable() {
    return Engine()->getModuleParameter(Frm->ModuleID, "TableExtraFields").text().trimmed();
}

// The table's name comes from configuration: it reaches SQL only when it is a plain
// identifier. A missing table is created; a field without its column gets one.
bool ucExtraFields::ensureTable(const QString& table, bool create) {
    if (!IsSafeIdentifier(table))
        throw corvane::RuntimeError(5, "El nombre de la tabla de campos extras '" + table + "' no es válido.");
    corvane::DataLayer& dl = Data();
    if (!dl.TableExists(table) && !create) return false;
    // Each definition saved in the host brings its column; a definition made otherwise (an
    // older file) gets it here, all in one transaction.
    QList<const corvane::ExtraFieldDefinition*> missing;
    const QStringList columns = dl.TableColumns(table);
    if (definitions_)
        for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_)
            if (d->ControlTypeID >= kEdit && d->ControlTypeID <= kCheck && FieldNameProblem(d->FieldName).isEmpty() &&
                !columns.contains(d->FieldName, Qt::CaseInsensitive))
                missing << d.get();
    if (dl.TableExists(table) && missing.isEmpty()) return true;
    corvane::TransactionScope tx(dl);
    if (!dl.TableExists(table)) {
        dl.Execute("CREATE TABLE [" + table + "] ([IDExtra] int NOT NULL)");
        // The database's rules keep the values from their first row (of a waybill there is, and
        // not a stamped one's), in the same transaction, whoever writes them.
        corvane::RowRules::Install(dl);
    }
    for (const corvane::ExtraFieldDefinition* d : missing)
        corvane::EnsureExtraFieldColumn(dl, table, d->FieldName, d->ControlTypeID);
    tx.Commit();
    return true;
}

void ucExtraFields::LoadValues() {
    const QString table = extraTable();
    if (table.isEmpty()) return;
    corvane::GuardedRun("LoadValues", [&] {
        ensureTable(table, true);
        values_ = corvane::ObjectRegistry::CreateAs<corvane::clsValores>("Corvanelib.clsValores");
        // A new document has no row of its own; a copy reads its original's.
        const int32_t id = valuesID();
        if (id <= 0) return;
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs =
            dl.GetRecordset("SELECT * FROM [" + table + "] WHERE [IDExtra]=?", true, {Variant(id)});
        if (!rs->Eof()) {
            for (int c = 0; c < rs->FieldCount(); ++c) {
                const corvane::Field f = rs->Fields(c);
                if (f.Name().compare("IDExtra", Qt::CaseInsensitive) == 0) continue;
                const QString declared = f.DeclaredType().toUpper();
                const Variant v = f.Value();
                const bool yesNo = declared.contains("BIT") || declared.contains("BOOL") ||
                                   declared.contains("YESNO") || v.type() == corvane::VarType::Boolean;
                corvane::clsValor* item = values_->Add(f.Name());
                item->Key = f.Name();
                item->Valor = ReadBack(v, yesNo);
            }
        }
        dl.Dispose(rs);
        // Read whole from the document's own row (or from its lack of one).
        if (id == Frm->ID) shownFor_ = id;
    });
}

int32_t ucExtraFields::valuesID() const {
    // "Copiar a nuevo" keeps what the original shows, whether or not this panel was read
    // before the copy.
    return Frm->ID > 0 ? Frm->ID : Frm->CopyOfID;
}

bool ucExtraFields::isNewRecord() const { return valuesID() <= 0; }

Variant ucExtraFields::storedForm(QWidget* input, const corvane::ExtraFieldDefinition* d) {
    // An input the clerk left as it was loaded writes back the stored value itself.
    if (corvane::ShowsStored(input)) return corvane::HeldStored(input);
    switch (KindOf(input)) {
        case kEdit: {
            // A number field keeps the number the clerk typed, by the rule of every number
            // box ("+5." is 5, "1,500.50" 1500.5), however the box shows it at the moment.
            double number = 0;
            if (d && d->DataTypeID == 2 && corvane::ReadTypedNumber(TextOf(input), &number))
                return Variant(corvane::ExactNumberText(number));
            return StoredText(TextOf(input));
        }
        case kCheck: return StoredCheck(qobject_cast<QCheckBox*>(input)->isChecked());
        case kDate: return StoredDate(DateOf(qobject_cast<QDateTimeEdit*>(input)));
        case kCombo: {
            auto* c = qobject_cast<QComboBox*>(input);
            // Typed text that is an item's text chooses that item.
            if (ListIndex(c) < 0 && !c->currentText().isEmpty()) {
                const QString typed = c->currentText();
                ++building_;
                SelectByText(c, typed);
                --building_;
            }
            return StoredCombo(d ? d->SimpleList : QString(), SelectedItem(c), c->currentText());
        }
        default: return Variant::Null();
    }
}

bool ucExtraFields::SaveValues() {
    const QString table = extraTable();
    if (table.isEmpty()) return true;
    bool stored = false;
    const bool ran = corvane::GuardedRun("SaveValues", [&] {
        if (Frm->ID <= 0)
            throw corvane::RuntimeError(5, "Los campos extras solo se guardan con un documento guardado.");
        ensureTable(table, true);
        corvane::DataLayer& dl = Data();
        const QStringList columns = dl.TableColumns(table);
        QStringList names, missing;
        corvane::Params values;
        for (QWidget* w : UserControls()) {
            const QString tag = w->property("Tag").toString();
            if (tag.isEmpty() || !KindOf(w)) continue;  // a caption: its field's input answers for it
            int at = -1;
            if (FieldNameProblem(tag).isEmpty())
                for (int c = 0; c < columns.size() && at < 0; ++c)
                    if (columns[c].compare(tag, Qt::CaseInsensitive) == 0) at = c;
            if (at < 0) {
                missing << tag;
                continue;
            }
            names << "[" + columns[at] + "]";
            values.push_back(storedForm(w, definitions_ ? definitions_->Item(tag) : nullptr));
        }
        // A value that has no column would be lost: nothing is written and the save fails.
        if (!missing.isEmpty()) {
            for (const QString& tag : missing)
                corvane::Boxes::MsgBox("No existe el campo '" + tag + "' en la tabla '" + table +
                                           "'. No se guardó el registro.",
                                       corvane::vb::Information, "Error");
            return;
        }
        const Variant id(Frm->ID);
        const bool exists =
            dl.ExecuteScalar("SELECT COUNT(*) FROM [" + table + "] WHERE [IDExtra]=?", {id}).toLong() > 0;
        if (exists) {
            if (!names.isEmpty()) {
                QStringList sets;
                for (const QString& n : names) sets << n + "=?";
                values.push_back(id);
                dl.Execute("UPDATE [" + table + "] SET " + sets.join(", ") + " WHERE [IDExtra]=?", values);
            }
        } else {
            names.prepend("[IDExtra]");
            values.insert(values.begin(), id);
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << "?";
            dl.Execute("INSERT INTO [" + table + "] (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                       values);
        }
        stored = true;
    });
    return ran && stored;
}

// ---------------------------------------------------------------- repaint and resize

void ucExtraFields::paintEvent(QPaintEvent* e) {
    Panel::paintEvent(e);
    // The repaint work moves and shows controls: it runs right after the paint, not inside it.
    if (repaintQueued_) return;
    repaintQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        repaintQueued_ = false;
        Repaint();
    });
}

void ucExtraFields::Repaint() {
    if (!Frm) return;
    if (dataLoaded_ && definitions_) {
        const corvane::Params module{Variant(Frm->ModuleID)};
        try {
            if (AddendaDefinicionID == 0)
                AddendaDefinicionID =
                    Engine()->DlookupValue("DefaultAddendaID", "engDRLGridProperties", "ModuleID=?", module).toLong();
        } catch (const std::exception&) {
            // On error, go on: the model stays unknown (0) and the next repaint asks again.
        }
        try {
            if (ComplementoDefinicionID == 0)
                ComplementoDefinicionID =
                    Engine()->DlookupValue("DefaultComplementoID", "engDRLGridProperties", "ModuleID=?", module).toLong();
        } catch (const std::exception&) {
            // On error, go on: the model stays unknown (0) and the next repaint asks again.
        }
        for (const corvane::ExtraFieldDefinitionPtr& d : *definitions_) {
            try {
                QWidget* input = d->ctlObjItem.data();
                if (input && d->FieldMandatory && (d->ControlTypeID == kEdit || d->ControlTypeID == kCombo))
                    SetBackColor(input, 14800638);
                ApplyShowCondition(d.get());
            } catch (const std::exception&) {
                // On error, go on: this field keeps its colour and place until the next repaint.
            }
        }
        ArrangeControls();
        if (Frm->LastTabDisplayed == objectName()) return;
    }
    Frm->LastTabDisplayed = objectName();
}

void ucExtraFields::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    resizeHandling();
}

void ucExtraFields::resizeHandling() {
    const int w = width();
    title_->setGeometry(0, 0, w, Px(kTitleHeight));
    resizer_->setGeometry(0, Px(kTitleHeight), w, std::max(0, height() - Px(kTitleHeight)));
    content_->resize(std::max(resizer_->viewport()->width(), Px(3320 + 1500)), content_->height());
    if (!dataLoaded_) return;
    const int widthTw = Twips(content_->width());
    for (const auto& byIndex : inputs_)
        for (QWidget* in : byIndex) {
            const int kind = KindOf(in);
            if ((kind == kEdit || kind == kCombo) && !in->property("Tag").toString().isEmpty())
                in->resize(std::max(Px(600), Px(widthTw - 2900 - 570)), in->height());
        }
    for (QLabel* h : headers_) h->resize(Px(widthTw + 1000), h->height());
    update();
}

}  // namespace transport
