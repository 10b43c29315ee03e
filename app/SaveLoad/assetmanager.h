#pragma once

// File-backed objects of a project and the files they could not find. A
// controller that creates objects from files owns an asset table; the asset
// manager creates each object through a factory and, when the file is
// missing, keeps the factory so that the object is made once the user
// locates the file.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

// Base of the objects that stand for a file.
class Asset
{
public:
    Asset() = default;
    virtual ~Asset() = default;
    virtual QString filePath() const = 0;
};

class AssetFactory : public QObject
{
    Q_OBJECT
public:
    // Kinds: 0 Shader, 1 Video, 2 Gif, 3 Image, 4 Audio.
    explicit AssetFactory(int kind) : m_kind(kind) {}
    int kind() const { return m_kind; }

    virtual void createAsset(const QString& path, std::function<void()> completion) = 0;
    virtual void createMissingAsset(const QString& path, std::function<void()> completion) = 0;
    // Whether the file can be found: as given, in the application's data
    // folder or in the folder given by setProjectFolder; rewrites the path
    // to where it was found.
    virtual bool fileExists(QString& path) const;

private:
    int m_kind;
};

struct MissingAsset
{
    int kind = 0;
    QString path;
    std::shared_ptr<AssetFactory> factory;
};

// The missing files of one controller.
class AssetController
{
public:
    AssetController() = default;
    virtual ~AssetController() = default;
    std::vector<MissingAsset>& missingAssets() { return m_missing; }
    const std::vector<MissingAsset>& missingAssets() const { return m_missing; }

private:
    std::vector<MissingAsset> m_missing;
};

namespace AssetManager {
QString assetKindName(int kind);
// The folder of the open project, searched for files that moved with it.
void setProjectFolder(const QString& folder);
QString projectFolder();
// The factory's file test decides: createAsset (completion(true)) or a
// missing entry and createMissingAsset (completion(false)).
void createAssetFromFile(AssetController& controller, const QString& path, std::shared_ptr<AssetFactory> factory,
                         std::function<void(bool)> completion);
// The user found a missing file at newPath: its factory creates the object
// from there and the entry goes. False when no entry has missingPath.
bool locateMissingAsset(AssetController& controller, const QString& missingPath, const QString& newPath,
                        std::function<void()> completion);
} // namespace AssetManager

} // namespace OV2
