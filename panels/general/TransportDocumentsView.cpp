#include "TransportDocumentsView.h"

#include "BoxService.h"
#include "ModuleEngine.h"

namespace transport {

namespace {

const char* const kView = "vwQELTransportDocuments";

}  // namespace

QString TransportDocumentsViewSql() {
    // Customer documents of the kinds a waybill goes with (invoices, transfers and the
    // like) that are neither deleted nor cancelled, each with the waybill that relates
    // to it and its CFDI's stamped status.
    return QStringLiteral(
        "CREATE VIEW vwQELTransportDocuments AS"
        " SELECT docDocument.OwnedBusinessEntityID, docDocument.DocumentID, docDocument.DateDocument,"
        " docDocument.DocumentTypeID, vwcboDocumentType.Value AS DocumentType, engModule.ModuleName,"
        " orgBusinessEntity.OfficialName, docDocument.Total,"
        " CASE WHEN docDocumentCFD.CFDStatusID = 3 THEN 1 ELSE 0 END AS Timbrado, docTransport.TransportID,"
        " IFNULL(docDocument.FolioPrefix, '') || IFNULL(docDocument.Folio, '') AS DocNo"
        " FROM docDocument"
        " INNER JOIN engModule ON docDocument.ModuleID = engModule.ModuleID"
        " INNER JOIN vwcboDocumentType ON docDocument.DocumentTypeID = vwcboDocumentType.ID"
        " INNER JOIN orgBusinessEntity ON docDocument.BusinessEntityID = orgBusinessEntity.BusinessEntityID"
        " LEFT OUTER JOIN docTransport ON docDocument.DocumentID = docTransport.DocumentID"
        " LEFT OUTER JOIN docDocumentCFD ON docDocumentCFD.DocumentID = docDocument.DocumentID"
        " WHERE docDocument.DeletedOn IS NULL AND docDocument.CancelledOn IS NULL"
        " AND docDocument.DocumentTypeID IN (5, 6, 7, 44) AND docDocument.DocRecipientID = 1");
}

bool TransportDocumentsViewHasDocNo() {
    return Data().TableColumns(kView).contains(QStringLiteral("DocNo"), Qt::CaseInsensitive);
}

bool ChangeQueryvwQELTransportDocuments() {
    return corvane::GuardedRun(QStringLiteral("ChangeQueryvwQELTransportDocuments"), [] {
        corvane::DataLayer& dl = Data();
        corvane::TransactionScope tx(dl);
        dl.ExecuteNonQuery(QStringLiteral("DROP VIEW IF EXISTS vwQELTransportDocuments"));
        dl.ExecuteNonQuery(TransportDocumentsViewSql());
        // A view over a table or column the host lacks is accepted when made and fails
        // when read: read it once here, while the old definition can still come back.
        dl.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM vwQELTransportDocuments WHERE 0"));
        tx.Commit();
    });
}

}  // namespace transport
