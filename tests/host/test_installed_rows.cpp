#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "HostEngine.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

// One line per row, the columns joined by " | ", NULL written as such. Row
// identifiers are left out: references are written as what they point at, so the dump
// depends only on what each module writes, not on the order the host numbers rows in.
QStringList dump(DataLayer& dl, const QString& title, const QString& query) {
    QStringList out{"# " + title};
    RecordsetPtr rs = dl.ReadRecordset(query);
    RecordsetHandBack handBack(dl, rs);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const Variant v = rs->Fields(i).Value();
            cells << (v.isNull() ? QStringLiteral("NULL") : v.text());
        }
        out << cells.join(" | ");
    }
    return out;
}

QStringList installedRows(DataLayer& dl, int moduleId) {
    const QString m = QString::number(moduleId);
    QStringList out;
    out << dump(dl, "engRibbonControl " + m,
                "SELECT c.ControlCaption, c.ControlExecute, c.IconFile, c.ControlDescription, c.Shortcut, "
                "c.QuickAccessShow, c.QuickAccessOrder, c.SystemButton, c.SystemButtonOrder, "
                "c.SystemButtonBeginGroup, p.ControlExecute, p.ControlDescription "
                "FROM engRibbonControl c LEFT JOIN engRibbonControl p ON p.ControlID = c.SystemButtonParentID "
                "WHERE c.ModuleID = " + m + " ORDER BY c.ControlID");
    out << dump(dl, "engRibbonTab " + m,
                "SELECT TabCaption, TabOrder FROM engRibbonTab WHERE ModuleID = " + m + " ORDER BY RibbonTabID");
    out << dump(dl, "engRibbonGroup " + m,
                "SELECT t.TabCaption, g.GroupCaption, g.GroupOrder, g.ShowOptionButton FROM engRibbonGroup g "
                "JOIN engRibbonTab t ON t.RibbonTabID = g.RibbonTabID WHERE t.ModuleID = " + m +
                    " ORDER BY g.RibbonGroupID");
    out << dump(dl, "engRibbonMenu " + m,
                "SELECT g.GroupCaption, c.ControlExecute, c.ControlCaption, mn.ControlOrder, mn.ControlType "
                "FROM engRibbonMenu mn JOIN engRibbonGroup g ON g.RibbonGroupID = mn.RibbonGroupID "
                "JOIN engRibbonTab t ON t.RibbonTabID = g.RibbonTabID "
                "LEFT JOIN engRibbonControl c ON c.ControlID = mn.ControlID WHERE t.ModuleID = " + m +
                    " ORDER BY mn.RibbonMenuID");
    out << dump(dl, "engModuleParameter " + m,
                "SELECT Section, ParameterKey, ParameterCaption, Value, Hide FROM engModuleParameter "
                "WHERE ModuleID = " + m + " ORDER BY ModuleParameterID");
    return out;
}

}  // namespace

// What both modules write into a new database when the host installs them, row for
// row, against the rows they wrote before their code was rearranged.
TEST(InstalledRows, BothModulesWriteTheGoldenRowsIntoANewDatabase) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("rows.sqlite"));
    QStringList rows;
    for (int moduleId : {1, 2}) {
        ASSERT_TRUE(engine.LoadModule(moduleId)) << moduleId;
        rows << installedRows(*engine.dataLayer(), moduleId);
    }
    const QString actual = rows.join('\n') + '\n';

    QFile golden(QStringLiteral(HOST_TEST_DIR "/golden/installed_rows.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    if (actual != expected) {
        // Left beside the build for a diff.
        QFile out(QStringLiteral("installed_rows.actual.txt"));
        if (out.open(QIODevice::WriteOnly)) out.write(actual.toUtf8());
    }
    EXPECT_EQ(actual, expected);
}
