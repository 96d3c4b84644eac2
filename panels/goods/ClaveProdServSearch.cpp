/*
 * Builds and runs the searches of the SAT product-key table engRefClaveProdServ, and formats its
 * keys and descriptions for display. A search text is split at single spaces. Words of letters and
 * digits become one MATCH expression for engRefClaveProdServPalabras, and every other word becomes
 * a bound contains-condition over SearchTextSql. BuildClaveProdServQuery appends all of these to
 * one base statement, keeping its parameters in the order of their placeholders.
 * ReadClaveProdServRows runs such a query and turns each record into a ClaveProdServRow.
 * ClaveProdServText and OfferedClaveProdServ each look up one key and dispose of their recordset
 * before returning.
 */
#include "ClaveProdServSearch.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "CorvaneLib.h"
#include "TextSearch.h"

namespace transport {

using corvane::Variant;

const QString kNoSeleccionable = QStringLiteral("[No seleccionable]");

namespace {

// A word the word index holds as one token: letters and digits only.
bool isToken(const QString& word) {
    // An empty word passes, since all_of over no characters is true; both callers skip empty words
    // before asking.
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

}  // namespace

QString ContainsPattern(const QString& word) { return corvane::TextSearch::ContainsPattern(word); }

QString WordsMatch(const QString& text) {
    // Example: " tubo  de-acero x1" trims and splits into "tubo", "", "de-acero" and "x1". The
    // empty word and "de-acero" are skipped, leaving the folded tubo and x1, each quoted and
    // followed by *, joined by one space.
    QStringList terms;
    for (const QString& word : text.trimmed().split(QLatin1Char(' ')))
        if (!word.isEmpty() && isToken(word))
            terms << "\"" + corvane::TextSearch::Fold(word) + "\"*";  // a word of letters and digits has no quote
    return terms.join(QLatin1Char(' '));
}

ClaveProdServQuery BuildClaveProdServQuery(const QString& text, bool favourites, int32_t businessEntityId,
                                           int dbEngine) {
    ClaveProdServQuery q;
    // Both engines get the same three conditions. Everything appended later starts with AND, so
    // this base must already end inside a WHERE clause.
    q.sql = dbEngine == corvane::DataLayer::kDBEngineAccess
                ? "SELECT * FROM engRefClaveProdServ WHERE CartaPorte<>0 AND Nivel in(-1,4,5) AND DeletedON is null "
                : "SELECT * FROM engRefClaveProdServ WHERE Nivel in(-1,4,5) AND CartaPorte<>0 AND DeletedON is null ";
    if (favourites) {
        q.sql += " AND (ID in(SELECT ClaveProdServID FROM orgClaveProdServFavorite WHERE isFavorite<>0 AND "
                 "BusinessEntityID=?) OR ParentID in(SELECT ClaveProdServID FROM orgClaveProdServFavorite WHERE "
                 "isFavorite<>0 AND BusinessEntityID=?))";
        // The ID is bound twice because the favourite condition has two placeholders, one for the
        // entry and one for its parent. Parameters follow placeholder order: favourites first,
        // then the MATCH text, then one value per remaining word.
        q.params.push_back(Variant(businessEntityId));
        q.params.push_back(Variant(businessEntityId));
    }
    // Words of letters and digits go to the word index together: each must begin a word
    // of the key's texts. A word with any other character is looked for as it is typed,
    // "%" and "_" included, anywhere in those texts (folded as the typed word is).
    const QString match = WordsMatch(text);
    if (!match.isEmpty()) {
        q.sql += " AND ID IN (SELECT rowid FROM engRefClaveProdServPalabras WHERE engRefClaveProdServPalabras MATCH ?)";
        q.params.push_back(Variant(match));
    }
    // Split at each single space: two spaces in a row give an empty word, which every
    // entry contains.
    for (const QString& word : text.trimmed().split(QLatin1Char(' '))) {
        // Token words are already in the MATCH expression, so only the others add a clause here;
        // "de-acero" adds one AND and one bound value.
        if (word.isEmpty() || isToken(word)) continue;
        q.sql += " AND " + corvane::TextSearch::ContainsSql(SearchTextSql());
        q.params.push_back(corvane::TextSearch::ContainsValue(word));
    }
    return q;
}

QString SearchTextSql() {
    return "IFNULL(ClaveCompleta, '') || ' ' || IFNULL(Descripcion, '') || ' ' || IFNULL(CAST(Clave AS TEXT), '') || ' ' "
           "|| IFNULL(PalabrasSimilares, '')";
}

QString NivelMenosUnoSql() { return "SELECT * FROM engRefClaveProdServ WHERE CartaPorte<>0 AND Nivel = -1"; }

bool HasNoSeleccionable(const QString& descripcion) {
    return descripcion.contains(QLatin1String("[no seleccionable]"), Qt::CaseInsensitive);
}

QString FormatClave(const Variant& clave) { return corvane::Format(clave, "00000000"); }

QString DescripcionOrClave(const QString& descripcion, const QString& clave) {
    return descripcion.trimmed().isEmpty() ? clave : descripcion;
}

QString ClaveProdServText(corvane::DataLayer& dl, const QString& clave) {
    double key = 0;
    // Only whole numbers within the int32 range are looked up: "12.5", "abc" or "3000000000"
    // return "clave - " without a query, and the int32_t cast below cannot overflow.
    if (!corvane::ParseNumber(clave.trimmed(), &key) || key != std::trunc(key) || std::fabs(key) > 2147483647.0)
        return clave + " - ";
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT Descripcion FROM engRefClaveProdServ WHERE Clave=?", true, {Variant(int32_t(key))});
    const QString text = rs->Eof() ? clave + " - " : clave + " - " + DescripcionOrClave(rs->Value("Descripcion").text(), clave);
    dl.Dispose(rs);
    return text;
}

QString OfferedClaveProdServ(corvane::DataLayer& dl, const QString& typed) {
    // Exactly eight ASCII digits, so toInt below cannot fail or overflow; "1234567" gives an empty
    // result at once.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    const QString clave = typed.trimmed();
    if (!eightDigits.match(clave).hasMatch()) return QString();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT Descripcion FROM engRefClaveProdServ WHERE Clave=? AND Nivel in(-1,4,5) AND CartaPorte<>0 AND "
        "DeletedOn is null",
        true, {Variant(clave.toInt())});
    const bool offered = !rs->Eof() && !HasNoSeleccionable(rs->Value("Descripcion").text());
    dl.Dispose(rs);
    return offered ? clave : QString();
}

QList<ClaveProdServRow> ReadClaveProdServRows(corvane::DataLayer& dl, const ClaveProdServQuery& query, bool asStored) {
    QList<ClaveProdServRow> rows;
    corvane::RecordsetPtr rs = dl.GetRecordset(query.sql, true, query.params);
    // Field positions are found once and reused for every record.
    const int id = rs->FieldIndex("ID"), nivel = rs->FieldIndex("Nivel"), clave = rs->FieldIndex("Clave"),
              descripcion = rs->FieldIndex("Descripcion"), iva = rs->FieldIndex("AplicaIVA8");
    static const QRegularExpression marker(QStringLiteral("\\[no seleccionable\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    while (!rs->Eof()) {
        ClaveProdServRow r;
        r.ID = rs->Fields(id).Value().toLong();
        // A null level reads as 0, which is none of the levels that get an image in the list.
        r.Nivel = corvane::CorvaneLib::ZeroForNull(rs->Fields(nivel).Value()).toLong();
        r.Clave = FormatClave(rs->Fields(clave).Value());
        const Variant d = rs->Fields(descripcion).Value();
        r.Descripcion = d.isNull() ? QString() : d.text();
        if (!asStored) {
            r.NoSeleccionable = HasNoSeleccionable(r.Descripcion);
            // The pattern escapes the brackets and ignores case, so "[NO SELECCIONABLE] Tubos"
            // becomes " Tubos". The flag was set from the unstripped text.
            if (r.NoSeleccionable) r.Descripcion.remove(marker);
            const Variant v = corvane::CorvaneLib::ZeroForNull(rs->Fields(iva).Value());
            double x = 0;
            // A string counts only when it parses as a nonzero number, so "0" or "abc" give no
            // stimulus. Any other type counts when its double is nonzero, and null has already
            // become 0.
            if (v.type() == corvane::VarType::String ? corvane::ParseNumber(v.toString(), &x) && x != 0 : v.toDouble() != 0)
                r.Estimulo = QString::fromUtf8("Estímulo 8%");
        }
        rows.append(r);
        rs->MoveNext();
    }
    dl.Dispose(rs);
    return rows;
}

}  // namespace transport
