#pragma once
// One line of a host commercial document that the module creates, and the lines of one
// document. Lines are filled in memory, bound to a host product (SetProduct) and written
// as new rows by clsDocument::Save; they are never loaded back.
#include "KeyedCollection.h"
#include "Variant.h"

namespace transport {

class clsDocumentItem : public corvane::Object {
public:
    QString Key;
    int32_t DocumentItemID = 0;  // the docDocumentItem row, set by the document's Save
    double Quantity = 0;
    QString Description;         // also the product name SetProduct finds or creates
    double UnitPrice = 0;
    double Total = 0;            // as the caller gives it
    int32_t ProductID = 0;       // 0: SetProduct finds or creates the product
    QString ProductKey;
    QString Unit;
    double DiscountPerc = 0;     // a fraction
    int32_t TaxTypeID = 0;
    double TaxPerc = 0;          // VAT rate, a fraction
    double RetentionPerc = 0;    // VAT retention rate, a fraction
    bool ApplyGlobalDiscount = false;
    QString Comments;
    corvane::Variant Fecha;      // line date; written only when it holds a value
    int32_t BusinessEntityID = 0;
    // Of the product; exchanged with orgProduct, not written to the line row.
    int32_t CurrencyID = 0;
    QString ClaveProdServ;
    QString ClaveUnidad;
    double DimensionAnchura = 0;
    double DimensionAltura = 0;
    double DimensionLongitud = 0;

    // Binds the line to a host product: the given ProductID, else the product of the
    // line's code, else of its description (a service product when it has no code); when
    // none is found a product is created from the line, otherwise the product's code,
    // unit, taxes, currency, SAT keys and dimensions are copied into the line. Code and
    // description are bound, never spliced into the criteria. A failure shows its box
    // under "SetProduct" and gives false; the line keeps what was set up to then.
    bool SetProduct();
};

// "IDNew" gives "ID" & n, n counting down from -(Count + 1) past the keys already held.
class clsDocumentItems : public EntityCollection<clsDocumentItem, Numbering::Rule1> {};

// A product deleted in "Productos", as a clerk is told of a line that names it: «Tubo» (clave
// T-1). Empty when the product is not deleted (or there is no product of that identifier).
QString DeletedProductNamed(int32_t productId);

}  // namespace transport
