#pragma once
// "Contacto": one contact of the host (a driver, for instance): the names, RFC, country,
// driving licence, whether the company employs the contact as a driver (only employees
// are offered as drivers in the waybills) and the contact's main address with the SAT's
// state and municipality codes. "Guardar" checks the RFC and the postal code against the
// SAT's shapes and writes everything in one transaction.
#include "HostRecordWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corvane {

class HostAddressBox;

class frmContacto : public HostRecordWindow {
    Q_OBJECT
public:
    // id 0: a new contact, named by `name` (one text, split into its parts) when given.
    frmContacto(CorvaneLib& engine, int32_t id, const QString& name = QString(), QWidget* parent = nullptr);

    int32_t Id() const { return RecordID(); }

    QLineEdit *txtFirstName, *txtLastNameFather, *txtLastNameMother, *txtRFC, *txtLicencia;
    QComboBox* cboCountry;
    QCheckBox* chkChofer;
    QLineEdit *txtCalle, *txtNumExt, *txtNumInt, *txtColonia, *txtCodigoPostal;
    QComboBox *cboEstado, *cboMunicipio;

private:
    QWidget* buildAddress();
    void read() override;
    // The names, the RFC and the postal code; the RFC is then written as the SAT writes it.
    bool validate() override;
    int32_t write(DataLayer& dl) override;
    void committed() override;
    // The contact's main address, written when it holds anything; its AddressDetailID.
    int32_t saveAddress(DataLayer& dl, int32_t contactId);

    HostAddressBox* address_ = nullptr;
    int32_t addressDetailId_ = 0;
    int32_t writtenAddressDetailId_ = 0;  // by the save under way, kept once committed
};

}  // namespace corvane
