#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "SetupRows.h"
#include "TestDatabase.h"

namespace {

QStringList goldenRows() {
    QFile f(QStringLiteral(SHELL_TEST_DIR "/golden/affectdb.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        rows << line.section('\t', 1);
    return rows;
}

}  // namespace

TEST(SetupRows, TheFiftySixRowsMatchTheGoldenFileByteForByte) {
    const QStringList golden = goldenRows();
    ASSERT_EQ(golden.size(), 56);
    for (int i = 1; i <= 56; ++i) EXPECT_EQ(transport::AffectDB(i), golden[i - 1]) << "row " << i;
    // The same text on every call, whatever was read in between: read again in the other
    // order, after other indexes, each row still matches its golden line.
    for (int i = 56; i >= 1; --i) {
        transport::AffectDB(57 - i);
        transport::AffectDB(0);
        EXPECT_EQ(transport::AffectDB(i), golden[i - 1]) << "row " << i << " read again";
    }
    EXPECT_TRUE(transport::AffectDB(2).contains("&Guardar && Cerrar"));
    EXPECT_TRUE(transport::AffectDB(26).contains("IconFile=PrintPreview.Ico"));
    EXPECT_TRUE(transport::AffectDB(24).contains("SystemButton=-1,  SystemButtonParentID = {Control6}"));
}

TEST(SetupRows, EveryOtherIndexIsEmpty) {
    for (int i : {0, 57, 100, 200, 201, -1, -32768, 32767}) EXPECT_EQ(transport::AffectDB(i), "") << i;
}

TEST(SetupRows, ParameterDescriptorLeavesOutAnEmptyValue) {
    EXPECT_EQ(transport::ModuleParameterDescriptor("Otro", "Clave", "Leyenda", "", "1"),
              "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='Clave', ModuleID={ModuleID}, "
              "Section=Otro, ParameterKey=Clave, Hide=1, ParameterCaption=Leyenda");
    EXPECT_TRUE(transport::AffectDB(56).endsWith(", Value=docTransportExt"));
}

// Applied again, each row must find the row it wrote: the command its condition names
// is the command it writes, and no control variable is bound twice.
TEST(SetupRows, ControlRowsFindWhatTheyWriteAndBindTheirOwnVariable) {
    static const QRegularExpression findCmd("AND ControlExecute='([^']*)'");
    static const QRegularExpression writeCmd(", ControlExecute=([^,]*)");
    static const QRegularExpression bound(", (\\{Control\\d+\\})=ControlID");
    QSet<QString> seen;
    for (int i = 1; i <= 28; ++i) {
        const QString row = transport::AffectDB(i);
        const auto found = findCmd.match(row);
        if (found.hasMatch()) {
            EXPECT_EQ(found.captured(1), writeCmd.match(row).captured(1)) << "row " << i;
        }
        const QString var = bound.match(row).captured(1);
        ASSERT_FALSE(var.isEmpty()) << "row " << i;
        EXPECT_FALSE(seen.contains(var)) << var.toStdString() << " bound twice";
        seen.insert(var);
    }
}
