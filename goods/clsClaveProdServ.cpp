/*
 * Holds the SAT product/service key catalogue as a keyed collection, one entry per row of
 * engRefClaveProdServ. Before loading, rows with no full key trigger a rebuild of ClaveCompleta
 * for the whole table, group level first and then each child level. Loading either takes every row
 * not deleted, or, when the company has favourites and all items are not asked for, takes the
 * level-5 keys in use plus those favourites. Rows come ordered by level and then by key. A wait
 * cursor shows while this runs in a GUI application.
 */
#include "clsClaveProdServ.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace transport {

using corvane::Variant;

const Fields<clsClaveProdServ>& clsClaveProdServ::FieldList() {
    using P = clsClaveProdServ;
    // Unlike the other entries here, ID is a stored column of this list.
    static const Fields<P> f = FieldsOf<P>()
                                   .Long("ID", &P::ID)
                                   .Text("1Grupo", &P::s1Grupo)
                                   .Text("2Segmento", &P::s2Segmento)
                                   .Text("3Familia", &P::s3Familia)
                                   .Text("4Clase", &P::s4Clase)
                                   .Long("Clave", &P::Clave)
                                   .Text("Descripcion", &P::Descripcion)
                                   .Long("Nivel", &P::Nivel)
                                   .Long("ParentID", &P::ParentID)
                                   .Text("ClaveCompleta", &P::ClaveCompleta, EmptyTextInValue);
    return f;
}

// Only ClaveCompleta is handled here, taking the text of the engine's value. Any other column, or
// one the list cannot find, goes to CatalogueEntry::SetValue.
void clsClaveProdServ::SetValue(const Variant& colIndex, const Variant& value) {
    const FieldDef<clsClaveProdServ>* f = FindValueField(FieldList(), colIndex);
    if (f && f->name == QLatin1String("ClaveCompleta")) ClaveCompleta = Engine()->getValue(value).text();
    else CatalogueEntry::SetValue(colIndex, value);
}

void RepairClavesCompletas() {
    // Only a row with a null ClaveCompleta starts the repair, but the updates below then rewrite
    // every group and every row with a parent, not only the null ones.
    if (Engine()->DlookupValue("ID", "engRefClaveProdServ", "ClaveCompleta is null").toLong() <= 0) return;
    corvane::DataLayer& dl = Data();
    // Groups: their first character as two digits.
    dl.ExecuteNonQuery(
        "UPDATE engRefClaveProdServ SET ClaveCompleta = CASE WHEN substr([1Grupo], 1, 1) GLOB '[0-9]' "
        "THEN '0' || substr([1Grupo], 1, 1) ELSE substr([1Grupo], 1, 1) END WHERE Nivel=1");
    // Every row with a parent: the parent's group code and the first (Nivel - 1) * 2
    // characters of its own key. Level by level, upwards first, so each row reads a
    // parent that is already done.
    corvane::RecordsetPtr levels = dl.GetRecordset(
        "SELECT DISTINCT c.Nivel FROM engRefClaveProdServ AS c INNER JOIN engRefClaveProdServ AS p ON c.ParentID = p.ID "
        "ORDER BY c.Nivel");
    // The levels are collected and the recordset released before any update runs.
    QList<Variant> order;
    for (; !levels->Eof(); levels->MoveNext()) order << levels->Value("Nivel");
    dl.Dispose(levels);
    // For example, with group "5" at level 1 and a level-3 row with Clave 10101500, the group's
    // key is "05" and the row gets "05" plus its first 4 characters, "1010", giving "051010". A
    // row whose ParentID names no row keeps its old value.
    for (const Variant& nivel : order)
        dl.ExecuteNonQuery(
            "UPDATE engRefClaveProdServ SET ClaveCompleta = "
            "(SELECT substr(p.ClaveCompleta, 1, 2) FROM engRefClaveProdServ AS p WHERE p.ID = engRefClaveProdServ.ParentID)"
            " || substr(CAST(Clave AS TEXT), 1, (Nivel - 1) * 2) "
            "WHERE Nivel IS ? AND ParentID IN (SELECT ID FROM engRefClaveProdServ)",
            {nivel});
}

namespace {

// The hourglass while the catalogue loads, when there is a screen to show it on.
class WaitCursor {
public:
    // on_ is true only in a GUI application, so console runs change no cursor.
    WaitCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (!on_) return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Processing events lets the cursor appear before the long load blocks the event loop.
        QCoreApplication::processEvents();
    }
    // Restoring happens in the destructor, so the cursor comes back whether Load returns or
    // throws.
    ~WaitCursor() {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool on_;
};

}  // namespace

// Returns GuardedRun's result, so a failure inside reports false rather than throwing.
bool clsClaveProdServs::Load(bool ShowAllItems) {
    WaitCursor wait;
    return corvane::GuardedRun("ClaveProdServs.Load", [&] {
        RepairClavesCompletas();
        const Variant company(int32_t(Engine()->OwnedBusinessEntityID()));
        const bool favourites = Engine()
                                    ->DlookupValue("count(*) as NbrRecords", "orgClaveProdServFavorite",
                                                   "IsFavorite<>0 AND BusinessEntityID=?", {company})
                                    .toLong() != 0;
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs;
        // Without favourites, or with ShowAllItems, the full list is read. Favourites are taken
        // whatever their DeletedOn.
        if (!ShowAllItems && favourites)
            // The level-5 keys in use and the company's favourites at any level, each once.
            rs = dl.GetRecordset(
                "SELECT engRefClaveProdServ.* FROM engRefClaveProdServ "
                "WHERE (engRefClaveProdServ.DeletedOn is Null AND engRefClaveProdServ.Nivel = 5) "
                "OR engRefClaveProdServ.ID IN (SELECT ClaveProdServID FROM orgClaveProdServFavorite "
                "WHERE IsFavorite <> 0 AND BusinessEntityID = ?) "
                "ORDER BY engRefClaveProdServ.Nivel, engRefClaveProdServ.Clave",
                true, {company});
        else
            rs = dl.GetRecordset(
                "SELECT * FROM engRefClaveProdServ WHERE DeletedOn is Null "
                "ORDER BY engRefClaveProdServ.Nivel, engRefClaveProdServ.Clave");
        for (; !rs->Eof(); rs->MoveNext()) {
            // Entries are keyed "ID" plus the row's ID, for example "ID42".
            auto e = Add("ID" + QString::number(rs->Value("ID").toLong()));
            // Clave goes through the engine's getValue, as ParentID does, before it becomes a
            // number.
            e->Clave = Engine()->getValue(rs->Value("Clave")).toLong();
            e->ClaveCompleta = rs->Value("ClaveCompleta").text();
            e->Descripcion = rs->Value("Descripcion").text();
            e->ID = rs->Value("ID").toLong();
            e->Nivel = rs->Value("Nivel").toLong();
            // A group has no parent: its Null ParentID reads as 0 instead of ending the load.
            e->ParentID = Engine()->getValue(rs->Value("ParentID")).toLong();
            e->s1Grupo = rs->Value("1Grupo").text();
            e->s2Segmento = rs->Value("2Segmento").text();
            e->s3Familia = rs->Value("3Familia").text();
            e->s4Clase = rs->Value("4Clase").text();
        }
        // The recordset is released only after every row has become an entry.
        dl.Dispose(rs);
    });
}

}  // namespace transport
