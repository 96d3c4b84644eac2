// A complement imported, saved, loaded again and its rows written by the waybill's own writer
// give back every attribute the readers read (the computed totals aside).
#include <QRegularExpression>

#include "CfdiFixture.h"
#include "CfdiReaders.h"
#include "CfdiSchema.h"
#include "XmlDom.h"

using namespace transport;
using cfditest::Cfdi;
using cfditest::CfdiTest;
using corvane::XmlNode;
using corvane::XmlNodePtr;

namespace {

// Attributes the writer computes or fixes itself.
bool computed(const QString& element, const QString& attribute) {
    static const QStringList root{"Version", "TotalDistRec"};
    static const QStringList goods{"PesoBrutoTotal", "PesoNetoTotal", "NumTotalMercancias"};
    return (element == "CartaPorte" && root.contains(attribute)) || (element == "Mercancias" && goods.contains(attribute));
}

bool sameValue(const QString& a, const QString& b) {
    double x = 0, y = 0;
    if (corvane::ParseNumber(a, &x) && corvane::ParseNumber(b, &y)) return x == y;
    return a == b;
}

// Every attribute of `from` and of its elements, found again in `to` (elements matched by
// local name and position among their namesakes); what is missing or different.
void compare(const XmlNode& from, const XmlNode& to, const QString& path, QStringList& out) {
    const QString element = from.baseName();
    for (const auto& a : from.attributes()) {
        if (a.name.startsWith("xmlns") || computed(element, a.baseName())) continue;
        const corvane::Variant written = to.getAttribute(a.baseName());
        if (written.isNull()) out << path + "@" + a.baseName() + " missing (was " + a.value + ")";
        else if (!sameValue(a.value, written.text()))
            out << path + "@" + a.baseName() + ": " + a.value + " -> " + written.text();
    }
    QMap<QString, int> seen;
    for (const auto& child : cfdi::ElementChildren(from)) {
        const QString name = child->baseName();
        const int index = seen[name]++;
        XmlNodePtr match;
        int n = 0;
        for (const auto& candidate : cfdi::ElementChildren(to))
            if (candidate->baseName() == name && n++ == index) match = candidate;
        const QString childPath = path + "/" + name + "[" + QString::number(index + 1) + "]";
        if (!match) out << childPath + " missing";
        else compare(*child, *match, childPath, out);
    }
}

class CfdiRoundTrip : public CfdiTest {
protected:
    // The complement the waybill made of the file writes again (written in `rebuilt`, with
    // its diagnostics in `diagnostics`); or, given `meant`, that file's complement.
    void roundTrip(const Cfdi& c, QString* rebuilt = nullptr, QStringList* diagnostics = nullptr,
                   const Cfdi* meant = nullptr) {
        // The road goods' key may be hazardous: the writer then states MaterialPeligroso.
        exec("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (10101500, 'Bovinos', '0,1')");
        writeFile("rt.xml", c);
        const int32_t row = issued(document(), "rt.xml");
        const CfdiCorrida result = CrearTransportes({row});
        ASSERT_EQ(result.Creados(), 1) << result.Resultados[0].Comments.toStdString();

        clsCartaPorte loaded;
        loaded.Load(result.Resultados[0].TransportID);
        // What the rows hold, as the writer writes them: a stamped waybill itself states its file's text.
        loaded.ComplementoTimbrado.clear();
        const QString written = loaded.GetXML(true);
        ASSERT_FALSE(written.isEmpty());
        if (rebuilt) *rebuilt = written;
        if (diagnostics)
            for (const auto& e : *loaded.Errores()) *diagnostics << e->Seccion + " " + e->Atributo + ": " + e->Descripcion;
        auto source = corvane::XmlDocument::create();
        ASSERT_TRUE(source->loadXML((meant ? *meant : c).text()));
        auto output = corvane::XmlDocument::create();
        ASSERT_TRUE(output->loadXML(written)) << output->parseError().reason.toStdString();
        QStringList differences;
        QString problem;
        const auto complement = cfdi::FindComplement(*cfdi::FindComprobante(*source, &problem), &problem);
        ASSERT_TRUE(complement) << problem.toStdString();
        compare(*complement, *output->documentElement(), "CartaPorte", differences);
        EXPECT_TRUE(differences.isEmpty()) << differences.join("\n").toStdString();
    }
};

}  // namespace

TEST_F(CfdiRoundTrip, RoadComplement) {
    // The weight detail belongs to sea transport: the writer states it only there.
    Cfdi road;
    road.mercancias.remove(QRegularExpression("<cartaporte20:DetalleMercancia[^>]*/>"));
    roundTrip(road);
}

TEST_F(CfdiRoundTrip, SeaComplement) { roundTrip(cfditest::SeaCfdi()); }

// A figure whose RFC is that of a location's entity is bound to that entity, which has no
// address like the figure's: the address the file gave the figure is still written back.
TEST_F(CfdiRoundTrip, AFigureOfALocationsEntityKeepsItsAddress) {
    Cfdi c;
    c.figuras = R"(
      <cartaporte20:FiguraTransporte>
        <cartaporte20:TiposFigura TipoFigura="01" RFCFigura="VAAM130719H60" NumLicencia="a234567890" NombreFigura="Juan Pérez López">
          <cartaporte20:Domicilio Calle="Insurgentes" Colonia="Centro" Municipio="Cuauhtémoc" Estado="CMX" Pais="MEX" CodigoPostal="06000"/>
        </cartaporte20:TiposFigura>
        <cartaporte20:TiposFigura TipoFigura="02" RFCFigura="EKU9003173C9" NombreFigura="Origen del Bajío SA">
          <cartaporte20:PartesTransporte ParteTransporte="PT01"/>
          <cartaporte20:Domicilio Calle="Reforma" NumeroExterior="5" Colonia="0002" Municipio="039" Estado="JAL" Pais="MEX" CodigoPostal="44100"/>
        </cartaporte20:TiposFigura>
      </cartaporte20:FiguraTransporte>)";
    c.mercancias.remove(QRegularExpression("<cartaporte20:DetalleMercancia[^>]*/>"));  // road: no weight detail
    roundTrip(c);
}

// Gas carried by sea and weighed in standard cubic metres, as the SAT's public sample of
// the complement declares it (UnidadPeso and every detail in SM3, a unit of volume): the
// totals come back as the file states them and the complement is valid again.
TEST_F(CfdiRoundTrip, SeaComplementWeighedInCubicMetres) {
    exec("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (15111511, 'GNL', '1')");
    Cfdi sea = cfditest::SeaCfdi();
    sea.ubicaciones.replace("NumEstacion=\"PM001\"", "TipoEstacion=\"01\" NumEstacion=\"PM001\"")
        .replace("NumEstacion=\"PM002\"", "TipoEstacion=\"03\" NumEstacion=\"PM002\"");
    sea.mercancias = R"(
      <cartaporte20:Mercancias PesoBrutoTotal="30751.000" UnidadPeso="SM3" PesoNetoTotal="30250.000" NumTotalMercancias="2">
        <cartaporte20:Mercancia BienesTransp="15111511" Descripcion="Gas natural licuado" Cantidad="30000" ClaveUnidad="SM3" MaterialPeligroso="Sí" CveMaterialPeligroso="1972" Embalaje="Z01" PesoEnKg="13500.000">
          <cartaporte20:CantidadTransporta Cantidad="30000" IDOrigen="OR000001" IDDestino="DE000002"/>
          <cartaporte20:DetalleMercancia UnidadPesoMerc="SM3" PesoBruto="30500.000" PesoNeto="30000.000" PesoTara="500.000"/>
        </cartaporte20:Mercancia>
        <cartaporte20:Mercancia BienesTransp="10101500" Descripcion="Granos" Cantidad="10" ClaveUnidad="H87" MaterialPeligroso="No" PesoEnKg="200.000">
          <cartaporte20:DetalleMercancia UnidadPesoMerc="SM3" PesoBruto="251.000" PesoNeto="250.000" PesoTara="1.000"/>
        </cartaporte20:Mercancia>
        <cartaporte20:TransporteMaritimo PermSCT="TPTM01" NumPermisoSCT="SCT-99" TipoEmbarcacion="B01" Matricula="MAT1234" NumeroOMI="IMO1234567" AnioEmbarcacion="2015" NombreEmbarc="Estrella" NacionalidadEmbarc="MEX" UnidadesDeArqBruto="1200.500" TipoCarga="OFL" NumCertITC="ITC-1" NombreAgenteNaviero="Agencia Marítima" NumAutorizacionNaviero="SCT418/020/2016">
          <cartaporte20:Contenedor MatriculaContenedor="ABCU1234567" TipoContenedor="CM001"/>
        </cartaporte20:TransporteMaritimo>
      </cartaporte20:Mercancias>)";
    QString rebuilt;
    QStringList diagnostics;
    roundTrip(sea, &rebuilt, &diagnostics);
    EXPECT_EQ(diagnostics, QStringList());
    auto dom = corvane::XmlDocument::create();
    ASSERT_TRUE(dom->loadXML(rebuilt));
    const XmlNodePtr goods = dom->documentElement()->selectSingleNode("cartaporte20:Mercancias");
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->getAttribute("UnidadPeso").text(), "SM3");
    EXPECT_EQ(goods->getAttribute("PesoBrutoTotal").text(), "30751.000");
    EXPECT_EQ(goods->getAttribute("PesoNetoTotal").text(), "30250.000");
    EXPECT_EQ(xmltest::CfdiSchemaErrors(rebuilt.toUtf8()), QStringList());
}

// The SAT's types of these attributes collapse white space: a file with blanks around a
// value means the value, to the schema's check as to the waybill made of it.
TEST_F(CfdiRoundTrip, BlanksTheSatsTypesCollapseAreNoPartOfTheValue) {
    // A national road waybill: no tariff items nor customs documents, no weight detail.
    Cfdi nacional;
    nacional.root = R"(Version="2.0" TranspInternac="No" TotalDistRec="150.50")";
    nacional.mercancias.remove(QRegularExpression("<cartaporte20:DetalleMercancia[^>]*/>"))
        .remove(QRegularExpression("<cartaporte20:Pedimentos[^>]*/>"))
        .remove(R"( FraccionArancelaria="0102290100")");
    struct Case {
        const char* what;
        QString Cfdi::*section;
        QString as, meant, padded;  // the base's text, what the case means and how its file writes it
    } cases[] = {
        // First, while no address of theirs is stored: a raw code would be stored as a new one.
        {"the locations' state and postal code", &Cfdi::ubicaciones, R"(Estado="QUE" Pais="MEX" CodigoPostal="76000")",
         R"(Estado="QUE" Pais="MEX" CodigoPostal="76000")", R"(Estado=" QUE" Pais="MEX" CodigoPostal=" 76000 ")"},
        {"the figure's state and postal code", &Cfdi::figuras, R"(Estado="CMX" Pais="MEX" CodigoPostal="06000")",
         R"(Estado="CMX" Pais="MEX" CodigoPostal="06000")", R"(Estado="CMX " Pais="MEX" CodigoPostal=" 06000 ")"},
        // Read raw, "No " was no "No": the waybill became international.
        {"TranspInternac", &Cfdi::root, R"(TranspInternac="No")", R"(TranspInternac="No")", R"(TranspInternac="No ")"},
        {"TipoUbicacion", &Cfdi::ubicaciones, R"(TipoUbicacion="Origen")", R"(TipoUbicacion="Origen")",
         R"(TipoUbicacion=" Origen ")"},
        {"IDUbicacion", &Cfdi::ubicaciones, R"(IDUbicacion="OR000001")", R"(IDUbicacion="OR000001")",
         R"(IDUbicacion=" OR000001")"},
        {"MaterialPeligroso", &Cfdi::mercancias, R"(MaterialPeligroso="No")",
         R"(MaterialPeligroso="Sí" CveMaterialPeligroso="1972" Embalaje="4G")",
         R"(MaterialPeligroso=" Sí" CveMaterialPeligroso="1972" Embalaje="4G")"},
        {"RFCRemitenteDestinatario", &Cfdi::ubicaciones, R"(RFCRemitenteDestinatario="CACX7605101P8")",
         R"(RFCRemitenteDestinatario="CACX7605101P8")", R"(RFCRemitenteDestinatario=" CACX7605101P8 ")"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE((nacional.*k.section).contains(k.as));
        Cfdi meant = nacional, file = nacional;
        (meant.*k.section).replace(k.as, k.meant);
        (file.*k.section).replace(k.as, k.padded);
        roundTrip(file, nullptr, nullptr, &meant);
    }
    // Every file named one customer by its RFC, and one place of it.
    EXPECT_EQ(count("orgBusinessEntityMainInfo", "TRIM(OfficialNumber)='CACX7605101P8'"), 1);
    EXPECT_EQ(count("cEstrava"), 2);
    // And the addresses keep the codes, not the blanks.
    EXPECT_EQ(count("orgAddressDetail", "ZipCode <> TRIM(ZipCode) OR StateProvinceCode <> TRIM(StateProvinceCode)"), 0);
}

// A number keeps every decimal the file states, up to those its SAT type takes, over the
// two the complement writes at least; the stored waybill's complement says the same.
TEST_F(CfdiRoundTrip, NumbersKeepTheDecimalsTheFileStates) {
    Cfdi road;
    road.mercancias.remove(QRegularExpression("<cartaporte20:DetalleMercancia[^>]*/>"));
    road.root.replace(R"(TotalDistRec="150.5")", R"(TotalDistRec="12.345")");
    road.ubicaciones.replace(R"(DistanciaRecorrida="150.5")", R"(DistanciaRecorrida="12.345")");
    road.mercancias.replace(R"(NumTotalMercancias="1")", R"(NumTotalMercancias="1" CargoPorTasacion="10.125")")
        .replace(R"(PrimaSeguro="100.50")", R"(PrimaSeguro="4321.123456")");
    QString rebuilt;
    roundTrip(road, &rebuilt);
    for (const char* written : {R"(TotalDistRec="12.345")", R"(DistanciaRecorrida="12.345")",
                                R"(CargoPorTasacion="10.125")", R"(PrimaSeguro="4321.123456")"})
        EXPECT_TRUE(rebuilt.contains(written)) << written;
    // Two decimals or fewer: as the complement writes them.
    EXPECT_TRUE(rebuilt.contains(R"(Cantidad="2.500000")"));

    // The SAT's sample states a goods value of six decimals; the complement writes it by air.
    Cfdi air;
    air.root.remove(R"( TotalDistRec="150.5")");  // a distance goes by road or rail only
    air.mercancias.replace(R"(PesoEnKg="500.000")", R"(PesoEnKg="500.000" ValorMercancia="10.123456" Moneda="MXN")");
    air.mercancias.replace(QRegularExpression("<cartaporte20:Autotransporte .*</cartaporte20:Autotransporte>",
                                              QRegularExpression::DotMatchesEverythingOption),
                           R"(<cartaporte20:TransporteAereo PermSCT="TPTA01" NumPermisoSCT="AER-1" )"
                           R"(NumeroGuia="123456789012" CodigoTransportista="CA001"/>)");
    writeFile("aereo.xml", air);
    const CfdiCorrida result = CrearTransportes({issued(document(), "aereo.xml")});
    ASSERT_EQ(result.Creados(), 1) << result.Resultados[0].Comments.toStdString();
    const QString stored = scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?",
                                  {corvane::Variant(result.Resultados[0].TransportID)})
                               .text();
    EXPECT_TRUE(stored.contains(R"(ValorMercancia="10.123456")")) << stored.toStdString();
}
