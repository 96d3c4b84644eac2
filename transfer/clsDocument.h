#pragma once
// The administrative (commercial) document that an import prepares for a waybill.
// Only what the waybill holds of it for now; the document writer fills it in.
#include "Variant.h"

namespace transport {

class clsDocument : public corvane::Object {
public:
    int32_t DocumentID = 0;
};

}  // namespace transport
