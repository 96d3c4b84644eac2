#pragma once
// The locations panel (Tag 2): the origins and destinations of the open waybill in an
// unbound grid over its Ubicaciones, row r being the r-th location. Simple values are
// edited in the grid, the rest in the location dialog opened by a double-click. The
// panel writes nothing to the database: removed stored locations wait in
// UbicacionesDeleted for the document's save.
#include <memory>

#include "GridPanel.h"
#include "KeyedGrid.h"
#include "UnboundGrid.h"
#include "clsUbicacion.h"

class QFrame;
class QLabel;

namespace transport {

class ucGeneral;

class ucUbicaciones : public GridPanel {
    Q_OBJECT
public:
    explicit ucUbicaciones(QWidget* parent = nullptr);

    void LoadData() override;
    bool DataHasChanged() override;
    // Every field of every location (the dialog's too, its address included), then the
    // bound controls: a change the user can make anywhere in the panel shows.
    QString cadena() override;

    // Refills the list of catalogue locations of the grid's "UbicacionID" column.
    void LoadUbicaciones();
    // Opens the location dialog on the grid's current row (the double-click).
    void EditUbicacion();

private:
    void listSelected(int column, const corvane::Variant& value);
    // Takes a picked catalogue location's data into the location (a user's edit, never
    // a read of the row).
    void refreshFromCatalogue(clsUbicacion& u);
    void refreshNumErrores();

    std::shared_ptr<clsUbicaciones> ubicaciones_;
    std::shared_ptr<clsUbicaciones> deleted_;
    KeyedGridBinding<clsUbicaciones> grid_{ubicaciones_, &deleted_};
    // Set by a pick in the catalogue column; the add or update that carries the pick
    // into the model takes the catalogue's data and clears it.
    bool refreshFlag_ = false;
};

}  // namespace transport
