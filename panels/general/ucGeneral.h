#pragma once
// The general panel (Tag 1): owner of the window's open transport document. This
// version keeps only the document's header values the window and its commands use;
// it shows no controls of its own yet.
#include <memory>

#include "Panel.h"
#include "clsErrores.h"

class QLabel;

namespace transport {

// The open document as the window and its commands reach it.
struct GeneralPanelDocument {
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    int32_t DocumentID = 0;
    std::shared_ptr<clsErrores> Errores() {
        if (!errores_) errores_ = std::make_shared<clsErrores>();
        return errores_;
    }

private:
    std::shared_ptr<clsErrores> errores_;
};

class ucGeneral : public Panel {
    Q_OBJECT
public:
    explicit ucGeneral(QWidget* parent = nullptr);

    std::shared_ptr<GeneralPanelDocument> CartaPorte;

    void LoadData() override;
    // Writes the window's docTransport row (a copy as a new row) and takes its key.
    bool SaveData() override;
    void ClearData() override;
    bool ValidData() override { return true; }

    // The document's error count, also written into the window's NumErrores.
    int32_t RefreshNumErrores();
    // Turns the loaded document into an unsaved copy.
    void ClearDataForDocumentCopy();
    void UserControl_Resize() {}
    void VisualizarXML() {}
    void MostrarErrores();
    void TimbrarCFDI();
    void RefreshDocumentoRelacionado() {}

private:
    void newDocument();
    QLabel* lblDocStatus_ = nullptr;
};

}  // namespace transport
