#pragma once
// The stand-in host's engine: the engine interface over one SQLite database,
// with the user and company context of the signed-in user.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "CorvaneLib.h"

namespace corvane {

class HostEngine : public CorvaneLib {
public:
    // Opens (creating when needed) the database file and brings its schema up to date.
    explicit HostEngine(const QString& databasePath, int userId = 1);
    ~HostEngine() override;

    corvane::DataLayer* dataLayer() override { return dl_.get(); }

    int UserID() const override { return userId_; }
    int GroupID() const override { return groupId_; }
    int OwnedBusinessEntityID() const override { return ownedBusinessEntityId_; }
    int ProductID() const override { return 1; }
    int ActiveModuleID() const override { return activeModuleId_; }
    QString SoftwareVersion() const override { return "1.0.0"; }
    void SetActiveModuleID(int id) { activeModuleId_ = id; }

    void AddBCLToCollection(int moduleId, int id, const QString& libraryName, QWidget* window) override;
    void RemoveBCLFromCollection(QWidget* window) override;
    void ArrangeDBNewDLLVersion(int productId, const QString& fileName, const QString& dllVersion) override;

    // Windows the modules registered as open.
    struct OpenWindow { int moduleId; int id; QString library; QPointer<QWidget> window; };
    QList<OpenWindow> OpenWindows() const { return windows_; }

private:
    std::unique_ptr<corvane::DataLayer> dl_;
    int userId_;
    int groupId_ = 0;
    int ownedBusinessEntityId_ = 0;
    int activeModuleId_ = 0;
    QList<OpenWindow> windows_;
};

}  // namespace corvane
