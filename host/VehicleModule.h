#pragma once
// The host's vehicle module as the stand-in host has it ("Vehicle.clsMain"): its list
// of vehicles and a window on one vehicle, with the columns the waybill panels read
// for each kind (road vehicle, trailer, vessel, maritime container, aircraft).
#include "HostSiblingModule.h"

namespace corvane {

class VehicleModule : public HostSiblingModule<ModuleMain> {
public:
    VehicleModule();
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;

    // The kinds of vehicle, by way and sub-way of transport.
    struct Kind {
        int16_t way;
        int16_t subWay;
        const char* name;
    };
    static const QList<Kind>& Kinds();

};

}  // namespace corvane
