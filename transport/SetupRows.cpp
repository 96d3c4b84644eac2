/*
 * Builds, once, the table of descriptor texts the host reads one index at a time through AffectDB.
 * Each descriptor names a host table, gives the condition that finds the module's row there, binds
 * a placeholder to that row's key, and lists the column values to write. The ribbon controls fill
 * slots 1 to 22, the print, mail and close entries and the tab fill 23 to 29, the groups 30 to 33,
 * the group menus 34 to 53 and the module parameters 54 to 56. In that order each placeholder is
 * bound in a slot before any later slot reads it: {Tab1} comes before the groups, and the groups
 * and controls come before the menus.
 */
#include "SetupRows.h"

#include <array>

namespace transport {

namespace {

// One ribbon control row; buildSlots wraps these texts in the fixed ProductID and ModuleID parts
// shared by every control row.
struct ControlRow {
    // The placeholder that receives the row's ControlID; the menu rows read it later to place the
    // control in a group.
    const char* binds;
    // Extra WHERE text after the product and module test, with its quotes; the Delete row also
    // tests its icon file.
    const char* condition;
    const char* caption;
    const char* command;
    const char* icon;
    // Further assignments appended as written after a comma; an empty text adds nothing.
    const char* more;
};

// The ribbon controls. Every finding condition matches what its row writes, and each
// row binds a variable of its own, so that the rows can be applied again and again.
const ControlRow kControls[] = {
    {"{Control0}", "ControlExecute='Save'", "&Guardar", "Save", "Save.ico",
     "QuickAccessShow=-1, SystemButton=-1, SystemButtonOrder=0, QuickAccessOrder=0"},
    {"{Control1}", "ControlExecute='SaveAndClose'", "&Guardar && Cerrar", "SaveAndClose", "SaveClose.ico", "Shortcut=G"},
    {"{Control2}", "ControlExecute='SaveAndNew'", "Guardar && &Nuevo", "SaveAndNew", "SaveNew.ico", ""},
    {"{Control3}", "ControlExecute='Delete' AND IconFile='Delete16.ico'", "&Suprimir", "Delete", "Delete16.ico",
     "QuickAccessShow=0, SystemButton=0, SystemButtonOrder=0, QuickAccessOrder=0"},
    {"{Control25}", "ControlExecute='CopyToNewItem'", "Copiar a nuevo", "CopyToNewItem", "CopyToNewItem.ico", ""},
    {"{Control4}", "ControlExecute='OpenSummary'", "Resumen", "OpenSummary", "Summary.ico", ""},
    {"{Control5}", "ControlExecute='OpenGeneral'", "&General", "OpenGeneral", "TransportDocument.ico", ""},
    {"{Control12}", "ControlExecute='OpenUbicaciones'", "Ubicaciones", "OpenUbicaciones", "Zone.ico", ""},
    {"{Control13}", "ControlExecute='OpenAutoTransporte'", "Autotransporte", "OpenAutoTransporte", "Autotransporte.ico",
     ""},
    {"{Control14}", "ControlExecute='OpenTransporteMaritimo'", "Transporte marítimo", "OpenTransporteMaritimo",
     "TransporteMaritimo.ico", ""},
    {"{Control15}", "ControlExecute='OpenTransporteAereo'", "Transporte aéreo", "OpenTransporteAereo",
     "TransporteAereo.ico", ""},
    {"{Control16}", "ControlExecute='OpenTransporteFerroviario'", "Transporte ferroviario", "OpenTransporteFerroviario",
     "TransporteFerroviario.ico", ""},
    {"{Control17}", "ControlExecute='OpenFigurasTransporte'", "Figuras de transporte", "OpenFigurasTransporte",
     "FigurasTransporte.ico", ""},
    {"{Control26}", "ControlExecute='OpenExtraFields'", "Campos E&xtras", "OpenExtraFields", "Form.ico", ""},
    {"{Control18}", "ControlExecute='ImportarEDICP'", "Importar EDICP", "ImportarEDICP", "ImportarEDICP.ico", ""},
    {"{Control19}", "ControlExecute='ExportarEDICP'", "Exportar EDICP", "ExportarEDICP", "ExportarEDICP.ico", ""},
    {"{Control20}", "ControlExecute='ImportarExcel'", "Importar Excel", "ImportarExcel", "ExcelImport.ico", ""},
    {"{Control21}", "ControlExecute='ImportarXML'", "Importar XML", "ImportarXML", "ImportarXML.ico", ""},
    {"{Control22}", "ControlExecute='CrearFactura'", "Crear Factura Cliente", "CrearFactura", "Invoice.ico", ""},
    {"{Control23}", "ControlExecute='VisualizarXML'", "Visualizar XML", "VisualizarXML", "XML.ico", ""},
    {"{Control24}", "ControlExecute='ErroresComplemento'", "Errores", "ErroresComplemento", "Warning.ico", ""},
    {"{Control27}", "ControlExecute='TimbrarCFDI'", "&Timbrar CFDI", "TimbrarCFDI", "CFDI_Timbrar.ico",
     "QuickAccessShow=-1, SystemButton=-1, SystemButtonOrder=2, QuickAccessOrder=5"},
};

// The application menu's print, mail and close entries, and the tab; blanks included.
const char* const kMenuAndTab[] = {
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlDescription= 'Opciones de "
    "impresión y vista previa' AND SystemButton<>0, {Control6}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, "
    "ControlCaption=Imprimir, SystemButton=-1, SystemButtonOrder = 3, SystemButtonBeginGroup = 1, "
    "ControlExecute=PrintDocPopup, SystemButtonParentID =0, ControlDescription=Opciones de impresión y vista previa, "
    "IconFile=PrintMenu.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintDocPopup'  AND "
    "SystemButton<>0 AND SystemButtonParentID = {Control6}, {Control7}=ControlID, ProductID={ProductID}, "
    "ModuleID={ModuleID}, ControlCaption=Imprimir, ControlExecute=PrintDocPopup, SystemButton=-1,  SystemButtonParentID "
    "= {Control6},  SystemButtonOrder = 0, ControlDescription=Selecciona una impresora número de copias y otras "
    "opciones de impresión antes de imprimir, IconFile=PrintMenuPopUp.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintDoc'  AND "
    "SystemButton<>0, {Control8}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Impresión "
    "rápida, ControlExecute=PrintDoc, SystemButton=-1,  SystemButtonParentID = {Control6}, QuickAccessShow=-1,  "
    "SystemButtonOrder = 1, ControlDescription=Envia el documento a la impresora predeterminada sin hacer cambios, "
    "IconFile=QuickPrint.ico, QuickAccessOrder=3",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='PrintPreview'  AND "
    "SystemButton<>0, {Control9}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Vista Previa, "
    "ControlExecute=PrintPreview, SystemButton=-1, SystemButtonParentID = {Control6}, SystemButtonOrder = 2, "
    "ControlDescription=Obtiene una vista previa antes de imprimir, IconFile=PrintPreview.Ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND SystemButton<>0 AND "
    "ControlExecute='SendModuleByMail', {Control10}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, "
    "ControlCaption=Enviar por email, ControlExecute=SendModuleByMail, SystemButton=-1, SystemButtonOrder = 4, "
    "SystemButtonBeginGroup = 1, ControlDescription=Envia el documento por e-mail, QuickAccessShow=-1, "
    "QuickAccessOrder=2, IconFile=SendModuleByMail.ico",
    "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ControlExecute='Exit'  AND "
    "SystemButton<>0, {Control11}=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=Cerrar, "
    "ControlExecute=Exit, SystemButton=-1, SystemButtonOrder = 5, SystemButtonBeginGroup = 1, IconFile=Close.ico",
    "Table=engRibbonTab WHERE ProductID={ProductID} AND ModuleID={ModuleID}, {Tab1}=RibbonTabID, "
    "ProductID={ProductID}, ModuleID={ModuleID}, TabCaption=General, TabOrder=0",
};

// One ribbon group on tab {Tab1}. Its order is both the GroupOrder that finds the row and the
// value written, and last is appended as written as the final assignment.
struct GroupRow {
    const char* binds;
    int order;
    const char* caption;
    const char* last;
};
const GroupRow kGroups[] = {
    {"{Group1}", 0, "Acciones", "ShowOptionButton<>0"},
    {"{Group2}", 1, "Mostrar", "ShowOptionButton=0"},
    {"{Group3}", 2, "Herramientas", "ShowOptionButton=0"},
    {"{Group4}", 3, "Complemento", "ShowOptionButton=0"},
};

// One entry placing a control in a group. group and control are placeholders bound in earlier
// slots, order is the ControlOrder used both to find the row and to write it, and binds receives
// the RibbonMenuID.
struct MenuRow {
    const char* group;
    int order;
    const char* binds;
    const char* control;
};
const MenuRow kMenus[] = {
    {"{Group1}", 0, "{Menu1}", "{Control1}"},   {"{Group1}", 1, "{Menu2}", "{Control2}"},
    {"{Group1}", 2, "{Menu3}", "{Control3}"},   {"{Group1}", 3, "{Menu3}", "{Control25}"},
    {"{Group2}", 0, "{Menu4}", "{Control4}"},   {"{Group2}", 1, "{Menu5}", "{Control5}"},
    {"{Group2}", 2, "{Menu6}", "{Control12}"},  {"{Group2}", 3, "{Menu7}", "{Control13}"},
    {"{Group2}", 4, "{Menu8}", "{Control14}"},  {"{Group2}", 5, "{Menu9}", "{Control15}"},
    {"{Group2}", 6, "{Menu10}", "{Control16}"}, {"{Group2}", 7, "{Menu11}", "{Control17}"},
    {"{Group2}", 8, "{Menu12}", "{Control26}"}, {"{Group3}", 0, "{Menu12}", "{Control18}"},
    {"{Group3}", 1, "{Menu13}", "{Control19}"}, {"{Group3}", 2, "{Menu14}", "{Control20}"},
    {"{Group3}", 3, "{Menu15}", "{Control21}"}, {"{Group3}", 4, "{Menu16}", "{Control22}"},
    {"{Group4}", 0, "{Menu17}", "{Control23}"}, {"{Group4}", 1, "{Menu18}", "{Control24}"},
};

constexpr int kSlots = 201;  // slots 0 to 200; 0 and 57 to 200 stay empty

// i starts at 1 and moves up one per row, so slot 0 stays empty. Trace for the SaveAndNew row:
// "Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND
// ControlExecute='SaveAndNew', {Control2}=ControlID, ProductID={ProductID}, ModuleID={ModuleID},
// ControlCaption=Guardar && &Nuevo, ControlExecute=SaveAndNew, IconFile=SaveNew.ico", with nothing
// after it because its more is empty.
std::array<QString, kSlots> buildSlots() {
    std::array<QString, kSlots> s;
    int i = 1;
    for (const ControlRow& c : kControls) {
        QString row = QString("Table=engRibbonControl WHERE ProductID={ProductID} AND ModuleID={ModuleID} AND ") +
                      QString::fromUtf8(c.condition) + ", " + c.binds +
                      "=ControlID, ProductID={ProductID}, ModuleID={ModuleID}, ControlCaption=" +
                      QString::fromUtf8(c.caption) + ", ControlExecute=" + c.command + ", IconFile=" + c.icon;
        // The check keeps a trailing ", " off rows with no extra assignments.
        if (*c.more) row += QString(", ") + c.more;
        s[i++] = row;
    }
    // Slots 23 to 29 are taken as written; {Control6}, bound in the first of them, is read as
    // SystemButtonParentID by the print entries that follow it.
    for (const char* row : kMenuAndTab) s[i++] = QString::fromUtf8(row);
    // arg(int) fills both %1 marks, then the three-text arg fills %2, %3 and %4 in one pass, so no
    // substituted text is scanned for further marks. Trace for Mostrar: "...AND GroupOrder=1,
    // {Group2}=RibbonGroupID, RibbonTabID={Tab1}, GroupCaption=Mostrar, GroupOrder=1,
    // ShowOptionButton=0".
    for (const GroupRow& g : kGroups)
        s[i++] = QString("Table=engRibbonGroup WHERE RibbonTabID={Tab1} AND GroupOrder=%1, %2=RibbonGroupID, "
                         "RibbonTabID={Tab1}, GroupCaption=%3, GroupOrder=%1, %4")
                     .arg(g.order)
                     .arg(g.binds, g.caption, g.last);
    // The group fills both %1 marks, the order fills both %2 marks, and binds and control fill %3
    // and %4. Trace for {Group3}, 2: "Table=engRibbonMenu WHERE RibbonGroupID={Group3} AND
    // ControlOrder=2, {Menu14}=RibbonMenuID, RibbonGroupID={Group3}, ControlID={Control20},
    // ControlOrder=2, ControlType=1".
    for (const MenuRow& m : kMenus)
        s[i++] = QString("Table=engRibbonMenu WHERE RibbonGroupID=%1 AND ControlOrder=%2, %3=RibbonMenuID, "
                         "RibbonGroupID=%1, ControlID=%4, ControlOrder=%2, ControlType=1")
                     .arg(m.group)
                     .arg(m.order)
                     .arg(m.binds, m.control);
    // Slot 54 holds the module's table name.
    s[i++] = "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='TableName', "
             "{ModuleParameterID5}=ModuleParameterID, ModuleID={ModuleID}, Section=General, ParameterKey=TableName, "
             "ParameterCaption=Tabla, Value=" +
             QString("docTransport");
    // Slot 55 holds the table's key column.
    s[i++] = "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='PrimaryKey', "
             "{ModuleParameterID5}=ModuleParameterID, ModuleID={ModuleID}, Section=General, ParameterKey=PrimaryKey, "
             "ParameterCaption=Llave Primaria, Value=" +
             QString("TransportID");
    // Slot 56 is the last one filled, which leaves i at 57; that matches the header's range of 1
    // to 56.
    s[i++] = ModuleParameterDescriptor("Otro", "TableExtraFields", "Tabla Campos Extras", "docTransportExt", "0");
    return s;
}

}  // namespace

// Unlike slots 54 and 55, this descriptor binds no placeholder. For slot 56 it gives
// "...ParameterKey='TableExtraFields', ModuleID={ModuleID}, Section=Otro,
// ParameterKey=TableExtraFields, Hide=0, ParameterCaption=Tabla Campos Extras,
// Value=docTransportExt".
QString ModuleParameterDescriptor(const QString& section, const QString& parameterKey, const QString& parameterCaption,
                                  const QString& value, const QString& hide) {
    QString s = "Table=engModuleParameter WHERE ModuleID={ModuleID} AND ParameterKey='" + parameterKey + "', " +
                "ModuleID={ModuleID}" + ", Section=" + section + ", ParameterKey=" + parameterKey + ", Hide=" + hide +
                ", ParameterCaption=" + parameterCaption;
    // An empty value leaves the Value column out of the descriptor altogether.
    if (!value.isEmpty()) s += ", Value=" + value;
    return s;
}

// The function-local static is built on the first call, with the language's thread-safe
// initialization, and is reused afterwards. Indexes below 0 or above 200 return the empty text,
// the same as the unfilled slots 0 and 57 to 200.
QString AffectDB(int i) {
    static const std::array<QString, kSlots> rows = buildSlots();
    return i >= 0 && i < kSlots ? rows[i] : QString();
}

}  // namespace transport
