#include "PrintPage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

#include "XmlDom.h"

namespace corvane::PrintPage {

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QString Readable(const QString& name) {
    QString out = name;
    out.replace(QRegularExpression(QStringLiteral("([a-z])([A-Z])")), QStringLiteral("\\1 \\2"));
    out.replace(QRegularExpression(QStringLiteral("([A-Z]+)([A-Z][a-z])")), QStringLiteral("\\1 \\2"));
    return out;
}

QString PairsTable(const Pairs& pairs) {
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='2'>");
    for (const auto& [name, value] : pairs)
        html += "<tr><td><b>" + Escaped(name) + ":</b></td><td>" + Escaped(value) + "</td></tr>";
    return html + "</table>";
}

QString GridTable(const QStringList& columns, const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table border='1' cellspacing='0' cellpadding='3' width='100%'><tr>");
    for (const QString& c : columns) html += "<th>" + Escaped(Readable(c)) + "</th>";
    html += "</tr>";
    for (const QStringList& row : rows) {
        html += "<tr>";
        for (const QString& v : row) html += "<td>" + Escaped(v) + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

namespace {

// Elements of the complement that repeat: one table row each, under their heading; an
// element inside another such row (a goods line's guides, a figure's parts) names that row
// as its owner. Any other element with attributes that is not printed once below is taken
// the same way, under its own name, so that nothing of the complement is left out.
struct Repeated {
    const char* element;
    const char* heading;
    const char* singular;    // how a row of it is named as an owner
    QStringList describing;  // its attributes that name it as an owner
};
const Repeated kRepeated[] = {
    {"Ubicacion", "Ubicaciones", "Ubicación", {"IDUbicacion", "TipoUbicacion"}},
    {"Mercancia", "Mercancías", "Mercancía", {"BienesTransp", "Descripcion"}},
    {"Pedimentos", "Pedimentos", "Pedimento", {}},
    {"GuiasIdentificacion", "Guías de identificación", "Guía", {}},
    {"CantidadTransporta", "Cantidades transportadas", "Cantidad", {}},
    {"DetalleMercancia", "Detalle de las mercancías", "Detalle", {}},
    {"Remolque", "Remolques", "Remolque", {"Placa"}},
    {"Contenedor", "Contenedores", "Contenedor", {}},
    {"DerechosDePaso", "Derechos de paso", "Derecho de paso", {}},
    {"Carro", "Carros", "Carro", {"TipoCarro", "MatriculaCarro"}},
    {"TiposFigura", "Figuras del transporte", "Figura", {"TipoFigura", "NombreFigura"}},
    {"PartesTransporte", "Partes del transporte", "Parte", {}},
};
// Elements printed once, as name and value.
const QPair<const char*, const char*> kSingle[] = {
    {"CartaPorte", "Datos generales"},
    {"Mercancias", "Totales de las mercancías"},
    {"Autotransporte", "Autotransporte"},
    {"IdentificacionVehicular", "Vehículo"},
    {"Seguros", "Seguros"},
    {"TransporteMaritimo", "Transporte marítimo"},
    {"TransporteAereo", "Transporte aéreo"},
    {"TransporteFerroviario", "Transporte ferroviario"},
};
// The column that names a row's owner.
const QString kOwnerColumn = QStringLiteral("Pertenece a");

struct Section {
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
    Pairs pairs;
};

// A row of a section, named by positions: the list of sections grows while rows are
// open (a figure's parts open a section of their own before the figure's address is
// written), and a position stays valid where a pointer into the list would not. The
// label names the row as the owner of what is written inside it.
struct OpenRow {
    qsizetype section;
    qsizetype row;
    QString label;
};

// How a row names itself to the rows inside it: "Mercancía 2: 10101501 Maíz".
QString ownerLabel(const Repeated* r, const QString& name, qsizetype number, const Pairs& attributes) {
    QString label = (r ? QString::fromUtf8(r->singular) : Readable(name)) + " " + QString::number(number);
    QStringList values;
    if (r)
        for (const QString& describing : r->describing)
            for (const auto& [n, v] : attributes)
                if (n == describing && !v.isEmpty()) values << v;
    return values.isEmpty() ? label : label + ": " + values.join(' ');
}

}  // namespace

QString ComplementHtml(const QString& xml) {
    QList<Section> sections;
    auto sectionFor = [&](const QString& heading) -> qsizetype {
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections[i].heading == heading) return i;
        sections.append(Section{heading, {}, {}, {}});
        return sections.size() - 1;
    };
    QXmlStreamReader reader(xml);
    // The stored complement is a fragment whose prefix is declared by the CFDI around it.
    reader.setNamespaceProcessing(false);
    QList<OpenRow> open;  // the row each open repeated element filled
    QList<bool> repeatedOpen;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && !repeatedOpen.isEmpty()) {
            if (repeatedOpen.takeLast()) open.removeLast();
            continue;
        }
        if (!reader.isStartElement()) continue;
        const QString name = reader.qualifiedName().toString().section(':', -1);
        Pairs attributes;
        for (const QXmlStreamAttribute& a : reader.attributes())
            if (!a.qualifiedName().contains(':') && a.qualifiedName() != QLatin1String("Version"))
                attributes.append({a.qualifiedName().toString(), a.value().toString()});
        bool isRepeated = false;
        if (name == QLatin1String("Domicilio") && !open.isEmpty()) {
            QStringList parts;
            for (const auto& [n, v] : attributes) parts << v;
            Section& section = sections[open.last().section];
            if (!section.columns.contains("Domicilio")) section.columns << "Domicilio";
            QStringList& cells = section.rows[open.last().row];
            while (cells.size() < section.columns.size()) cells << QString();
            cells[section.columns.indexOf("Domicilio")] = parts.join(", ");
        } else if (const auto single = std::find_if(std::begin(kSingle), std::end(kSingle),
                                                    [&](const auto& x) { return name == QLatin1String(x.first); });
                   single != std::end(kSingle)) {
            if (!attributes.isEmpty()) {
                Section& s = sections[sectionFor(QString::fromUtf8(single->second))];
                for (const auto& [n, v] : attributes) s.pairs.append({Readable(n), v});
            }
        } else {
            const auto found = std::find_if(std::begin(kRepeated), std::end(kRepeated),
                                            [&](const Repeated& x) { return name == QLatin1String(x.element); });
            const Repeated* r = found == std::end(kRepeated) ? nullptr : found;
            // A bare container (Ubicaciones, Remolques) holds rows and prints none of its own.
            if (r || !attributes.isEmpty()) {
                const qsizetype index = sectionFor(r ? QString::fromUtf8(r->heading) : Readable(name));
                Section& s = sections[index];
                QStringList cells(s.columns.size());
                auto put = [&](const QString& column, const QString& value) {
                    if (!s.columns.contains(column)) {
                        s.columns << column;
                        cells << QString();
                    }
                    cells[s.columns.indexOf(column)] = value;
                };
                if (!open.isEmpty()) put(kOwnerColumn, open.last().label);
                for (const auto& [n, v] : attributes) put(n, v);
                s.rows.append(cells);
                open.append({index, s.rows.size() - 1, ownerLabel(r, name, s.rows.size(), attributes)});
                isRepeated = true;
            }
        }
        repeatedOpen.append(isRepeated);
    }
    QString html;
    for (Section& s : sections) {
        html += "<h3>" + Escaped(s.heading) + "</h3>";
        if (!s.pairs.isEmpty()) html += PairsTable(s.pairs);
        if (!s.columns.isEmpty()) {
            for (QStringList& row : s.rows)
                while (row.size() < s.columns.size()) row << QString();
            html += GridTable(s.columns, s.rows);
        }
    }
    return html;
}

namespace {

// The element children of that local name, whatever prefix or version of the namespace
// the file writes.
XmlNodeList childrenNamed(const XmlNodePtr& node, const char* local) {
    XmlNodeList out;
    if (node)
        for (const XmlNodePtr& c : node->childNodes())
            if (c->isElement() && c->baseName() == QLatin1String(local)) out.push_back(c);
    return out;
}
XmlNodePtr childNamed(const XmlNodePtr& node, const char* local) {
    const XmlNodeList found = childrenNamed(node, local);
    return found.empty() ? nullptr : found.front();
}

// The attributes as the file writes them: all of them, or those named, in that order.
Pairs attributesOf(const XmlNodePtr& node, const QStringList& only = {}) {
    Pairs out;
    if (!node) return out;
    const std::vector<XmlAttribute> all = node->attributes();
    auto add = [&](const XmlAttribute& a) { out.append({Readable(a.name), a.value}); };
    if (only.isEmpty()) {
        for (const XmlAttribute& a : all)
            if (!a.name.contains(':') && a.name != QLatin1String("xmlns")) add(a);
        return out;
    }
    for (const QString& name : only)
        for (const XmlAttribute& a : all)
            if (a.name == name) add(a);
    return out;
}

QString section(const char* heading, const Pairs& pairs) {
    return pairs.isEmpty() ? QString() : "<h3>" + Escaped(QString::fromUtf8(heading)) + "</h3>" + PairsTable(pairs);
}

// The concepts, one row each, a column per attribute any of them writes.
QString conceptsHtml(const XmlNodePtr& comprobante) {
    QStringList columns;
    QList<Pairs> concepts;
    for (const XmlNodePtr& c : childrenNamed(childNamed(comprobante, "Conceptos"), "Concepto")) {
        Pairs attributes;
        for (const XmlAttribute& a : c->attributes())
            if (!a.name.contains(':') && a.name != QLatin1String("xmlns")) attributes.append({a.name, a.value});
        for (const auto& [name, value] : attributes)
            if (!columns.contains(name)) columns << name;
        concepts << attributes;
    }
    if (concepts.isEmpty()) return QString();
    QList<QStringList> rows;
    for (const Pairs& attributes : concepts) {
        QStringList row(columns.size());
        for (const auto& [name, value] : attributes) row[columns.indexOf(name)] = value;
        rows << row;
    }
    return "<h3>Conceptos</h3>" + GridTable(columns, rows);
}

}  // namespace

QString StampedCfdiHtml(const QString& path, const QByteArray& content, QString* problem) {
    auto xml = XmlDocument::create();
    if (!xml->loadFileContent(content, path)) {
        *problem = QStringLiteral("el archivo ") + XmlFailureNote(xml->parseError());
        return QString();
    }
    const XmlNodePtr comprobante = xml->documentElement();
    if (!comprobante || comprobante->baseName() != QLatin1String("Comprobante")) {
        *problem = QStringLiteral("el archivo no es un CFDI");
        return QString();
    }
    const XmlNodePtr complemento = childNamed(comprobante, "Complemento");
    Pairs header{{"Archivo", QDir::toNativeSeparators(path)}};
    header += attributesOf(comprobante, {"TipoDeComprobante", "Serie", "Folio", "Fecha", "LugarExpedicion", "Moneda",
                                         "TipoCambio", "FormaPago", "MetodoPago"});
    header += attributesOf(childNamed(complemento, "TimbreFiscalDigital"), {"UUID", "FechaTimbrado"});
    Pairs totals = attributesOf(comprobante, {"SubTotal", "Descuento"});
    totals += attributesOf(childNamed(comprobante, "Impuestos"), {"TotalImpuestosTrasladados", "TotalImpuestosRetenidos"});
    totals += attributesOf(comprobante, {"Total"});
    QString html = section("CFDI timbrado", header) + section("Emisor", attributesOf(childNamed(comprobante, "Emisor"))) +
                   section("Receptor", attributesOf(childNamed(comprobante, "Receptor"))) + conceptsHtml(comprobante) +
                   section("Totales del CFDI", totals);
    if (const XmlNodePtr cartaPorte = childNamed(complemento, "CartaPorte")) html += ComplementHtml(cartaPorte->xml());
    return html;
}

}  // namespace corvane::PrintPage
