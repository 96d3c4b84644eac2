#pragma once
// "Claves de Productos del SAT": the browser of the SAT product keys usable in a Carta
// Porte. The user types words (searched once per pause in typing), may keep to the
// company's favourites, sees where a listed key sits in the catalogue as a tree, and
// chooses one. The caller sets Clave (the start text), shows it modally, then reads
// Cancelled and Clave ("01010101 - Descripción").
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace transport {

class frmClavesProductosSAT : public QDialog {
    Q_OBJECT
public:
    explicit frmClavesProductosSAT(QWidget* parent = nullptr);
    ~frmClavesProductosSAT() override;
    // The browser while it exists (one at a time).
    static frmClavesProductosSAT* Current();

    QString Clave;
    bool Cancelled = true;
    int16_t TimerTicks = 0;

    // Fills the list from a search text; fewer than two characters, or no match, lists
    // the keys outside the hierarchy.
    void SearchClaves(const QString& text);
    // One tick of the search delay (the timer's, every 100 ms).
    void Tick();
    // The path of a listed key, from the root of the catalogue.
    void BuildTree(QTreeWidgetItem* row);
    // "&Aceptar" (and a double click on the list): the selected row's key.
    void Confirm();
    // A double click on the tree: the selected node's key, when it is a key or a class.
    void ChooseTreeNode();

    QLineEdit* txtFind = nullptr;
    QCheckBox* chkFilterFavorites = nullptr;
    QTreeWidget* lv = nullptr;
    QTreeWidget* tv = nullptr;
    QTimer* Timer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, int32_t id, const QString& text, int image, bool refused);
    bool loaded_ = false;
};

}  // namespace transport
