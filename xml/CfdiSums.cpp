#include "CfdiSums.h"

#include <QMap>
#include <algorithm>
#include <QString>
#include <optional>
#include <pugixml.hpp>

namespace transport {

namespace {

using Units = __int128;  // millionths: the finest decimal any CFDI amount takes
constexpr int kPlaces = 6;

Units power(int n) {
    Units p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// An amount as written: its millionths and how many decimals its text gives.
struct Amount {
    Units units = 0;
    int decimals = 0;
};

std::optional<Amount> parse(const QString& written) {
    const QString t = written.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int at = 0;
    const bool negative = t.at(0) == QLatin1Char('-');
    if (negative || t.at(0) == QLatin1Char('+')) ++at;
    Amount a;
    bool point = false, digits = false;
    for (; at < t.size(); ++at) {
        const QChar c = t.at(at);
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit() || a.units > power(30)) return std::nullopt;
        if (point && ++a.decimals > kPlaces) return std::nullopt;
        a.units = a.units * 10 + c.digitValue();
        digits = true;
    }
    if (!digits) return std::nullopt;
    a.units *= power(kPlaces - a.decimals);
    if (negative) a.units = -a.units;
    return a;
}

// Millionths rounded, half away from zero, to `places` decimals.
Units rounded(Units u, int places) {
    const Units step = power(kPlaces - places);
    const Units whole = (u < 0 ? -u : u) + step / 2;
    return (u < 0 ? -1 : 1) * (whole / step * step);
}

QString text(Units u) {
    const bool negative = u < 0;
    if (negative) u = -u;
    QString digits;
    do {
        digits.prepend(QChar(char('0' + int(u % 10))));
        u /= 10;
    } while (u > 0);
    digits = digits.rightJustified(kPlaces + 1, QLatin1Char('0'));
    digits.insert(digits.size() - kPlaces, QLatin1Char('.'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + digits;
}

QString local(const pugi::xml_node& n) {
    const QString name = QString::fromUtf8(n.name());
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

std::vector<pugi::xml_node> children(const pugi::xml_node& n, const char* name) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && local(c) == QLatin1String(name)) out.push_back(c);
    return out;
}
pugi::xml_node child(const pugi::xml_node& n, const char* name) {
    const auto all = children(n, name);
    return all.empty() ? pugi::xml_node() : all.front();
}

class Sums {
public:
    explicit Sums(int places) : places_(places) {}
    std::vector<corvane::CfdiFault> faults;

    void comprobante(const pugi::xml_node& root);

private:
    // Each attribute is read once; one that is not a number was the schema's to refuse.
    std::optional<Amount> read(const pugi::xml_node& n, const char* attribute) const {
        const pugi::xml_attribute a = n.attribute(attribute);
        return a ? parse(QString::fromUtf8(a.value())) : std::nullopt;
    }
    void fault(const pugi::xml_node& n, int concepto, const char* attribute, const QString& description) {
        corvane::CfdiFault f;
        f.element = local(n);
        f.concepto = concepto;
        f.attribute = QString::fromLatin1(attribute);
        f.value = QString::fromUtf8(n.attribute(attribute).value());
        f.description = description;
        f.suma = true;
        faults.push_back(f);
    }
    // The stated amount is the exact product of two, rounded to the decimals it is written with.
    void product(const pugi::xml_node& n, int concepto, const char* stated, const char* a, const char* b, const QString& what);
    // A total the comprobante states against the sum its concepts give, rounded to the currency.
    void total(const pugi::xml_node& n, const char* attribute, Units expected, const QString& what, bool stated = true);
    void tax(const pugi::xml_node& n, int concepto, bool withheld);

    int places_;
    Units importes_ = 0, descuentos_ = 0;
    bool anyDescuento_ = false;
    QMap<QString, Units> traslados_, retenciones_;  // the concepts' taxes by key
};

void Sums::product(const pugi::xml_node& n, int concepto, const char* stated, const char* a, const char* b,
                   const QString& what) {
    const auto s = read(n, stated), x = read(n, a), y = read(n, b);
    if (!x || !y) return;
    const Units exact = x->units * y->units;  // in 10^-12
    if (!s) {
        fault(n, concepto, stated, QString::fromUtf8("Falta el importe de %1 (%2)").arg(what, text(exact / power(kPlaces))));
        return;
    }
    const Units difference = s->units * power(kPlaces) - exact;
    if (2 * (difference < 0 ? -difference : difference) <= power(2 * kPlaces - s->decimals)) return;
    fault(n, concepto, stated,
          QString::fromUtf8("No es %1: %2 × %3 = %4")
              .arg(what, QString::fromUtf8(n.attribute(a).value()), QString::fromUtf8(n.attribute(b).value()),
                   text((exact + (exact < 0 ? -1 : 1) * power(kPlaces) / 2) / power(kPlaces))));
}

void Sums::total(const pugi::xml_node& n, const char* attribute, Units expected, const QString& what, bool stated) {
    const auto s = read(n, attribute);
    const Units sum = rounded(expected, places_);
    if (!s) {
        if (stated && sum != 0)
            fault(n, 0, attribute, QString::fromUtf8("Falta; %1 suma %2").arg(what, text(sum)));
        return;
    }
    if (s->decimals > places_)
        fault(n, 0, attribute,
              QString::fromUtf8("Tiene más decimales que los %1 de la moneda del comprobante").arg(places_));
    else if (s->units != sum)
        fault(n, 0, attribute, QString::fromUtf8("No cuadra: %1 suma %2").arg(what, text(sum)));
}

void Sums::tax(const pugi::xml_node& n, int concepto, bool withheld) {
    const QString impuesto = QString::fromUtf8(n.attribute("Impuesto").value());
    const QString factor = QString::fromUtf8(n.attribute("TipoFactor").value());
    if (factor == QLatin1String("Exento")) {
        for (const char* a : {"TasaOCuota", "Importe"})
            if (n.attribute(a)) fault(n, concepto, a, QString::fromUtf8("Un impuesto exento no lleva tasa ni importe"));
        return;
    }
    const auto tasa = read(n, "TasaOCuota");
    if (!tasa) return;
    product(n, concepto, "Importe", "Base", "TasaOCuota", QString::fromUtf8("Base × TasaOCuota"));
    // The comprobante states the sum of what the concepts state.
    const auto importe = read(n, "Importe");
    if (!importe) return;
    if (withheld) retenciones_[impuesto] += importe->units;
    else traslados_[impuesto + "|" + factor + "|" + text(tasa->units)] += importe->units;
}

void Sums::comprobante(const pugi::xml_node& root) {
    int concepto = 0;
    for (const pugi::xml_node& c : children(child(root, "Conceptos"), "Concepto")) {
        ++concepto;
        product(c, concepto, "Importe", "Cantidad", "ValorUnitario", QString::fromUtf8("Cantidad × ValorUnitario"));
        const auto importe = read(c, "Importe"), descuento = read(c, "Descuento");
        if (importe) importes_ += importe->units;
        if (descuento) {
            anyDescuento_ = true;
            descuentos_ += descuento->units;
            if (importe && descuento->units > importe->units)
                fault(c, concepto, "Descuento", QString::fromUtf8("Es mayor que el importe del concepto"));
        }
        const pugi::xml_node impuestos = child(c, "Impuestos");
        for (const pugi::xml_node& t : children(child(impuestos, "Traslados"), "Traslado")) tax(t, concepto, false);
        for (const pugi::xml_node& t : children(child(impuestos, "Retenciones"), "Retencion")) tax(t, concepto, true);
    }
    total(root, "SubTotal", importes_, QString::fromUtf8("el importe de los conceptos"));
    total(root, "Descuento", descuentos_, QString::fromUtf8("el descuento de los conceptos"), anyDescuento_);

    // The comprobante's taxes: each of the concepts' totals stated once, and no other.
    const pugi::xml_node impuestos = child(root, "Impuestos");
    Units trasladados = 0, retenidos = 0;
    const auto stateEach = [&](const char* group, const char* element, QMap<QString, Units> expected, bool withheld,
                               Units* sum) {
        for (const pugi::xml_node& t : children(child(impuestos, group), element)) {
            const auto tasa = read(t, "TasaOCuota");
            const QString key = QString::fromUtf8(t.attribute("Impuesto").value()) +
                                (withheld ? QString() : "|" + QString::fromUtf8(t.attribute("TipoFactor").value()) + "|" +
                                                            (tasa ? text(tasa->units) : QString()));
            if (const auto importe = read(t, "Importe")) *sum += importe->units;
            if (expected.contains(key)) total(t, "Importe", expected.take(key), QString::fromUtf8("el impuesto de los conceptos"));
            else fault(t, 0, "Importe", QString::fromUtf8("Ningún concepto lleva este impuesto"));
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            fault(impuestos ? impuestos : root, 0, "",
                  QString::fromUtf8("Falta el total de %1 %2 de los conceptos (%3)")
                      .arg(withheld ? QString::fromUtf8("la retención") : QString::fromUtf8("el traslado"), it.key(),
                           text(rounded(it.value(), places_))));
    };
    stateEach("Traslados", "Traslado", traslados_, false, &trasladados);
    stateEach("Retenciones", "Retencion", retenciones_, true, &retenidos);
    if (impuestos) {
        total(impuestos, "TotalImpuestosTrasladados", trasladados, QString::fromUtf8("el importe de los traslados"),
              !traslados_.isEmpty());
        total(impuestos, "TotalImpuestosRetenidos", retenidos, QString::fromUtf8("el importe de las retenciones"),
              !retenciones_.isEmpty());
    }
    const auto subTotal = read(root, "SubTotal");
    if (!subTotal) return;
    const auto stated = [&](const pugi::xml_node& n, const char* a) {
        const auto v = read(n, a);
        return v ? v->units : Units(0);
    };
    const Units expected = subTotal->units - stated(root, "Descuento") + stated(impuestos, "TotalImpuestosTrasladados") -
                           stated(impuestos, "TotalImpuestosRetenidos");
    total(root, "Total", expected, QString::fromUtf8("SubTotal − Descuento + impuestos trasladados − retenidos"));
}

}  // namespace

std::vector<corvane::CfdiFault> CfdiSumFaults(const QByteArray& utf8, int currencyDecimals) {
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()))) return {};  // the schema's check says so
    Sums sums(std::clamp(currencyDecimals, 0, kPlaces));
    sums.comprobante(doc.document_element());
    return sums.faults;
}

}  // namespace transport
