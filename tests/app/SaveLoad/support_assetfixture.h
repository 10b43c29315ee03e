#pragma once

// The asset tests' fixture: a project manager, the asset manager over it, the
// QML module, and small assets and factories over files of a temporary
// folder.

#include "app/SaveLoad/assetdialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/qmlregistration.h"
#include "app/sharedconstants.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace OV2::test {

// A file-backed object: loaded unless told otherwise.
class FileAsset : public Asset
{
public:
    FileAsset(const QString& path, AssetKind kind, bool loaded = true) : m_path(path), m_kind(kind), m_loaded(loaded) {}
    QString path() const override { return m_path; }
    AssetKind assetKind() const override { return m_kind; }
    bool isLoaded() const override { return m_loaded && !isMissing(); }
    void setPath(const QString& path) { m_path = path; }

private:
    QString m_path;
    AssetKind m_kind;
    bool m_loaded;
};

// A factory that makes a FileAsset and records the paths it was given.
class RecordingFactory : public AssetFactory
{
public:
    explicit RecordingFactory(AssetKind kind) : AssetFactory(kind) {}
    void createAsset(const QString& path, std::function<void()> completion) override
    {
        created << path;
        asset = std::make_unique<FileAsset>(path, kind());
        if (completion)
            completion();
    }
    void createMissingAsset(const QString& path, std::function<void()> completion) override
    {
        missing << path;
        if (completion)
            completion();
    }
    QStringList created;
    QStringList missing;
    std::unique_ptr<FileAsset> asset;
};

class AssetFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerMetaTypes();
        registerQmlTypes();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<AssetManager>(&projects);
        // The dialogs the main window hands the manager.
        manager->setDialogs(assetManagerDialogs());
    }

    void TearDown() override
    {
        assets.clear();
        delete existingAssetDialog();
        manager.reset();
    }

    // A file of the given size whose bytes depend on its path.
    QString file(const QString& relative, qint64 size)
    {
        const QString path = dir.filePath(relative);
        QByteArray data(int(size), '\0');
        const uint seed = qHash(relative);
        for (qint64 i = 0; i < size; ++i)
            data[int(i)] = char((seed + uint(i) * 7u) & 0xff);
        writeAll(path, data);
        return QFileInfo(path).absoluteFilePath();
    }

    // Runs a collection for the project file to its end.
    bool collect(const QString& projectFile)
    {
        bool finished = false;
        bool result = false;
        manager->collectAssets(projectFile, [&](bool ok) {
            finished = true;
            result = ok;
        });
        return spinUntil([&] { return finished; }) && result;
    }

    // Opens the project file through the manager's staged load, running
    // whileLoading as the load's only block, and waits for its end; false
    // when the load failed.
    bool openProject(const QString& path, std::function<void()> whileLoading)
    {
        onLoad = std::move(whileLoading);
        bool loaded = false;
        bool failed = false;
        const auto failure = QObject::connect(projects.notifier(), &ProjectNotifier::projectLoadingFailed, &projects,
                                              [&] { failed = true; });
        projects.openProject(path, [&] { loaded = true; });
        const bool ended = spinUntil([&] { return loaded || failed; });
        QObject::disconnect(failure);
        onLoad = {};
        return ended && loaded;
    }

    QTemporaryDir dir;
    SharedConstants constants;
    std::function<void()> onLoad;
    // One optional block whose reader asks for the project's files.
    std::vector<ProjectBlock> blocks{{QStringLiteral("assetRequests"), false,
                                      [this](const std::shared_ptr<QXmlGet>&, std::function<void(bool)> done) {
                                          if (onLoad)
                                              onLoad();
                                          done(true);
                                      },
                                      {}}};
    ProjectManager projects{blocks};
    std::unique_ptr<AssetManager> manager;
    std::vector<std::unique_ptr<FileAsset>> assets;
};

} // namespace OV2::test
