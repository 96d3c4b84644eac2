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

TEST(GoodsTotals, InTheUnitTheGoodsName) {
    clsMercancias goods;
    for (double kg : {10.5, 10.5}) {
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->PesoEnKg = kg;
        m->Detalle().UnidadPesoMerc = "TNE";
        m->Detalle().PesoBruto = kg / 1000;
    }
    goods.TransporteFerroviario()->Carros()->Add(QStringLiteral("IDNew"))->SetToneladasNetasCarro(3.5);
    struct Case { QString unidad; std::optional<double> bruto, brutoMar, netoTren; };
    const Case cases[] = {
        {"", 21, 21, 3500},  // no unit yet: kilograms
        {"KGM", 21, 21, 3500},
        {"TNE", 0.021, 0.021, 3.5},
        {"LTR", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        goods.UnidadPeso = c.unidad;
        auto near = [&](std::optional<double> got, std::optional<double> want, const char* what) {
            ASSERT_EQ(got.has_value(), want.has_value()) << c.unidad.toStdString() << " " << what;
            if (want) EXPECT_NEAR(*got, *want, 1e-12) << c.unidad.toStdString() << " " << what;
        };
        near(goods.EnUnidadPeso(goods.PesoBrutoTotal(false)), c.bruto, "road");
        near(goods.EnUnidadPeso(goods.PesoBrutoTotal(true)), c.brutoMar, "sea");
        near(goods.EnUnidadPeso(goods.PesoNetoTotal(false, true)), c.netoTren, "rail");
    }
    // A sea line in a unit that is no weight makes the sea totals unknown in any unit.
    goods.UnidadPeso = "KGM";
    goods.Item(2)->Detalle().UnidadPesoMerc = "X1A";
    EXPECT_FALSE(goods.PesoBrutoTotal(true).has_value());
    EXPECT_FALSE(goods.EnUnidadPeso(goods.PesoBrutoTotal(true)).has_value());
    EXPECT_EQ(goods.PesoBrutoTotal(false), 21);  // the lines' own kilograms are still known
}
