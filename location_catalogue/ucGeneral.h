#pragma once
// The location editor (the catalogue window's panel "General", Tag 1): one row of the
// catalogue cEstrava with its name, its sender or receiver (a host business entity),
// the way of transport, for the ways other than road the station, for sea the kind of
// maritime traffic, and its address, one of the named addresses of that entity.
#include <QFrame>
#include <QVariant>
#include <array>

#include "Panel.h"
#include "frmCatalogo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace transport {
class ucDomicilio;
class clsDomicilio;
}

namespace estrava {

class ucGeneral : public transport::Panel {
    Q_OBJECT
public:
    explicit ucGeneral(QWidget* parent = nullptr);

    // Proposes the name of a new location: only the name box changes.
    void SetUbicacionNombre(const QString& name);
    // Proposes the rest of a new location as another window had it typed: its sender or
    // recipient (0: none), its way of transport (0: none) and its address, which becomes
    // the location's own (or, when it is a stored address of that sender, that one with
    // what was typed over it).
    void Propose(int32_t BusinessEntityID, int32_t TipoTransporteID, const transport::clsDomicilio& address);
    // And the station typed there (after the way, whose stations it is of): its SAT code,
    // its type (0: none), its name and the kind of traffic; an empty one changes nothing.
    struct Station {
        QString code;
        int32_t tipo = 0;
        QString nombre, trafico;
    };
    void ProposeStation(const Station& station);

    void LoadData() override;
    // Writes the entity's changed addresses and the catalogue row in one transaction.
    // A failure is shown under "SaveData", nothing stays written and the answer is
    // false; the window keeps naming the record it named before.
    bool SaveData() override;
    // Empties the panel; a loaded panel reloads itself as a new location.
    void ClearData() override;
    bool ValidData() override;
    void UnlockFields() override;
    // The bound inputs, then the station, its type, the traffic, the entity and the address.
    QString cadena() override;
    // The panel's own controls; the address editor's inputs are the editor's.
    corvane::Controls UserControls() override;

    QVariant MarkBeforeSave() override;
    void RestoreAfterFailedSave(const QVariant& mark) override;

    // The business entity chosen as sender or receiver, and the location's address as
    // last loaded or saved.
    int32_t BusinessEntityID() const { return entity_; }
    int32_t AddressDetailID() const { return address_; }

    // The handlers of the panel's controls, as the user's actions run them.
    void TipoFiguraChosen();     // an entry of cboTipoFigura was selected
    void TipoTransporteChosen(); // an entry of cboTipoTransporte was selected
    void TipoFiguraLostFocus();
    void BuscarEmpresa();        // cmdTipoFigura
    void BuscarEstacion();       // cmdNumEstacion
    // Takes the station code typed into "No. Estación" (letter case aside) among the
    // stations of the chosen way: its list text and name are shown and kept. A code the
    // list lacks stays in the box and, when `tell`, is refused with a box naming it.
    bool TakeTypedEstacion(bool tell);
    bool TakeTypedValues() override;
    // Lists the entities (all active named ones for a new location, else the one
    // given) and selects the given one, which then counts as chosen.
    void LoadBusinessEntities(int32_t id);

    QLineEdit* txtName = nullptr;
    QComboBox* cboTipoFigura = nullptr;
    QPushButton* cmdTipoFigura = nullptr;
    QComboBox* cboTipoTransporte = nullptr;
    QLabel* lblNumEstacion = nullptr;
    QLineEdit* txtNumEstacion = nullptr;
    QPushButton* cmdNumEstacion = nullptr;
    QLabel* lblTipoEstacion = nullptr;
    QComboBox* cboTipoEstacion = nullptr;
    QLabel* lblNombreEstacion = nullptr;
    QLineEdit* txtNombreEstacion = nullptr;
    QLabel* lblNavegacionTrafico = nullptr;
    QComboBox* cboNavegacionTrafico = nullptr;
    QLabel* lblDeleted = nullptr;
    transport::ucDomicilio* ucDomicilio = nullptr;
    std::array<QFrame*, 2> picTitle{};

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void SetDomicilioBusinessEntity();
    void ShowHideEstacionControls();
    void clearStation();
    // Shows a station of the list: its list text in "No. Estación" (its code in the Tag)
    // and its name in "Nombre estación".
    void showStation(const QString& code);
    transport::CatalogoWhere stationsOfWay() const;
    // An edited address that other locations of the catalogue also use changes for them
    // too: the user is told so and agrees, or the save stops.
    bool sharedAddressesAgreed();
    // True when the combo's text is the text of its selected entry.
    static bool hasChosenEntry(const QComboBox* combo);
    // The stored identifier of the address the editor shows; a new one is written first.
    int32_t storedAddress(int32_t shown, bool& saved);
    void writeRow();

    int32_t entity_ = 0;
    int32_t address_ = 0;
    bool searchGuard_ = false;
};

}  // namespace estrava
