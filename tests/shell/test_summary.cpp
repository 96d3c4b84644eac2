/*
 * Tests the summary panel through SummaryWindow, a document window over docTransport keyed by
 * TransportID whose only panel is a ucSummary. The tests cover loading a new or stored document,
 * the lblID state that depends on AllowEdit, painting that blanks the identifier of a copy, saving
 * a changed copy as a new row whose key the window adopts, a failed write reported in a "SaveData"
 * box with no recordset left open, and tagged combos filled one by one. Each test sets ID,
 * CopyOfID or AllowEdit on the window before calling LoadData or painting.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ShellFixture.h"
#include "ucSummary.h"

using namespace shelltest;
using corvane::Variant;

namespace {

class SummaryWindow : public transport::DocumentWindow {
public:
    SummaryWindow() : DocumentWindow(transport::TransportContext()) {
        TableName = "docTransport";
        PrimaryKey = "TransportID";
        summary = new transport::ucSummary(this);
        summary->Frm = this;
        summary->Section = "ucSummary";
        summary->resize(400, 200);
    }
    QList<corvane::HostedPanel*> Panels() override { return {summary}; }
    void ClearForNew() override {}
    QString AppTitle() const override { return "Transport"; }
    QString QuerySummary() const override { return "vwQELDocTransportList"; }
    // A description box bound to the record's column.
    QLineEdit* description() {
        auto* txt = new QLineEdit(summary);
        txt->setObjectName("txtDescripcion");
        txt->setProperty("DataField", "TransportDescription");
        return txt;
    }
    transport::ucSummary* summary;
};

}  // namespace

class Summary : public ShellTest {};

TEST_F(Summary, ANewDocumentLoadsClearedAndLockedWhenTheUserMayEdit) {
    for (bool allowEdit : {true, false}) {
        SummaryWindow w;
        w.AllowEdit = allowEdit;
        EXPECT_FALSE(w.summary->DataHasChanged());  // never loaded
        w.summary->LoadData();
        EXPECT_TRUE(w.summary->DataLoaded());
        EXPECT_FALSE(w.summary->DataHasChanged());
        // The identifier label is enabled only when AllowEdit is false.
        EXPECT_EQ(w.summary->lblID()->isEnabled(), !allowEdit);
    }
}

TEST_F(Summary, AStoredDocumentShowsItsIdentifierAndACopyShowsNone) {
    const int32_t id = addTransport("Resumen");
    SummaryWindow w;
    w.ID = id;
    w.LastTabDisplayed = "ucGeneral";
    w.summary->LoadData();
    EXPECT_EQ(w.summary->lblID()->text(), QString::number(id));
    EXPECT_FALSE(w.summary->DataHasChanged());
    // ValidData on the summary throws a RuntimeError, which the validation walk counts as valid.
    EXPECT_THROW(w.summary->ValidData(), corvane::RuntimeError);

    // Painting refreshes the label once when the user comes from another panel.
    w.CopyOfID = id;
    // LastTabDisplayed was "ucGeneral", so this paint refreshes the label (blank for a copy) and
    // records "ucSummary"; the second paint, with CopyOfID back at 0, leaves the label blank,
    // which shows the refresh ran only once.
    w.summary->grab();
    EXPECT_EQ(w.summary->lblID()->text(), "");
    EXPECT_EQ(w.LastTabDisplayed, "ucSummary");
    w.CopyOfID = 0;
    w.summary->grab();
    EXPECT_EQ(w.summary->lblID()->text(), "");
}

TEST_F(Summary, SavingAChangedCopyAddsARowAndTakesItsKey) {
    const int32_t id = addTransport("Original");
    SummaryWindow w;
    QLineEdit* txt = w.description();
    w.ID = id;
    w.summary->LoadData();
    EXPECT_EQ(txt->text(), "");  // the list row has no such column
    auto count = [&] { return dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(); };

    // An unchanged panel saves successfully without writing, so the row count stays at 1.
    EXPECT_TRUE(w.summary->SaveData());  // unchanged: nothing written
    EXPECT_EQ(count(), 1);
    // Clears the flag, so the 1 checked below comes from the copy's save.
    transport::MustRefreshListFlag() = 0;

    w.CopyOfID = id;
    txt->setText("Copia");
    EXPECT_TRUE(w.summary->DataHasChanged());
    EXPECT_TRUE(w.summary->SaveData());
    EXPECT_EQ(count(), 2);
    // The copy's insert produces a new key greater than the original's, and the window takes it as
    // its ID.
    EXPECT_GT(w.ID, id);
    EXPECT_EQ(dl().Dlookup("TransportDescription", "docTransport", "TransportID=?", {Variant(w.ID)}).text(), "Copia");
    EXPECT_EQ(transport::MustRefreshListFlag(), 1);
    EXPECT_FALSE(w.summary->DataHasChanged());
}

// A row the summary cannot write is reported and fails the save (the host then undoes it
// whole); the panel still counts its values as unsaved.
TEST_F(Summary, AWriteThatFailsIsReportedAndFailsTheSave) {
    const int32_t id = addTransport("Original");
    // The trigger aborts every UPDATE on docTransport with "disco lleno", so the summary's write
    // fails.
    dl().ExecuteNonQuery("CREATE TRIGGER lleno BEFORE UPDATE ON docTransport BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    SummaryWindow w;
    QLineEdit* txt = w.description();
    w.ID = id;
    w.summary->LoadData();
    txt->setText("Cambio");
    // Clears earlier message boxes, so exactly one from this save is counted.
    corvane::Boxes::Reset();
    EXPECT_FALSE(w.summary->SaveData());
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "SaveData");
    EXPECT_TRUE(corvane::Boxes::Last().text.contains("disco lleno"));
    EXPECT_TRUE(w.summary->DataHasChanged());
    EXPECT_EQ(dl().Dlookup("TransportDescription", "docTransport", "TransportID=?", {Variant(id)}).text(), "Original");
    // Even after the failure, no recordset is left open.
    EXPECT_EQ(dl().OutstandingRecordsets(), 0);
}

// A list whose query fails is said, and the other lists are still filled.
TEST_F(Summary, AListThatCannotBeFilledIsReported) {
    SummaryWindow w;
    auto* bad = new QComboBox(w.summary);
    // The Tag holds each combo's query; this one names a missing table, so filling it fails while
    // the next combo is still filled.
    bad->setProperty("Tag", "SELECT id, nombre FROM noExiste");
    auto* good = new QComboBox(w.summary);
    good->setProperty("Tag", "SELECT 1, 'Uno'");
    w.summary->FillTaggedCombos({bad, good});
    EXPECT_EQ(bad->count(), 0);
    EXPECT_EQ(good->count(), 1);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "LoadData");
}
