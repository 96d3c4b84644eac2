// "ImportarXML": goods lines from the concepts of a CFDI the user picks.
#include "CfdiConceptos.h"

#include <QFileInfo>
#include <QLocale>

#include "BoxService.h"
#include "CfdiReaders.h"
#include "Imports.h"
#include "InputRules.h"
#include "LiveProducts.h"
#include "StoredMarks.h"
#include "ModuleEngine.h"
#include "TransportWindow.h"
#include "TrasladoCartaPorte.h"
#include "clsCartaPorte.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Boxes;
using corvane::Variant;

namespace {

constexpr int kObjectNotSet = 91;

QString text(corvane::Recordset& rs, const char* column) { return rs.Value(column).text(); }
double number(corvane::Recordset& rs, const char* column) { return Engine()->getValue(rs.Value(column)).toDouble(); }

}  // namespace

QString MaterialPeligrosoSiNo(const QString& value) {
    // Read as every window reads the product's mark; a product without one is not hazardous.
    const QString si = QString::fromUtf8("Sí");
    return corvane::StoredSiNo(Variant(value)) == si ? si : QStringLiteral("No");
}

void CompletarConProducto(clsMercancia& line) {
    // The texts are bound: a description with an apostrophe is compared as it is. A deleted
    // product is none: the line is then completed by no product, as one the host lacks.
    corvane::RecordsetPtr rs =
        line.ProductKey.isEmpty()
            ? FindLiveProduct(QStringLiteral("*"), QStringLiteral("ProductName=? AND ClaveProdServ=? AND ClaveUnidad=?"),
                              {Variant(line.Descripcion), Variant(line.BienesTransp), Variant(line.ClaveUnidad)})
            : FindLiveProduct(QStringLiteral("*"), QStringLiteral("ProductKey=? AND ProductName=?"),
                              {Variant(line.ProductKey), Variant(line.Descripcion)});
    struct Release {
        corvane::RecordsetPtr& rs;
        ~Release() { Data().Dispose(rs); }
    } release{rs};
    if (rs->Eof()) return;
    corvane::Recordset& p = *rs;
    line.ProductID = p.Value("ProductID").toLong();
    line.ProductKey = text(p, "ProductKey");
    line.Unidad = text(p, "Unit");
    line.PesoEnKg = corvane::SatProduct(line.Cantidad, number(p, "ProductWeight"), QStringLiteral("PesoEnKg"));
    line.Moneda = Engine()
                      ->dataLayer()
                      ->Dlookup("IntlSymbol", "engRefCurrency", "CurrencyID=?",
                                {Variant(Engine()->getValue(p.Value("CurrencyID")).toLong())})
                      .text();
    line.MaterialPeligroso = MaterialPeligrosoSiNo(text(p, "MaterialPeligroso"));
    line.CveMaterialPeligroso = text(p, "CveMaterialPeligroso");
    line.Embalaje = text(p, "Embalaje");
    line.DescripEmbalaje = text(p, "DescripEmbalaje");
    line.DimensionUnidad = QStringLiteral("cm");
    line.DimensionAltura = number(p, "ProductHeight");
    line.DimensionAnchura = number(p, "ProductWidth");
    line.DimensionLongitud = number(p, "ProductLength");
    // A product without its three measures has no Dimensiones (never "0/0/0cm").
    line.Dimensiones =
        DimensionesText(line.DimensionLongitud, line.DimensionAltura, line.DimensionAnchura, line.DimensionUnidad);
}

namespace {

// Loads the file, read once and within the bounds every reader of a CFDI keeps (XmlDom.h);
// false after the box when it cannot be read, which says why and where.
bool cargar(corvane::XmlDocument& xml, const QString& path) {
    if (xml.load(path)) return true;
    Boxes::MsgBox("No se pudo cargar el archivo XML '" + path + "'\n\n" +
                      cfdi::DescribeLoadFailure(QFileInfo(path).fileName(), xml.parseError()),
                  corvane::vb::Information, "Error");
    return false;
}

// What an import took from the file.
struct Taken {
    qsizetype lines = 0;      // goods lines added, one per concept
    qsizetype completed = 0;  // of them, those a host product completed
    bool complement = false;  // the file carries a Carta Porte complement, which is not read here
};

bool importar(corvane::XmlDocument& xml, clsCartaPorte& doc, Taken* taken = nullptr) {
    QString problem;
    const auto comprobante = cfdi::FindComprobante(xml, &problem);
    if (!comprobante) {
        Boxes::MsgBox(problem, corvane::vb::Information, "Error");
        return false;
    }
    const QString ns = comprobante->namespaceURI();
    const corvane::XmlNodeList found = cfdi::ElementChildren(*comprobante, ns, QLatin1StringView("Conceptos"));
    if (found.empty()) {
        Boxes::MsgBox("Error al cargar XML. Este XML no contiene información de conceptos", corvane::vb::Information,
                      "Error");
        return false;
    }
    const corvane::XmlNodeList conceptos = cfdi::ElementChildren(*found.front(), ns, QLatin1StringView("Concepto"));
    const auto goods = doc.Mercancias();
    const qsizetype total = goods->Count() + qsizetype(conceptos.size());
    if (total > cfdi::kMaxMercancias) {
        const QLocale mx(QLocale::Spanish, QLocale::Mexico);
        Boxes::MsgBox(QStringLiteral("El XML tiene %1 conceptos; con las %2 mercancías del transporte serían %3 y un "
                                     "transporte admite a lo más %4. No se agregó ninguna.")
                          .arg(mx.toString(qint64(conceptos.size())), mx.toString(qint64(goods->Count())),
                               mx.toString(qint64(total)), mx.toString(cfdi::kMaxMercancias)),
                      corvane::vb::Information, "Error");
        return false;
    }
    using M = clsMercancia;
    static const cfdi::AttrRules<M> concepto{
        cfdi::Decimal("Cantidad", &M::Cantidad),
        cfdi::Text("NoIdentificacion", &M::ProductKey),
        cfdi::Text("ClaveProdServ", &M::BienesTransp),
        cfdi::Text("ClaveUnidad", &M::ClaveUnidad),
        cfdi::Text("Descripcion", &M::Descripcion),
    };
    // Every concept is read and matched before the waybill gets any line: a refused one (a
    // quantity the line cannot keep, a failing query) leaves the waybill as it was, with no
    // line that the grid would not show and the next save would store.
    std::vector<std::shared_ptr<M>> read;
    read.reserve(conceptos.size());
    for (const auto& child : conceptos) {
        auto line = std::make_shared<M>();
        cfdi::ReadAttributes(*child, *line, concepto);
        CompletarConProducto(*line);
        read.push_back(std::move(line));
    }
    for (const auto& line : read) {
        goods->Add(QStringLiteral("IDNew"))->CopyValuesFrom(*line);
        if (taken) {
            ++taken->lines;
            if (line->ProductID > 0) ++taken->completed;
        }
    }
    if (taken) {
        QString ignored;
        taken->complement = cfdi::FindComplement(*comprobante, &ignored) != nullptr;
    }
    return true;
}

// Tells the user what the import took from the file and what it left there.
void informar(const Taken& taken, const QString& path) {
    const QLocale mx(QLocale::Spanish, QLocale::Mexico);
    QString text =
        taken.lines == 1
            ? QStringLiteral("Se agregó 1 mercancía")
            : QStringLiteral("Se agregaron %1 mercancías").arg(mx.toString(qint64(taken.lines)));
    text += QStringLiteral(" de los conceptos de «%1»: la cantidad, el número de identificación, la clave de producto o "
                           "servicio, la clave de unidad y la descripción de cada concepto")
                .arg(QFileInfo(path).fileName());
    if (taken.completed > 0)
        text += QStringLiteral("; %1 con los datos de su producto (unidad, peso, moneda, material peligroso, embalaje y "
                               "dimensiones)")
                    .arg(taken.completed == taken.lines ? QStringLiteral("todas")
                                                        : mx.toString(qint64(taken.completed)));
    text += QStringLiteral(".\n\nNo se tomaron del archivo el emisor, el receptor, los importes ni los impuestos.");
    if (taken.complement)
        text += QStringLiteral(" Tampoco su complemento Carta Porte (ubicaciones, mercancías, transporte y figuras): "
                               "para tomarlo, use «Crear transporte desde XML» en «CFDI emitidos».");
    Boxes::MsgBox(text, corvane::vb::Information, QStringLiteral("Importar XML"));
}

}  // namespace

bool ImportarConceptos(clsCartaPorte& doc, const QString& path) {
    auto xml = corvane::XmlDocument::create();
    return cargar(*xml, path) && importar(*xml, doc);
}

void ImportarXML(TransportWindow* window) {
    corvane::GuardedRun("ImportarXML", [&] {
        const QString path = Engine()->CmdlgShowOpen("Importar archivo XML", QString(), "Archivo XML (*.xml)|*.xml");
        if (path.isEmpty()) return;
        auto xml = corvane::XmlDocument::create();
        if (!cargar(*xml, path)) return;
        ucGeneral* general = window ? window->GeneralPanel() : nullptr;
        const auto doc = general ? general->CartaPorte : nullptr;
        if (!doc) throw corvane::RuntimeError(kObjectNotSet, "Object variable or With block variable not set");
        Taken taken;
        if (!importar(*xml, *doc, &taken)) return;
        if (doc->Mercancias()->Count() > 0) general->RefreshGrid();
        informar(taken, path);
    });
}

}  // namespace transport
