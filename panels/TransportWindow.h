#pragma once
// The Transport window as the panels, dialogs and imports see it: the panels they reach
// across. The general panel owns the document every other panel, dialog and command
// works on. The window itself, with the whole panel set, is made above these folders.
#include "ModuleWindow.h"

namespace transport {

class Panel;
class ucGeneral;

class TransportWindow : public ModuleWindow {
    Q_OBJECT
public:
    // The general panel and its document; null before the window has made it.
    virtual transport::ucGeneral* GeneralPanel() const = 0;
    // The extra fields' panel, which the general panel's validation asks; may be null.
    virtual Panel* ExtraFieldsPanel() const = 0;

protected:
    using ModuleWindow::ModuleWindow;
};

}  // namespace transport
