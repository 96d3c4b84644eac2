#pragma once
// A fresh database file from the real schema for each test, with an engine over it.
#include <QList>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "BoxService.h"
#include "HostEngine.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class QWidget;

namespace corvane::test {

class TestDatabase {
public:
    // A test brings the catalogue rows it needs: the host's places and product keys
    // (tens of thousands of rows) are left out unless it asks for them.
    explicit TestDatabase(HostDatabase::LargeCatalogues large = HostDatabase::LargeCatalogues::LeaveOut);
    HostEngine& engine() { return *engine_; }
    DataLayer& dl() { return *engine_->dataLayer(); }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<HostEngine> engine_;
};

// A statement of a test's own set-up, written as the set-up of a fixture and not as any
// window writes: every versioned record is claimed for it (the database's rules about
// stamped documents and deleted rows still hold). Returns the rows it changed.
int FixtureSql(DataLayer& dl, const QString& statement, const Params& params = {});
// A statement that puts the database in a state no writer of the program can make (a stamp
// whose records a crash lost, say): run with the database's rules off, then back on.
int WithoutRules(DataLayer& dl, const QString& statement, const Params& params = {});

// A QApplication for widget tests (created once, offscreen).
void EnsureApplication();
// Deletes the windows a test left open, and the deletions they post; `kept` (the fixture's
// own windows, which it deletes itself) stay. Only those without an owner: a window that
// belongs to a widget (a combo box's popup list, a window's dialog) goes with its owner,
// which deleted after it would still reach for it.
void DeleteOpenWindows(const QList<const QWidget*>& kept = {});
// Makes the plug-ins built beside the tests loadable by identifier.
void UsePluginsFromBuild();

// Another process of this test binary running one (disabled) test, with these variables
// added to its environment; output and errors merged. Started, or the calling test failed.
std::unique_ptr<QProcess> StartChildTest(const QString& test, const QMap<QString, QString>& environment);

// The POSIX record locks (SQLite's) that a process holds, as the system lists them; on
// the given files only, when some are named.
int PosixLocksOf(qint64 pid, const QStringList& files = {});
// Those it holds throughout: the fewest of several readings over half a second (a read in
// progress, a timer's query say, holds one more for its moment).
int HeldPosixLocksOf(qint64 pid, const QStringList& files = {});

}  // namespace corvane::test
