// One record row as the mappers read it: its cells converted to what their fields take,
// the cells that name the place of a failure, the fields a waybill has once, the merged
// ranges that say one value once, and the waybill the row feeds.
#include <algorithm>
#include <cmath>

#include "BoxService.h"
#include "ExcelMappers.h"
#include "ExcelValues.h"
#include "ExcelWorkbook.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "SatFields.h"
#include "SatSchema.h"
#include "clsCartaPorte.h"

namespace transport::excel {

namespace {

using corvane::Variant;

// A cell's reason ("La celda A4 contiene ...") continuing a sentence.
QString lowerFirst(QString reason) {
    // An empty reason is returned unchanged, so the first character is only touched when there is
    // one: "La celda A4 contiene un error" becomes "la celda A4 contiene un error" after a colon.
    if (!reason.isEmpty()) reason[0] = reason[0].toLower();
    return reason;
}


// Where the SAT takes each number the workbook gives: the element's path and attribute, so
// that a cell is read as the SAT's schema reads that attribute (and the CFDI import reads
// it), not by a rule of its own.
struct SatPlace {
    // Which schema holds the attribute: the CFDI itself for the invoice's concept, the complement
    // for everything else.
    SatSchema::Document document;
    // The element names from the document's root down to the element that holds the attribute,
    // handed to SatSchema as views.
    QStringList path;
    QString attribute;
};
// Asked for every number of every row: made once.
const QHash<QString, SatPlace>& satPlaces() {
    // A function-local static built by a lambda is initialised once, on the first call; every
    // later call returns the same table.
    static const QHash<QString, SatPlace> places = [] {
        using D = SatSchema::Document;
        // The element paths the entries share; only the concept starts at "Comprobante", the
        // others at "CartaPorte".
        const QStringList concepto{"Comprobante", "Conceptos", "Concepto"}, ubicacion{"CartaPorte", "Ubicaciones", "Ubicacion"},
            mercancia{"CartaPorte", "Mercancias", "Mercancia"},
            detalle{"CartaPorte", "Mercancias", "Mercancia", "DetalleMercancia"},
            seguros{"CartaPorte", "Mercancias", "Autotransporte", "Seguros"},
            maritimo{"CartaPorte", "Mercancias", "TransporteMaritimo"};
        // Keyed by FieldKey, the same key a FieldInfo carries; a field absent here feeds no SAT
        // number, and SatDeclarations and SatAttribute give it empty values.
        return QHash<QString, SatPlace>{
            {FieldKey("Documento", "Factura", "Cantidad"), {D::Cfdi, concepto, "Cantidad"}},
            {FieldKey("Documento", "Factura", "P. Unitario"), {D::Cfdi, concepto, "ValorUnitario"}},
            {FieldKey("Ubicaciones", "Domicilio Destino", "Distancia Recorrida"), {D::Complement, ubicacion, "DistanciaRecorrida"}},
            {FieldKey("Mercancias", "Mercancia", "Cantidad"), {D::Complement, mercancia, "Cantidad"}},
            {FieldKey("Mercancias", "Mercancia", "PesoEnKg"), {D::Complement, mercancia, "PesoEnKg"}},
            {FieldKey("Mercancias", "Mercancia", "ValorMercancia"), {D::Complement, mercancia, "ValorMercancia"}},
            {FieldKey("Mercancias", "Mercancia", "PesoBruto"), {D::Complement, detalle, "PesoBruto"}},
            {FieldKey("Mercancias", "Mercancia", "PesoNeto"), {D::Complement, detalle, "PesoNeto"}},
            {FieldKey("Mercancias", "Mercancia", "NumPiezas"), {D::Complement, detalle, "NumPiezas"}},
            {FieldKey("Autotransporte", "Seguros", "PrimaSeguro"), {D::Complement, seguros, "PrimaSeguro"}},
            {FieldKey("TransporteMaritimo", "General", "UnidadesDeArqBruto"), {D::Complement, maritimo, "UnidadesDeArqBruto"}},
            {FieldKey("TransporteMaritimo", "General", "Eslora"), {D::Complement, maritimo, "Eslora"}},
            {FieldKey("TransporteMaritimo", "General", "Manga"), {D::Complement, maritimo, "Manga"}},
            {FieldKey("TransporteMaritimo", "General", "Calado"), {D::Complement, maritimo, "Calado"}},
            {FieldKey("TransporteMaritimo", "General", "AnioEmbarcacion"), {D::Complement, maritimo, "AnioEmbarcacion"}},
        };
    }();
    return places;
}

// Where the SAT takes each text the workbook gives to the complement: a cell is held to its
// attribute's type (length, pattern, catalogue) by the check the window's boxes read by.
// The words of a list of the schema's own ("Altura", "Sí") are read by their list, as the
// window's lists take them.
struct SatTextPlace {
    // A slash-separated path; schemaWords splits it at '/', SatRuleOf takes it whole.
    const char* path;  // below the document's root
    const char* attribute;
    // Only the series and folio replace this default with the CFDI.
    corvane::SatDocument document = corvane::SatDocument::Complement;
};
const QHash<QString, SatTextPlace>& satTextPlaces() {
    static const QHash<QString, SatTextPlace> places = [] {
        QHash<QString, SatTextPlace> out;
        // The document's series and folio are the CFDI's own.
        for (const char* a : {"Serie", "Folio"})
            out.insert(FieldKey("Documento", "General", a), {"Comprobante", a, corvane::SatDocument::Cfdi});
        const char* ubicacion = "CartaPorte/Ubicaciones/Ubicacion";
        for (const char* tipo : {"Origen", "Destino"}) {
            // The two passes are told apart by their first letter: "Origen" gives the sender's
            // fields, "Destino" the recipient's.
            const bool origen = tipo[0] == 'O';
            // The template's group names, e.g. "Ubicacion Origen" and "Domicilio Destino".
            const QString u = QStringLiteral("Ubicacion ") + QLatin1String(tipo);
            const QString d = QStringLiteral("Domicilio ") + QLatin1String(tipo);
            // The sender's and the recipient's name columns both feed the one attribute
            // NombreRemitenteDestinatario, so they are held to the same rule.
            out.insert(FieldKey("Ubicaciones", u, origen ? "Nombre Remitente" : "Nombre Destinatario"),
                       {ubicacion, "NombreRemitenteDestinatario"});
            out.insert(FieldKey("Ubicaciones", u, origen ? "RFC Remitente" : "RFC Destinatario"),
                       {ubicacion, "RFCRemitenteDestinatario"});
            out.insert(FieldKey("Ubicaciones", u, "NavegacionTrafico"), {ubicacion, "NavegacionTrafico"});
            for (const char* a : {"Calle", "NumeroExterior", "NumeroInterior", "Colonia", "Localidad", "Referencia",
                                  "Municipio", "Estado", "Pais"})
                out.insert(FieldKey("Ubicaciones", d, a), {"CartaPorte/Ubicaciones/Ubicacion/Domicilio", a});
            // The template's "CP" column feeds the attribute CodigoPostal.
            out.insert(FieldKey("Ubicaciones", d, "CP"), {"CartaPorte/Ubicaciones/Ubicacion/Domicilio", "CodigoPostal"});
        }
        // The group here is "*", so the field name "UnidadPeso" remains the box's name in
        // refusals.
        out.insert(FieldKey("Mercancias", "*", "UnidadPeso"), {"CartaPorte/Mercancias", "UnidadPeso"});
        const char* mercancia = "CartaPorte/Mercancias/Mercancia";
        for (const char* a : {"Descripcion", "Unidad", "BienesTransp", "ClaveUnidad", "CveMaterialPeligroso", "Embalaje",
                              "DescripEmbalaje", "Dimensiones", "Moneda", "FraccionArancelaria", "UUIDComercioExt"})
            out.insert(FieldKey("Mercancias", "Mercancia", a), {mercancia, a});
        // This unit belongs to DetalleMercancia, one element below Mercancia, unlike the line's
        // other attributes.
        out.insert(FieldKey("Mercancias", "Mercancia", "UnidadPesoMerc"),
                   {"CartaPorte/Mercancias/Mercancia/DetalleMercancia", "UnidadPesoMerc"});
        // A field named "*": ExcelRun::Field names its box by the group, "Pedimentos", and every
        // pedimento cell is held to the one attribute Pedimento.
        out.insert(FieldKey("Mercancias", "Pedimentos", "*"), {"CartaPorte/Mercancias/Mercancia/Pedimentos", "Pedimento"});
        const char* auto_ = "CartaPorte/Mercancias/Autotransporte";
        out.insert(FieldKey("Autotransporte", "General", "PermSCT"), {auto_, "PermSCT"});
        out.insert(FieldKey("Autotransporte", "General", "NumPermisoSCT"), {auto_, "NumPermisoSCT"});
        for (const char* a : {"ConfigVehicular", "PlacaVM", "AnioModeloVM"})
            out.insert(FieldKey("Autotransporte", "IdentificacionVehicular", a),
                       {"CartaPorte/Mercancias/Autotransporte/IdentificacionVehicular", a});
        for (const char* a : {"AseguraRespCivil", "PolizaRespCivil", "AseguraMedAmbiente", "PolizaMedAmbiente",
                              "AseguraCarga", "PolizaCarga"})
            out.insert(FieldKey("Autotransporte", "Seguros", a), {"CartaPorte/Mercancias/Autotransporte/Seguros", a});
        // Both trailer groups feed the same Remolque element, so "Remolque 1" and "Remolque 2"
        // share each attribute's rule.
        for (const char* r : {"Remolque 1", "Remolque 2"})
            for (const char* a : {"SubTipoRem", "Placa"})
                out.insert(FieldKey("Autotransporte", r, a), {"CartaPorte/Mercancias/Autotransporte/Remolques/Remolque", a});
        for (const char* a : {"PermSCT", "NumPermisoSCT", "NombreAseg", "NumPolizaSeguro", "TipoEmbarcacion", "Matricula",
                              "NumeroOMI", "NacionalidadEmbarc", "NombreEmbarc", "TipoCarga", "NumCertITC", "LineaNaviera",
                              "NombreAgenteNaviero", "NumAutorizacionNaviero", "NumViaje", "NumConocEmbarc"})
            out.insert(FieldKey("TransporteMaritimo", "General", a), {"CartaPorte/Mercancias/TransporteMaritimo", a});
        for (const char* a : {"MatriculaContenedor", "TipoContenedor", "NumPrecinto"})
            out.insert(FieldKey("TransporteMaritimo", "Contenedores", a),
                       {"CartaPorte/Mercancias/TransporteMaritimo/Contenedor", a});
        const char* figura = "CartaPorte/FiguraTransporte/TiposFigura";
        for (const char* a : {"TipoFigura", "NombreFigura", "NumLicencia", "RFCFigura"})
            out.insert(FieldKey("FiguraTransporte", "TiposFigura", a), {figura, a});
        out.insert(FieldKey("FiguraTransporte", "PartesTransporte", "ParteTransporte"),
                   {"CartaPorte/FiguraTransporte/TiposFigura/PartesTransporte", "ParteTransporte"});
        // The figure's address mirrors a location's: the same nine attributes plus CP as
        // CodigoPostal, but under TiposFigura/Domicilio.
        for (const char* a : {"Calle", "NumeroExterior", "NumeroInterior", "Colonia", "Localidad", "Referencia",
                              "Municipio", "Estado", "Pais"})
            out.insert(FieldKey("FiguraTransporte", "Domicilio", a), {"CartaPorte/FiguraTransporte/TiposFigura/Domicilio", a});
        out.insert(FieldKey("FiguraTransporte", "Domicilio", "CP"),
                   {"CartaPorte/FiguraTransporte/TiposFigura/Domicilio", "CodigoPostal"});
        return out;
    }();
    return places;
}

}  // namespace

// The keys come out in QHash's order, which is unspecified; a caller that needs an order must sort
// them.
QStringList SatNumberFields() { return satPlaces().keys(); }

QStringList SatTextFields() { return satTextPlaces().keys(); }

corvane::SatFieldRule SatTextRule(const QString& key) {
    const auto it = satTextPlaces().constFind(key);
    // A key with no text place gets a default-constructed rule.
    if (it == satTextPlaces().cend()) return {};
    // Path and attribute are stored as Latin-1 literals and converted on each call;
    // ExcelRun::Field calls this once per field and keeps the result.
    return corvane::SatRuleOf(it->document, QString::fromLatin1(it->path), QString::fromLatin1(it->attribute));
}

namespace {

// The words of a list the schema writes itself for the field's attribute (NavegacionTrafico:
// "Altura", "Cabotaje"); empty for a catalogue of codes or a free text.
QStringList schemaWords(const QString& key, const corvane::SatFieldRule& rule) {
    const auto it = satTextPlaces().constFind(key);
    // Only a catalogue that is not of codes yields words; a free text, a code catalogue or an
    // unknown key gives an empty list.
    if (it == satTextPlaces().cend() || !rule.inCatalogue || rule.codes) return {};
    const QStringList parts = QString::fromLatin1(it->path).split(QLatin1Char('/'));
    // The views point into `parts`, which must outlive `path`; both are locals used only within
    // this call.
    const QList<QStringView> path(parts.cbegin(), parts.cend());
    // The place records the corvane document type while SatSchema takes its own enum, so the two
    // values are mapped one to one.
    const auto document =
        it->document == corvane::SatDocument::Cfdi ? SatSchema::Document::Cfdi : SatSchema::Document::Complement;
    // The words are the values of the attribute's bounds as the schema declares them, e.g.
    // NavegacionTrafico's "Altura" and "Cabotaje".
    return SatSchema::Instance().Attributes(document, path).Rule(QString::fromLatin1(it->attribute)).bounds.values;
}

}  // namespace

SatAttributes SatDeclarations(const QString& key) {
    const auto it = satPlaces().constFind(key);
    // A field that feeds no SAT number gets empty declarations.
    if (it == satPlaces().cend()) return SatAttributes();
    // These views point into the static table's path, which lives for the whole program.
    const QList<QStringView> path(it->path.cbegin(), it->path.cend());
    return SatSchema::Instance().Attributes(it->document, path);
}

// value() gives a default SatPlace for an unknown key, so the attribute is then empty.
QString SatAttribute(const QString& key) { return satPlaces().value(key).attribute; }

namespace {

}  // namespace

// Built on the first request and then served from fields_, which is mutable so a const run can
// fill it; later calls for the same key return the same object.
const FieldInfo& ExcelRun::Field(const QString& key) const {
    const auto found = fields_.constFind(key);
    if (found != fields_.cend()) return **found;
    auto f = std::make_shared<FieldInfo>();
    f->key = key;
    // 0 when the run's header has no column for the key; Filled then reports the field empty.
    f->column = map.Column(key);
    // The field's name as the template writes it names the box in a refusal.
    const QString box = key.section(QLatin1Char('|'), 2, 2);
    // The key's third part is the field; for "Mercancias|Pedimentos|*" it is "*", so the box takes
    // the group "Pedimentos" instead.
    f->box = box == QLatin1String("*") ? key.section(QLatin1Char('|'), 1, 1) : box;
    f->satText = satTextPlaces().contains(key);
    // Only text fields of the complement or CFDI get a rule and a list of words; other fields keep
    // a default rule and no words.
    if (f->satText) {
        f->rule = SatTextRule(key);
        f->words = schemaWords(key, f->rule);
    }
    f->keyType = KeyTypeOf(key);
    f->declared = SatDeclarations(key);
    f->attribute = SatAttribute(key);
    // insert returns an iterator to the stored shared_ptr; the object it points to does not move
    // when the hash grows, so references handed out earlier stay valid.
    return **fields_.insert(key, std::move(f));
}

std::vector<const FieldInfo*>& ExcelRun::TableFields(const void* table, const QString& section, const QString& group,
                                                     bool destino) {
    // operator[] makes an empty vector on the first request for a table, section, group and
    // destination flag; std::map keeps it in place, so the caller fills it through this reference
    // and finds it filled on every later record.
    return tables_[{table, section, group, destino}];
}

const QString& ExcelRun::Text(const FieldInfo& f) const {
    // Read first so that an error value throws before anything else is looked at.
    const QString& text = numberText(f);
    const CellValue& cell = record.CellAt(f.column);
    // A text cell, or a number cell whose format neither added nor lost anything, gives its raw
    // text.
    if (!cell.number || (cell.shown.isEmpty() && !cell.inexact && cell.unshown.isEmpty())) return text;
    // A number in a column of text is the text its format shows, digit for digit.
    if (cell.inexact)
        throw CellFailure{Where(f.column) +
                          QStringLiteral(": el número %1 tiene más cifras de las que un número de Excel guarda "
                                         "exactamente; escríbalo como texto (con un apóstrofo delante) para que se lea "
                                         "cifra por cifra.")
                              .arg(text)};
    if (!cell.unshown.isEmpty()) {
        // A number under a date or time format reads as the date or the time it is.
        double number = 0;
        // The message calls the value a number when the raw text parses as one, a date when it
        // holds a '/', and a time otherwise.
        const QString what = corvane::ParseNumber(text, &number) ? QStringLiteral("el número")
                             : text.contains(QLatin1Char('/'))     ? QStringLiteral("la fecha")
                                                                   : QStringLiteral("el tiempo");
        throw CellFailure{Where(f.column) +
                          QStringLiteral(": %1 %2 no se lee como lo muestra la hoja: %3. Escríbalo como texto "
                                         "(con un apóstrofo delante) o dele otro formato a la celda.")
                              .arg(what, text, cell.unshown)};
    }
    // The returned reference is the cell's shown text, valid while the record holds this row.
    return cell.shown;
}

const QString& ExcelRun::numberText(const FieldInfo& f) const {
    // An error value wins over any text the cell has.
    const QString& error = record.ErrorAt(f.column);
    // The reason follows a colon with its first letter lowered and a full stop added.
    if (!error.isEmpty()) throw CellFailure{Where(f.column) + QStringLiteral(": ") + lowerFirst(error) + QLatin1Char('.')};
    // The raw text, before any format; Number, Whole and DateValue read this rather than the shown
    // text.
    return record.TextAt(f.column);
}

QString ExcelRun::Value(const FieldInfo& f, Conv conv, const char* message) const {
    const QString& text = Text(f);
    // A code written as a number gets its leading zeros, but is never rounded: "7600.6"
    // rounded and padded would be another postal code, also where a format shows it whole.
    double number = 0;
    // Text, RFC and Sí/No are never codes, and an empty cell has no decimals; the raw value is
    // tested, not the shown text, so 7600.6 shown as "7601" still fails.
    if (conv != Conv::Text && conv != Conv::Rfc && conv != Conv::SiNo && !text.isEmpty() &&
        corvane::ParseNumber(numberText(f), &number) && number != std::trunc(number))
        Fail(f, numberText(f), QStringLiteral("no es un código: es un número con decimales"));
    // The converted text is then held to the field's SAT rule; a refusal throws a CellFailure
    // naming this cell.
    return HoldToSat(f, converted(f, text, conv, message));
}

QString ExcelRun::converted(const FieldInfo& f, const QString& text, Conv conv, const char* /*message*/) const {
    switch (conv) {
        // One rule with the boxes where a clerk types them (InputRules.h).
        case Conv::Rfc: return corvane::SatRfc(text);
        // The key is first written as the catalogue writes it, then padded: "14" in a field whose
        // key is three digits wide gives "014".
        case Conv::Key: return WithZeros(f.keyType, corvane::SatKey(text));
        // An address place's text of digits is a key only in a Mexican address: its zeros
        // come back where its country is known (placeKeys).
        case Conv::Code: return text;
        case Conv::SiNo: {
            // An empty cell stays empty rather than failing, so an optional Sí/No can be left
            // blank.
            if (text.isEmpty()) return text;
            const QString siNo = corvane::SatSiNo(text);
            // SatSiNo gives an empty text for anything it does not recognise, which fails the
            // waybill naming the cell.
            if (siNo.isEmpty()) Fail(f, text, QStringLiteral("no es 'Sí' ni 'No'"));
            return siNo;
        }
        // Text, Number, Whole and PostalCode all come here and only get back the zeros of a key of
        // digits.
        default: return WithZeros(f.keyType, text);
    }
}

QString ExcelRun::HoldToSat(const QString& key, const QString& value, const QString& as) const {
    // An empty `as` means the cell's own field supplies the rule.
    return HoldToSat(Field(key), value, as.isEmpty() ? nullptr : &Field(as));
}

QString ExcelRun::HoldToSat(const FieldInfo& f, const QString& value, const FieldInfo* as) const {
    // The rule comes from `as` when given, but the refusal still names the cell and box of `f`,
    // the cell the text was read from.
    const FieldInfo& place = as ? *as : f;
    // An empty text, or one of a field with no SAT text place, is not checked.
    if (value.isEmpty() || !place.satText) return value;
    // A raw text the rule already took returns its stored form unchecked; the cache sits on
    // `place`, so texts fed to one attribute through `as` share it.
    if (const auto known = place.accepted.constFind(value); known != place.accepted.cend()) return *known;
    QString form = corvane::SatText(value, place.rule);
    // A word of the schema's own list in another case is that word ("cabotaje" is Cabotaje).
    for (const QString& word : place.words)
        if (word.compare(form, Qt::CaseInsensitive) == 0) form = word;
    // The fault is empty when the form passes; otherwise it names the box `f.box`.
    const QString fault = corvane::SatTextFault(form, f.box, place.rule);
    if (!fault.isEmpty()) throw CellFailure{Where(f.column) + QStringLiteral(": ") + fault};
    // Only accepted texts are cached, keyed by the raw value: "cabotaje" and "Cabotaje" are two
    // entries with the form "Cabotaje", and a refused text is checked again on each row.
    place.accepted.insert(value, form);
    return form;
}

QString ExcelRun::Where(int column) const {
    // Sheet name, record row, column letter and the header's text for that column, in that order.
    return QStringLiteral("Hoja '%1', fila %2, columna %3 %4")
        .arg(sheet)
        .arg(record.Row())
        .arg(ColumnName(column), map.headers.value(column));
}

void ExcelRun::Fail(const QString& key, const QString& text, const QString& what) const {
    // Looks the column up through the header map rather than Field's cache; the message quotes the
    // text, appends `what` and ends with a full stop.
    throw CellFailure{Where(map.Column(key)) + QStringLiteral(": el texto '%1' %2.").arg(text, what)};
}

void ExcelRun::Fail(const FieldInfo& f, const QString& text, const QString& what) const {
    throw CellFailure{Where(f.column) + QStringLiteral(": el texto '%1' %2.").arg(text, what)};
}

double ExcelRun::Number(const FieldInfo& f) const {
    // The raw value, so a format's rounding never changes the number read.
    const QString& text = numberText(f);
    double d = 0;
    // An empty text leaves d at 0 without failing; a text with a comma gets the hint that the
    // comma only separates thousands.
    if (!text.isEmpty() && !ReadNumberText(text, &d))
        Fail(f, text,
             text.contains(QLatin1Char(',')) ? QStringLiteral("no es un número: la coma solo separa miles (1,250.5); "
                                                              "escriba los decimales con punto")
                                             : QStringLiteral("no es un número"));
    // Never rounded to what the SAT takes, nor to what a double holds: the value is the
    // cell's, or the waybill is refused naming it.
    const QString fault = f.declared.NumberFault(
        f.attribute, text.contains(QLatin1Char(',')) ? QString(text).remove(QLatin1Char(',')) : text);
    // Thousands commas are removed before the attribute's check, so "1,250.5" is checked as
    // "1250.5"; a fault fails the waybill quoting the cell's own text.
    if (!fault.isEmpty()) Fail(f, text, fault);
    return d;
}

int32_t ExcelRun::Whole(const FieldInfo& f) const {
    // Number's checks run first, so an empty cell gives 0 and an unreadable one fails before the
    // whole-number test.
    const double d = Number(f);
    // Never rounded: 2.5 pieces are no count of pieces.
    if (d != std::trunc(d)) Fail(f, numberText(f), QStringLiteral("no es un número entero"));
    // A RuntimeError from the conversion to a 32-bit integer becomes a failure naming the cell;
    // Fail never returns, so nothing follows the catch.
    try {
        return Variant(d).toLong();
    } catch (const corvane::RuntimeError&) {
        Fail(f, numberText(f), QStringLiteral("no cabe en un número entero"));
    }
}

bool ExcelRun::Fills(const FieldInfo& f, Conv conv, QString* value) {
    // The text is converted and held to its SAT rule first, so a bad cell fails even when the
    // waybill already has the value.
    const QString text = Value(f, conv);
    // The caller gets the converted text even when it is empty or repeats the earlier value.
    if (value) *value = text;
    // An empty cell neither fills nor erases: given keeps what an earlier row said.
    if (text.isEmpty()) return false;
    const auto it = given.constFind(f.key);
    if (it == given.constEnd()) {
        // The first row to give the field records its text and row; ChooseWaybill clears given
        // when a waybill opens, so this holds per waybill.
        given.insert(f.key, {text, record.Row()});
        return true;
    }
    double a = 0, b = 0;
    // The same text, or two texts that read as the same number ("2.50" after "2.5"), change
    // nothing.
    if (it->first == text || (ReadNumberText(it->first, &a) && ReadNumberText(text, &b) && a == b)) return false;
    // Any other text fails naming this cell and the earlier row: "XYZ" on row 6 against "ABC" from
    // row 5 quotes both and row 5.
    throw CellFailure{Where(f.column) +
                      QStringLiteral(": el texto '%1' contradice '%2', que la fila %3 dio al mismo documento. Deje la "
                                     "celda vacía o escriba el mismo valor.")
                          .arg(text, it->first)
                          .arg(it->second)};
}

bool ExcelRun::Filled(const FieldInfo& f) const {
    // A field the header lacks (column 0) is never filled; an error value counts as filled even
    // without text.
    return f.column && (!record.TextAt(f.column).isEmpty() || !record.ErrorAt(f.column).isEmpty());
}

int ExcelRun::FirstFilled(const QStringList& groups, const QStringList& besides) const {
    // The columns of those groups' fields, leftmost first, are the same for every record.
    const QString asked = groups.join(QLatin1Char('\n')) + QLatin1Char('\t') + besides.join(QLatin1Char('\n'));
    auto columns = groupColumns_.constFind(asked);
    if (columns == groupColumns_.cend()) {
        QList<int> found;
        // Every mapped field whose key starts with one of the prefixes, except the exact keys in
        // `besides`; a prefix without its closing '|' would also match longer group names
        // beginning with it.
        for (auto it = map.columns.cbegin(); it != map.columns.cend(); ++it) {
            if (besides.contains(it.key())) continue;
            for (const QString& group : groups)
                if (it.key().startsWith(group)) {
                    found << it.value();
                    break;
                }
        }
        // Sorted by column number so the scan below finds the leftmost filled cell.
        std::sort(found.begin(), found.end());
        columns = groupColumns_.insert(asked, found);
    }
    // The scan runs on every record; a cell counts when it holds a text or an error value.
    for (int c : *columns)
        if (!record.TextAt(c).isEmpty() || !record.ErrorAt(c).isEmpty()) return c;
    return 0;
}

void ExcelRun::Unopened(const QStringList& groups, const QString& why, const QStringList& besides) const {
    const int c = FirstFilled(groups, besides);
    // Nothing in those groups: no data would be lost.
    if (!c) return;
    // An error value is reported as its own reason, before the text.
    if (!record.Error(c).isEmpty()) throw CellFailure{Where(c) + QStringLiteral(": ") + lowerFirst(record.Error(c)) + '.'};
    // Otherwise the cell's text is quoted together with `why`, what the row lacks.
    throw CellFailure{Where(c) + QStringLiteral(": el texto '%1' no se importa: %2. Escriba lo que falta, o deje vacía "
                                                "la celda.")
                                     .arg(record.Column(c), why)};
}

void ExcelRun::CheckMerged() {
    // Column A and the recognised fields are read; a column the import does not know is not.
    const auto read = [this](int c) {
        // Column A, plus every column the header maps to a field; merges in any other column are
        // ignored.
        return c == 1 || std::find(map.columns.cbegin(), map.columns.cend(), c) != map.columns.cend();
    };
    for (int c = 1; c <= map.lastColumn; ++c) {
        // The range holding the record's cell in column c, or null when that cell is not merged.
        const MergedRange* m = record.Merged(c);
        if (!m || !read(c)) continue;
        const QString range = m->Name();
        // A range is counted only up to the template's last column: G7:H7 inside the template
        // gives to 8 > 7 and fails, while a merge from the last column outward does not.
        const int to = std::min(m->lastColumn, map.lastColumn);
        if (to > m->firstColumn)
            throw CellFailure{Where(c) + QStringLiteral(": las celdas combinadas %1 muestran un solo valor sobre las "
                                                        "columnas %2 a %3 de la plantilla, que son campos distintos; no "
                                                        "se sabe de cuál es. Separe las celdas en Excel y escriba cada "
                                                        "valor en su columna.")
                                             .arg(range, ColumnName(m->firstColumn), ColumnName(to))};
        // Rows 1 to 3 are the header, so a range starting there joins the header to this record.
        if (m->firstRow <= 3)
            throw CellFailure{Where(c) + QStringLiteral(": las celdas combinadas %1 unen el encabezado de la plantilla "
                                                        "(filas 1 a 3) con los registros; la celda mostraría un nombre de "
                                                        "campo como su valor. Separe las celdas en Excel.")
                                             .arg(range)};
        // A single-row range has nothing more to check, and column A merged down a waybill's rows
        // gives its ID once, as intended.
        if (m->lastRow == m->firstRow || c == 1) continue;
        const auto it = mergedTaken.constFind(m);
        // The same range seen again on a row of the same waybill fails naming both rows; current
        // must not be null, as its Key is read here.
        if (it != mergedTaken.cend() && it->first == current->Key)
            throw CellFailure{Where(c) + QStringLiteral(": las celdas combinadas %1 muestran un solo valor en las filas "
                                                        "%2 y %3 del mismo documento; no se sabe si es de una de ellas o "
                                                        "de cada una. Separe las celdas en Excel y escriba el valor en "
                                                        "cada fila que lo lleve.")
                                             .arg(range)
                                             .arg(it->second)
                                             .arg(record.Row())};
        // Keeps the latest waybill and row: with D5:D7 over row 5 of ID1 and rows 6 and 7 of ID2,
        // row 6 replaces row 5's entry and row 7 then fails.
        mergedTaken.insert(m, {current->Key, record.Row()});
    }
}

QStringList CommaList(const QString& text) {
    QStringList items;
    QString rest = text;
    // An empty text gives an empty list.
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            // The piece after the last comma is kept even if it trims to empty: a text of spaces
            // gives one empty item.
            items << rest.trimmed();
            break;
        }
        // The piece before a comma is kept even when empty, so ",A" gives "" and "A".
        items << rest.left(comma).trimmed();
        // The rest is trimmed, so a final comma followed only by spaces leaves it empty and ends
        // the loop: "A, " gives just "A".
        rest = rest.mid(comma + 1).trimmed();
    }
    return items;
}

void ChooseWaybill(ExcelRun& run) {
    // Without a readable ID the record belongs to no known waybill: the read ends here.
    const QString idText = run.record.Column(1);
    // An empty ID cell leaves id at 0, which the non-positive branch below takes.
    double id = 0;
    // These failures are RuntimeErrors, not CellFailures: they end the whole read rather than
    // refusing one waybill.
    if (!run.record.Error(1).isEmpty())
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": no se puede leer el ID del documento: ") +
                                        lowerFirst(run.record.Error(1)) + QLatin1Char('.'));
    if (!idText.isEmpty() && !ReadNumberText(idText, &id))
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": el ID '%1' no es un número de documento.").arg(idText));
    // Rounding would merge 1.5 and 2 into one waybill.
    if (id != std::trunc(id))
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": el ID '%1' no es un número entero de documento.").arg(idText));
    // Makes the collection on first use, adds the waybill under its key and makes it current;
    // clearing given restarts Fills' once-only checks for the new waybill.
    auto open = [&run](const QString& key, int32_t docId) {
        if (!run.cartaPortes) run.cartaPortes = std::make_shared<clsCartaPortes>();
        auto doc = run.cartaPortes->Add(key);
        run.given.clear();
        doc->DocID = docId;
        // A new waybill is dated when it is opened and starts marked as not international.
        doc->Fecha = corvane::CivilNow();
        doc->TranspInternac = QStringLiteral("No");
        doc->PaisOrigenDestinoID = 412;
        doc->Document();
        run.current = doc;
    };
    if (id > 0) {
        // id is whole and positive here, so the conversion drops nothing.
        const int32_t whole = Variant(id).toLong();
        // A record with the current ID feeds the current waybill; a different ID, or no current
        // waybill, opens one: IDs 7, 7, 8 open ID7 on the first row and ID8 on the third.
        if (whole != run.currentID || !run.current) {
            // ID 12 gives the key "ID12"; IDs 1, 1, 2, 1 fail on the last row with
            // kErrDuplicateKey.
            const QString key = QStringLiteral("ID") + QString::number(whole);
            // The rows of a waybill stand together: an ID that comes back after another
            // would be a second waybill of the same ID.
            if (run.cartaPortes && run.cartaPortes->Contains(key))
                throw corvane::RuntimeError(kErrDuplicateKey,
                                            run.Where(1) + QStringLiteral(": el ID %1 ya se usó en filas anteriores y "
                                                                          "vuelve después de otro documento; las filas "
                                                                          "de un documento deben ir seguidas.")
                                                               .arg(whole));
            // Set before opening so later records compare against the new ID.
            run.currentID = whole;
            open(key, whole);
        }
    } else if ((!run.cartaPortes || run.cartaPortes->Count() == 0) && run.currentID == 0) {
        // Only a first record with an empty, zero or negative ID reaches this, while no waybill
        // exists; an empty ID opens "IDNew" with DocID 0, a negative one keeps its value as DocID.
        run.currentID = Variant(id).toLong();
        open(QStringLiteral("IDNew"), run.currentID);
    }
}

}  // namespace transport::excel
