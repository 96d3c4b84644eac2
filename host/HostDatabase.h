#pragma once
// Creates and upgrades the embedded database from the versioned schema files.
#include <QString>
#include <QStringList>

namespace corvane {

class DataLayer;

namespace HostDatabase {

// The schema file with whose statements the places of Mexico and the product keys are
// loaded, in its transaction.
constexpr int kLargeCataloguesVersion = 195;
// The schema file whose set-up loads the foreign states and the tariff items.
constexpr int kForeignTradeVersion = 310;
// The schema file whose set-up makes the triggers that keep the name keys of addresses and
// vehicles.
constexpr int kNameKeysVersion = 317;
// The schema file after which each stamped waybill keeps its own copies of the addresses it
// states: its set-up makes them for the stamped waybills of the previous version.
constexpr int kStampedCopiesVersion = 321;
// The schema file from which the database keeps the list of files it could not prove its CFDIs'.
// An own stamp listed before that step was applied got the hash of its file from an earlier
// version's proof at that step, not from its writing (IssuedCfdi::BringToFiles).
constexpr int kStampHashesVersion = 323;
// The schema file that keys the companies' RFCs: the key's column is added before its
// statements, once.
constexpr int kCompanyRfcKeyVersion = 328;
// The schema file that keys the contacts' RFCs, added as the companies' are.
constexpr int kContactRfcKeyVersion = 329;

// The places and product keys are tens of thousands of rows: a database made to hold a
// small fixture of its own (a test's) may leave them out. Its schema is the same.
enum class LargeCatalogues { Load, LeaveOut };

// Applies every schema file whose number is above the database's version, each in
// its own transaction; returns the files applied.
QStringList ApplySchema(DataLayer& dl, LargeCatalogues large = LargeCatalogues::Load);
// The schema files in order (names such as "001_engine.sql").
QStringList SchemaFiles();
// The per-user default file, unless the CORVANE_DB environment variable names another.
QString DefaultPath();
// Why the file cannot serve as the host's database (its folder is missing, it is not
// an SQLite database, it cannot be written), in Spanish; empty when it can.
QString OpenProblem(const QString& path);
// The host's own words for a database it could not open: "No se pudo abrir la base de
// datos «path»: reason".
QString OpenErrorMessage(const QString& path, const QString& reason);

}  // namespace HostDatabase
}  // namespace corvane
