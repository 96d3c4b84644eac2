// The weight units of the SAT list that the goods totals can be written in, and the
// totals in the unit the goods name.
#include <gtest/gtest.h>

#include <QSet>

#include "SatCatalogs.h"
#include "UnidadesPeso.h"
#include "clsMercancias.h"

using namespace transport;

TEST(WeightUnits, FactorsOfTheMassesAndNoneForTheRest) {
    struct Case { const char* clave; double kilos; };
    const Case masses[] = {
        {"", 1},  // no unit: kilograms
        {"KGM", 1},           {"GRM", 0.001},        {"MGM", 1e-6},           {"MC", 1e-9},
        {"CGM", 1e-5},        {"DG", 1e-4},          {"DJ", 0.01},            {"HGM", 0.1},
        {"DTN", 100},         {"TNE", 1000},         {"2U", 1000},            {"KTN", 1e6},
        {"LBR", 0.45359237},  {"ONZ", 0.028349523125}, {"GRN", 0.00006479891}, {"STI", 6.35029318},
        {"CWA", 45.359237},   {"CWI", 50.80234544},  {"STN", 907.18474},      {"LTN", 1016.0469088},
        {"APZ", 0.0311034768}, {"F13", 14.593902937206364}, {"M86", 0.5},
    };
    for (const Case& c : masses) {
        const std::optional<double> f = KilogramosPorUnidad(c.clave);
        ASSERT_TRUE(f.has_value()) << c.clave;
        EXPECT_DOUBLE_EQ(*f, c.kilos) << c.clave;
    }
    for (const char* none : {"LTR", "MTQ", "X1A", "Tu", "M29", "NA", "K64", "M85", "kgm", "XXX"})
        EXPECT_FALSE(KilogramosPorUnidad(none).has_value()) << none;

    EXPECT_DOUBLE_EQ(*ConvertirPeso(21, "KGM", "TNE"), 0.021);
    EXPECT_DOUBLE_EQ(*ConvertirPeso(3.5, "TNE", "KGM"), 3500);
    EXPECT_EQ(*ConvertirPeso(0.1 + 0.2, "TNE", "2U"), 0.1 + 0.2);  // one size: the number untouched
    EXPECT_FALSE(ConvertirPeso(1, "KGM", "LTR").has_value());
    EXPECT_FALSE(ConvertirPeso(1, "X1A", "KGM").has_value());
}

// Every mass of the list as the host ships it has its factor, except the ratios, the masses
// per degree and the assay ton; nothing else of the list (volumes, packaging) has one.
TEST(WeightUnits, EveryMassOfTheShippedListIsCovered) {
    const QSet<QString> withoutFactor = {"M29", "M91", "J33", "L32", "NA", "Q29", "K64", "L69", "L87", "M85"};
    const QList<QStringList> rows = corvane::SatCatalogs::ReadCsv("c_ClaveUnidadPeso.csv");
    ASSERT_GT(rows.size(), 400);
    const QStringList header = rows.first();
    const qsizetype bandera = header.indexOf("bandera");
    ASSERT_GE(bandera, 0);
    int masses = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString clave = rows[i].first();
        const bool mass = rows[i][bandera] == "Masa";
        masses += mass;
        EXPECT_EQ(KilogramosPorUnidad(clave).has_value(), mass && !withoutFactor.contains(clave)) << clave.toStdString();
    }
    EXPECT_EQ(masses, 33);
}

// Two lines of 10.5 kg whose sea details weigh 0.5 and 1.5 in their own units, and a car
// of 3.5 t: each weight in the unit of the totals.
TEST(GoodsTotals, InTheUnitTheGoodsName) {
    struct Case {
        const char* what;
        QString unidad, unidad1, unidad2;  // the totals' and the two details' units
        double bruto, brutoMar, netoTren;
    };
    const Case cases[] = {
        {"no unit yet: kilograms", "", "TNE", "TNE", 21, 2000, 3500},
        {"kilograms", "KGM", "TNE", "KGM", 21, 501.5, 3500},
        {"tonnes", "TNE", "TNE", "TNE", 0.021, 2, 3.5},
        {"a volume, the details in it", "SM3", "SM3", "SM3", 21, 2, 3.5},
        {"a volume, the details in kilograms", "LTR", "KGM", "KGM", 21, 2, 3.5},
        {"a line in drums among kilograms", "KGM", "X1A", "KGM", 21, 2, 3500},
        {"a unit the SAT does not list", "ZZZ", "ZZZ", "TNE", 21, 2, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsMercancias goods;
        goods.UnidadPeso = c.unidad;
        for (const auto& [unidad, bruto] : {std::pair{c.unidad1, 0.5}, std::pair{c.unidad2, 1.5}}) {
            auto m = goods.Add(QStringLiteral("IDNew"));
            m->PesoEnKg = 10.5;
            m->Detalle().UnidadPesoMerc = unidad;
            m->Detalle().PesoBruto = bruto;
        }
        goods.TransporteFerroviario()->Carros()->Add(QStringLiteral("IDNew"))->SetToneladasNetasCarro(3.5);
        EXPECT_NEAR(goods.PesoBrutoTotal(false), c.bruto, 1e-12) << "road";
        EXPECT_NEAR(goods.PesoBrutoTotal(true), c.brutoMar, 1e-12) << "sea";
        EXPECT_NEAR(goods.PesoNetoTotal(false, true), c.netoTren, 1e-12) << "rail";
    }
}
