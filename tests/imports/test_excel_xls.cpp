// An .xls and an .xlsx of the same cells read the same: cell texts and waybills.
#include <QFile>

#include "ExcelFixture.h"

namespace exceltest {
namespace {

TEST_F(ExcelTest, XlsAndXlsxOfTheSameContentGiveTheSameWaybills) {
    QFile cells(QStringLiteral(CORVANE_EXCEL_DATA) + "/mismo_contenido.cells");
    ASSERT_TRUE(cells.open(QIODevice::ReadOnly));
    Xlsx x(file("mismo.xlsx"));
    x.Raw(QString::fromUtf8(cells.readAll()));
    auto xlsx = excel::OpenWorkbook(x.Save());
    auto xls = excel::OpenWorkbook(QStringLiteral(CORVANE_EXCEL_DATA) + "/mismo_contenido.xls");

    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 18; ++c)
            EXPECT_EQ(xls->CellText(r, c), xlsx->CellText(r, c)) << "row " << r << ", column " << c;
    // What a spreadsheet shows for them.
    EXPECT_EQ(xls->CellText(4, 2), "05/03/2024");
    EXPECT_EQ(xls->CellText(4, 3), "08:30:00");
    EXPECT_EQ(xls->CellText(4, 6), "1234");
    EXPECT_EQ(xls->CellText(4, 11), "1010101");
    EXPECT_EQ(xls->CellText(6, 2), "01/04/2024 16:45:00");
    EXPECT_EQ(xls->CellText(5, 12), "0.5");

    const auto a = excel::LeerCartaPortes(*xls), b = excel::LeerCartaPortes(*xlsx);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Count(), 2);
    ASSERT_EQ(b->Count(), 2);
    for (int i = 1; i <= 2; ++i) {
        auto p = a->Item(i), q = b->Item(i);
        EXPECT_EQ(p->Key, q->Key);
        EXPECT_EQ(p->Mercancias()->Count(), q->Mercancias()->Count());
        EXPECT_EQ(p->Mercancias()->Autotransporte()->Remolques()->Count(),
                  q->Mercancias()->Autotransporte()->Remolques()->Count());
        // The complement carries every value the mappers set.
        EXPECT_EQ(p->GetXML(false), q->GetXML(false)) << "waybill " << i;
    }
    auto first = a->Item(1);
    EXPECT_EQ(first->Ubicaciones()->Item(1)->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    EXPECT_EQ(first->Ubicaciones()->Item(1)->Domicilio()->CodigoPostal, "01234");
    EXPECT_EQ(first->Mercancias()->Item(1)->BienesTransp, "01010101");
    EXPECT_TRUE(first->Mercancias()->Autotransporte()->Remolques()->Item("ID2"));
    // The date cell's own time, the hour column being empty.
    EXPECT_EQ(a->Item(2)->Ubicaciones()->Item(1)->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2024, 4, 1), QTime(16, 45)));
    EXPECT_EQ(a->Item(2)->FigurasTransporte()->Item(1)->TipoFigura, "04");
}

}  // namespace
}  // namespace exceltest
