#pragma once
// The host's business-entity module, as the location editor uses it to find the
// sender or receiver of a location by text.
#include <QString>
#include <cstdint>

#include "ModuleContext.h"

class QWidget;

namespace estrava {

// Creates "BusinessEntity.clsmain" with the plug-in's engine, asks its
// FindBusinessEntity for the text and lets the object go: the chosen BusinessEntityID,
// 0 when nothing matched, -1 when the user chose nothing. A module that cannot be
// created or has no search is an error for the caller.
int32_t FindBusinessEntity(transport::ModuleContext& context, QWidget* nucleus, const QString& text);

}  // namespace estrava
