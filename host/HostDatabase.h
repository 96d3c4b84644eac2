#pragma once
// Creates and upgrades the embedded database from the versioned schema files.
#include <QString>
#include <QStringList>

namespace corvane {

class DataLayer;

namespace HostDatabase {

// Applies every schema file whose number is above the database's version, each in
// its own transaction; returns the files applied.
QStringList ApplySchema(DataLayer& dl);
// The schema files in order (names such as "001_engine.sql").
QStringList SchemaFiles();
// The per-user default file, unless the CORVANE_DB environment variable names another.
QString DefaultPath();

}  // namespace HostDatabase
}  // namespace corvane
