// The engine's print of a module's record: a page laid out for a reader, printed,
// previewed or kept as a PDF as the mode asks. A waybill prints with its related
// commercial document (parties, lines and totals) and its complement read into
// sections: locations, goods, vehicle, figures and the totals; never the XML text.
// Any other record prints the fields of its module's print view.
#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>

#include "BoxService.h"
#include "DataLayer.h"
#include "HostEngine.h"
#include "HostedWindow.h"
#include "Printing.h"
#include "Recordset.h"

namespace corvane {

namespace {

QString esc(const QString& text) { return text.toHtmlEscaped(); }

// "PesoBrutoTotal" reads "Peso Bruto Total"; runs of capitals ("RFC") stay together.
QString readable(const QString& name) {
    QString out = name;
    out.replace(QRegularExpression(QStringLiteral("([a-z])([A-Z])")), QStringLiteral("\\1 \\2"));
    out.replace(QRegularExpression(QStringLiteral("([A-Z]+)([A-Z][a-z])")), QStringLiteral("\\1 \\2"));
    return out;
}

using Pairs = QList<QPair<QString, QString>>;

QString pairsTable(const Pairs& pairs) {
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='2'>");
    for (const auto& [name, value] : pairs)
        html += "<tr><td><b>" + esc(name) + ":</b></td><td>" + esc(value) + "</td></tr>";
    return html + "</table>";
}

QString gridTable(const QStringList& columns, const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table border='1' cellspacing='0' cellpadding='3' width='100%'><tr>");
    for (const QString& c : columns) html += "<th>" + esc(readable(c)) + "</th>";
    html += "</tr>";
    for (const QStringList& row : rows) {
        html += "<tr>";
        for (const QString& v : row) html += "<td>" + esc(v) + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

// Elements of the complement that repeat: one table row each, under their heading.
struct Repeated {
    const char* element;
    const char* heading;
};
const Repeated kRepeated[] = {
    {"Ubicacion", "Ubicaciones"},
    {"Mercancia", "Mercancías"},
    {"Pedimentos", "Pedimentos"},
    {"CantidadTransporta", "Cantidades transportadas"},
    {"Remolque", "Remolques"},
    {"Contenedor", "Contenedores"},
    {"DerechosDePaso", "Derechos de paso"},
    {"Carro", "Carros"},
    {"TiposFigura", "Figuras del transporte"},
    {"PartesTransporte", "Partes del transporte"},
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

struct Section {
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
    Pairs pairs;
};

// The complement read into sections in the order they first appear; a location's
// or a figure's address is one more column of its row.
QString complementHtml(const QString& xml) {
    QList<Section> sections;
    auto sectionFor = [&](const QString& heading) -> Section& {
        for (Section& s : sections)
            if (s.heading == heading) return s;
        sections.append(Section{heading, {}, {}, {}});
        return sections.last();
    };
    QXmlStreamReader reader(xml);
    // The stored complement is a fragment whose prefix is declared by the CFDI around it.
    reader.setNamespaceProcessing(false);
    QList<QPair<Section*, int>> open;  // the row each open repeated element filled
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
            auto& [section, row] = open.last();
            if (!section->columns.contains("Domicilio")) section->columns << "Domicilio";
            QStringList& cells = section->rows[row];
            while (cells.size() < section->columns.size()) cells << QString();
            cells[section->columns.indexOf("Domicilio")] = parts.join(", ");
        } else if (auto r = std::find_if(std::begin(kRepeated), std::end(kRepeated),
                                         [&](const Repeated& x) { return name == QLatin1String(x.element); });
                   r != std::end(kRepeated)) {
            Section& s = sectionFor(QString::fromUtf8(r->heading));
            QStringList cells(s.columns.size());
            for (const auto& [n, v] : attributes) {
                if (!s.columns.contains(n)) {
                    s.columns << n;
                    cells << QString();
                }
                cells[s.columns.indexOf(n)] = v;
            }
            s.rows.append(cells);
            open.append({&s, int(s.rows.size()) - 1});
            isRepeated = true;
        } else {
            for (const auto& [element, heading] : kSingle)
                if (name == QLatin1String(element) && !attributes.isEmpty()) {
                    Section& s = sectionFor(QString::fromUtf8(heading));
                    for (const auto& [n, v] : attributes) s.pairs.append({readable(n), v});
                }
        }
        repeatedOpen.append(isRepeated);
    }
    QString html;
    for (Section& s : sections) {
        html += "<h3>" + esc(s.heading) + "</h3>";
        if (!s.pairs.isEmpty()) html += pairsTable(s.pairs);
        if (!s.columns.isEmpty()) {
            for (QStringList& row : s.rows)
                while (row.size() < s.columns.size()) row << QString();
            html += gridTable(s.columns, s.rows);
        }
    }
    return html;
}

QString money(const Variant& v) { return QString::number(v.toDouble(), 'f', 2); }

QString entityName(DataLayer& dl, const Variant& id) {
    return dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {id}).text();
}

// The commercial document: who issues it, to whom, its lines and its totals.
QString documentHtml(DataLayer& dl, int32_t documentId) {
    RecordsetPtr doc = dl.GetRecordset("SELECT * FROM docDocument WHERE DocumentID=?", true, {Variant(documentId)});
    if (doc->Eof()) {
        dl.Dispose(doc);
        return QString();
    }
    QString html = "<h3>" + esc(QString::fromUtf8("Documento relacionado")) + "</h3>";
    html += pairsTable({{"Folio", (doc->Value("FolioPrefix").text() + " " + doc->Value("Folio").text()).trimmed()},
                        {"Fecha", doc->Value("DateDocument").text()},
                        {"Emisor", entityName(dl, doc->Value("OwnedBusinessEntityID"))},
                        {"Cliente", entityName(dl, doc->Value("BusinessEntityID"))}});
    const Pairs totals = {{"Subtotal", money(doc->Value("SubTotal"))},
                          {"Descuento", money(doc->Value("Discount"))},
                          {"Impuestos", money(doc->Value("TaxTotal"))},
                          {"Retenciones", money(doc->Value("RetentionTotal"))},
                          {"Total", money(doc->Value("Total"))}};
    dl.Dispose(doc);
    RecordsetPtr items = dl.GetRecordset(
        "SELECT ProductKey, Description, Unit, Quantity, UnitPrice, Total FROM docDocumentItem "
        "WHERE DocumentID=? ORDER BY LineNumber, DocumentItemID",
        true, {Variant(documentId)});
    QList<QStringList> rows;
    for (; !items->Eof(); items->MoveNext())
        rows.append({items->Value("ProductKey").text(), items->Value("Description").text(),
                     items->Value("Unit").text(), QString::number(items->Value("Quantity").toDouble()),
                     money(items->Value("UnitPrice")), money(items->Value("Total"))});
    dl.Dispose(items);
    if (!rows.isEmpty())
        html += gridTable({"Clave", QString::fromUtf8("Descripción"), "Unidad", "Cantidad", "Precio", "Importe"},
                          rows);
    return html + pairsTable(totals);
}

// The record's row of its module's print view, field by field; the links a reader
// cannot read (a company's or an address's number) are shown by what they name.
QString recordHtml(DataLayer& dl, const HostedWindow& w) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(w.QueryPrint).hasMatch() || !identifier.match(w.PrimaryKey).hasMatch()) return QString();
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM [" + w.QueryPrint + "] WHERE [" + w.PrimaryKey + "]=?", true,
                                      {Variant(w.ID)});
    if (rs->Eof()) {
        dl.Dispose(rs);
        return QString();
    }
    static const QStringList bookkeeping = {"UserID", "CreatedOn", "CreatedBy", "DeletedOn", "DeletedBy"};
    Pairs pairs;
    for (const QString& field : rs->FieldNames()) {
        if (bookkeeping.contains(field, Qt::CaseInsensitive)) continue;
        const Variant value = rs->Value(field);
        if (field.compare("BusinessEntityID", Qt::CaseInsensitive) == 0) {
            pairs.append({"Empresa", entityName(dl, value)});
        } else if (field.compare("AddressDetailID", Qt::CaseInsensitive) == 0) {
            RecordsetPtr a = dl.GetRecordset(
                "SELECT Street, ExtNumber, IntNumber, Region, City, Municipality, StateProvince, ZipCode "
                "FROM orgAddressDetail WHERE AddressDetailID=?",
                true, {value});
            QStringList parts;
            if (!a->Eof())
                for (int i = 0; i < a->FieldCount(); ++i)
                    if (!a->Fields(i).Value().text().trimmed().isEmpty()) parts << a->Fields(i).Value().text();
            dl.Dispose(a);
            pairs.append({"Domicilio", parts.join(", ")});
        } else {
            pairs.append({readable(field), value.text()});
        }
    }
    dl.Dispose(rs);
    return pairsTable(pairs);
}

}  // namespace

// What the engine answers for a print it took but that printed nothing: a text all the
// same, since an empty answer lets a module close the window it printed from.
const QString kNotPrinted = QStringLiteral("no impreso");

QString HostEngine::PrintDoc(QWidget* window, int mode) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    if (!w) return QString();
    DataLayer& dl = *dataLayer();
    QString title, body;
    if (w->TableName.compare("docTransport", Qt::CaseInsensitive) == 0) {
        // The window carries the related document; a waybill without one is the waybill
        // of the window it was made for.
        int32_t waybill = 0;
        if (w->ID > 0)
            waybill = dl.ExecuteScalar("SELECT TransportID FROM docTransport WHERE DocumentID=? AND DeletedOn is Null "
                                       "ORDER BY TransportID DESC",
                                       {Variant(w->ID)})
                          .toLong();
        else if (auto* owner = dynamic_cast<HostedWindow*>(window->parentWidget()))
            waybill = owner->ID;
        const QString xml =
            waybill > 0
                ? dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(waybill)})
                      .text()
                : QString();
        if (xml.trimmed().isEmpty() && w->ID <= 0) {
            Boxes::MsgBox(QString::fromUtf8("La carta porte no está guardada todavía: no hay nada que imprimir."),
                          vb::Information, "Imprimir");
            return kNotPrinted;
        }
        title = waybill > 0 ? "Carta Porte " + QString::number(waybill) : QStringLiteral("Carta Porte");
        if (w->ID > 0) body += documentHtml(dl, w->ID);
        body += complementHtml(xml);
    } else {
        title = (w->ModuleName.isEmpty() ? QStringLiteral("Registro") : w->ModuleName) + " " + QString::number(w->ID);
        body = recordHtml(dl, *w);
        if (body.isEmpty()) {
            Boxes::MsgBox(QString::fromUtf8("El registro no está guardado todavía: no hay nada que imprimir."),
                          vb::Information, "Imprimir");
            return kNotPrinted;
        }
    }
    QTextDocument document;
    document.setHtml("<h2>" + esc(title) + "</h2>" + body);
    // After the page: setting the HTML clears the title, which names the preview and the PDF.
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    // The window stays whatever became of the print: printed, cancelled or refused for
    // want of a printer, the user has seen why.
    return Printing::PrintDocument(document, mode) ? QStringLiteral("impreso") : kNotPrinted;
}

}  // namespace corvane
