#pragma once
// The catalogue window: one location of the catalogue on the shared module window,
// with two panels (the summary and the location editor) of which the engine shows one
// at a time.
#include "ModuleWindow.h"

namespace estrava {

class ucGeneral;

class frmMain : public transport::ModuleWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    estrava::ucGeneral* ucGeneral = nullptr;  // Tag 1 (the summary, Tag 0, is the base's)

    corvane::Variant ClearData() override;
    QList<corvane::HostedPanel*> Panels() override;
    QString AppTitle() const override;
    // A location has no stamped or cancelled state: only the rights and the deletion mark.
    bool DocBloqueado() const override { return !AllowEdit || DocSuprimido; }

protected:
    void RunCommand(const QString& name) override;
    QString CaptionField() const override { return "UbicacionNombre"; }
    // Tall enough for the ribbon and the whole editor, centred on the screen.
    void FirstShown() override;
};

}  // namespace estrava
