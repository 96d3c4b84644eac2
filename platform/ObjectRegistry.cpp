#include "ObjectRegistry.h"

#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace corvane {

namespace {

struct State {
    QMutex mutex;
    QHash<QString, Factory> factories;  // by lower-case identifier
    QStringList dirs;
    QHash<QString, QLibrary*> libraries;  // kept loaded for the life of the process
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void ObjectRegistry::Register(const QString& progId, Factory factory) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.factories.insert(progId.toLower(), std::move(factory));
}

bool ObjectRegistry::IsRegistered(const QString& progId) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.factories.contains(progId.toLower());
}

void ObjectRegistry::AddPluginDir(const QString& dir) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    const QString abs = QDir(dir).absolutePath();
    if (!s.dirs.contains(abs)) s.dirs.append(abs);
}

QStringList ObjectRegistry::PluginDirs() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.dirs;
}

bool ObjectRegistry::LoadLibrary(const QString& library) {
    const QString key = library.toLower();
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        if (s.libraries.contains(key)) return true;
    }
    for (const QString& dir : PluginDirs()) {
        // Only plain names: an identifier never chooses a path.
        if (library.contains('/') || library.contains('\\') || library.contains("..")) return false;
        auto* lib = new QLibrary(QDir(dir).filePath(library));
        lib->setLoadHints(QLibrary::ExportExternalSymbolsHint);
        if (lib->load()) {  // static registrars run here and take the mutex themselves
            State& s = state();
            QMutexLocker lock(&s.mutex);
            s.libraries.insert(key, lib);
            return true;
        }
        delete lib;
    }
    return false;
}

ObjectPtr ObjectRegistry::Create(const QString& progId) {
    auto find = [&]() -> Factory {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        return s.factories.value(progId.toLower());
    };
    Factory f = find();
    if (!f) {
        const QString library = progId.section('.', 0, 0);
        if (!library.isEmpty() && LoadLibrary(library)) f = find();
    }
    if (!f) throw RuntimeError(kCannotCreateObject, "ActiveX component can't create object: " + progId);
    return f();
}

}  // namespace corvane
