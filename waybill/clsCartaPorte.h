#pragma once
// One transport document (waybill) in memory: the header of the Carta Porte complement,
// the four transport-mode flags, the related commercial document, and the whole tree of
// locations, goods (with the mode objects) and transport figures.
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "clsErrores.h"
#include "clsFigurasTransporte.h"
#include "clsMercancias.h"
#include "clsUbicacion.h"

namespace transport {

class clsDocument;

class clsCartaPorte : public corvane::Object {
public:
    clsCartaPorte();
    ~clsCartaPorte() override;

    QString Key;
    int32_t TransportID = 0;
    QDateTime Fecha = corvane::Variant::zeroDate();  // zero: none (TransportDate stored empty)
    QString Descripcion;
    QString TranspInternac;     // "Sí" or "No"
    QString EntradaSalidaMerc;  // "Entrada" or "Salida"
    int32_t PaisOrigenDestinoID = 0;
    QString PaisOrigenDestino;  // ISO3 of PaisOrigenDestinoID
    QString ViaEntradaSalida;   // two digits
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    int32_t DocID = 0;
    int32_t DocumentID = 0;
    // The complement the waybill was stamped with, as stored (UTF-8, without the namespace
    // declarations its CFDI makes): what a stamped waybill states, whatever its rows would
    // write now. Load fills it for a waybill whose document has its CFDI; a waybill made from
    // an issued file holds that file's own text of it. Empty for a waybill not stamped.
    QByteArray ComplementoTimbrado;

    // Made on demand; replaced or emptied by assignment.
    std::shared_ptr<clsErrores> Errores();
    void SetErrores(std::shared_ptr<clsErrores> e) { errores_ = std::move(e); }
    std::shared_ptr<clsDocument> Document();
    void SetDocument(std::shared_ptr<clsDocument> d);

    // Total distance to the destinations, "0.00" unless road or rail transport is used.
    QString TotalDistRec() const;

    // The six collections: a getter makes an empty one when none is held.
    std::shared_ptr<clsFigurasTransporte> FigurasTransporte() { return ensure(figuras_); }
    std::shared_ptr<clsFigurasTransporte> FigurasTransporteDeleted() { return ensure(figurasDeleted_); }
    std::shared_ptr<clsMercancias> Mercancias() { return ensure(mercancias_); }
    std::shared_ptr<clsMercancias> MercanciasDeleted() { return ensure(mercanciasDeleted_); }
    std::shared_ptr<clsUbicaciones> Ubicaciones() { return ensure(ubicaciones_); }
    std::shared_ptr<clsUbicaciones> UbicacionesDeleted() { return ensure(ubicacionesDeleted_); }
    void SetFigurasTransporte(std::shared_ptr<clsFigurasTransporte> c) { figuras_ = std::move(c); }
    void SetFigurasTransporteDeleted(std::shared_ptr<clsFigurasTransporte> c) { figurasDeleted_ = std::move(c); }
    void SetMercancias(std::shared_ptr<clsMercancias> c) { mercancias_ = std::move(c); }
    void SetMercanciasDeleted(std::shared_ptr<clsMercancias> c) { mercanciasDeleted_ = std::move(c); }
    void SetUbicaciones(std::shared_ptr<clsUbicaciones> c) { ubicaciones_ = std::move(c); }
    void SetUbicacionesDeleted(std::shared_ptr<clsUbicaciones> c) { ubicacionesDeleted_ = std::move(c); }

    // The addresses the waybill's dialogs edited (the location dialog's, the figure
    // dialog's), each with its owner: a business entity, or a contact (a driver). The next
    // Save writes them, in its transaction and before the locations and figures, each at the
    // version it was read (AddressVersions.h); nothing writes them before: a waybill closed
    // without saving leaves every address as stored.
    struct AddressEdit {
        int32_t owner = 0;
        int32_t contact = 0;
        std::shared_ptr<clsDomicilio> address;
    };
    std::vector<AddressEdit> AddressEdits;
    // The owner's edited addresses, for a dialog to show them again.
    std::vector<std::shared_ptr<clsDomicilio>> AddressEditsOf(int32_t owner, int32_t contact = 0) const;
    // Takes what a dialog gives back as the owner's edited addresses (it showed the earlier
    // ones, so they replace them), and has every location and figure of the owner at one of
    // those addresses show the edit.
    void TakeAddressEdits(int32_t owner, const std::vector<std::shared_ptr<clsDomicilio>>& edits) {
        TakeAddressEdits(owner, 0, edits);
    }
    void TakeAddressEdits(int32_t owner, int32_t contact, const std::vector<std::shared_ptr<clsDomicilio>>& edits);

    // Gives the location the identifier `id`. The quantities carried that named it by the
    // identifier it had, with no catalogue location of their own, name it by its catalogue
    // location from now on, as the editor's quantities do: the complement would otherwise
    // name a location that is not there.
    void RenameUbicacion(clsUbicacion& u, const QString& id);
    // A quantity of the line bound to a catalogue location names it by that location's
    // identifier; a location of the waybill there that no location of its kind answers to by
    // that identifier yet (one a file named) takes it, with its quantities.
    void RenameUbicacionesBoundBy(clsMercancia& line);

    // Fills a fresh object from the stored rows; errors show "CartaPorte.Load".
    void Load(int32_t TransportID);
    // Refuses (a RuntimeError that says so) any write over the stored waybill when its
    // related document is stamped; read under the caller's write lock.
    static void RefuseStamped(int32_t TransportID);
    // Writes the header and the whole tree in one transaction. On any failure the
    // failing step shows its box, nothing of this save stays in the database, the
    // document in memory is put back as it was before the call (every field the save
    // wrote, in every object of the tree), and the result is false.
    bool Save();
    // The document as it stands now: the header and every object of the tree. Calling the
    // result puts each object back in place as it was (editors hold them too). A save that
    // an outer transaction undoes after this document's own save succeeded (another panel
    // of the window refused) leaves identifiers of rows that no longer exist in the tree;
    // the window takes this before its save and calls it when the save is rolled back.
    std::function<void()> KeepForRestore();
    // What a save writes of the goods, as one text: every line's stored fields (its weight
    // detail among them) and its lists (customs documents, guides, quantities carried), and
    // the lines and list items removed. A window compares it with the text of when it read or
    // last saved the waybill: an edit made in the goods dialog that no grid column shows is a
    // change too, to save or to be asked about.
    QString GoodsState();
    // The Carta Porte 2.0 complement; refills Errores. A stamped waybill's is the text it was
    // stamped with (ComplementoTimbrado), with no diagnostics: nothing of it can change.
    QString GetXML(bool IncluirEncabezados = false);
    // The same complement in UTF-8, as it is stored: a large one is never held twice.
    QByteArray GetXMLUtf8(bool IncluirEncabezados = false);
    // What the rows write now, the text of GetXMLUtf8(false) but for a stamped waybill's kept
    // text, for comparing with another: the schema's check, which adds only to the error list,
    // is not run. Empty where GetXMLUtf8 would be.
    QByteArray RowsText();
    // Keeps the complement a full pass of GetXMLUtf8(false) has just written (not empty) for
    // the next Save to store in place of writing it once more. Only for a caller that knows
    // that neither the waybill nor anything that pass read changes before that save but
    // through the save itself (a workbook run's own checks and saves; see
    // frmImportExcelStatus): a stored address the save reads again, a copy or an assignment
    // of the waybill, and the save itself let it go, and the save then writes the complement
    // as always.
    void KeepComplementForSave(QByteArray written);
    void DropKeptComplement() { kept_ = {}; }
    bool HoldsKeptComplement() const { return !kept_.text.isEmpty(); }
    // The complement of the stored waybill as its rows say it now (empty for none): what a print
    // or a window that may only read shows. The text its last save stored is a cache of that
    // save, which an address other records share has made stale once it changed in place.
    static QString XMLOfRows(int32_t TransportID, bool IncluirEncabezados = false);
    static QString ReplaceXMLChars(QString& sValue);
    void AddError(int16_t TipoID, const QString& Descripcion, const QString& Seccion, const QString& Atributo,
                  const QString& Elemento, const QString& Valor);
    // Turns the loaded document into an unsaved copy; errors show "ResetData".
    void ResetData();
    // Whether the address row was suppressed (marked deleted) by its owner.
    static bool AddressSuppressed(int32_t AddressDetailID);
    // Binds a waybill filled from outside data to the host's master data, all or nothing;
    // false, after its box, when it failed (see reconcile/Reconciliation.h).
    bool ReconstituirDatosFaltante();

private:
    // The complement the rows write, checked against the schema or (`checked` false) only
    // written; empty when it cannot be.
    QByteArray writeText(bool IncluirEncabezados, bool checked);
    template <class C>
    static std::shared_ptr<C> ensure(std::shared_ptr<C>& c) {
        if (!c) c = std::make_shared<C>();
        return c;
    }
    void loadHeader(int32_t id);
    void writeHeader();
    bool saveTree();

    // Never copied: a copy of the waybill (an editor's, the state a failed save puts back)
    // may change where this one does not.
    struct KeptComplement {
        QByteArray text;
        KeptComplement() = default;
        KeptComplement(const KeptComplement&) {}
        KeptComplement& operator=(const KeptComplement&) {
            text.clear();
            return *this;
        }
        KeptComplement(KeptComplement&&) = default;
        KeptComplement& operator=(KeptComplement&&) = default;
    };
    KeptComplement kept_;
    std::shared_ptr<clsErrores> errores_;
    std::shared_ptr<clsDocument> document_;
    std::shared_ptr<clsFigurasTransporte> figuras_, figurasDeleted_;
    std::shared_ptr<clsMercancias> mercancias_, mercanciasDeleted_;
    std::shared_ptr<clsUbicaciones> ubicaciones_, ubicacionesDeleted_;
};

// The documents of one import or transfer run, under keys of the caller's.
class clsCartaPortes : public KeyedCollection<clsCartaPorte> {
public:
    Ptr Add(const QString& Key) {
        auto doc = std::make_shared<clsCartaPorte>();
        doc->Key = Key;
        return Append(Key, doc);
    }
};

}  // namespace transport
