/*
 * Produces the descriptor texts the host reads one index at a time: twenty fixed ribbon rows, two
 * module-parameter rows completed with the current table name and primary key, and one row that
 * puts Guardar into the Acciones group. Each text names a table and a WHERE clause to find an
 * existing row, captures that row's key into a braced placeholder, and lists the column values.
 * Later rows use placeholders set by earlier ones: the print entries point at {Control6}, and the
 * menu rows use {Group1}, {Group2} and {Control0} to {Control5}. The indices must therefore keep
 * their order. AffectDB rebuilds every row on each call, so the parameter rows always carry the
 * constants as they stand.
 */
#include "SetupRows.h"

#include <array>

#include "EstravaModule.h"

namespace estrava {

namespace {

// Rows 1 to 20: the ribbon controls, the tab, its two groups and their five entries,
// blanks and all, as the host expects them.
const char* const kRibbonRows[] = {
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='Save', "
     "{Control0}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=&Guardar, "
     "ControlExecute=Save, IconFile=Save.ico, QuickAccessShow=-1, SystemButton=-1, SystemButtonOrder=0, "
     "QuickAccessOrder=0",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='SaveAndClose', "
     "{Control1}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, "
     "ControlCaption=&Guardar && Cerrar, ControlExecute=SaveAndClose, IconFile=SaveClose.ico, Shortcut=G",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='SaveAndNew', "
     "{Control2}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Guardar && &Nuevo, "
     "ControlExecute=SaveAndNew, IconFile=SaveNew.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='Delete' AND IconFile='Delete16.ico', "
     "{Control3}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=&Suprimir, "
     "ControlExecute=Delete, IconFile=Delete16.ico, QuickAccessShow=0, SystemButton=0, "
     "SystemButtonOrder=0, QuickAccessOrder=0",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='OpenSummary', "
     "{Control4}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Resumen, "
     "ControlExecute=OpenSummary, IconFile=Summary.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='OpenGeneral', "
     "{Control5}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=&General, "
     "ControlExecute=OpenGeneral, IconFile=General.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlDescription= 'Opciones de impresión y vista previa' AND SystemButton<>0, "
     "{Control6}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Imprimir, "
     "SystemButton=-1, SystemButtonOrder = 3, SystemButtonBeginGroup = 1, ControlExecute=PrintDocPopup, "
     "SystemButtonParentID =0, ControlDescription=Opciones de impresión y vista previa, "
     "IconFile=PrintMenu.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintDocPopup'  AND SystemButton<>0 AND SystemButtonParentID = {Control6}, "
     "{Control7}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Imprimir, "
     "ControlExecute=PrintDocPopup, SystemButton=-1,  SystemButtonParentID = {Control6}, "
     " SystemButtonOrder = 0, "
     "ControlDescription=Selecciona una impresora número de copias y otras opciones de impresión antes de imprimir, "
     "IconFile=PrintMenuPopUp.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintDoc'  AND SystemButton<>0, "
     "{Control8}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Impresión rápida, "
     "ControlExecute=PrintDoc, SystemButton=-1,  SystemButtonParentID = {Control6}, QuickAccessShow=-1, "
     " SystemButtonOrder = 1, "
     "ControlDescription=Envia el documento a la impresora predeterminada sin hacer cambios, "
     "IconFile=QuickPrint.ico, QuickAccessOrder=3",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintPreview'  AND SystemButton<>0, "
     "{Control9}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Vista Previa, "
     "ControlExecute=PrintPreview, SystemButton=-1, SystemButtonParentID = {Control6}, "
     "SystemButtonOrder = 2, ControlDescription=Obtiene una vista previa antes de imprimir, "
     "IconFile=PrintPreview.Ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND SystemButton<>0 AND ControlExecute='SendModuleByMail', "
     "{Control10}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Enviar por email, "
     "ControlExecute=SendModuleByMail, SystemButton=-1, SystemButtonOrder = 4, "
     "SystemButtonBeginGroup = 1, ControlDescription=Envia el documento por e-mail, QuickAccessShow=-1, "
     "QuickAccessOrder=2, IconFile=SendModuleByMail.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='Exit'  AND SystemButton<>0, "
     "{Control11}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Cerrar, "
     "ControlExecute=Exit, SystemButton=-1, SystemButtonOrder = 5, SystemButtonBeginGroup = 1, "
     "IconFile=Close.ico",
    "Table=engRibbonTab WHERE ProductID={ProductID} AND ModuleID={ModuleID}, {Tab1}=RibbonTabID, "
     "ProductID={ProductID}, ModuleID={ModuleID}, TabCaption=General, TabOrder=0",
    "Table=engRibbonGroup WHERE RibbonTabID={Tab1} AND GroupOrder=0, {Group1}=RibbonGroupID, "
     "RibbonTabID={Tab1}, GroupCaption=Acciones, GroupOrder=0, ShowOptionButton<>0",
    "Table=engRibbonGroup WHERE RibbonTabID={Tab1} AND GroupOrder=1, {Group2}=RibbonGroupID, "
     "RibbonTabID={Tab1}, GroupCaption=Mostrar, GroupOrder=1, ShowOptionButton=0",
    "Table=engRibbonMenu WHERE RibbonGroupID={Group1} AND ControlOrder=0, {Menu1}=RibbonMenuID, "
     "RibbonGroupID={Group1}, ControlID={Control1}, ControlOrder=0, ControlType=1",
    "Table=engRibbonMenu WHERE RibbonGroupID={Group1} AND ControlOrder=1, {Menu2}=RibbonMenuID, "
     "RibbonGroupID={Group1}, ControlID={Control2}, ControlOrder=1, ControlType=1",
    "Table=engRibbonMenu WHERE RibbonGroupID={Group1} AND ControlOrder=2, {Menu3}=RibbonMenuID, "
     "RibbonGroupID={Group1}, ControlID={Control3}, ControlOrder=2, ControlType=1",
    "Table=engRibbonMenu WHERE RibbonGroupID={Group2} AND ControlOrder=0, {Menu4}=RibbonMenuID, "
     "RibbonGroupID={Group2}, ControlID={Control4}, ControlOrder=0, ControlType=1",
    "Table=engRibbonMenu WHERE RibbonGroupID={Group2} AND ControlOrder=1, {Menu5}=RibbonMenuID, "
     "RibbonGroupID={Group2}, ControlID={Control5}, ControlOrder=1, ControlType=1",
};

// Rows 21 and 22 end with the module's table and key.
const char* const kTableNameRow =
    "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='TableName', "
    "{ModuleParameterID5}=ModuleParameterID, ModuleID={ModuleID}, Section=General, "
    "ParameterKey=TableName, ParameterCaption=Tabla, Value=";
// Like kTableNameRow, the text stops at "Value=" and is meant to have the primary key's name
// appended; used alone it would store an empty value.
const char* const kPrimaryKeyRow =
    "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='PrimaryKey', "
    "{ModuleParameterID5}=ModuleParameterID, ModuleID={ModuleID}, Section=General, "
    "ParameterKey=PrimaryKey, ParameterCaption=Llave Primaria, Value=";

// Row 23: "Guardar" also heads the group Acciones, so the window saves without closing
// (the command sits otherwise only in the quick-access bar and the application menu).
const char* const kGuardarRow =
    "Table=engRibbonMenu WHERE RibbonGroupID={Group1} AND ControlID={Control0}, {Menu6}=RibbonMenuID, "
    "RibbonGroupID={Group1}, ControlID={Control0}, ControlOrder=-1, ControlType=1";

constexpr int kSlots = 201;  // rows 0 to 200; 0 and 24 to 200 stay empty

}  // namespace

// The host may ask for any index. Only 1 to 23 carry text, and every other index, including
// negative ones, gives the empty string.
QString AffectDB(int i) {
    // Built on every call: rows 21 and 22 take the constants as they are now.
    try {
        // std::array value-initialises all 201 QStrings as empty, so slot 0 and slots 24 to 200
        // give empty text without further code.
        std::array<QString, kSlots> rows;
        // n starts at 1, so kRibbonRows[0] (Save) becomes row 1. The tab is row 13, the two groups
        // are rows 14 and 15, and the five menu entries are rows 16 to 20.
        int n = 1;
        // n advances once per entry, so the next free slot after this loop is 21 whatever the
        // array's length, as long as it stays under 201.
        for (const char* row : kRibbonRows) rows[n++] = QString::fromUtf8(row);
        // The constants are read here rather than captured once. A call made before
        // InitModuleConstants would append whatever the context holds at that time.
        const transport::ModuleConstants& k = EstravaContext().constants;
        // Row 21: the module's tableName is appended right after "Value=".
        rows[n++] = QString::fromUtf8(kTableNameRow) + k.tableName;
        // Row 22: the primaryKey is appended the same way.
        rows[n++] = QString::fromUtf8(kPrimaryKeyRow) + k.primaryKey;
        // Row 23 is fixed text; it uses {Group1} and {Control0}, which rows 14 and 1 define.
        rows[n++] = QString::fromUtf8(kGuardarRow);
        // The bounds check keeps an index such as 500 or -1 from reading outside the array; those
        // indices get the empty text.
        return i >= 0 && i < kSlots ? rows[i] : QString();
    } catch (...) {
        // Any exception while building the rows, for instance while converting the constants,
        // turns into the empty text, so the host never receives a failure from this call.
        return QString();
    }
}

}  // namespace estrava
