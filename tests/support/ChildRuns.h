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

namespace corvane::test {

class ChildRuns {
public:
    // `count` children running `test` (Suite.DISABLED_Name) with `env` added to theirs; each
    // finds the start line's path in the variable `goVariable`.
    ChildRuns(int count, const QString& test, QMap<QString, QString> env, const char* goVariable, const QString& go)
        : go_(go) {
        env.insert(QString::fromLatin1(goVariable), go);
        for (int i = 0; i < count; ++i) {
            auto child = std::make_unique<QProcess>();
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            for (auto it = env.cbegin(); it != env.cend(); ++it) e.insert(it.key(), it.value());
            child->setProcessEnvironment(e);
            child->start(QCoreApplication::applicationFilePath(),
                         {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"});
            started_ = child->waitForStarted() && started_;
            children_.push_back(std::move(child));
        }
    }
    bool Started() const { return started_; }
    // Lets them go once every one has had time to reach the start line.
    void Go() {
        QThread::msleep(700);
        QFile(go_).open(QIODevice::WriteOnly);
    }
    // What each printed, in the order they were started; empty for one that did not end.
    QStringList Outputs(int timeoutMs = 240000) {
        QStringList out;
        for (auto& child : children_)
            out << (child->waitForFinished(timeoutMs) ? QString::fromUtf8(child->readAllStandardOutput()) : QString());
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
