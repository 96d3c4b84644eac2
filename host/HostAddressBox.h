#pragma once
// The inputs of one postal address (street, numbers, colonia, postal code, and the SAT's
// state, municipality and locality), read from and written to an orgAddressDetail row. The
// host's windows that keep an address (a contact, the two sides of a document) share it.
// Its places come from the postal catalogue the plug-ins' address editor reads, with the
// same codes (AddressPlaces.h): the row says the SAT code of each place chosen, and none
// for a place the catalogue does not code (a colonia typed by hand, say), which the mark
// beside the colonia says.
#include <QGroupBox>
#include <QStringList>

#include "AddressPlaces.h"
#include "DataLayer.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

class HostAddressBox : public QGroupBox {
    Q_OBJECT
public:
    HostAddressBox(DataLayer& dl, const QString& title, QWidget* parent = nullptr);

    // Empties the inputs, then shows the detail row (nothing for 0 or a missing row) and
    // keeps the row's version and what it showed.
    void Read(DataLayer& dl, int32_t addressDetailId);
    // Whether any input holds something.
    bool HasAny() const;
    // The postal code's problem when the country is Mexico and one is typed; empty otherwise.
    QString Problem(int32_t countryId) const;
    // The country the address is in (Mexico until told otherwise): its states are offered,
    // and only a Mexican colonia is written as its code, and only it is marked.
    void SetCountryID(int32_t countryId);
    int32_t CountryID() const { return countryId_; }
    // Writes the inputs into the detail row (a new row for 0 or a missing one) in the
    // country given; the row's AddressDetailID. The row read is written only when the user
    // changed what it showed, and then in place, with the version check of every address
    // writer (AddressVersions.h): everything not stamped that names the row follows; a
    // refusal is a RuntimeError for the caller's save. A place the
    // user left as shown keeps its stored name and code; one chosen anew is written with the
    // code of the catalogue's entry, and a colonia (or the postal code or state it lies in)
    // changed is coded anew from the catalogue, or left without a code (CodedPlaces).
    int32_t Write(DataLayer& dl, int32_t addressDetailId, int32_t countryId);
    // The caller's transaction committed: what Write stored is what the box now holds.
    void Committed();

    QLineEdit *txtCalle, *txtNumExt, *txtNumInt, *txtColonia, *txtCodigoPostal;
    // The colonia is typed, or chosen where the catalogue lists colonias (txtColonia is its
    // text box).
    QComboBox *cboColonia, *cboEstado, *cboMunicipio, *cboLocalidad;
    // Beside the colonia: its SAT code, or that it has none.
    QLabel* lblColoniaCodigo;

private:
    void fillEstados();
    void fillPlacesOfState();
    void postalCodeEdited();
    void showColoniaCode();
    // The places the inputs name now, over the stored ones for each the user left as shown.
    AddressPlaces chosenPlaces(const AddressPlaces& stored) const;
    QStringList values(int32_t countryId) const;
    // The inputs as Write would store them.
    QStringList toWrite(int32_t countryId) const;

    DataLayer& dl_;
    bool postal_ = false;  // the catalogue lists postal codes and colonias
    int32_t countryId_ = 412;
    AddressPlaces read_, wrotePlaces_;  // the row's places as read (or last committed), and as the save under way wrote them
    int32_t readId_ = 0, writtenId_ = 0;  // the row read (or last committed), and the one the save under way wrote
    qint64 version_ = 0, written_ = 0;  // as read (or last committed), and as the save under way wrote it
    QStringList shown_, wrote_;         // the inputs as read, and as the save under way wrote them
};

// Trimmed text, Null when nothing is left.
Variant HostTextOrNull(const QString& text);

}  // namespace corvane
