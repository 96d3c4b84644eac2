#pragma once
// The host view vwQELTransportDocuments: the commercial documents a waybill may be
// related to, one row per document with its type, module, business entity, total,
// stamped flag, the waybill that relates to it and its series and folio (DocNo).
#include <QString>

namespace transport {

// The view has the column DocNo (a host copy without it is redefined before use).
bool TransportDocumentsViewHasDocNo();
// Replaces the view's definition with the one that carries DocNo. The old definition is
// dropped and the new one made and read once inside one transaction, so a failure leaves
// the old view as it was; the failure is shown as "ChangeQueryvwQELTransportDocuments".
bool ChangeQueryvwQELTransportDocuments();
// The statement the view is made with.
QString TransportDocumentsViewSql();

}  // namespace transport
