// The host's record windows take what the box being edited shows before they save, as leaving
// the box would: a box whose leave writes or refuses (as the address editor's places and the
// catalogue's company do) is left first by "Guardar" clicked, its access key and Ctrl+S; a
// refusal keeps the window open with nothing written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "BoxService.h"
#include "EditedBox.h"
#include "HostRecordWindow.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "TestDatabase.h"
#include "frmContacto.h"

using namespace corvane;

namespace {

// The leave of a box, as a window's own handler would run it: the text is taken as a name in
// capitals, or a text "rechazado" is refused naming the box.
class Leave : public QObject {
public:
    // Counts its runs into `runs`, which outlives the box (a save may close its window).
    Leave(QLineEdit* box, int* runs) : QObject(box), runs_(runs), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != box_ || e->type() != QEvent::FocusOut) return false;
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
        ++*runs_;
        if (box_->text() == "rechazado") {
            Boxes::MsgBox("El nombre «rechazado» no se acepta.", vb::Information, "Nombre");
            RefuseLeaving(box_);
        } else if (box_->text() != box_->text().toUpper()) {
            box_->setText(box_->text().toUpper());
        }
        return false;
    }

private:
    int* runs_;
    QLineEdit* box_;
};

class EditedBoxes : public ::testing::Test {
protected:
    EditedBoxes() { test::EnsureApplication(); }
    ~EditedBoxes() override { test::DeleteOpenWindows(); }
    HostRecordWindow* openNew(const char* progId, const char* name) {
        auto module = ObjectRegistry::CreateAs<ModuleMain>(progId);
        modules_ << module;
        module->SetCorvaneLib(&db.engine());
        module->OpenForm(0, Variant(), false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return qobject_cast<HostRecordWindow*>(w);
        return nullptr;
    }
    int count(const QString& table, const QString& where, const QString& value) {
        return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, {Variant(value)}).toLong();
    }
    test::TestDatabase db;
    QList<std::shared_ptr<ModuleMain>> modules_;
};

enum class Path { Click, AccessKey, CtrlS };

}  // namespace

TEST_F(EditedBoxes, EveryRecordWindowLeavesTheEditedBoxBeforeItSaves) {
    struct Window {
        const char* what;
        std::function<HostRecordWindow*()> open;
        const char* input;
        const char* table;
        const char* column;
    };
    const Window windows[] = {
        {"Empresas", [&] { return openNew("BusinessEntity.clsMain", "frmEmpresa"); }, "OfficialName",
         "orgBusinessEntity", "OfficialName"},
        {"Contacto", [&] { return new frmContacto(db.engine(), 0); }, "txtFirstName", "orgContact", "FirstName"},
        {"Vehículos", [&] { return openNew("Vehicle.clsMain", "frmVehiculo"); }, "VehicleName", "orgVehicle",
         "VehicleName"},
    };
    int n = 0;
    for (const Window& win : windows)
        for (const Path path : {Path::Click, Path::AccessKey, Path::CtrlS})
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(std::string(win.what) + " / " + std::to_string(int(path)) + (refused ? " / rechazado" : ""));
                QPointer<HostRecordWindow> w = win.open();
                ASSERT_TRUE(w);
                w->show();
                auto* box = w->findChild<QLineEdit*>(win.input);
                auto* save = w->findChild<QPushButton*>("cmdGuardar");
                ASSERT_TRUE(box && save);
                int leaveRuns = 0;
                new Leave(box, &leaveRuns);
                QApplication::setActiveWindow(w);
                box->setFocus();
                QCoreApplication::processEvents();
                const QString typed = refused ? QString("rechazado") : QString("nombre %1").arg(++n);
                box->insert(typed);
                Boxes::Reset();
                switch (path) {
                    case Path::Click:
                        QTest::mousePress(save, Qt::LeftButton);
                        // The click leaves the focus in the box; its leave runs from the save.
                        EXPECT_TRUE(box->hasFocus());
                        EXPECT_EQ(leaveRuns, 0);
                        QTest::mouseRelease(save, Qt::LeftButton);
                        break;
                    case Path::AccessKey: QTest::keySequence(box, QKeySequence::mnemonic(save->text())); break;
                    case Path::CtrlS: QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier); break;
                }
                QTest::qWait(300);  // an access key clicks after its animation
                EXPECT_GE(leaveRuns, 1);
                if (refused) {
                    ASSERT_TRUE(w && w->isVisible());
                    ASSERT_FALSE(Boxes::Shown().isEmpty());
                    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«rechazado»")));
                    EXPECT_EQ(count(win.table, QString(win.column) + "=?", typed), 0);
                    EXPECT_EQ(w->RecordID(), 0);
                } else {
                    EXPECT_TRUE(w.isNull() || !w->isVisible()) << Boxes::Last().text.toStdString();
                    EXPECT_EQ(count(win.table, QString(win.column) + "=?", typed.toUpper()), 1);
                }
                if (w) delete w.data();
            }
}
