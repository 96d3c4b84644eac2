#pragma once
// The summary panel "Resumen" (Tag 0): the identifier of the open document and the
// bound labels of its list row.
#include <QList>

#include "Panel.h"

class QLabel;

namespace transport {

class ucSummary : public Panel {
    Q_OBJECT
public:
    struct BoundLabel {
        QString caption;    // "ID"
        QString dataField;  // the column of the list row
    };
    // The waybill module's panel shows the identifier; another module names its own
    // labels. The panel reads and writes through its window's plug-in.
    explicit ucSummary(QWidget* parent = nullptr, const QList<BoundLabel>& labels = {{"ID", "CartaPorteID"}});

    void LoadData() override;
    bool SaveData() override;
    void ClearData() override;
    // The summary takes no part in the save validation: asking it fails, which the
    // callers count as valid.
    bool ValidData() override;

    QLabel* lblID() const { return lblID_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // Shown again (after "Copiar a nuevo", say) it names the window's record as it is now.
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void setIdLabel();

    QWidget* band_ = nullptr;
    QLabel* lblID_ = nullptr;
};

}  // namespace transport
