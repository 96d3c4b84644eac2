#pragma once
// A host commercial document (a transfer or an invoice) that the module creates: filled
// in memory with its lines and written once, as new rows, by Save. Also the
// administrative document a waybill carries (clsCartaPorte::Document).
#include <QDateTime>
#include <memory>

#include "KeyedCollection.h"
#include "clsDocumentItem.h"

namespace transport {

class clsDocument : public corvane::Object {
public:
    clsDocument();

    QString Key;
    int32_t DocumentID = 0;        // the docDocument row, set by Save
    int32_t BusinessEntityID = 0;  // the customer; also picks the orgCustomer row
    int32_t ModuleID = 0;          // the host document module (and its series and folio)
    QDateTime DateDocument;
    corvane::Variant DateDocDelivery;  // written only when it holds a value
    int32_t DocumentTypeID = 0;    // 44: transfer, 5: invoice
    int32_t DocRecipientID = 0;    // 1: customer
    QString FolioPrefix;           // series
    QString Folio;
    // The series and folio came with the document (a workbook's "Serie" and "Folio"): they
    // are stored as given, and none is drawn from the host's series.
    bool FolioGiven = false;
    int32_t DepotID = 0;
    int16_t CurrencyID = 0;        // 0 is written as 3, the base currency
    QString MetodoPago;
    QString Formapago;
    QString ReceptorUsoCFDI;
    int32_t PaymentTermID = 0;
    QString Title;
    double DiscountGlobalPerc = 0;  // a fraction
    int32_t SourceDocumentID = 0;
    int32_t ClassificationID = 0;   // carried only
    double Total = 0;               // carried only
    double TotalPaid = 0;           // carried only
    double Balance = 0;             // carried only
    int16_t Coef = 0;               // carried only
    QString Custom1;
    QString Custom2;
    int32_t ExportID = 0;
    QString XMLFileName;  // CFDI-file import only; not written
    QString Comments;     // CFDI-file import only; not written

    std::shared_ptr<clsDocumentItems> DocumentItems;

    // Writes a new document: series and folio from the host's series service, empty
    // payment fields from the customer, then the docDocument, docDocumentCFD and
    // docDocumentItem rows and the host's recalculation, all in one transaction. Only
    // inserts: a second call writes a second document. A failure shows its box under
    // "Document.Save", leaves nothing of this call in the database, puts the object and
    // its lines back as they were and gives false.
    bool Save();
    // Replaces the lines of the stored document DocumentID with DocumentItems and
    // recalculates it, in one transaction; its header stays. A failure shows its box under
    // "Document.Save", leaves the stored lines as they were and gives false.
    bool ReplaceItems();

private:
    void SetDocumentSerieYfolio();
    void SetCustomerDefaultValues();
    void writeRows();
    void writeItems();
    void RecalculateDocument();
};

// A set of documents under the caller's keys ("IDNew" is stored as it is).
class clsDocuments : public KeyedCollection<clsDocument> {
public:
    // A new document with its own empty lines; a key already held is the duplicate-key error.
    Ptr Add(const QString& Key);
    // Saves each document in order; each reports its own failure. False when any failed.
    bool Save();
};

}  // namespace transport
