#pragma once
// The inputs of one postal address (street, numbers, colonia, postal code, and the SAT's
// state and municipality), read from and written to an orgAddressDetail row. The host's
// windows that keep an address (a contact, the two sides of a document) share it.
#include <QGroupBox>

#include "DataLayer.h"

class QComboBox;
class QLineEdit;

namespace corvane {

class HostAddressBox : public QGroupBox {
    Q_OBJECT
public:
    explicit HostAddressBox(const QString& title, QWidget* parent = nullptr);

    // Empties the inputs, then shows the detail row (nothing for 0 or a missing row).
    void Read(DataLayer& dl, int32_t addressDetailId);
    // Whether any input holds something.
    bool HasAny() const;
    // The postal code's problem when the country is Mexico and one is typed; empty otherwise.
    QString Problem(int32_t countryId) const;
    // Writes the inputs into the detail row (a new row for 0 or a missing one) in the
    // country given; the row's AddressDetailID.
    int32_t Write(DataLayer& dl, int32_t addressDetailId, int32_t countryId) const;

    QLineEdit *txtCalle, *txtNumExt, *txtNumInt, *txtColonia, *txtCodigoPostal;
    QComboBox *cboEstado, *cboMunicipio;

private:
    void fillMunicipios();
};

// Trimmed text, Null when nothing is left.
Variant HostTextOrNull(const QString& text);

}  // namespace corvane
