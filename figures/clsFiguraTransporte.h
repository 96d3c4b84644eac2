#pragma once
// One transport figure of a waybill (operator, owner, lessor, notified party): a
// docTransportFigura row, its address in the host's address rows, and its parts of
// transport. Saving a figure that names no host contact or business entity creates one of
// its name; a figure without a name stays bound to nobody.
#include <memory>

#include "NewBusinessEntity.h"
#include "StoredCollection.h"
#include "clsDomicilio.h"
#include "clsParteTransporte.h"

namespace transport {

class clsFiguraTransporte : public StoredEntity<clsFiguraTransporte> {
public:
    clsFiguraTransporte();

    QString TipoFigura;               // "01" operator, "02" owner, "03" lessor, "04" notified party
    int32_t TipoFiguraID = 0;         // the same type as a number (1 for "01"); not stored
    QString RFCFigura;
    QString NumLicencia;              // the operator's driving licence
    QString NombreFigura;
    QString NumRegIdTribFigura;       // tax registration of a foreign figure
    QString ResidenciaFiscalFigura;   // ISO3 of the fiscal residence
    int32_t BusinessEntityID = 0;     // host business entity; 0 when none
    int32_t ContactID = 0;            // host contact (an operator); 0 when none
    int32_t AddressDetailID = 0;      // host address; 0 when none
    int32_t CountryID = 0;            // held in memory only

    // Each getter makes a new, empty object when none is held; the setters keep the object
    // given, so two figures may share one (a copy made by the reset does).
    std::shared_ptr<clsPartesTransporte> PartesTransporte();
    void SetPartesTransporte(std::shared_ptr<clsPartesTransporte> p) { partes_ = std::move(p); }
    std::shared_ptr<clsPartesTransporte> PartesTransporteDeleted();
    void SetPartesTransporteDeleted(std::shared_ptr<clsPartesTransporte> p) { partesDeleted_ = std::move(p); }
    std::shared_ptr<clsDomicilio> Domicilio();
    void SetDomicilio(std::shared_ptr<clsDomicilio> d) { domicilio_ = std::move(d); }

    // Stores the figure under the document: its host links first (see the class comment),
    // then its row, its parts, and the deletion of its removed parts, all or nothing. A
    // failure shows its box ("Figura.Save", or the address's own), leaves the identifiers
    // and links as they were before the call, and returns false.
    bool Save(int32_t& TransportID);

    static QString Table() { return QStringLiteral("docTransportFigura"); }
    static QString KeyColumn() { return QStringLiteral("TransportFiguraID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("FigurasTransporte.Load"); }
    static QString SaveTitle() { return QStringLiteral("Figura.Save"); }
    static const Fields<clsFiguraTransporte>& FieldList();
    // A removed figure takes its parts with it.
    static std::vector<std::pair<QString, QString>> ChildTables() {
        return {{clsParteTransporte::Table(), clsParteTransporte::ParentColumn()}};
    }

    // Load: the type's number, then the host address and the parts.
    void ReadExtra(corvane::Recordset& rs);
    void LoadChildren();
    // Reads the figure's address row (AddressDetailID) and its owner's name for it.
    void LoadDomicilio();

    // Whether the figure names the party it stands for: only such a figure makes a host
    // contact or company of itself.
    bool NamesItsParty() const { return NamesSomeone(NombreFigura); }

private:
    void saveHostLinks();
    void renameLinkedAddress();
    void insertLinkedAddress();
    void createContact();
    void createBusinessEntity();
    void keepUnbound();

    std::shared_ptr<clsPartesTransporte> partes_;
    std::shared_ptr<clsPartesTransporte> partesDeleted_;
    std::shared_ptr<clsDomicilio> domicilio_;
};

// The host party a figure bound to none makes of itself (its save, the reconciliation of an
// imported waybill): a new orgContact row for an operator, of the figure's name in its parts,
// or a new orgBusinessEntity row for any other figure, of its name and RFC; in the country
// given, stamped with its creation; `foreignTaxNumber` adds the figure's NumRegIdTrib to the
// company. Its new key; 0, and nothing written, for a figure without a name (NamesItsParty): a
// party of no name would list blank in the host's windows, and the figure stays unbound.
int32_t InsertFigureContact(const clsFiguraTransporte& figure, int32_t countryId);
int32_t InsertFigureBusinessEntity(const clsFiguraTransporte& figure, int32_t countryId, bool foreignTaxNumber);

}  // namespace transport
