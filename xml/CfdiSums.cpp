/*
 * Checks the arithmetic of a CFDI the schema has passed: CfdiSumFaults parses the text with
 * pugixml and hands the root element to one Sums object. Sums::comprobante walks the concepts
 * once. As it goes, it checks each concept's and each tax's product and adds the stated amounts
 * into its members. Only after that walk does it compare the comprobante's own totals against
 * those sums. Every fault goes through Sums::fault into one list, in the order found, marked as an
 * arithmetic fault.
 */
#include "CfdiSums.h"

#include <QMap>
#include <algorithm>
#include <QString>
#include <optional>
#include <pugixml.hpp>

#include "ExactDecimals.h"

namespace transport {

namespace {

using corvane::Decimal;
// Also caps the currency's decimals in CfdiSumFaults and sets the places a computed product is
// shown with in a message.
constexpr int kPlaces = 6;  // the finest decimal any CFDI amount takes

// An amount as written, with as many decimals as its text gives (Places); none past six,
// which the schema refuses.
std::optional<Decimal> parse(const QString& written) {
    const auto d = Decimal::Read(written);
    // An unreadable text, or one with seven or more decimals, gives no amount, and each check that
    // needs it is then skipped, not faulted.
    if (!d || d->Places() > kPlaces) return std::nullopt;
    return d;
}

Decimal magnitude(const Decimal& d) { return d.Sign() < 0 ? -d : d; }

QString local(const pugi::xml_node& n) {
    const QString name = QString::fromUtf8(n.name());
    // With no prefix indexOf gives -1 and mid(0) keeps the whole name: "cfdi:Concepto" and
    // "Concepto" both give "Concepto".
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

std::vector<pugi::xml_node> children(const pugi::xml_node& n, const char* name) {
    // Matches by local name only, whatever the namespace; a null node has no children, so lookups
    // chained under a missing element give empty lists.
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && local(c) == QLatin1String(name)) out.push_back(c);
    return out;
}
pugi::xml_node child(const pugi::xml_node& n, const char* name) {
    const auto all = children(n, name);
    // A null node when absent; reads on it find no attributes.
    return all.empty() ? pugi::xml_node() : all.front();
}

// Keeps running sums across one walk; nothing resets them, so each object serves one call of
// comprobante.
class Sums {
public:
    explicit Sums(int places) : places_(places) {}
    std::vector<corvane::CfdiFault> faults;

    void comprobante(const pugi::xml_node& root);

private:
    // Each attribute is read once; one that is not a number was the schema's to refuse.
    std::optional<Decimal> read(const pugi::xml_node& n, const char* attribute) const {
        const pugi::xml_attribute a = n.attribute(attribute);
        // Missing and unreadable attributes both give nullopt.
        return a ? parse(QString::fromUtf8(a.value())) : std::nullopt;
    }
    void fault(const pugi::xml_node& n, int concepto, const char* attribute, const QString& description) {
        corvane::CfdiFault f;
        f.element = local(n);
        f.concepto = concepto;
        f.attribute = QString::fromLatin1(attribute);
        // The attribute's text as written, empty when it is absent.
        f.value = QString::fromUtf8(n.attribute(attribute).value());
        f.description = description;
        f.suma = true;
        faults.push_back(f);
    }
    // The stated amount is the exact product of two, rounded to the decimals it is written with.
    void product(const pugi::xml_node& n, int concepto, const char* stated, const char* a, const char* b, const QString& what);
    // A total the comprobante states against the sum its concepts give, rounded to the currency.
    void total(const pugi::xml_node& n, const char* attribute, const Decimal& expected, const QString& what,
               bool stated = true);
    void tax(const pugi::xml_node& n, int concepto, bool withheld);

    int places_;
    Decimal importes_, descuentos_;
    bool anyDescuento_ = false;
    QMap<QString, Decimal> traslados_, retenciones_;  // the concepts' taxes by key
};

void Sums::product(const pugi::xml_node& n, int concepto, const char* stated, const char* a, const char* b,
                   const QString& what) {
    const auto s = read(n, stated), x = read(n, a), y = read(n, b);
    // Nothing to check without both factors; a missing stated amount is a fault only when both are
    // there.
    if (!x || !y) return;
    const Decimal exact = *x * *y;
    if (!s) {
        fault(n, concepto, stated, QString::fromUtf8("Falta el importe de %1 (%2)").arg(what, exact.Rounded(kPlaces).Text()));
        return;
    }
    // Within half a step of the last decimal it is written with, either way.
    if (magnitude(*s - exact) * Decimal(2) <= Decimal::Unit(s->Places())) return;
    // Cantidad 3 × ValorUnitario 4.125 is exactly 12.375: a stated 12.37 (step 0.01) is 0.005 off,
    // doubled 0.01, and passes; 12.36 is 0.015 off, doubled 0.03, and faults here.
    fault(n, concepto, stated,
          QString::fromUtf8("No es %1: %2 × %3 = %4")
              .arg(what, QString::fromUtf8(n.attribute(a).value()), QString::fromUtf8(n.attribute(b).value()),
                   exact.Rounded(kPlaces).Text()));
}

void Sums::total(const pugi::xml_node& n, const char* attribute, const Decimal& expected, const QString& what,
                 bool stated) {
    const auto s = read(n, attribute);
    const Decimal sum = expected.Rounded(places_);
    if (!s) {
        // A total left out is a fault only when it is required and the concepts sum to something
        // nonzero.
        if (stated && sum.Sign() != 0)
            fault(n, 0, attribute, QString::fromUtf8("Falta; %1 suma %2").arg(what, sum.Text()));
        return;
    }
    // Too many decimals is reported instead of a mismatch: with two places, a stated "10.500"
    // faults even though it equals 10.5.
    if (s->Places() > places_)
        fault(n, 0, attribute,
              QString::fromUtf8("Tiene más decimales que los %1 de la moneda del comprobante").arg(places_));
    else if (*s != sum)
        fault(n, 0, attribute, QString::fromUtf8("No cuadra: %1 suma %2").arg(what, sum.Text()));
}

void Sums::tax(const pugi::xml_node& n, int concepto, bool withheld) {
    const QString impuesto = QString::fromUtf8(n.attribute("Impuesto").value());
    const QString factor = QString::fromUtf8(n.attribute("TipoFactor").value());
    // An exempt tax is only checked for carrying a rate or amount and adds to no sum.
    if (factor == QLatin1String("Exento")) {
        for (const char* a : {"TasaOCuota", "Importe"})
            if (n.attribute(a)) fault(n, concepto, a, QString::fromUtf8("Un impuesto exento no lleva tasa ni importe"));
        return;
    }
    const auto tasa = read(n, "TasaOCuota");
    // Without a readable rate there is neither a product nor a key, so the tax is skipped.
    if (!tasa) return;
    product(n, concepto, "Importe", "Base", "TasaOCuota", QString::fromUtf8("Base × TasaOCuota"));
    // The comprobante states the sum of what the concepts state.
    const auto importe = read(n, "Importe");
    if (!importe) return;
    // Transferred taxes are keyed by tax, factor and the rate's text, withheld ones by tax alone,
    // so withholdings of one tax at different rates add into one sum; stateEach builds the
    // comprobante's keys the same way so they meet.
    Decimal& sum = withheld ? retenciones_[impuesto] : traslados_[impuesto + "|" + factor + "|" + tasa->Text()];
    sum = sum + *importe;
}

void Sums::comprobante(const pugi::xml_node& root) {
    int concepto = 0;
    // Concepts are numbered from 1 in document order, and every fault of a concept carries its
    // number.
    for (const pugi::xml_node& c : children(child(root, "Conceptos"), "Concepto")) {
        ++concepto;
        product(c, concepto, "Importe", "Cantidad", "ValorUnitario", QString::fromUtf8("Cantidad × ValorUnitario"));
        const auto importe = read(c, "Importe"), descuento = read(c, "Descuento");
        // Each stated Importe is added even when its product faulted, so SubTotal is checked
        // against what the concepts state.
        if (importe) importes_ = importes_ + *importe;
        if (descuento) {
            anyDescuento_ = true;
            descuentos_ = descuentos_ + *descuento;
            if (importe && *descuento > *importe)
                fault(c, concepto, "Descuento", QString::fromUtf8("Es mayor que el importe del concepto"));
        }
        const pugi::xml_node impuestos = child(c, "Impuestos");
        for (const pugi::xml_node& t : children(child(impuestos, "Traslados"), "Traslado")) tax(t, concepto, false);
        for (const pugi::xml_node& t : children(child(impuestos, "Retenciones"), "Retencion")) tax(t, concepto, true);
    }
    total(root, "SubTotal", importes_, QString::fromUtf8("el importe de los conceptos"));
    // The comprobante's Descuento is required only when some concept carries one.
    total(root, "Descuento", descuentos_, QString::fromUtf8("el descuento de los conceptos"), anyDescuento_);

    // The comprobante's taxes: each of the concepts' totals stated once, and no other.
    const pugi::xml_node impuestos = child(root, "Impuestos");
    Decimal trasladados, retenidos;
    // expected is a copy, and take removes each key once it is stated. So a second entry with the
    // same key faults as matching no concept, and what remains after the loop was never stated.
    // The members stay whole for the isEmpty tests below.
    const auto stateEach = [&](const char* group, const char* element, QMap<QString, Decimal> expected, bool withheld,
                               Decimal* sum) {
        for (const pugi::xml_node& t : children(child(impuestos, group), element)) {
            const auto tasa = read(t, "TasaOCuota");
            const QString key = QString::fromUtf8(t.attribute("Impuesto").value()) +
                                (withheld ? QString() : "|" + QString::fromUtf8(t.attribute("TipoFactor").value()) + "|" +
                                                            (tasa ? tasa->Text() : QString()));
            // Every stated amount counts toward the group's total, including one that matches no
            // concept.
            if (const auto importe = read(t, "Importe")) *sum = *sum + *importe;
            if (expected.contains(key)) total(t, "Importe", expected.take(key), QString::fromUtf8("el impuesto de los conceptos"));
            else fault(t, 0, "Importe", QString::fromUtf8("Ningún concepto lleva este impuesto"));
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            fault(impuestos ? impuestos : root, 0, "",
                  QString::fromUtf8("Falta el total de %1 %2 de los conceptos (%3)")
                      .arg(withheld ? QString::fromUtf8("la retención") : QString::fromUtf8("el traslado"), it.key(),
                           it.value().Rounded(places_).Text()));
    };
    stateEach("Traslados", "Traslado", traslados_, false, &trasladados);
    stateEach("Retenciones", "Retencion", retenciones_, true, &retenidos);
    // Without Impuestos the two totals go unchecked; stateEach has already named each missing tax.
    if (impuestos) {
        total(impuestos, "TotalImpuestosTrasladados", trasladados, QString::fromUtf8("el importe de los traslados"),
              !traslados_.isEmpty());
        total(impuestos, "TotalImpuestosRetenidos", retenidos, QString::fromUtf8("el importe de las retenciones"),
              !retenciones_.isEmpty());
    }
    const auto subTotal = read(root, "SubTotal");
    // Total cannot be derived without a readable SubTotal.
    if (!subTotal) return;
    const auto stated = [&](const pugi::xml_node& n, const char* a) {
        const auto v = read(n, a);
        // Missing or unreadable amounts count as zero, also under a null Impuestos node.
        return v ? *v : Decimal();
    };
    const Decimal expected = *subTotal - stated(root, "Descuento") + stated(impuestos, "TotalImpuestosTrasladados") -
                           stated(impuestos, "TotalImpuestosRetenidos");
    // SubTotal 1000, Descuento 100, transferred 160 and withheld 10 give an expected Total of
    // 1050, rounded to the currency.
    total(root, "Total", expected, QString::fromUtf8("SubTotal − Descuento + impuestos trasladados − retenidos"));
}

}  // namespace

std::vector<corvane::CfdiFault> CfdiSumFaults(const QByteArray& utf8, int currencyDecimals) {
    pugi::xml_document doc;
    // Text pugixml cannot parse yields no arithmetic faults.
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()))) return {};  // the schema's check says so
    // A currencyDecimals of 8 becomes 6, and -1 becomes 0.
    Sums sums(std::clamp(currencyDecimals, 0, kPlaces));
    sums.comprobante(doc.document_element());
    return sums.faults;
}

}  // namespace transport
