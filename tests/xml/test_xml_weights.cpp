// The goods totals in the unit the waybill names: summed in kilograms (a sea line's detail
// from its own unit), written in UnidadPeso, and left out with a diagnostic when a unit
// has no known factor rather than written as a number of another unit.
#include "XmlFixture.h"

using namespace xmltest;
using namespace transport;

namespace {

const QString G1 = "Perros & gatos <de peluche>";

void detail(clsCartaPorte& d, const QString& unidad, double bruto, double neto) {
    auto det = d.Mercancias()->Item(1)->DetalleMercancia();
    det->UnidadPesoMerc = unidad;
    det->PesoBruto = bruto;
    det->PesoNeto = neto;
    det->PesoTara = bruto - neto;
}

}  // namespace

TEST_F(XmlTest, GoodsTotalsAreWrittenInTheUnitTheyName) {
    // Every complete waybill has two lines of 10.5 kg; by sea their details weigh 12 and
    // 10.5 kg each; by rail its car carries 3,500 kg in containers.
    const char* unidadTotales =
        "La unidad de peso no es una unidad de masa de factor conocido: los pesos totales no se pueden expresar en ella";
    const char* unidadLinea =
        "La unidad de peso no es una unidad de masa de factor conocido: el peso de la mercancía no se puede sumar a los "
        "pesos totales";
    struct Case {
        const char* what;
        Mode mode;
        QString unidad;
        std::function<void(clsCartaPorte&)> change;
        QString bruto, neto;  // "<none>": not written
        std::vector<E> expected;
    };
    const std::function<void(clsCartaPorte&)> same = [](clsCartaPorte&) {};
    const Case cases[] = {
        {"kilograms", Mode::Road, "KGM", same, "21.000", "<none>", {}},
        {"tonnes", Mode::Road, "TNE", same, "0.021", "<none>", {}},
        {"megagrams are tonnes", Mode::Road, "2U", same, "0.021", "<none>", {}},
        {"pounds", Mode::Road, "LBR", same, "46.297", "<none>", {}},
        {"grams", Mode::Road, "GRM", same, "21000.000", "<none>", {}},
        {"rail in kilograms", Mode::Rail, "KGM", same, "21.000", "3500.000", {}},
        {"rail in tonnes: the cars' tonnes", Mode::Rail, "TNE", same, "0.021", "3.500", {}},
        {"sea in tonnes", Mode::Sea, "TNE", same, "0.024", "0.021", {}},
        {"a sea line weighed in tonnes", Mode::Sea, "KGM", [](clsCartaPorte& d) { detail(d, "TNE", 0.012, 0.0105); },
         "24.000", "21.000", {}},
        {"a sea line without its unit counts as kilograms", Mode::Sea, "TNE",
         [](clsCartaPorte& d) { detail(d, "", 12, 10.5); }, "0.024", "0.021",
         {Rule("Se tiene que asignar una unidad de peso", "Mercancias:DetalleMercancia", "UnidadPesoMerc", G1)}},
        {"a volume names no weight", Mode::Road, "LTR", same, "<none>", "<none>",
         {Rule(unidadTotales, "Mercancias", "UnidadPeso", "", "LTR")}},
        {"a ratio of masses names no weight", Mode::Rail, "M29", same, "<none>", "<none>",
         {Rule(unidadTotales, "Mercancias", "UnidadPeso", "", "M29")}},
        {"a key the SAT does not list: one entry, on the unit", Mode::Rail, "ZZZ", same, "<none>", "<none>",
         {Rule(unidadTotales, "Mercancias", "UnidadPeso", "", "ZZZ")}},
        {"a sea line in drums cannot be summed", Mode::Sea, "KGM", [](clsCartaPorte& d) { detail(d, "X1A", 12, 10.5); },
         "<none>", "<none>", {Rule(unidadLinea, "Mercancias:DetalleMercancia", "UnidadPesoMerc", G1, "X1A")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Waybill(c.mode);
        doc->Mercancias()->UnidadPeso = c.unidad;
        c.change(*doc);
        auto dom = Parse(doc->GetXML(true));
        EXPECT_EQ(Attr(dom, "//cartaporte20:Mercancias/@PesoBrutoTotal"), c.bruto);
        EXPECT_EQ(Attr(dom, "//cartaporte20:Mercancias/@UnidadPeso"), c.unidad);
        EXPECT_EQ(Attr(dom, "//cartaporte20:Mercancias/@PesoNetoTotal"), c.neto);
        EXPECT_EQ(Entries(*doc), c.expected);
    }
}
