/*
 * Copies a goods line into a separate working object and back, collection by collection, so the
 * dialog edits new collections instead of the line's own.
 */
#include "MercanciaCopy.h"

namespace transport {

namespace {

template <class C>
std::shared_ptr<C> copyOf(const std::shared_ptr<C>& from) {
    auto to = std::make_shared<C>();
    // Each source item is assigned into the entry that Add returns for the item's Key, so the
    // result has the source's keys in the source's order.
    for (const auto& item : *from) *to->Add(item->Key) = *item;
    return to;
}

}  // namespace

std::shared_ptr<clsMercancia> WorkingCopyOf(const clsMercancia& line) {
    auto work = std::make_shared<clsMercancia>();
    // ID and Key are set here, apart from CopyValuesFrom, so the copy has the line's identity.
    work->ID = line.ID;
    work->Key = line.Key;
    work->CopyValuesFrom(line);
    if (line.DetalleMercancia()) *work->DetalleMercancia() = *line.DetalleMercancia();
    work->SetPedimentos(copyOf(line.Pedimentos()));
    work->SetPedimentosDeleted(copyOf(line.PedimentosDeleted()));
    work->SetGuiasIdentificacion(copyOf(line.GuiasIdentificacion()));
    work->SetGuiasIdentificacionDeleted(copyOf(line.GuiasIdentificacionDeleted()));
    work->SetCantidadesTransporta(copyOf(line.CantidadesTransporta()));
    work->SetCantidadesTransportaDeleted(copyOf(line.CantidadesTransportaDeleted()));
    return work;
}

void PutWorkingCopy(const clsMercancia& work, clsMercancia& line) {
    line.CopyValuesFrom(work);
    // An existing detail object is overwritten in place, so every holder of that object sees the
    // new values. Without one, a new detail is built from the copy's.
    if (line.DetalleMercancia()) *line.DetalleMercancia() = *work.DetalleMercancia();
    else line.SetDetalleMercancia(std::make_shared<clsDetalleMercancia>(*work.DetalleMercancia()));
    line.SetPedimentos(copyOf(work.Pedimentos()));
    line.SetPedimentosDeleted(copyOf(work.PedimentosDeleted()));
    line.SetGuiasIdentificacion(copyOf(work.GuiasIdentificacion()));
    line.SetGuiasIdentificacionDeleted(copyOf(work.GuiasIdentificacionDeleted()));
    line.SetCantidadesTransporta(copyOf(work.CantidadesTransporta()));
    line.SetCantidadesTransportaDeleted(copyOf(work.CantidadesTransportaDeleted()));
}

}  // namespace transport
