#pragma once
// The host's stamping module ("CFDI3.clsMain"). No certified stamping provider can be
// reached from the stand-in host, so it stamps in test mode only: for each document it
// writes the CFDI 3.3 with the related waybill's Carta Porte complement inside to the
// user's data folder and marks the document's CFD row stamped (CFDStatusID 3). With test
// mode off it refuses with a message.
#include <QString>

#include "HostServices.h"

namespace corvane {

class CfdiStamping : public StampingModule {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }
    bool Timbrar() override;

    // Where the CFDIs stamped in test mode are written.
    static QString OutputFolder();
    // The file of one document's CFDI.
    static QString OutputFile(int32_t documentId);

private:
    // The CFDI of one document, with its waybill's complement; throws when the document
    // or its complement is missing.
    QString comprobante(int32_t documentId);
    CorvaneLib* engine_ = nullptr;
};

}  // namespace corvane
