#pragma once
// What the files of issued CFDIs and their settling share: how a pending file is named and
// a folder is told apart.
#include <QByteArray>
#include <QString>

namespace corvane {
class DataLayer;
namespace IssuedCfdi::internal {

extern const QString kPendingSuffix;
// This database's mark on its pending files: its own identity, kept in it.
QString databaseTag(DataLayer& dl);
// The mark earlier versions gave their pending files: a hash of the database's path.
QString pathTag(DataLayer& dl);
// One folder however it is written: native or Qt separators, "..", a link to it.
QString folderKey(const QString& folder);
// The pending files of one stamp's key.
QString pendingPattern(DataLayer& dl, const QString& key);
// The hash of a file's content (ContentKey); empty when it cannot be read (ReadIssuedFile).
QByteArray HashOf(const QString& path);

}  // namespace IssuedCfdi::internal
}  // namespace corvane
