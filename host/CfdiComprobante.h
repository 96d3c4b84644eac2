#pragma once
// The whole CFDI 3.3 of one commercial document, as the stand-in stamping module writes it
// in test mode: the issuing company's data, the receiver, one concept per line and the
// Carta Porte complement of the waybill related to the document. A document that cannot
// make a CFDI the SAT's schema accepts is refused with a Spanish message saying what is
// missing and where to fill it.
#include <QDateTime>
#include <QString>

#include "CompanyData.h"
#include "Variant.h"

namespace corvane {

class CorvaneLib;
class DataLayer;

// What the list of issued CFDIs shows of one.
struct CfdiResumen {
    QString TipoDeComprobante, Serie, Folio, RfcReceptor, NombreReceptor;
    QDateTime Fecha;
    Variant Total = Variant::Null();
};

namespace CfdiComprobante {

// The CFDI text of the document, issued by the company given. A transfer (document type
// 44) is of type "T" with the company as its receiver and no amounts; a transfer without
// lines takes the goods of its waybill's complement as its concepts. Throws, with the
// message for the user, when something the CFDI needs is missing.
QString Build(CorvaneLib& engine, int32_t documentId, const CompanyData::Company& emisor, CfdiResumen* resumen);

// What Build states of the document's concepts and amounts, from its stored lines alone: a
// Comprobante element with the header's amounts (SubTotal, Descuento, Moneda, TipoCambio,
// Total), its Conceptos and its Impuestos, nothing else. A stamped document's lines no writer
// changes, so this is what its stamp stated of them. Throws as Build does when the lines make
// no CFDI.
QString StatedAmounts(DataLayer& dl, int32_t documentId);

}  // namespace CfdiComprobante
}  // namespace corvane
