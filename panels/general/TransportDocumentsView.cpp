#include "TransportDocumentsView.h"

#include "BoxService.h"
#include "ModuleEngine.h"
#include "RowRules.h"

namespace transport {

namespace {

const char* const kView = "vwQELTransportDocuments";

}  // namespace

QString TransportDocumentsViewSql() {
    // Customer documents of the kinds a waybill goes with (invoices, transfers and the
    // like) that are neither deleted nor cancelled, each with the waybill that relates
    // to it and whether it has its CFDI (stamped here, or registered from its file).
    return QStringLiteral(
               "CREATE VIEW vwQELTransportDocuments AS"
               " SELECT docDocument.OwnedBusinessEntityID, docDocument.DocumentID, docDocument.DateDocument,"
               " docDocument.DocumentTypeID, vwcboDocumentType.Value AS DocumentType, engModule.ModuleName,"
               " orgBusinessEntity.OfficialName, docDocument.Total, CASE WHEN ") +
           corvane::DocumentStampedSql(Data(), QStringLiteral("docDocument.DocumentID")) +
           QStringLiteral(
               " THEN 1 ELSE 0 END AS Timbrado, docTransport.TransportID,"
               " IFNULL(docDocument.FolioPrefix, '') || IFNULL(docDocument.Folio, '') AS DocNo"
               " FROM docDocument"
               " INNER JOIN engModule ON docDocument.ModuleID = engModule.ModuleID"
               " INNER JOIN vwcboDocumentType ON docDocument.DocumentTypeID = vwcboDocumentType.ID"
               " INNER JOIN orgBusinessEntity ON docDocument.BusinessEntityID = orgBusinessEntity.BusinessEntityID"
               " LEFT OUTER JOIN docTransport ON docDocument.DocumentID = docTransport.DocumentID"
               " WHERE docDocument.DeletedOn IS NULL AND docDocument.CancelledOn IS NULL"
               " AND docDocument.DocumentTypeID IN (5, 6, 7, 44) AND docDocument.DocRecipientID = 1");
}

bool TransportDocumentsViewCurrent() {
    return Data().ExecuteScalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name=?"),
                                {corvane::Variant(QString::fromLatin1(kView))})
               .text() == TransportDocumentsViewSql();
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
