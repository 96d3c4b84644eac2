#pragma once
// The host's stamping module ("CFDI3.clsMain"). No certified stamping provider can be
// reached from the stand-in host, so it stamps in test mode only: for each document it
// writes the whole CFDI 3.3 with the related waybill's Carta Porte complement inside into
// the company's folder of issued CFDIs ("Procesado" subfolder), lists it among the issued
// CFDIs, marks the document's CFD row stamped (CFDStatusID 3) and tells the user which file
// it wrote, offering to show it or its folder. With test mode off, or without the company
// data a CFDI needs, it refuses with a message.
#include <QString>
#include <functional>

#include "HostServices.h"

namespace corvane {

class CfdiStamping : public StampingModule {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }
    bool Timbrar() override;

    // The folder of issued CFDIs of a company that has none of its own; the first
    // stamping makes it the company's.
    static QString DefaultFolder();
    // Where the CFDIs are written when the company's folder is the default one.
    static QString OutputFolder();
    // The file of one document's CFDI there.
    static QString OutputFile(int32_t documentId);

    // Settles the stamped files that a session which stopped between writing them and
    // its commit left under their pending names (see IssuedCfdi::SettlePending); run at
    // each start.
    static void SettleLeftovers(CorvaneLib& engine);

    // Shows a listed file (folder false) or the folder that holds it, as the user asked
    // after stamping or in the list of issued CFDIs; tests put a recorder in its place. A
    // file is shown as `content` says, the bytes its reader checked ("Ver archivo" of the
    // list); with none it is read once (ReadBoundedFile). `title` heads the file's window:
    // "CFDI timbrado" for a stamp of a document, what the file is otherwise.
    static std::function<void(const QString& path, bool folder, const QByteArray& content, const QString& title)>&
    Presenter();

private:
    CorvaneLib* engine_ = nullptr;
};

}  // namespace corvane
