#pragma once
// The host view vwQELTransportDocuments: the commercial documents a waybill may be
// related to, one row per document with its type, module, business entity, total,
// stamped flag (its CFDI stamped here or registered), the waybill that relates to it and its series and folio (DocNo).
#include <QString>

namespace transport {

// The view is the one TransportDocumentsViewSql makes (a host copy without DocNo, or whose
// stamped flag misses the CFDIs registered from their files, is redefined before use).
bool TransportDocumentsViewCurrent();
// Replaces the view's definition with the current one. The old definition is
// dropped and the new one made and read once inside one transaction, so a failure leaves
// the old view as it was; the failure is shown as "ChangeQueryvwQELTransportDocuments".
bool ChangeQueryvwQELTransportDocuments();
// The statement the view is made with.
QString TransportDocumentsViewSql();

}  // namespace transport
