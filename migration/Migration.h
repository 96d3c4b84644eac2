#pragma once
// Carries waybills kept as addenda values over to transport documents.
namespace transport {

void MigracionDatosCCPv1();
void MigracionDatosCCPv2();

}  // namespace transport
