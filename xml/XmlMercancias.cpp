// cartaporte20:Mercancias: the totals, one Mercancia per goods line with its customs
// documents, guides, quantities carried and (sea) weight detail, then the sections of
// the transport modes in use.
#include <QSet>

#include "ComplementWriter.h"
#include "ModuleEngine.h"

namespace transport {

namespace {

// Section name shared by the goods-line checks; the guide, quantity and detail checks use longer
// sections of their own.
const QString kMercancias = QStringLiteral("Mercancias");

// Only reports and writes nothing; writeMercancia calls it before starting the element. Exactly 0
// is the only quantity or weight rejected here, so a negative value passes these checks.
void checkLine(ComplementWriter& w, const clsMercancia& m) {
    const clsCartaPorte& doc = w.Doc;
    const QString& d = m.Descripcion;
    if (d.isEmpty())
        w.Rule("Se tiene que definir una descripción en cada mercancia", kMercancias, QStringLiteral("Descripcion"),
               QString());
    // size() counts UTF-16 units, so a seven-digit key such as "1234567" gives 7 and triggers the
    // length rule.
    if (m.BienesTransp.isEmpty())
        w.Rule("Se tiene que definir una clave de producto y servicio", kMercancias, QStringLiteral("BienesTransp"), d);
    else if (m.BienesTransp.size() != 8)
        w.Rule("La clave de producto y servicio tiene que ser de 8 dígitos", kMercancias, QStringLiteral("BienesTransp"),
               d);
    if (m.Cantidad == 0)
        w.Rule("Se tiene que asignar una cantidad con un valor de mínimo 0.000001", kMercancias,
               QStringLiteral("Cantidad"), d, QStringLiteral("0"));
    if (m.ClaveUnidad.isEmpty())
        w.Rule("Se tiene que asignar una clave de unidad", kMercancias, QStringLiteral("ClaveUnidad"), d);
    if (m.PesoEnKg == 0)
        w.Rule("Se tiene que asignar el peso de la mercancia en kg con un valor de mínimo 0.001", kMercancias,
               QStringLiteral("PesoEnKg"), d, QStringLiteral("0"));
    // Value and currency are required only for air transport, the same condition under which
    // writeMercancia writes them.
    if (m.ValorMercancia == 0 && doc.TransporteAereo)
        w.Rule("Se tiene que asignar el valor de la mercancia de acuerdo al valor mercado, al valor pactado en la "
               "contraprestación o bien al valor estimado que determine el contribuyente.",
               kMercancias, QStringLiteral("ValorMercancia"), d, QStringLiteral("0"));
    if (m.Moneda.isEmpty() && doc.TransporteAereo)
        w.Rule("Se tiene que asignar una moneda parael valor de la mercancia", kMercancias, QStringLiteral("Moneda"), d);
    // International means exactly the text "Sí" with its accent. writeMercancia uses the same test
    // before writing the tariff fraction and the customs documents.
    if (doc.TranspInternac == QStringLiteral("Sí") && m.FraccionArancelaria.isEmpty())
        w.Rule("Se tiene que asignar una fracción arancelaria a la mercancía por ser un transporte internacional",
               kMercancias, QStringLiteral("FraccionArancelaria"), d);

    // Apart from the length kind ("[^|]{m,n}"), only the UUID pattern is a fixed sequence
    // SimplePattern::Parse accepts. The bar inside the ClaveSTCC class and the groups in
    // Dimensiones fit neither form. Dimensiones takes three numbers of one to three digits joined
    // by slashes, then a unit, as in "30/40/120cm".
    w.Patterns<clsMercancia>(
        m,
        {
            {[](const clsMercancia& x) { return x.ClaveSTCC; }, "[0-9|]{6,7}", "ClaveSTCC"},
            {[](const clsMercancia& x) { return x.Descripcion; }, "[^|]{1,1000}", "Descripcion"},
            {[](const clsMercancia& x) { return x.Unidad; }, "[^|]{1,20}", "Unidad"},
            {[](const clsMercancia& x) { return x.Dimensiones; }, "([0-9]{1,3}[/]){2}([0-9]{1,3})(cm|plg)", "Dimensiones"},
            {[](const clsMercancia& x) { return x.DescripEmbalaje; }, "[^|]{1,100}", "DescripEmbalaje"},
            {[](const clsMercancia& x) { return x.UUIDComercioExt; },
             "[a-f0-9A-F]{8}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{12}", "UUIDComercioExt"},
        },
        kMercancias, d);
}

// A document without a number is skipped silently; every other one is checked and written as its
// own empty element.
void writePedimentos(ComplementWriter& w, const clsMercancia& m) {
    for (const auto& p : *m.Pedimentos()) {
        if (p->Pedimento.isEmpty()) continue;
        // Two spaces separate the four digit groups, as in "12  34  5678  1234567".
        w.Pattern(p->Pedimento, "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}", kMercancias, QStringLiteral("Pedimento"),
                  m.Descripcion);
        w.Start(QLatin1StringView("cartaporte20:Pedimentos"));
        w.Attr(QLatin1StringView("Pedimento"), p->Pedimento);
        w.EndEmpty();
    }
}

void writeGuias(ComplementWriter& w, const clsMercancia& m) {
    const QString seccion = QStringLiteral("Mercancias:GuiaIdentificacion");
    for (const auto& g : *m.GuiasIdentificacion()) {
        // A guide without a number is skipped even if its description or weight was typed.
        if (g->NumeroGuiaIdentificacion.isEmpty()) continue;
        // Builds the label "description(guide number)" only when a rule fires, so a guide without
        // problems costs no string building.
        auto elemento = [&] { return m.Descripcion + QLatin1Char('(') + g->NumeroGuiaIdentificacion + QLatin1Char(')'); };
        if (g->DescripGuiaIdentificacion.isEmpty())
            w.Rule("Cuando existe una guía, se tiene que asignar una descripción", seccion,
                   QStringLiteral("DescripGuiaIdentificacion"), elemento());
        if (g->PesoGuiaIdentificacion == 0)
            w.Rule("Cuando existe una guía, se tiene que asignar el peso de la mercancia con un valor mínimo de 0.001",
                   seccion, QStringLiteral("PesoGuiaIdentificacion"), elemento(), QStringLiteral("0"));
        // Ten to thirty characters with no bar. Reported under Mercancias with the line's
        // description as label, not the guide label used above.
        w.Pattern(g->NumeroGuiaIdentificacion, "[^|]{10,30}", kMercancias,
                  QStringLiteral("GuiaIdentificacion:NumeroGuiaIdentificacion"), m.Descripcion);
        w.Pattern(g->DescripGuiaIdentificacion, "[^|]{1,1000}", kMercancias,
                  QStringLiteral("GuiaIdentificacion.DescripGuiaIdentificacion"), m.Descripcion);
        w.Start(QLatin1StringView("cartaporte20:GuiasIdentificacion"));
        w.Attr(QLatin1StringView("NumeroGuiaIdentificacion"), g->NumeroGuiaIdentificacion);
        w.Attr(QLatin1StringView("DescripGuiaIdentificacion"), g->DescripGuiaIdentificacion);
        w.Num(QLatin1StringView("PesoGuiaIdentificacion"), g->PesoGuiaIdentificacion, "0.000");
        w.EndEmpty();
    }
}

// `ubicaciones`: the IDUbicacion of every location of the waybill, which a quantity must name.
void writeCantidades(ComplementWriter& w, const clsMercancia& m, int modos, const QSet<QString>& ubicaciones) {
    const QString seccion = QStringLiteral("Mercancias:CantidadTransporta");
    for (const auto& c : *m.CantidadesTransporta()) {
        // Quantities not greater than 0 are skipped entirely, so neither their locations nor their
        // mode are checked.
        if (!(c->Cantidad > 0)) continue;
        const QString origen = w.IDOrigen(*c);
        const QString destino = w.IDDestino(*c);
        // The mode key is resolved through the engine and read as a number. 0 means no mode was
        // given, which is an error only when the waybill combines modes.
        const double via = Engine()->getValue(corvane::Variant(c->CvesTransporte)).toDouble();
        if (origen.isEmpty())
            w.Rule("Se tiene que asignar una ubicación de tipo 'Origen' en cada traslado", seccion,
                   QStringLiteral("IDOrigen"), m.Descripcion);
        if (destino.isEmpty())
            w.Rule("Se tiene que asignar una ubicación de tipo 'Destino' en cada traslado", seccion,
                   QStringLiteral("IDDestino"), m.Descripcion);
        // Without any location the locations' own rules say what is missing.
        if (!origen.isEmpty() && !ubicaciones.isEmpty() && !ubicaciones.contains(origen))
            w.Rule("El origen de la cantidad transportada no es una ubicación de la carta porte", seccion,
                   QStringLiteral("IDOrigen"), m.Descripcion, origen);
        if (!destino.isEmpty() && !ubicaciones.isEmpty() && !ubicaciones.contains(destino))
            w.Rule("El destino de la cantidad transportada no es una ubicación de la carta porte", seccion,
                   QStringLiteral("IDDestino"), m.Descripcion, destino);
        if (modos > 1 && via == 0)
            w.Rule("Se tiene que asignar una vía de transporte cuando se combinan varias vías", seccion,
                   QStringLiteral("CvesTransporte"), m.Descripcion);
        // An id must be its prefix followed by six digits, as in "OR000123" and "DE000045". An
        // empty id was already reported above and is still passed here.
        w.Pattern(origen, "OR[0-9]{6}", seccion, QStringLiteral("IDOrigen"), m.Descripcion);
        w.Pattern(destino, "DE[0-9]{6}", seccion, QStringLiteral("IDDestino"), m.Descripcion);
        w.Start(QLatin1StringView("cartaporte20:CantidadTransporta"));
        w.Num(QLatin1StringView("Cantidad"), c->Cantidad, "0.000000");
        w.Attr(QLatin1StringView("IDOrigen"), origen);
        w.Attr(QLatin1StringView("IDDestino"), destino);
        // The mode attribute is left out when it resolves to 0 or less.
        if (via > 0) w.Num(QLatin1StringView("CvesTransporte"), c->CvesTransporte, "00");
        w.EndEmpty();
    }
}

// Called only for sea transport. The trailing lambdas in the table supply the value shown with a
// diagnostic: "0" for a missing weight, or the tare's own text when it is negative.
void writeDetalle(ComplementWriter& w, const clsMercancia& m) {
    const clsDetalleMercancia& det = m.Detalle();
    w.Rules<clsDetalleMercancia>(
        det,
        {
            {[](const clsDetalleMercancia& x) { return x.UnidadPesoMerc.isEmpty(); },
             "Se tiene que asignar una unidad de peso", "UnidadPesoMerc"},
            {[](const clsDetalleMercancia& x) { return x.PesoBruto == 0; },
             "Se tiene que asignar un valor para el peso bruto de mínimo 0.001", "PesoBruto",
             [](const clsDetalleMercancia&) { return QStringLiteral("0"); }},
            {[](const clsDetalleMercancia& x) { return x.PesoNeto == 0; },
             "Se tiene que asignar un valor para el peso neto de mínimo 0.001", "PesoNeto",
             [](const clsDetalleMercancia&) { return QStringLiteral("0"); }},
            {[](const clsDetalleMercancia& x) { return x.PesoTara == 0; },
             "Se tiene que asignar un valor para el peso tara de mínimo 0.001", "PesoTara",
             [](const clsDetalleMercancia&) { return QStringLiteral("0"); }},
            {[](const clsDetalleMercancia& x) { return x.PesoTara < 0; },
             "El peso bruto debe de sero más grande que el peso neto", "PesoTara",
             [](const clsDetalleMercancia& x) { return NumberText(x.PesoTara); }},
        },
        QStringLiteral("Mercancias:DetalleMercancia"), m.Descripcion);
    // The detail element is written after its checks, whatever they found. NumPiezas is written
    // only when positive.
    w.Start(QLatin1StringView("cartaporte20:DetalleMercancia"));
    w.Attr(QLatin1StringView("UnidadPesoMerc"), det.UnidadPesoMerc);
    w.Num(QLatin1StringView("PesoBruto"), det.PesoBruto, "0.000");
    w.Num(QLatin1StringView("PesoNeto"), det.PesoNeto, "0.000");
    w.Num(QLatin1StringView("PesoTara"), det.PesoTara, "0.000");
    if (det.NumPiezas > 0) w.Num(QLatin1StringView("NumPiezas"), det.NumPiezas, "0");
    w.EndEmpty();
}

void writeMercancia(ComplementWriter& w, const clsMercancia& m, int modos, const QSet<QString>& ubicaciones) {
    const clsCartaPorte& doc = w.Doc;
    const bool internacional = doc.TranspInternac == QStringLiteral("Sí");
    checkLine(w, m);

    w.Start(QLatin1StringView("cartaporte20:Mercancia"));
    w.Attr(QLatin1StringView("BienesTransp"), m.BienesTransp);
    w.Attr(QLatin1StringView("ClaveSTCC"), m.ClaveSTCC);
    w.Attr(QLatin1StringView("Descripcion"), m.Descripcion);
    w.Num(QLatin1StringView("Cantidad"), m.Cantidad, "0.000000");
    w.Attr(QLatin1StringView("ClaveUnidad"), m.ClaveUnidad);
    w.Attr(QLatin1StringView("Unidad"), m.Unidad);
    w.Attr(QLatin1StringView("Dimensiones"), m.Dimensiones);
    // The SAT's flag of the key decides; for a key its list does not cover, the line's "Sí".
    const PeligroClave peligro = w.Hazardous(m);
    const bool si = m.MaterialPeligroso == QStringLiteral("Sí");
    // There are three outcomes. Keys the catalogue marks as possibly or always hazardous always
    // get the attribute. Keys it has no data for get it only when the line says "Sí". Any other
    // key gets no hazard attributes, whatever the line says.
    if (peligro == PeligroClave::Puede || peligro == PeligroClave::Siempre || (peligro == PeligroClave::SinDato && si)) {
        // A key that is always hazardous but marked "No" is reported, and the "No" is still
        // written as typed.
        if (peligro == PeligroClave::Siempre && m.MaterialPeligroso == QLatin1String("No"))
            w.Rule("La clave de producto y servicio es de material peligroso según el catálogo del SAT: el material "
                   "peligroso tiene que ser 'Sí'",
                   kMercancias, QStringLiteral("MaterialPeligroso"), m.Descripcion, m.MaterialPeligroso);
        w.Attr(QLatin1StringView("MaterialPeligroso"), m.MaterialPeligroso);
        // Anything other than "No", an empty value included, takes the hazard details and their
        // checks.
        if (m.MaterialPeligroso != QLatin1String("No")) {
            if (m.CveMaterialPeligroso.isEmpty())
                w.Rule("Se tiene que definir una clave de material peligroso", kMercancias,
                       QStringLiteral("CveMaterialPeligroso"), m.Descripcion);
            if (m.Embalaje.isEmpty())
                w.Rule("Se tiene que definir el embalaje de la mercancia", kMercancias, QStringLiteral("Embalaje"),
                       m.Descripcion);
            w.Attr(QLatin1StringView("CveMaterialPeligroso"), m.CveMaterialPeligroso);
            w.Attr(QLatin1StringView("Embalaje"), m.Embalaje);
            w.Attr(QLatin1StringView("DescripEmbalaje"), m.DescripEmbalaje);
        }
    }
    w.Num(QLatin1StringView("PesoEnKg"), m.PesoEnKg, "0.000");
    // Value and currency are written only for air transport, matching the checks in checkLine.
    if (doc.TransporteAereo) {
        w.Num(QLatin1StringView("ValorMercancia"), m.ValorMercancia, "0.00");
        w.Attr(QLatin1StringView("Moneda"), m.Moneda);
    }
    if (internacional) w.Attr(QLatin1StringView("FraccionArancelaria"), m.FraccionArancelaria);
    w.Attr(QLatin1StringView("UUIDComercioExt"), m.UUIDComercioExt);
    w.EndStart();

    // The children follow in this order: customs documents (international only), guides,
    // quantities, then the sea detail.
    if (internacional) writePedimentos(w, m);
    writeGuias(w, m);
    writeCantidades(w, m, modos, ubicaciones);
    if (doc.TransporteMaritimo) writeDetalle(w, m);
    w.Close(QLatin1StringView("cartaporte20:Mercancia"));
}

}  // namespace

void WriteMercancias(ComplementWriter& w) {
    const clsCartaPorte& doc = w.Doc;
    const auto goods = w.Doc.Mercancias();
    // Reported but not fatal: the Mercancias element with its totals is still written.
    if (goods->Count() == 0)
        w.Rule("Debe de haber al menos una mercancia registrada en el documento", kMercancias, QString(), QString(),
               QStringLiteral("0"));
    // The totals in the unit UnidadPeso names (clsMercancias says how each weight counts).
    const double pesoBruto = goods->PesoBrutoTotal(doc.TransporteMaritimo);
    if (pesoBruto == 0)
        w.Rule("El 'Peso bruto Total' no puede ser '0.00'. Se tiene que definir el Peso en kg para cada mercancia "
               "(Transporte Marítimo: 'PesoBruto', y para otros transporte 'PesoEnKg')",
               kMercancias, QStringLiteral("PesoBrutoTotal"), QString(), QStringLiteral("0"));
    if (goods->UnidadPeso.isEmpty())
        w.Rule("Se tiene que especificar la unidad de peso", kMercancias, QStringLiteral("UnidadPeso"), QString());

    w.Start(QLatin1StringView("cartaporte20:Mercancias"));
    w.Num(QLatin1StringView("PesoBrutoTotal"), pesoBruto, "0.000");
    w.Attr(QLatin1StringView("UnidadPeso"), goods->UnidadPeso);
    // A net total is written only for sea or rail transport.
    if (doc.TransporteMaritimo || doc.TransporteFerroviario)
        w.Num(QLatin1StringView("PesoNetoTotal"), goods->PesoNetoTotal(doc.TransporteMaritimo, doc.TransporteFerroviario),
              "0.000");
    w.Int(QLatin1StringView("NumTotalMercancias"), goods->NumTotalMercancias());
    w.Num(QLatin1StringView("CargoPorTasacion"), goods->CargoPorTasacion, "0.00");
    w.EndStart();

    // Number of modes in use, from 0 to 4. For example, road plus air gives 2, and then every
    // carried quantity needs its own mode.
    const int modos = int(doc.Autotransporte) + int(doc.TransporteAereo) + int(doc.TransporteFerroviario) +
                      int(doc.TransporteMaritimo);
    // Locations without an id are left out. If none has one, the set stays empty and
    // writeCantidades skips its membership checks.
    QSet<QString> ubicaciones;
    for (const auto& u : *w.Doc.Ubicaciones())
        if (!u->IDUbicacion.isEmpty()) ubicaciones.insert(u->IDUbicacion);
    for (const auto& m : *goods) writeMercancia(w, *m, modos, ubicaciones);

    // The mode sections follow all Mercancia elements and are still children of Mercancias, which
    // is closed on the next line.
    if (doc.Autotransporte) WriteAutotransporte(w);
    if (doc.TransporteMaritimo) WriteTransporteMaritimo(w);
    if (doc.TransporteAereo) WriteTransporteAereo(w);
    if (doc.TransporteFerroviario) WriteTransporteFerroviario(w);
    w.Close(QLatin1StringView("cartaporte20:Mercancias"));
}

}  // namespace transport
