#pragma once
// Builds a module's ribbon from the rows its set-up installed: the tab and its groups
// (engRibbonTab, engRibbonGroup), the controls placed in them (engRibbonMenu), the
// application menu and the quick-access bar (engRibbonControl).
#include <QVariantList>

namespace corvane {

class CommandBars;
class DataLayer;

// The engine's text before the ribbon-control row's identifier in a control's parameter.
QString RibbonParameterOf(int controlId);
// Identifiers of the bar's own buttons.
constexpr int kRibbonMinimize = 60050, kRibbonExpand = 60051;

// Fills bars and the four collections (entries are maps; the controls are keyed
// "ID" & ControlID under "Key").
void BuildRibbon(DataLayer& dl, CommandBars* bars, int productId, int moduleId, QVariantList& systemControls,
                 QVariantList& quickAccessControls, QVariantList& tabs, QVariantList& controls);

}  // namespace corvane
