#pragma once
// The administrative (commercial) document that an import prepares for a waybill.
// Only what the waybill holds of it for now; the document writer fills it in.
#include "Variant.h"

namespace transport {

class clsDocument : public corvane::Object {
public:
    int32_t DocumentID = 0;
    int32_t ModuleID = 0;          // the host's document module
    int32_t DocumentTypeID = 0;    // 44: transfer document
    int32_t DocRecipientID = 0;
    int32_t BusinessEntityID = 0;  // the document's business entity
};

}  // namespace transport
