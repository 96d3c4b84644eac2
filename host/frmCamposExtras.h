#pragma once
// "Campos extras": the extra fields of one module, as the host's configuration defines
// them (rows of engModuleExtraField, in their screen order): each field's name, caption,
// kind (text, number, list, date, check box), list values, a text's length, whether it
// is required and its default value. The module's "Campos Extras" panel shows them and keeps their values
// in the table the module names in its parameter TableExtraFields.
#include <QDialog>

#include "CorvaneLib.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace corvane {

class frmCamposExtras : public QDialog {
    Q_OBJECT
public:
    // The kinds offered, as (ControlTypeID, DataTypeID).
    enum Tipo { Texto, Numero, Lista, Fecha, Casilla };

    // moduleId: the module shown first (the first one listed when it is 0 or unknown).
    frmCamposExtras(CorvaneLib& engine, int32_t moduleId, QWidget* parent = nullptr);

    // The field in the inputs becomes a new one.
    void NewField();
    // Checks the inputs and writes the field (a new row, or the one chosen in the list);
    // false after a box when nothing was written. Only an administrator defines, changes
    // or deletes a field, and only the definition as the window read it: one another
    // window or session saved or deleted since is neither written nor deleted.
    bool SaveField();
    // Takes the chosen field out of the module's fields (its stored values stay).
    void DeleteField();
    int32_t ModuleID() const;

    QComboBox* cboModulo = nullptr;
    QLabel* lblTabla = nullptr;
    QTableWidget* lvCampos = nullptr;
    QLineEdit* txtNombre = nullptr;
    QLineEdit* txtEtiqueta = nullptr;
    QComboBox* cboTipo = nullptr;
    QLineEdit* txtValores = nullptr;
    QLineEdit* txtTamano = nullptr;
    QCheckBox* chkObligatorio = nullptr;
    QLineEdit* txtDefault = nullptr;
    QPushButton* cmdNuevo = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* cmdEliminar = nullptr;

private:
    // The module's fields into the list, none chosen, and the inputs cleared for a new one.
    void fillFields();
    // The module's fields into the list as stored, none chosen; the inputs stay as they are.
    void fillList();
    void showField(int row);
    void kindChanged();
    bool check();
    // True for an administrator; anyone else is told only one may change the fields.
    bool administrator();
    enum class Stale { No, Saved, Deleted };
    Stale staleness();
    bool refuseStale(Stale stale, const char* outcome);

    CorvaneLib& engine_;
    DataLayer& dl_;
    int32_t fieldId_ = 0;  // the row in the inputs, 0 for a new field
    qint64 version_ = 0;   // its version as read
};

}  // namespace corvane
