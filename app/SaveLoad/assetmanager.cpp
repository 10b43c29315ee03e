#include "app/SaveLoad/assetmanager.h"

#include "app/Help/ov_orvane.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace OV2 {

namespace {
QString& projectFolderStore()
{
    static QString folder;
    return folder;
}
} // namespace

bool AssetFactory::fileExists(QString& path) const
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isFile())
        return true;
    const QString name = QFileInfo(path).fileName();
    const QStringList folders = {AssetManager::projectFolder(), applicationFolderPath() + QStringLiteral("data")};
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            return true;
        }
    }
    return false;
}

namespace AssetManager {

QString assetKindName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("Shader");
    case 1: return QStringLiteral("Video");
    case 2: return QStringLiteral("Gif");
    case 3: return QStringLiteral("Image");
    case 4: return QStringLiteral("Audio");
    default: return QStringLiteral("Invalid");
    }
}

void setProjectFolder(const QString& folder)
{
    projectFolderStore() = folder;
}

QString projectFolder()
{
    return projectFolderStore();
}

void createAssetFromFile(AssetController& controller, const QString& path, std::shared_ptr<AssetFactory> factory,
                         std::function<void(bool)> completion)
{
    QString found = path;
    if (factory->fileExists(found)) {
        factory->createAsset(found, [completion] {
            if (completion)
                completion(true);
        });
        return;
    }
    controller.missingAssets().push_back(MissingAsset{factory->kind(), path, factory});
    factory->createMissingAsset(path, [completion] {
        if (completion)
            completion(false);
    });
}

bool locateMissingAsset(AssetController& controller, const QString& missingPath, const QString& newPath,
                        std::function<void()> completion)
{
    auto& missing = controller.missingAssets();
    auto it = std::find_if(missing.begin(), missing.end(),
                           [&](const MissingAsset& a) { return a.path == missingPath; });
    if (it == missing.end())
        return false;
    std::shared_ptr<AssetFactory> factory = it->factory;
    missing.erase(it);
    factory->createAsset(newPath, std::move(completion));
    return true;
}

} // namespace AssetManager
} // namespace OV2
