#pragma once
// Applies a module's set-up rows (clsMain.AffectDB) to the host's tables. A row names
// a table and a condition that finds its one row, then bindings and assignments:
//   Table=engRibbonTab WHERE ProductID={ProductID} AND ModuleID={ModuleID},
//       {Tab1}=RibbonTabID, ProductID={ProductID}, TabCaption=General
// The row found by the condition is updated, or inserted when none matches; a binding
// names the row's key for the rows after it. Applying the rows again changes nothing.
#include <QList>
#include <QMap>
#include <QString>

#include "Variant.h"

namespace corvane {

class DataLayer;
class ModuleMain;

struct SetupDescriptor {
    struct Test {
        QString column;
        QString op;     // "=" or "<>"
        QString value;  // as written; a variable in braces, a number or a quoted text
    };
    QString table;
    QList<Test> condition;            // joined by AND
    QString bindVariable;             // "{Tab1}", or empty
    QString bindColumn;               // "RibbonTabID"
    QList<QPair<QString, QString>> assignments;
    QList<Test> ensures;              // items such as "ShowOptionButton<>0"
};

// Parses one descriptor; a malformed one is an error.
SetupDescriptor ParseSetupDescriptor(const QString& text);

// Applies the descriptors in order, all or nothing; variables start with {ProductID}
// and {ModuleID}. Returns the number of rows applied.
int ApplySetupRows(DataLayer& dl, const QStringList& descriptors, int productId, int moduleId);
// The module's descriptors 1 to 200 (the empty ones left out).
QStringList SetupRowsOf(ModuleMain& module);

}  // namespace corvane
