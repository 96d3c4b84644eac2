/*
 * Reads a module's ribbon definition from the database and turns it into bar controls and plain
 * map collections. All engRibbonControl rows of the product and module are read once and indexed
 * by ControlID. Tabs, groups and menu entries are then read in their stored order, and each entry
 * is resolved against that index. The application-menu and quick-access controls are then picked
 * out of the same rows by their flags. The bar gets the whole list in one SetControls call, ending
 * with the two frame buttons.
 */
#include "RibbonBuilder.h"

#include <QHash>

#include "CommandBars.h"
#include "DataLayer.h"

namespace corvane {

namespace {

// Bar identifiers of the rows' controls, clear of the bar's own.
constexpr int kControlIdBase = 100000;

// Copies every column of the current row into a map under the column's name, without moving the
// cursor.
QVariantMap rowMap(Recordset& rs) {
    QVariantMap m;
    for (int c = 0; c < rs.FieldCount(); ++c) m.insert(rs.Fields(c).Name(), rs.Fields(c).Value().toQVariant());
    return m;
}

// Reads all rows of a query into maps, then hands the recordset back to the data layer with
// Dispose.
QList<QVariantMap> rows(DataLayer& dl, const QString& sql, const Params& params) {
    QList<QVariantMap> out;
    RecordsetPtr rs = dl.GetRecordset(sql, true, params);
    while (!rs->Eof()) {
        out << rowMap(*rs);
        rs->MoveNext();
    }
    dl.Dispose(rs);
    return out;
}

// A flag counts as set only when it is non-null and non-zero: Null and 0 are off, while 1 and -1
// are both on.
bool on(const QVariant& v) { return !v.isNull() && v.toInt() != 0; }

// The keys a clerk expects of the usual commands, in every module's window.
QKeySequence usualShortcut(const QString& command) {
    static const QHash<QString, QKeySequence> keys = {
        {"save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"printdocpopup", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"exit", QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    // Commands match case-insensitively, so "Save" also gets Ctrl+S. Any other command gets an
    // empty sequence, that is, no shortcut.
    return keys.value(command.toLower());
}

}  // namespace

// For example, control 7 gives "engRibbonControl ID=7".
QString RibbonParameterOf(int controlId) { return "engRibbonControl ID=" + QString::number(controlId); }

void BuildRibbon(DataLayer& dl, CommandBars* bars, int productId, int moduleId, QVariantList& systemControls,
                 QVariantList& quickAccessControls, QVariantList& tabs, QVariantList& controls) {
    const Params module{Variant(int32_t(productId)), Variant(int32_t(moduleId))};
    const QList<QVariantMap> controlRows =
        rows(dl, "SELECT * FROM engRibbonControl WHERE ProductID=? AND ModuleID=? ORDER BY ControlID", module);
    QHash<int, QVariantMap> byId;
    // m is a copy, so the added Key reaches byId and controls but not controlRows, which the later
    // loops read.
    for (QVariantMap m : controlRows) {
        m.insert("Key", "ID" + m.value("ControlID").toString());
        byId.insert(m.value("ControlID").toInt(), m);
        controls << m;
    }
    // A bar control's id is the ControlID offset by kControlIdBase: ControlID 12 becomes 100012.
    auto barControl = [](const QVariantMap& m, RibbonPlace place) {
        RibbonControl c;
        c.Id = kControlIdBase + m.value("ControlID").toInt();
        c.Caption = m.value("ControlCaption").toString();
        c.Shortcut = usualShortcut(m.value("ControlExecute").toString());
        c.Parameter = RibbonParameterOf(m.value("ControlID").toInt());
        c.Description = m.value("ControlDescription").toString();
        c.IconFile = m.value("IconFile").toString();
        c.Place = place;
        return c;
    };

    QList<RibbonControl> built;
    for (const QVariantMap& tab :
         rows(dl, "SELECT * FROM engRibbonTab WHERE ProductID=? AND ModuleID=? ORDER BY TabOrder, RibbonTabID", module)) {
        tabs << tab;
        for (const QVariantMap& group : rows(dl, "SELECT * FROM engRibbonGroup WHERE RibbonTabID=? ORDER BY GroupOrder, "
                                                 "RibbonGroupID",
                                             {Variant::fromQVariant(tab.value("RibbonTabID"))})) {
            for (const QVariantMap& entry :
                 rows(dl, "SELECT * FROM engRibbonMenu WHERE RibbonGroupID=? ORDER BY ControlOrder, RibbonMenuID",
                      {Variant::fromQVariant(group.value("RibbonGroupID"))})) {
                const int id = entry.value("ControlID").toInt();
                // A menu entry naming a control that is not among this module's rows is skipped.
                if (!byId.contains(id)) continue;
                // A control placed in several groups yields one bar control per placement, all
                // with the same Id.
                RibbonControl c = barControl(byId.value(id), RibbonPlace::Ribbon);
                c.Tab = tab.value("TabCaption").toString();
                c.Group = group.value("GroupCaption").toString();
                built << c;
            }
        }
    }

    // The application menu: top entries by order, each followed by the entries under it.
    QList<QVariantMap> system;
    for (const QVariantMap& m : controlRows)
        if (on(m.value("SystemButton"))) system << m;
    // The stable sort keeps ControlID order, as the query returned it, among entries with equal
    // SystemButtonOrder.
    std::stable_sort(system.begin(), system.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value("SystemButtonOrder").toInt() < b.value("SystemButtonOrder").toInt();
    });
    for (const QVariantMap& m : system) {
        // Only entries whose parent is 0 or Null start a run. Their children follow each one in
        // sorted order, so a child whose parent is not a flagged top entry is never placed.
        if (m.value("SystemButtonParentID").toInt() != 0) continue;
        // The collections take the byId copy, which carries Key, rather than m.
        systemControls << byId.value(m.value("ControlID").toInt());
        RibbonControl c = barControl(m, RibbonPlace::SystemMenu);
        c.BeginGroup = on(m.value("SystemButtonBeginGroup"));
        built << c;
        for (const QVariantMap& k : system)
            if (k.value("SystemButtonParentID").toInt() == m.value("ControlID").toInt()) {
                systemControls << byId.value(k.value("ControlID").toInt());
                RibbonControl child = barControl(k, RibbonPlace::SystemMenu);
                // Children point at their parent's bar id: under ControlID 5 they get ParentId
                // 100005.
                child.ParentId = c.Id;
                built << child;
            }
    }

    QList<QVariantMap> quick;
    for (const QVariantMap& m : controlRows)
        if (on(m.value("QuickAccessShow"))) quick << m;
    std::stable_sort(quick.begin(), quick.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value("QuickAccessOrder").toInt() < b.value("QuickAccessOrder").toInt();
    });
    // Quick-access controls go out in QuickAccessOrder, with ties left in ControlID order.
    for (const QVariantMap& m : quick) {
        quickAccessControls << byId.value(m.value("ControlID").toInt());
        built << barControl(m, RibbonPlace::QuickAccess);
    }

    RibbonControl minimize;
    minimize.Id = kRibbonMinimize;
    minimize.Caption = "Minimizar la cinta";
    minimize.Place = RibbonPlace::Frame;
    // The expand button copies minimize, so it shares Place Frame. It starts hidden while minimize
    // shows.
    RibbonControl expand = minimize;
    expand.Id = kRibbonExpand;
    expand.Caption = "Expandir la cinta";
    expand.Visible = false;
    built << minimize << expand;
    // With no bars, the four collections are still filled and nothing is sent.
    if (bars) bars->SetControls(built);
}

}  // namespace corvane
