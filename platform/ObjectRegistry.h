#pragma once
// Creates objects by programmatic identifier ("Transport.clsMain"), case-insensitively.
// A plug-in registers its classes when it loads; an identifier that nobody has
// registered makes the registry load the plug-in named by its first part
// (lib<Name>.so in the plug-in folders) and try again.
#include <QString>
#include <QStringList>
#include <functional>

#include "Variant.h"

namespace corvane {

using Factory = std::function<ObjectPtr()>;

// "ActiveX component can't create object": the identifier is unknown.
constexpr int kCannotCreateObject = 429;

class PLATFORM_EXPORT ObjectRegistry {
public:
    static void Register(const QString& progId, Factory factory);
    static bool IsRegistered(const QString& progId);
    static ObjectPtr Create(const QString& progId);
    template <class T> static std::shared_ptr<T> CreateAs(const QString& progId) {
        return std::dynamic_pointer_cast<T>(Create(progId));
    }

    static void AddPluginDir(const QString& dir);
    static QStringList PluginDirs();
    // Loads lib<library>.so from the plug-in folders; true when it is (or was) loaded.
    static bool LoadLibrary(const QString& library);
};

// Registers a class while its library loads.
struct PLATFORM_EXPORT Registrar {
    Registrar(const QString& progId, Factory factory) { ObjectRegistry::Register(progId, std::move(factory)); }
};

}  // namespace corvane
