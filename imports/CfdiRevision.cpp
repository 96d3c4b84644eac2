// What a file must pass before any of its complement is read: the bound on the attributes
// of an element, before any parser sees the file, and then the complement as the SAT
// reads it (its schema, and the locations its quantities carried name).
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include "AttributeBound.h"
#include "CfdiReaders.h"
#include "SatSchema.h"

namespace transport::cfdi {

using corvane::XmlNode;

namespace {

QString numero(qint64 n) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(n); }

// A value as a message shows it, quoted: a long one is cut, with its length said.
QString mostrado(const QString& value) {
    constexpr int kShown = 60;
    if (value.size() <= kShown) return QStringLiteral("'%1'").arg(value);
    return QStringLiteral("'%1…' (%2 caracteres)").arg(value.left(kShown), numero(value.size()));
}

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

// The identifier of each location, as written.
QSet<QString> idsDeUbicaciones(const XmlNode& complemento) {
    QSet<QString> ids;
    for (const auto& seccion : ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView("Ubicaciones")))
        for (const auto& u : ElementChildren(*seccion, kCartaPorte20Ns, QLatin1StringView("Ubicacion"))) {
            const corvane::Variant id = u->getAttribute(QStringLiteral("IDUbicacion"));
            if (!id.isNull()) ids.insert(id.text());
        }
    return ids;
}

// The first quantity carried whose origin or destination no location of the file has.
QString cantidadSinUbicacion(const XmlNode& complemento) {
    const QSet<QString> ids = idsDeUbicaciones(complemento);
    int n = 0;
    for (const auto& seccion : ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView("Mercancias")))
        for (const auto& m : ElementChildren(*seccion, kCartaPorte20Ns, QLatin1StringView("Mercancia"))) {
            ++n;
            for (const auto& c : ElementChildren(*m, kCartaPorte20Ns, QLatin1StringView("CantidadTransporta")))
                for (const char* attribute : {"IDOrigen", "IDDestino"}) {
                    const QString id = c->getAttribute(QLatin1String(attribute)).text();
                    if (!ids.contains(id))
                        return QStringLiteral("el elemento 'CantidadTransporta' de la mercancía %1 tiene %2 %3, que "
                                              "no es el IDUbicacion de ninguna ubicación del archivo")
                            .arg(n)
                            .arg(QLatin1String(attribute), mostrado(id));
                }
        }
    return QString();
}

// "tiene el elemento de Carta Porte 'cp:CartaPorte' dentro de 'cfdi:Comprobante/cfdi:Addenda' (línea 12)"
QString fueraDeLugar(const SchemaOutside& o) {
    return QStringLiteral("tiene el elemento de Carta Porte '%1' dentro de '%2' (línea %3)")
        .arg(o.element, o.within)
        .arg(o.line);
}

SchemaCheckResult revisar(QIODevice& file) {
    return SatSchema::Instance().CheckWithin(file, kCartaPorte20Ns.toUtf8(), kCartaPorteNsFamily.toUtf8(), itemName);
}

}  // namespace

QString CartaPorteFueraDeLugar(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const SchemaCheckResult result = revisar(f);
    if (!result.wellFormed || result.outside.element.isEmpty()) return QString();
    return QStringLiteral("el archivo ") + fueraDeLugar(result.outside) +
           QStringLiteral(", y un CFDI lleva el complemento Carta Porte dentro de cfdi:Complemento");
}

QString RevisarAtributos(const QString& path, const QString& file) {
    AttributeBound bound;
    if (bound.FeedFile(path) || !bound.Exceeded()) return QString();
    return QStringLiteral("El archivo '%1' no se puede importar: su elemento '%2' (línea %3) tiene más de %4 atributos, "
                          "muchos más de los que tiene cualquier CFDI.")
        .arg(file, QString::fromUtf8(bound.Element()))
        .arg(bound.Line())
        .arg(numero(bound.Limit()));
}

QString RevisarComplemento(const QString& path, const QString& file, const XmlNode& complemento) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("No se pudo leer el archivo '%1'.").arg(file);
    const SchemaCheckResult result = revisar(f);
    const QString refused = QStringLiteral("El archivo '%1' no se importó: ").arg(file);
    if (!result.wellFormed)
        return refused + QStringLiteral("no se pudo leer su complemento Carta Porte") +
               (result.parseLine > 0 ? QStringLiteral(" (línea %1)").arg(result.parseLine) : QString()) +
               QStringLiteral(". Detalle del lector: ") + result.parseError;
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
    const QString link = cantidadSinUbicacion(complemento);
    return link.isEmpty() ? QString() : refused + link + QLatin1Char('.');
}

}  // namespace transport::cfdi
