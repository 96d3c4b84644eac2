#pragma once
// Several copies of the running test program at once, each running one disabled test of
// it, for tests of several processes on one database file. They wait at a start line (a
// file that appears) so that they really run together.
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

#include "TestDatabase.h"

namespace corvane::test {

class ChildRuns {
public:
    // `count` children running `test` (Suite.DISABLED_Name) with `env` added to theirs; each
    // finds the start line's path in the variable `goVariable`.
    ChildRuns(int count, const QString& test, QMap<QString, QString> env, const char* goVariable, const QString& go)
        : go_(go) {
        env.insert(QString::fromLatin1(goVariable), go);
        for (int i = 0; i < count; ++i) {
            children_.push_back(StartChildTest(test, env));
            started_ = children_.back()->state() != QProcess::NotRunning && started_;
        }
    }
    bool Started() const { return started_; }
    // Lets them go once every one has had time to reach the start line.
    void Go() {
        QThread::msleep(700);
        QFile(go_).open(QIODevice::WriteOnly);
    }
    // What each printed (output and errors), in the order they were started; empty for one
    // that did not end.
    QStringList Outputs(int timeoutMs = 240000) {
        QStringList out;
        for (auto& child : children_)
            out << (child->waitForFinished(timeoutMs) ? QString::fromUtf8(child->readAll()) : QString());
        return out;
    }
    // In a child: waits at the start line.
    static void WaitToGo(const char* goVariable) {
        const QString go = qEnvironmentVariable(goVariable);
        while (!QFile::exists(go)) QThread::usleep(200);
    }

private:
    QString go_;
    bool started_ = true;
    std::vector<std::unique_ptr<QProcess>> children_;
};

}  // namespace corvane::test
