#pragma once
// The catalogue picker "Catálogo": one group of the host's code lists (engRefCombo),
// narrowed by code and by text, returning the chosen row's code and text.
#include <QDialog>

#include "DataLayer.h"
#include "ModuleContext.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace transport {

// An extra condition on engRefCombo rows, appended to the picker's query. It is only
// ever built here, from a column name checked as a plain name and a bound value.
class CatalogoWhere {
public:
    CatalogoWhere() = default;
    static CatalogoWhere Like(const QString& column, const QString& pattern);
    static CatalogoWhere Equals(const QString& column, const corvane::Variant& value);
    CatalogoWhere And(const CatalogoWhere& other) const;
    bool IsEmpty() const { return sql_.isEmpty(); }
    // " AND Custom2 like ?" and its values.
    QString Sql() const { return sql_; }
    corvane::Params Params() const { return params_; }

private:
    QString sql_;
    corvane::Params params_;
};

class frmCatalogo : public QDialog {
    Q_OBJECT
public:
    // The picker of one plug-in; its result goes to that plug-in's context.
    explicit frmCatalogo(ModuleContext& context, QWidget* parent = nullptr);
    ~frmCatalogo() override;
    // The plug-in's picker while it is loaded (one at a time).
    static frmCatalogo* Current(ModuleContext& context);

    QString cboGroupName;
    CatalogoWhere Where;
    bool ShowDataOnLoad = false;
    // The result survives the window (the context's catalogo): set on confirmation
    // only; Cancelled is True from each load until the user confirms a row.
    CatalogoResult& Result() const { return context_.catalogo; }

    void FillLv();
    // "&Aceptar": takes the selected row, or asks for one.
    void Confirm();

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLineEdit* txtNombre() const { return txtNombre_; }
    QTreeWidget* lv() const { return lv_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void load();
    ModuleContext& context_;
    bool loaded_ = false;
    QLineEdit* txtCodigo_ = nullptr;
    QLineEdit* txtNombre_ = nullptr;
    QTreeWidget* lv_ = nullptr;
    QFrame* band_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

// Opens the plug-in's picker for a text box; unless the user cancels, the chosen code
// goes to the box's "Tag" property and the chosen text to its text.
void OpenCatalogo(ModuleContext& context, QWidget* textBox, const QString& groupName, bool showDataOnLoad,
                  const CatalogoWhere& where = CatalogoWhere());
// The code of a group's list that a text typed into a code box names: the text before its
// first "-", letter case aside ("kgm" and "KGM - Kilogramo" name "KGM"); empty when the
// list holds no such code.
QString CatalogoCode(corvane::DataLayer& dl, const QString& groupName, const QString& typed,
                     const CatalogoWhere& where = CatalogoWhere());
// The list's text of a code ("KGM - Kilogramo").
QString CatalogoText(corvane::DataLayer& dl, const QString& groupName, const QString& code);
// What a typed text that names no code of the list is told; `what` names the list ("unidades de peso").
QString CatalogoRefusal(const QString& typed, const QString& what);

// The same on Transport's own context, for the code of the Transport library.
void OpenCatalogo(QWidget* textBox, const QString& groupName, bool showDataOnLoad,
                  const CatalogoWhere& where = CatalogoWhere());

}  // namespace transport
