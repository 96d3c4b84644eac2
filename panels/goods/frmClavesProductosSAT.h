#pragma once
// "Claves de Productos del SAT": the browser of the SAT product keys usable in a Carta
// Porte. The user types words (searched once per pause in typing), may keep to the
// company's favourites, sees where a listed key sits in the catalogue as a tree, and
// chooses one. The caller sets Clave (the start text: the line's key, which the list then
// shows selected), shows it modally, then reads Cancelled and Clave ("01010101 - Descripción").
#include "SatPickerDialog.h"

class QCheckBox;
class QTimer;

namespace transport {

class frmClavesProductosSAT : public SatPickerDialog {
    Q_OBJECT
public:
    explicit frmClavesProductosSAT(QWidget* parent = nullptr);
    ~frmClavesProductosSAT() override;
    // The browser while it exists (one at a time).
    static frmClavesProductosSAT* Current();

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
    // Enter in "Buscar" (fromFind) and "&Aceptar": a search still pending runs first and
    // its first key is taken; when the typed text finds nothing, nothing is taken. Enter
    // in "Buscar" never takes a key that the text did not find. "&Aceptar" after a node
    // of the tree was chosen (and nothing typed since) takes that node, as a double click.
    void AcceptTyped(bool fromFind);
    // A double click on the tree: the selected node's key, when it is a key or a class.
    void ChooseTreeNode();

    QCheckBox* chkFilterFavorites = nullptr;
    QTreeWidget* tv = nullptr;
    QTimer* Timer = nullptr;

protected:
    void load() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Whether the list still shows another text's keys (edited since, or waiting for its tick).
    bool searchPending() const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, int32_t id, const QString& text, int image, bool refused);
    bool edited_ = false;  // the user changed the text since the list was filled
    bool found_ = false;  // that search found keys (rather than listing the keys outside the tree)
    bool treeChosen_ = false;  // the tree's node, not the list's row, was chosen last
};

}  // namespace transport
