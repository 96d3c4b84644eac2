// The Transport plug-in's own context and the one way the code of the Transport
// library reaches it. The shared helpers take a context; the forms below hand them
// Transport's, so the Transport library's code calls them as before.
#include <memory>

#include "AddressRows.h"
#include "ComboFillers.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "clsDomicilios.h"
#include "frmCatalogo.h"
#include "frmErrores.h"
#include "ucDomicilio.h"

namespace transport {

// A function-local static: it is made on the first call and is the same object for every later
// caller and for the registrar below, and it lives until the program ends.
ModuleContext& TransportContext() {
    static ModuleContext context("Transport");
    return context;
}

namespace {
// Shared code built without a context (the address editor's default form) finds
// Transport's here; the pointer does not own it.
corvane::Registrar registrar("Transport.ModuleContext", [] {
    // The aliasing constructor pairs an empty owner with the context's address, so the pointer
    // counts no owner and never deletes the static.
    return std::shared_ptr<corvane::Object>(std::shared_ptr<corvane::Object>(), &TransportContext());
});
}  // namespace

// Engine, SetEngine, Data and TransportForms all go through the same context, so an engine set
// here is the one every later Engine() call returns.
corvane::CorvaneLib* Engine() { return TransportContext().Engine(); }
void SetEngine(corvane::CorvaneLib* engine) { TransportContext().SetEngine(engine); }
corvane::DataLayer& Data() { return TransportContext().Data(); }
LoadedForms& TransportForms() { return TransportContext().forms; }

// ---------------------------------------------------------------- panel helpers

int& MustRefreshListFlag() { return TransportContext().mustRefreshList; }
// Each wrapper in this file keeps its context-free signature and calls the same name with
// Transport's context as an extra first argument. That extra argument resolves the call to the
// shared overload, not back to this wrapper.
QString FillPanelFields(const corvane::Controls& controls, corvane::Recordset& rs) {
    return FillPanelFields(TransportContext(), controls, rs);
}
QString GetPanelValues(const corvane::Controls& controls) { return GetPanelValues(TransportContext(), controls); }
void SavePanelFields(const corvane::Controls& controls, corvane::Recordset& rs) {
    SavePanelFields(TransportContext(), controls, rs);
}
void LockPanelFields(const corvane::Controls& controls) { LockPanelFields(TransportContext(), controls); }
void UnlockPanelFields(const corvane::Controls& controls) { UnlockPanelFields(TransportContext(), controls); }

// The argument-free Instance hands Transport's context to the overload that takes one.
frmErrores* frmErrores::Instance() { return Instance(TransportContext()); }

// ---------------------------------------------------------------- combos and picker

void FillcboVehicle(QComboBox* cbo, int16_t viaTransporteId, int16_t subViaTransporteId, int32_t vehicleId) {
    // The three ids are passed through unchanged; the shared filler decides how it uses them.
    FillcboVehicle(TransportContext(), cbo, viaTransporteId, subViaTransporteId, vehicleId);
}
void FillcboChofer(QComboBox* cbo, int32_t contactId) { FillcboChofer(TransportContext(), cbo, contactId); }
void FillcboBusinessEntity(QComboBox* cbo, int32_t businessEntityId) {
    FillcboBusinessEntity(TransportContext(), cbo, businessEntityId);
}
int32_t OpenProduct(int32_t& productId, int32_t moduleId) { return OpenProduct(TransportContext(), productId, moduleId); }
void OpenCatalogo(QWidget* textBox, const QString& groupName, bool showDataOnLoad, const CatalogoWhere& where) {
    OpenCatalogo(TransportContext(), textBox, groupName, showDataOnLoad, where);
}

// ---------------------------------------------------------------- addresses

void ReadAddressDetail(clsDomicilio& address, corvane::Recordset& rs) {
    ReadAddressDetail(TransportContext(), address, rs);
}

// Like the other address wrappers, this one adds only the context; the rows it reads or writes are
// decided in the shared code.
void WriteAddressName(clsDomicilio& address, int32_t AddressDetailID, int32_t BusinessEntityID, int32_t ContactID) {
    WriteAddressName(TransportContext(), address, AddressDetailID, BusinessEntityID, ContactID);
}

int32_t InsertAddressDetailRow(const clsDomicilio& address) { return InsertAddressDetailRow(TransportContext(), address); }
int32_t InsertMainAddressRows(const clsDomicilio& address, int32_t BusinessEntityID, std::optional<int32_t> ContactID) {
    return InsertMainAddressRows(TransportContext(), address, BusinessEntityID, ContactID);
}
int32_t CrearDireccion(clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID) {
    return CrearDireccion(TransportContext(), address, BusinessEntityID, ContactID);
}
bool SetDomicilio(clsDomicilio& address, int32_t CountryID, int32_t AddressDetailID) {
    return SetDomicilio(TransportContext(), address, CountryID, AddressDetailID);
}
// Inside a member, the unqualified call picks the same object's overload that takes a context. The
// context-free member signatures therefore still work for callers that know nothing of contexts.
bool clsDomicilio::Save(int32_t BusinessEntityID, int32_t ContactID) {
    return Save(TransportContext(), BusinessEntityID, ContactID);
}
void clsDomicilio::Write(int32_t BusinessEntityID, int32_t ContactID) {
    Write(TransportContext(), BusinessEntityID, ContactID);
}
bool clsDomicilio::SearchAddressDetailID(int32_t BusinessEntityID, int32_t ContactID) {
    return SearchAddressDetailID(TransportContext(), BusinessEntityID, ContactID);
}
// The collection's Save is forwarded the same way as a single address's.
bool clsDomicilios::Save(int32_t BusinessEntityID, int32_t ContactID) {
    return Save(TransportContext(), BusinessEntityID, ContactID);
}

}  // namespace transport
