// The goods section of the complement: goods lines with their customs documents, guides,
// quantities carried and weight detail, and the road, sea, air and rail modes.
#include "CfdiReaders.h"
#include "ModeRow.h"
#include "RunProgress.h"
#include "ShownText.h"
#include "clsCartaPorte.h"

namespace transport::cfdi {

using corvane::XmlNode;
using corvane::XmlNodeList;

namespace {

// True only for an element in the Carta Porte 2.0 namespace with that local name. Every reader
// below matches children through it, so an element of the same name in another namespace or
// version is passed over, and none of its attributes are read.
bool isA(const XmlNode& node, const char* name) { return node.isElement(kCartaPorte20Ns, QLatin1StringView(name)); }

using M = clsMercancia;
// Built on the first call and shared by every goods line read afterwards. Each rule pairs an
// attribute name with the member it fills. The rule kind (Text or Decimal) decides whether the
// member takes the string as written or a number.
const AttrRules<M>& mercanciaRules() {
    static const AttrRules<M> r{
        Text("BienesTransp", &M::BienesTransp),
        Text("ClaveSTCC", &M::ClaveSTCC),
        Text("Descripcion", &M::Descripcion),
        Decimal("Cantidad", &M::Cantidad),
        Text("ClaveUnidad", &M::ClaveUnidad),
        Text("Unidad", &M::Unidad),
        Text("Dimensiones", &M::Dimensiones),
        Text("MaterialPeligroso", &M::MaterialPeligroso),
        Text("CveMaterialPeligroso", &M::CveMaterialPeligroso),
        Text("Embalaje", &M::Embalaje),
        Text("DescripEmbalaje", &M::DescripEmbalaje),
        Decimal("PesoEnKg", &M::PesoEnKg),
        Decimal("ValorMercancia", &M::ValorMercancia),
        Text("Moneda", &M::Moneda),
        Text("FraccionArancelaria", &M::FraccionArancelaria),
        Text("UUIDComercioExt", &M::UUIDComercioExt),
    };
    // Returned by reference: the table is a function-local static and lives for the rest of the
    // run.
    return r;
}

// Adds one goods line and fills it from a Mercancia element, then from its direct children.
// Pedimentos, GuiasIdentificacion and CantidadTransporta each add a new row per element.
// DetalleMercancia has no collection: it is read into the line's single detail, so a second
// DetalleMercancia is read into that same detail.
void leerMercancia(const XmlNode& node, clsMercancias& mercancias) {
    using P = clsPedimento;
    static const AttrRules<P> pedimento{Text("Pedimento", &P::Pedimento)};
    using G = clsGuiaIdentificacion;
    static const AttrRules<G> guia{
        Text("NumeroGuiaIdentificacion", &G::NumeroGuiaIdentificacion),
        Text("DescripGuiaIdentificacion", &G::DescripGuiaIdentificacion),
        Decimal("PesoGuiaIdentificacion", &G::PesoGuiaIdentificacion),
    };
    using C = clsCantidadTransporta;
    // IDOrigen and IDDestino are handed to the row's setters rather than stored through a member
    // pointer. CvesTransporte takes the ShortWhole rule, unlike NumPiezas below, which takes
    // Whole.
    static const AttrRules<C> cantidad{
        Decimal("Cantidad", &C::Cantidad),
        {QLatin1StringView("IDOrigen"), [](C& c, const QString& v) { c.SetIDOrigen(v); }},
        {QLatin1StringView("IDDestino"), [](C& c, const QString& v) { c.SetIDDestino(v); }},
        ShortWhole("CvesTransporte", &C::CvesTransporte),
    };
    using D = clsDetalleMercancia;
    static const AttrRules<D> detalle{
        Text("UnidadPesoMerc", &D::UnidadPesoMerc),
        Decimal("PesoBruto", &D::PesoBruto),
        Decimal("PesoNeto", &D::PesoNeto),
        Decimal("PesoTara", &D::PesoTara),
        Whole("NumPiezas", &D::NumPiezas),
    };

    // Every Mercancia element adds exactly one line, even one with no attributes. The line is in
    // the collection before any of its rules run.
    auto m = mercancias.Add(QStringLiteral("IDNew"));
    ReadAttributes(node, *m, mercanciaRules());
    // Children are visited in document order. Text nodes and elements of other names fall through
    // every branch.
    for (const auto& child : node.childNodes()) {
        if (isA(*child, "Pedimentos"))
            ReadAttributes(*child, *m->Pedimentos()->Add(QStringLiteral("IDNew")), pedimento);
        else if (isA(*child, "GuiasIdentificacion"))
            ReadAttributes(*child, *m->GuiasIdentificacion()->Add(QStringLiteral("IDNew")), guia);
        else if (isA(*child, "CantidadTransporta"))
            ReadAttributes(*child, *m->CantidadesTransporta()->Add(QStringLiteral("IDNew")), cantidad);
        else if (isA(*child, "DetalleMercancia"))
            ReadAttributes(*child, m->Detalle(), detalle);
    }
}

// Fills the road mode: its permit attributes first, then each child. IdentificacionVehicular and
// Seguros fill single sub-objects reached through Required. Each Remolques adds one trailer per
// Remolque element directly inside it.
void leerAutotransporte(const XmlNode& node, clsAutotransporte& a) {
    using A = clsAutotransporte;
    static const AttrRules<A> autotransporte{Text("PermSCT", &A::PermSCT), Text("NumPermisoSCT", &A::NumPermisoSCT)};
    using I = clsIdentificacionVehicular;
    static const AttrRules<I> identificacion{
        Text("ConfigVehicular", &I::ConfigVehicular),
        Text("PlacaVM", &I::PlacaVM),
        Text("AnioModeloVM", &I::AnioModeloVM),  // the model year stays text
    };
    using S = clsSeguros;
    static const AttrRules<S> seguros{
        Text("AseguraRespCivil", &S::AseguraRespCivil),
        Text("PolizaRespCivil", &S::PolizaRespCivil),
        Text("AseguraMedAmbiente", &S::AseguraMedAmbiente),
        Text("PolizaMedAmbiente", &S::PolizaMedAmbiente),
        Text("AseguraCarga", &S::AseguraCarga),
        Text("PolizaCarga", &S::PolizaCarga),
        Decimal("PrimaSeguro", &S::PrimaSeguro),
    };
    using R = clsRemolque;
    static const AttrRules<R> remolque{Text("SubTipoRem", &R::SubTipoRem), Text("Placa", &R::Placa)};

    ReadAttributes(node, a, autotransporte);
    for (const auto& child : node.childNodes()) {
        if (isA(*child, "IdentificacionVehicular")) {
            ReadAttributes(*child, Required(a.IdentificacionVehicular()), identificacion);
        } else if (isA(*child, "Seguros")) {
            ReadAttributes(*child, Required(a.Seguros()), seguros);
        } else if (isA(*child, "Remolques")) {
            // Each trailer keyed by its slot: ID1, ID2, ...
            for (const auto& r : ElementChildren(*child, kCartaPorte20Ns, QLatin1StringView("Remolque"))) {
                // The collection is fetched for each trailer, and its count is read after the
                // previous Add. The numbering therefore continues across several Remolques
                // elements and after any trailers already present. For example, two Remolque in
                // the first Remolques and one in a second give ID1, ID2 and ID3.
                const auto trailers = a.Remolques();
                ReadAttributes(*r, *trailers->Add("ID" + QString::number(trailers->Count() + 1)), remolque);
            }
        }
    }
}

// Fills the sea mode from its attributes, then adds one container row per Contenedor element
// directly inside the node.
void leerTransporteMaritimo(const XmlNode& node, clsTransporteMaritimo& t) {
    using T = clsTransporteMaritimo;
    // AnioEmbarcacion is read as a whole number, whereas the vehicle's AnioModeloVM above keeps
    // its text.
    static const AttrRules<T> maritimo{
        Text("PermSCT", &T::PermSCT),
        Text("NumPermisoSCT", &T::NumPermisoSCT),
        Text("NombreAseg", &T::NombreAseg),
        Text("NumPolizaSeguro", &T::NumPolizaSeguro),
        Text("TipoEmbarcacion", &T::TipoEmbarcacion),
        Text("Matricula", &T::Matricula),
        Text("NumeroOMI", &T::NumeroOMI),
        Whole("AnioEmbarcacion", &T::AnioEmbarcacion),
        Text("NombreEmbarc", &T::NombreEmbarc),
        Text("NacionalidadEmbarc", &T::NacionalidadEmbarc),
        Decimal("UnidadesDeArqBruto", &T::UnidadesDeArqBruto),
        Text("TipoCarga", &T::TipoCarga),
        Text("NumCertITC", &T::NumCertITC),
        Decimal("Eslora", &T::Eslora),
        Decimal("Manga", &T::Manga),
        Decimal("Calado", &T::Calado),
        Text("LineaNaviera", &T::LineaNaviera),
        Text("NombreAgenteNaviero", &T::NombreAgenteNaviero),
        Text("NumAutorizacionNaviero", &T::NumAutorizacionNaviero),
        Text("NumViaje", &T::NumViaje),
        Text("NumConocEmbarc", &T::NumConocEmbarc),
    };
    using C = clsContenedor;
    static const AttrRules<C> contenedor{
        Text("MatriculaContenedor", &C::MatriculaContenedor),
        Text("TipoContenedor", &C::TipoContenedor),
        Text("NumPrecinto", &C::NumPrecinto),
    };
    ReadAttributes(node, t, maritimo);
    for (const auto& c : ElementChildren(node, kCartaPorte20Ns, QLatin1StringView("Contenedor")))
        ReadAttributes(*c, *t.Contenedores()->Add(QStringLiteral("IDNew")), contenedor);
}

// The air mode has only attributes here: no child element of TransporteAereo is read.
void leerTransporteAereo(const XmlNode& node, clsTransporteAereo& t) {
    using T = clsTransporteAereo;
    static const AttrRules<T> aereo{
        Text("PermSCT", &T::PermSCT),
        Text("NumPermisoSCT", &T::NumPermisoSCT),
        Text("MatriculaAeronave", &T::MatriculaAeronave),
        Text("NombreAseg", &T::NombreAseg),
        Text("NumPolizaSeguro", &T::NumPolizaSeguro),
        Text("NumeroGuia", &T::NumeroGuia),
        Text("LugarContrato", &T::LugarContrato),
        Text("CodigoTransportista", &T::CodigoTransportista),
        Text("RFCEmbarcador", &T::RFCEmbarcador),
        Text("NumRegIdTribEmbarc", &T::NumRegIdTribEmbarc),
        Text("ResidenciaFiscalEmbarc", &T::ResidenciaFiscalEmbarc),
        Text("NombreEmbarcador", &T::NombreEmbarcador),
    };
    ReadAttributes(node, t, aereo);
}

// A car's net tonnes are its containers' sum when it has any: a file stating another number
// is told, as the rows keep the sum.
void leerTransporteFerroviario(const XmlNode& node, clsTransporteFerroviario& t, QStringList* omitidos) {
    using T = clsTransporteFerroviario;
    static const AttrRules<T> ferroviario{
        Text("TipoDeServicio", &T::TipoDeServicio),
        Text("TipoDeTrafico", &T::TipoDeTrafico),
        Text("NombreAseg", &T::NombreAseg),
        Text("NumPolizaSeguro", &T::NumPolizaSeguro),
    };
    using D = clsDerechoDePaso;
    static const AttrRules<D> derecho{
        Text("TipoDerechoDePaso", &D::TipoDerechoDePaso),
        Decimal("KilometrajePagado", &D::KilometrajePagado),
    };
    using C = clsCarro;
    // ToneladasNetasCarro has no member pointer: the lambda converts the text with ToDecimal, so
    // it is refused as that function refuses, and passes the number to the car's setter.
    static const AttrRules<C> carro{
        Text("TipoCarro", &C::TipoCarro),
        Text("MatriculaCarro", &C::MatriculaCarro),
        Text("GuiaCarro", &C::GuiaCarro),
        {QLatin1StringView("ToneladasNetasCarro"),
         [](C& c, const QString& v) { c.SetToneladasNetasCarro(ToDecimal(QStringLiteral("ToneladasNetasCarro"), v)); },
         true},
    };
    using K = clsCarroContenedor;
    static const AttrRules<K> contenedor{
        Text("TipoContenedor", &K::TipoContenedor),
        Decimal("PesoContenedorVacio", &K::PesoContenedorVacio),
        Decimal("PesoNetoMercancia", &K::PesoNetoMercancia),
    };
    ReadAttributes(node, t, ferroviario);
    for (const auto& child : node.childNodes()) {
        if (isA(*child, "DerechosDePaso")) {
            ReadAttributes(*child, *t.DerechosDePaso()->Add(QStringLiteral("IDNew")), derecho);
        } else if (isA(*child, "Carro")) {
            auto car = t.Carros()->Add(QStringLiteral("IDNew"));
            ReadAttributes(*child, *car, carro);
            // What the car holds once its own attributes are read, before any container row
            // exists. The check below compares against it.
            const double stated = car->ToneladasNetasCarro();
            // Adding container rows can change what ToneladasNetasCarro() returns. The comparison
            // below detects that change.
            for (const auto& c : ElementChildren(*child, kCartaPorte20Ns, QLatin1StringView("Contenedor")))
                ReadAttributes(*c, *car->CarroContenedores()->Add(QStringLiteral("IDNew")), contenedor);
            // Reported only when the car has containers, its tonnage changed while they were
            // added, and the caller passed a list. The message quotes the file's text through
            // ReadAttribute rather than the double, and prints the sum with three decimals. For
            // example, a file stating 20 whose containers sum 18.5 is told as 20 against "18.500".
            if (car->CarroContenedores()->Count() > 0 && car->ToneladasNetasCarro() != stated && omitidos)
                *omitidos << QStringLiteral("el carro %1 declara ToneladasNetasCarro=%2 y sus contenedores suman %3 "
                                            "toneladas netas; el transporte guarda la suma de sus contenedores (el CFDI "
                                            "timbrado conserva lo que declara)")
                                 .arg(corvane::QuotedValue(car->MatriculaCarro),
                                      corvane::QuotedValue(ReadAttribute(*child, QStringLiteral("ToneladasNetasCarro")).text()),
                                      QString::number(car->ToneladasNetasCarro(), 'f', 3));
        }
    }
}

}  // namespace

// Reads only the first Mercancias section; any later one is ignored here. FindComplement
// nonetheless counts Mercancia elements across all sections against its limit.
void LeerMercancias(const XmlNode& complemento, clsCartaPorte& doc, QStringList* omitidos) {
    const XmlNodeList sections = ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView("Mercancias"));
    // A complement without Mercancias leaves the goods, the mode flags and the modes untouched.
    if (sections.empty()) return;
    const auto& node = sections.front();
    using G = clsMercancias;
    static const AttrRules<G> mercancias{
        Text("UnidadPeso", &G::UnidadPeso),
        Decimal("CargoPorTasacion", &G::CargoPorTasacion),
    };
    const auto goods = doc.Mercancias();
    // The section's own attributes go onto the goods collection itself, not onto a line.
    ReadAttributes(*node, *goods, mercancias);
    // Each mode's flag is set on the document before its reader runs. distanciaTotal reads
    // Autotransporte and TransporteFerroviario later, so a complement whose only mode is sea or
    // air has its TotalDistRec refused. Two elements of the same mode are read into the same
    // object.
    for (const auto& child : node->childNodes()) {
        if (isA(*child, "Mercancia")) {
            leerMercancia(*child, *goods);
            RunProgress::Tick();  // a file of many goods lines takes long on its own
        } else if (isA(*child, "Autotransporte")) {
            doc.Autotransporte = true;
            leerAutotransporte(*child, Required(goods->Autotransporte()));
        } else if (isA(*child, "TransporteMaritimo")) {
            doc.TransporteMaritimo = true;
            leerTransporteMaritimo(*child, Required(goods->TransporteMaritimo()));
        } else if (isA(*child, "TransporteAereo")) {
            doc.TransporteAereo = true;
            leerTransporteAereo(*child, Required(goods->TransporteAereo()));
        } else if (isA(*child, "TransporteFerroviario")) {
            doc.TransporteFerroviario = true;
            leerTransporteFerroviario(*child, Required(goods->TransporteFerroviario()), omitidos);
        }
    }
}

}  // namespace transport::cfdi
