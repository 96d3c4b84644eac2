/*
 * Shows a title band and, for each bound label, a bold caption beside a value label that holds its
 * column in the DataField property; the first value label is the identifier's. LoadData shows the
 * summary query's row for the window's ID and snapshots the panel values. SaveData writes only
 * when the values differ from that snapshot. The identifier label is refreshed on show and on
 * arrival from another panel.
 */
#include "ucSummary.h"

#include <QDateTime>
#include <QLabel>

#include "BoxService.h"
#include "PanelHelpers.h"
#include "ShownText.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

ucSummary::ucSummary(QWidget* parent, const QList<BoundLabel>& labels) : Panel("ucSummary", 0, parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));
    band_ = new QWidget(this);
    band_->setObjectName("picTitle");
    band_->setStyleSheet("background-color: rgb(193, 217, 241);");
    band_->setGeometry(0, 0, width() + Px(100), Px(375));
    auto* title = new QLabel("Resumen", band_);
    title->setObjectName("lblTitle");
    title->setStyleSheet("color: rgb(15, 63, 121); font: bold 12pt \"Segoe UI\";");
    title->move(Px(480), Px(45));
    // Rows are 210 twips apart, so the first pair sits at 510 and the second at 720.
    int top = 510;
    for (int i = 0; i < labels.size(); ++i) {
        auto* caption = new QLabel(labels[i].caption, this);
        caption->setObjectName(i == 0 ? "lblIDCaption" : "lblCaption" + QString::number(i));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        caption->move(Px(360), Px(top));
        auto* value = new QLabel(this);
        value->setObjectName(i == 0 ? "lblID" : "lbl" + labels[i].dataField);
        value->setProperty("DataField", labels[i].dataField);
        value->move(Px(1680), Px(top));
        value->setMinimumWidth(Px(3000));
        if (i == 0) lblID_ = value;
        top += 210;
    }
}

void ucSummary::setIdLabel() {
    if (!lblID_ || !Frm) return;
    // A copy has no record of its own yet, so the label stays empty; otherwise an ID of 42 shows
    // as "42".
    lblID_->setText(Frm->CopyOfID > 0 ? QString() : QString::number(Frm->ID));
}

void ucSummary::LoadData() {
    ModuleContext& context = Context();
    context.Engine()->LoadMultilingual(this, Frm->AppTitle(), Section, UserControls());
    if (Frm->ID > 0) {
        // The names are the module's own constants; the identifier is bound.
        corvane::DataLayer& dl = context.Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT * FROM [" + Frm->QuerySummary() + "] WHERE " + Frm->PrimaryKey + "=?", true, {Variant(Frm->ID)});
        snapshot_ = FillPanelFields(context, UserControls(), *rs);
        // The engine's binding fills inputs only; the bound labels show the row here.
        for (QLabel* label : findChildren<QLabel*>()) {
            const QString field = label->property("DataField").toString();
            // The identifier label is set by setIdLabel. Labels without a column, or whose column
            // the query lacks, are left as they are.
            if (label == lblID_ || field.isEmpty() || !rs->HasField(field)) continue;
            QString text = rs->Eof() ? QString() : rs->Value(field).text();
            // A stored date reads as the clerk writes one.
            if (const QDateTime when = corvane::CivilFromString(text, "yyyy-MM-dd HH:mm:ss"); when.isValid())
                text = when.toString("dd/MM/yyyy HH:mm");
            corvane::ShowStoredText(label, text);
        }
        dl.Dispose(rs);
        setIdLabel();
    } else {
        ClearData();
        // A new document starts from cleared fields, which are locked when the window allows
        // editing.
        if (Frm->AllowEdit) LockPanelFields(context, UserControls());
    }
    dataLoaded_ = true;
}

void ucSummary::ClearData() {
    Context().Engine()->ClearData(UserControls());
    // Taking the snapshot after clearing makes an untouched cleared panel count as unchanged, so
    // SaveData writes nothing for it.
    snapshot_ = GetPanelValues(Context(), UserControls());
}

bool ucSummary::ValidData() { throw corvane::RuntimeError(438, "Object doesn't support this property or method"); }

bool ucSummary::SaveData() {
    // Without a window, or with values equal to the last snapshot, nothing is written and the save
    // counts as done.
    if (!Frm || cadena() == snapshot_) return true;
    // A row that could not be written is reported and fails the save, which the host then
    // undoes whole; the panel keeps counting its values as unsaved.
    corvane::DataLayer* dl = nullptr;
    corvane::RecordsetPtr rs;
    const bool saved = corvane::GuardedRun("SaveData", [&] {
        dl = &Context().Data();
        // A copy asks for key 0, finds no row and so adds one; otherwise the existing row is
        // edited, or added if it is gone.
        const int32_t id = Frm->CopyOfID > 0 ? 0 : Frm->ID;
        rs = dl->GetRecordset("SELECT * FROM " + Frm->TableName + " WHERE " + Frm->PrimaryKey + "=?", false,
                              {Variant(id)});
        if (rs->Eof()) rs->AddNew();
        SavePanelFields(Context(), UserControls(), *rs);
        // A new row has its key once stored.
        rs->Update();
        Frm->ID = rs->Fields(Frm->PrimaryKey).Value().toLong();
    });
    // Both are set inside the guarded call and may still be empty after a failure; the recordset
    // is released either way.
    if (dl && rs) dl->Dispose(rs);
    if (saved) snapshot_ = cadena();
    return saved;
}

void ucSummary::paintEvent(QPaintEvent* e) {
    // Refreshed once each time the user comes to the panel from another one.
    if (Frm && Frm->LastTabDisplayed != objectName()) {
        setIdLabel();
        Frm->LastTabDisplayed = objectName();
    }
    Panel::paintEvent(e);
}

void ucSummary::showEvent(QShowEvent* e) {
    setIdLabel();
    Panel::showEvent(e);
}

void ucSummary::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    band_->resize(width() + Px(100), band_->height());
    update();
}

}  // namespace transport
