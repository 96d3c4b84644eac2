#pragma once
// The inputs of one postal address (street, numbers, colonia, postal code, and the SAT's
// state and municipality), read from and written to an orgAddressDetail row. The host's
// windows that keep an address (a contact, the two sides of a document) share it.
#include <QGroupBox>
#include <QStringList>

#include "DataLayer.h"

class QComboBox;
class QLineEdit;

namespace corvane {

class HostAddressBox : public QGroupBox {
    Q_OBJECT
public:
    explicit HostAddressBox(const QString& title, QWidget* parent = nullptr);

    // Empties the inputs, then shows the detail row (nothing for 0 or a missing row) and
    // keeps the row's version and what it showed.
    void Read(DataLayer& dl, int32_t addressDetailId);
    // Whether any input holds something.
    bool HasAny() const;
    // The postal code's problem when the country is Mexico and one is typed; empty otherwise.
    QString Problem(int32_t countryId) const;
    // Writes the inputs into the detail row (a new row for 0 or a missing one) in the
    // country given; the row's AddressDetailID. The row read is written only when the user
    // changed what it showed, and then with the version check of every address writer
    // (AddressVersions.h): a refusal is a RuntimeError for the caller's save.
    int32_t Write(DataLayer& dl, int32_t addressDetailId, int32_t countryId);
    // The caller's transaction committed: what Write stored is what the box now holds.
    void Committed();

    QLineEdit *txtCalle, *txtNumExt, *txtNumInt, *txtColonia, *txtCodigoPostal;
    QComboBox *cboEstado, *cboMunicipio;

private:
    void fillMunicipios();
    QStringList values(int32_t countryId) const;

    int32_t readId_ = 0, writtenId_ = 0;  // the row read (or last committed), and the one the save under way wrote
    qint64 version_ = 0, written_ = 0;  // as read (or last committed), and as the save under way wrote it
    QStringList shown_, wrote_;         // the inputs as read, and as the save under way wrote them
};

// Trimmed text, Null when nothing is left.
Variant HostTextOrNull(const QString& text);

}  // namespace corvane
