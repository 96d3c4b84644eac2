#pragma once
// The frame the two SAT key pickers share: a fixed white dialog with "Buscar", its list
// and the blue band at the foot with "&Aceptar" and "&Cancelar", centred on its screen and
// loaded the first time it shows; and the fill of the list, one row per entry.
#include <QDialog>
#include <QList>
#include <QRect>
#include <QTreeWidget>

class QLineEdit;
class QPushButton;

namespace transport {

// Where the pieces of a picker stand, in twips.
struct SatPickerLayout {
    QSize size;
    int findWidth = 0;   // of "Buscar"'s box
    QRect list;
    int bandTop = 0, bandHeight = 0;
    int okLeft = 0, buttonsTop = 0;  // "&Cancelar" stands 1200 twips right of "&Aceptar"
};

class SatPickerDialog : public QDialog {
    Q_OBJECT
public:
    // The choice ("clave - texto"); read it when Cancelled is false.
    QString Clave;
    bool Cancelled = true;

    QLineEdit* txtFind = nullptr;
    QTreeWidget* lv = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    SatPickerDialog(const char* name, const QString& title, const SatPickerLayout& layout, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    // Fills the window the first time it shows.
    virtual void load() = 0;
    // Adds a row per entry that makeRow gives one for (nullptr leaves the entry out), all
    // in one go so that a long list comes at once.
    template <class Entries, class MakeRow>
    void addRows(const Entries& entries, MakeRow makeRow) {
        QList<QTreeWidgetItem*> rows;
        for (const auto& entry : entries)
            if (QTreeWidgetItem* row = makeRow(entry)) rows.append(row);
        lv->addTopLevelItems(rows);
    }

private:
    bool loaded_ = false;
};

}  // namespace transport
