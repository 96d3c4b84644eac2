// The engine's print of a module's record: a page laid out for a reader, printed,
// previewed or kept as a PDF as the mode asks. A waybill prints with its related
// commercial document (parties, lines and totals) and its complement read into
// sections: locations, goods, vehicle, figures and the totals; never the XML text.
// Once the document has its CFDI, the page is what the CFDI's file says (what the
// database says may have changed since). Any other record prints the fields of its
// module's print view.
#include <QDir>
#include <QRegularExpression>
#include <QTextDocument>

#include "BoxService.h"
#include "DataLayer.h"
#include "HostEngine.h"
#include "HostedWindow.h"
#include "IssuedCfdi.h"
#include "PrintPage.h"
#include "Printing.h"
#include "Recordset.h"
#include "RowRules.h"

namespace corvane {

namespace {

using namespace PrintPage;

QString esc(const QString& text) { return Escaped(text); }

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
    html += PairsTable({{"Folio", (doc->Value("FolioPrefix").text() + " " + doc->Value("Folio").text()).trimmed()},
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
        "WHERE DocumentID=? AND DeletedOn is Null ORDER BY LineNumber, DocumentItemID",
        true, {Variant(documentId)});
    QList<QStringList> rows;
    for (; !items->Eof(); items->MoveNext())
        rows.append({items->Value("ProductKey").text(), items->Value("Description").text(),
                     items->Value("Unit").text(), QString::number(items->Value("Quantity").toDouble()),
                     money(items->Value("UnitPrice")), money(items->Value("Total"))});
    dl.Dispose(items);
    if (!rows.isEmpty())
        html += GridTable({"Clave", QString::fromUtf8("Descripción"), "Unidad", "Cantidad", "Precio", "Importe"},
                          rows);
    return html + PairsTable(totals);
}

// Whether the document has a CFDI: stamped here, or listed among the issued CFDIs.
bool isStamped(CorvaneLib& engine, int32_t documentId) {
    DataLayer& dl = *engine.dataLayer();
    return DocumentStamped(dl, documentId) || !IssuedCfdi::FileOfDocument(engine, documentId).isEmpty();
}

// What the stamped CFDI says, read from its file: what the database says now may have
// changed since. A file that cannot be read, or that is not the CFDI the list names for the
// document (changed since, another document's under its name), is said on the page, with
// nothing of it or of the database.
QString stampedHtml(CorvaneLib& engine, int32_t documentId) {
    const int32_t row = IssuedCfdi::RowOfDocument(*engine.dataLayer(), documentId);
    IssuedCfdi::ListedFile file;
    if (row > 0) file = IssuedCfdi::ReadListed(engine, row);
    else file.problem = QStringLiteral("no está en la lista de CFDI emitidos");
    const QString html = file.problem.isEmpty() ? StampedCfdiHtml(file.path, file.content, &file.problem) : QString();
    if (!html.isEmpty()) return html;
    return "<h3>CFDI timbrado</h3><p>" +
           esc(QString::fromUtf8("El documento con ID %1 está timbrado, pero su CFDI no se %2%3: %4. No se imprime "
                                 "ese archivo ni lo que dice hoy la base de datos, que pueden no ser lo que se timbró.")
                   .arg(documentId)
                   .arg(file.unproven ? QString::fromUtf8("puede comprobar") : QString::fromUtf8("pudo leer"),
                        file.path.isEmpty() ? QString() : " («" + QDir::toNativeSeparators(file.path) + "»)",
                        file.problem)) +
           "</p>";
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
            pairs.append({Readable(field), value.text()});
        }
    }
    dl.Dispose(rs);
    return PairsTable(pairs);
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
        // A document whose waybill was deleted has none: no row, not a failure.
        if (w->ID > 0)
            waybill = dl.ExecuteScalar("SELECT IFNULL(MAX(TransportID), 0) FROM docTransport WHERE DocumentID=? AND "
                                       "DeletedOn is Null",
                                       {Variant(w->ID)})
                          .toLong();
        else if (auto* owner = dynamic_cast<HostedWindow*>(window->parentWidget()))
            waybill = owner->ID;
        // The complement as the waybill's rows say it now, which its module built: the text its
        // last save stored is no longer what an address another record shares says since.
        auto* built = dynamic_cast<Printing::BuiltByModule*>(window);
        const QString xml = waybill > 0 && built ? built->PrintedText() : QString();
        if (xml.trimmed().isEmpty() && w->ID <= 0) {
            Boxes::MsgBox(QString::fromUtf8("La carta porte no está guardada todavía: no hay nada que imprimir."),
                          vb::Information, "Imprimir");
            return kNotPrinted;
        }
        title = waybill > 0 ? "Carta Porte " + QString::number(waybill) : QStringLiteral("Carta Porte");
        if (w->ID > 0 && isStamped(*this, w->ID)) body += stampedHtml(*this, w->ID);
        else {
            if (w->ID > 0) body += documentHtml(dl, w->ID);
            body += ComplementHtml(xml);
        }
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
