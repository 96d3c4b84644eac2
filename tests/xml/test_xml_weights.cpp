// The goods totals in the unit the waybill names: masses of known factor converted (a sea
// line's detail from its own unit), weights already in that unit and weights in units that
// are no masses (volumes, packages) summed as they are, without a diagnostic.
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
        {"a sea line weighed in tonnes", Mode::Sea, "KGM", [](clsCartaPorte& d) { detail(d, "TNE", 0.012, 0.011); },
         "24.000", "21.500", {}},
        {"a sea line without its unit counts as kilograms", Mode::Sea, "TNE",
         [](clsCartaPorte& d) { detail(d, "", 12, 10.5); }, "0.024", "0.021",
         {Rule("Se tiene que asignar una unidad de peso", "Mercancias:DetalleMercancia", "UnidadPesoMerc", G1)}},
        // Units that are no masses: the weights as they are, and nothing to mend.
        {"sea in cubic metres, as the SAT's sample", Mode::Sea, "SM3",
         [](clsCartaPorte& d) {
             detail(d, "SM3", 40.5, 40);
             auto second = d.Mercancias()->Item(2)->DetalleMercancia();
             second->UnidadPesoMerc = "SM3";
             second->PesoBruto = 10;
             second->PesoNeto = 9.5;
             second->PesoTara = 0.5;
         },
         "50.500", "49.500", {}},
        {"road in litres: the lines' kilograms as they are", Mode::Road, "LTR", same, "21.000", "<none>", {}},
        {"rail in a ratio of masses: the cars' tonnes", Mode::Rail, "M29", same, "21.000", "3.500", {}},
        {"sea lines in kilograms, totals in drums", Mode::Sea, "X1A", same, "24.000", "21.000", {}},
        {"a sea line in drums among kilograms counts as it is", Mode::Sea, "KGM",
         [](clsCartaPorte& d) { detail(d, "X1A", 2, 1.5); }, "14.000", "12.000", {}},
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
