#pragma once
// The frame the locations and figures panels share: the title band with its image, its
// caption and "SUPRIMIDO", one unbound grid under it that fills the panel, and the steps
// of loading and saving that only touch the grid.
#include "Panel.h"
#include "UnboundGrid.h"

class QFrame;
class QLabel;

namespace transport {

class ucGeneral;

class GridPanel : public Panel {
    Q_OBJECT
public:
    bool SaveData() override;
    bool ValidData() override;

    corvane::UnboundGrid* jgdItems = nullptr;
    QFrame* picTitle0 = nullptr;
    QLabel* lblDocStatus = nullptr;

protected:
    GridPanel(const char* name, int tag, const QString& icon, const QString& caption, QWidget* parent);
    // The general panel of the window; error 91 without one.
    ucGeneral* general() const;
    // The last steps of LoadData: the grid shows count rows, the band the document's
    // state, and the panel is loaded.
    void showLoaded(int count);
    void resizeEvent(QResizeEvent* e) override;
};

}  // namespace transport
