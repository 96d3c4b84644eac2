#pragma once
// Fill a combo box with host records and select one; open a product in the host's
// product module. Each item carries its record's identifier as item data.
#include <QString>
#include <cstdint>

#include "ModuleContext.h"

class QComboBox;

namespace transport {

// Each takes the context of the plug-in that calls it.

// Vehicles of one transport way and sub-way ((1,1) road, (1,2) trailers, (2,1) vessels, (3,1) aircraft).
void FillcboVehicle(ModuleContext& context, QComboBox* cbo, int16_t viaTransporteId, int16_t subViaTransporteId,
                    int32_t vehicleId);
// Contacts that are employees, offered as drivers.
void FillcboChofer(ModuleContext& context, QComboBox* cbo, int32_t contactId);
void FillcboBusinessEntity(ModuleContext& context, QComboBox* cbo, int32_t businessEntityId);
// Opens the product modally; the product it ended on, or 0 on failure. moduleId 0 or
// less looks the product module up.
int32_t OpenProduct(ModuleContext& context, int32_t& productId, int32_t moduleId);

// The same on Transport's own context, for the code of the Transport library.
void FillcboVehicle(QComboBox* cbo, int16_t viaTransporteId, int16_t subViaTransporteId, int32_t vehicleId);
void FillcboChofer(QComboBox* cbo, int32_t contactId);
void FillcboBusinessEntity(QComboBox* cbo, int32_t businessEntityId);
int32_t OpenProduct(int32_t& productId, int32_t moduleId);

}  // namespace transport
