#pragma once
// The transport-figures panel (Tag 7): the operators, owners, lessors and notified
// parties of the open waybill in an unbound grid over its FigurasTransporte, row r
// being the r-th figure; a double-click opens the figure dialog, after which the
// figure's tax data are completed from the host entity or contact it names. The panel
// writes nothing to the database: removed stored figures wait in
// FigurasTransporteDeleted for the document's save.
#include <memory>

#include "GridPanel.h"
#include "KeyedGrid.h"
#include "UnboundGrid.h"
#include "clsFigurasTransporte.h"

class QFrame;
class QLabel;

namespace transport {

class ucGeneral;

class ucFigurasTransporte : public GridPanel {
    Q_OBJECT
public:
    explicit ucFigurasTransporte(QWidget* parent = nullptr);

    void LoadData() override;
    // Every field of every figure (those the dialog edits, its parts and address
    // included), then the bound controls.
    QString cadena() override;

    // Opens the figure dialog on the grid's current row (the double-click).
    void EditFigura();

private:
    void LoadTipoFiguraes();
    void listSelected(int column, const corvane::Variant& value);

    std::shared_ptr<clsFigurasTransporte> figuras_;
    std::shared_ptr<clsFigurasTransporte> deleted_;
    KeyedGridBinding<clsFigurasTransporte> grid_{figuras_, &deleted_};
};

// The figure's RFC, name, foreign tax number and fiscal residence from the host
// business entity it names, else from the host contact; a figure naming neither keeps
// what it has.
void CompleteFigura(clsFiguraTransporte& f);

}  // namespace transport
