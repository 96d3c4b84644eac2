// What a file must pass before any of its complement is read: the complement as the SAT
// reads it (the CFDI's type, the complement's schema, its locations' identifiers and the
// locations its quantities carried name), checked on the bytes the file was read as, never
// on the file again.
#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "CfdiReaders.h"
#include "SatSchema.h"
#include "ShownText.h"

namespace transport::cfdi {

using corvane::XmlNode;

namespace {

// A value as a message shows it: quoted, its unseen characters named, a long one cut.
QString mostrado(const QString& value) { return corvane::QuotedValue(value); }

QString itemName(SchemaItem item, int n) {
    switch (item) {
        case SchemaItem::Ubicacion: return QStringLiteral("la ubicación %1").arg(n);
        case SchemaItem::Mercancia: return QStringLiteral("la mercancía %1").arg(n);
        case SchemaItem::Remolque: return QStringLiteral("el remolque %1").arg(n);
        case SchemaItem::ContenedorMaritimo: return QStringLiteral("el contenedor %1").arg(n);
        case SchemaItem::Carro: return QStringLiteral("el carro %1").arg(n);
        case SchemaItem::Figura: return QStringLiteral("la figura de transporte %1").arg(n);
        default: return QString();
    }
}

// The validator writes a name of a namespace as "{namespace}name": said in words.
QString legible(QString text) {
    static const QRegularExpression qualified(QStringLiteral("'\\{([^}]*)\\}([^']*)'"));
    return text.replace(qualified, QStringLiteral("'\\2' (del espacio de nombres '\\1')"));
}

// "en el elemento 'DetalleMercancia' de la mercancía 1, atributo 'NumPiezas', valor '2.5': ..."
QString describir(const SchemaViolation& v) {
    QString where = QStringLiteral("en el elemento '%1'").arg(v.etiqueta);
    if (v.elemento.startsWith(QLatin1String("el "))) where += QStringLiteral(" del ") + v.elemento.mid(3);
    else if (!v.elemento.isEmpty()) where += QStringLiteral(" de ") + v.elemento;
    if (v.content) {
        where += QStringLiteral(": ") + legible(v.descripcion);
        if (!v.valor.isEmpty()) where += QStringLiteral(" (el archivo tiene %1)").arg(v.valor);
        return where;
    }
    where += legible(QStringLiteral(", atributo '%1'").arg(v.atributo));
    if (!v.valor.isEmpty()) where += QStringLiteral(", valor ") + mostrado(v.valor);
    return where + QStringLiteral(": ") + legible(v.descripcion);
}

// The locations of the complement, in order.
corvane::XmlNodeList ubicaciones(const XmlNode& complemento) {
    corvane::XmlNodeList out;
    for (const auto& seccion : ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView("Ubicaciones")))
        for (const auto& u : ElementChildren(*seccion, kCartaPorte20Ns, QLatin1StringView("Ubicacion"))) out.push_back(u);
    return out;
}

// Two locations with one identifier: the quantities carried could not tell which of them
// they name (the reader would send all of them to the first). Empty text when there are none.
QString idRepetido(const XmlNode& complemento) {
    QHash<QString, int> first;  // identifier, location number
    int n = 0;
    for (const auto& u : ubicaciones(complemento)) {
        ++n;
        const QString id = ReadAttribute(*u, QStringLiteral("IDUbicacion")).text();
        if (id.isEmpty()) continue;
        if (const int before = first.value(id); before > 0)
            return QStringLiteral("las ubicaciones %1 y %2 tienen el mismo IDUbicacion %3, y cada ubicación lleva el suyo: "
                                  "las cantidades transportadas nombran su origen y su destino por él")
                .arg(before)
                .arg(n)
                .arg(mostrado(id));
        first.insert(id, n);
    }
    return QString();
}

// The first quantity carried whose origin or destination no location of the file has.
QString cantidadSinUbicacion(const XmlNode& complemento) {
    QSet<QString> ids;
    for (const auto& u : ubicaciones(complemento)) {
        const corvane::Variant id = ReadAttribute(*u, QStringLiteral("IDUbicacion"));
        if (!id.isNull()) ids.insert(id.text());
    }
    int n = 0;
    for (const auto& seccion : ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView("Mercancias")))
        for (const auto& m : ElementChildren(*seccion, kCartaPorte20Ns, QLatin1StringView("Mercancia"))) {
            ++n;
            for (const auto& c : ElementChildren(*m, kCartaPorte20Ns, QLatin1StringView("CantidadTransporta")))
                for (const char* attribute : {"IDOrigen", "IDDestino"}) {
                    const QString id = ReadAttribute(*c, QLatin1String(attribute)).text();
                    if (!ids.contains(id))
                        return QStringLiteral("el elemento 'CantidadTransporta' de la mercancía %1 tiene %2 %3, que "
                                              "no es el IDUbicacion de ninguna ubicación del archivo")
                            .arg(n)
                            .arg(QLatin1String(attribute), mostrado(id));
                }
        }
    return QString();
}

// The CFDI types the SAT admits the complement in, and the names of every type.
QString tipoNoAdmitido(const XmlNode& comprobante) {
    const QString tipo = ReadAttribute(comprobante, QStringLiteral("TipoDeComprobante")).text();
    if (tipo == QLatin1String("I") || tipo == QLatin1String("T")) return QString();
    static const QHash<QString, QString> nombres{{QStringLiteral("E"), QStringLiteral("egreso")},
                                                 {QStringLiteral("N"), QStringLiteral("nómina")},
                                                 {QStringLiteral("P"), QStringLiteral("pago")}};
    const QString cual = tipo.isEmpty()            ? QStringLiteral("no indica su tipo (TipoDeComprobante)")
                         : nombres.contains(tipo) ? QStringLiteral("es un CFDI de tipo %1 (%2)").arg(tipo, nombres[tipo])
                                                  : QStringLiteral("es un CFDI de tipo %1").arg(mostrado(tipo));
    return cual + QStringLiteral(", y el SAT admite el complemento Carta Porte solo en los CFDI de tipo I (ingreso) y "
                                 "T (traslado)");
}

// "tiene el elemento de Carta Porte 'cp:CartaPorte' dentro de 'cfdi:Comprobante/cfdi:Addenda' (línea 12)"
QString fueraDeLugar(const SchemaOutside& o) {
    return QStringLiteral("tiene el elemento de Carta Porte '%1' dentro de '%2' (línea %3)")
        .arg(o.element, o.within)
        .arg(o.line);
}

SchemaCheckResult revisar(const QByteArray& content) {
    QBuffer file;
    file.setData(content);
    file.open(QIODevice::ReadOnly);
    return SatSchema::Instance().CheckWithin(file, kCartaPorte20Ns.toUtf8(), kCartaPorteNsFamily.toUtf8(), itemName);
}

}  // namespace

QString CartaPorteFueraDeLugar(const QByteArray& content) {
    const SchemaCheckResult result = revisar(content);
    if (!result.wellFormed || result.outside.element.isEmpty()) return QString();
    return QStringLiteral("el archivo ") + fueraDeLugar(result.outside) +
           QStringLiteral(", y un CFDI lleva el complemento Carta Porte dentro de cfdi:Complemento");
}

QString RevisarComplemento(const QByteArray& content, const QString& file, const XmlNode& comprobante,
                           const XmlNode& complemento) {
    const QString refused = QStringLiteral("El archivo '%1' no se importó: ").arg(file);
    if (const QString tipo = tipoNoAdmitido(comprobante); !tipo.isEmpty()) return refused + tipo + QLatin1Char('.');
    const SchemaCheckResult result = revisar(content);
    if (!result.wellFormed)
        return refused + QStringLiteral("no se pudo leer su complemento Carta Porte: ") +
               corvane::XmlFailureWords({result.parseCode, result.parseError, result.parseLine, result.parseColumn}) +
               QLatin1Char('.');
    // A second complement elsewhere (an addenda, a wrapper, a concept's complement) is one
    // that a reader of the file might take for the one imported: the file says two things.
    if (!result.outside.element.isEmpty())
        return refused + fueraDeLugar(result.outside) +
               QStringLiteral(", fuera del complemento Carta Porte 2.0 que se importa; un CFDI lleva un solo "
                              "complemento Carta Porte, dentro de cfdi:Complemento.");
    // A value missing from a SAT catalogue is the waybill's diagnostics' to report once it is saved.
    for (const SchemaViolation& v : result.violations)
        if (!v.catalogue)
            return refused + QStringLiteral("su complemento Carta Porte no cumple el esquema del SAT ") + describir(v) +
                   QLatin1Char('.');
    QString link = idRepetido(complemento);
    if (link.isEmpty()) link = cantidadSinUbicacion(complemento);
    return link.isEmpty() ? QString() : refused + link + QLatin1Char('.');
}

}  // namespace transport::cfdi
