#pragma once

// The files a project uses, as the objects backed by them and the objects
// that ask for them see them. Every object backed by a file is an Asset;
// every object that asks for files while a project loads (or while the
// operator adds content) is an AssetController and asks through
// createAssetFromFile with a factory that knows the kind of file and how to
// build the object once the path is settled. Both are listed with the
// installed AssetRegistry, the asset manager, which reports the files a
// load did not find, relocates them and collects them; the models that own
// files name only these records.

#include "app/installedlink.h"
#include "Quill/id.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QThread;

namespace OV2 {

// 0 Shader, 1 Video, 2 Gif, 3 Image, 4 Audio, 5 Invalid (and any other value).
using AssetKind = int;
enum : int { ShaderAssetKind = 0, VideoAssetKind, GifAssetKind, ImageAssetKind, AudioAssetKind, InvalidAssetKind };

struct AssetTag;
struct AssetControllerTag;
using AssetID = Quill::ID<AssetTag>;
using AssetControllerID = Quill::ID<AssetControllerTag>;

// An object backed by a file. It registers with the registry when it is
// made and leaves when it goes, on the registry's thread: the registry calls
// its functions, which an object half made or half destroyed on another
// thread could not answer.
class Asset
{
public:
    Asset();
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    virtual QString path() const = 0;
    // The kind of file the object loaded; by default the kind its path's
    // suffix names.
    virtual AssetKind assetKind() const;
    // Whether the object really loaded its file (a placeholder of a missing
    // file, or a file its decoder refused, did not).
    virtual bool isLoaded() const { return !isMissing(); }

    bool isMissing() const;
    // Compiled-in resources and files under the program's own folder.
    bool isInApplicationFolder() const;
    AssetID assetId() const { return m_id; }

private:
    AssetID m_id;
};

// The file that another object keeps the path of, of one kind; loaded while
// it exists.
class PathAsset : public Asset
{
public:
    PathAsset(AssetKind kind, std::function<QString()> path) : m_kind(kind), m_path(std::move(path)) {}
    QString path() const override { return m_path ? m_path() : QString(); }
    AssetKind assetKind() const override { return m_kind; }

private:
    AssetKind m_kind;
    std::function<QString()> m_path;
};

// Knows the kind of a requested file and makes (or updates) its object once
// the path is settled. Always held by a shared pointer.
class AssetFactory : public QObject
{
    Q_OBJECT
public:
    explicit AssetFactory(AssetKind kind) : m_kind(kind) {}
    AssetKind kind() const { return m_kind; }

    // Builds or updates the asset from that existing file; completion runs
    // once, at once or later.
    virtual void createAsset(const QString& path, std::function<void()> completion) = 0;
    // The file was not found; the default only completes.
    virtual void createMissingAsset(const QString& path, std::function<void()> completion);
    // True when a file exists for path, which may be replaced by the file
    // actually found. By default locateShaderFile: the file itself, else a
    // file of its name in the program's shader folders, the open project's
    // "MediaFiles" folder, the user's shader library and the project's
    // folder.
    virtual bool resolvePath(QString& path) const;

private:
    AssetKind m_kind;
};

struct MissingAsset
{
    AssetKind kind = InvalidAssetKind;
    QString path;
};

// An object that asks for files: it keeps, per requested path, the
// factories that asked for it and, for the paths not found, what is
// missing. GUI thread.
class AssetController
{
public:
    using MissingTable = std::unordered_map<QString, MissingAsset>;

    AssetController();
    virtual ~AssetController();
    AssetController(const AssetController&) = delete;
    AssetController& operator=(const AssetController&) = delete;

    // done(true) when the file was found (perhaps at a substitute path),
    // done(false) when it is missing.
    void createAssetFromFile(const QString& path, std::shared_ptr<AssetFactory> factory,
                             std::function<void(bool)> done);
    // The factories that asked for oldPath make their objects from newPath;
    // done runs once they all have (at once when none asked).
    void relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done);
    bool hasRequested(const QString& path) const { return m_factories.count(path) != 0; }
    void clearTables();

    const MissingTable& missingAssets() const { return m_missing; }
    AssetControllerID controllerId() const { return m_id; }

private:
    AssetControllerID m_id;
    MissingTable m_missing;
    std::unordered_map<QString, std::vector<std::shared_ptr<AssetFactory>>> m_factories;
};

// One kind of file: its name and the suffixes (lower case) that name it.
struct AssetKindDescriptor
{
    AssetKind kind;
    const char* name;
    QStringList extensions;
    // The patterns of the locate dialog, when not every extension's.
    QStringList filterExtensions;
};
const std::vector<AssetKindDescriptor>& assetKindDescriptors();

// The kind that a path's suffix names, in any case; Invalid for none.
AssetKind assetKindFromPath(const QString& path);
QString assetKindName(int kind);
QString nameFilterForKinds(const std::vector<int>& kinds);
// A file dialog's filter for one kind: "Video (*.mp4 ... *.ogg)".
QString fileDialogFilter(int kind);

bool isResourcePath(const QString& path);
// Whether path lies inside folder (both made absolute and clean; a sibling
// that merely starts with the same letters does not).
bool isPathInside(const QString& path, const QString& folder);

// Runs f on the count-th call of the function returned; with no call to
// wait for, at once.
std::function<void()> afterCalls(std::size_t count, std::function<void()> f);

// The asset manager as the files' objects and their views see it: where
// the assets and the controllers are listed, and who lets the operator
// locate a missing file. The manager installs itself while it lives; with
// none installed an asset or a controller made is listed nowhere and no file
// is located.
class AssetRegistry : public InstalledLink<AssetRegistry>
{
public:

    // Under the asset list's lock, from any thread.
    virtual AssetID registerAsset(Asset* asset) = 0;
    virtual void unregisterAsset(AssetID id) = 0;
    // GUI thread.
    virtual AssetControllerID registerController(AssetController* controller) = 0;
    virtual void unregisterController(AssetControllerID id) = 0;
    // The thread on which assets are made to be listed.
    virtual QThread* assetsThread() const = 0;
    // The operator's file dialog for a missing file, then the relocation.
    virtual void locateMissingFile(const QString& path) = 0;

protected:
    ~AssetRegistry() = default;
};

} // namespace OV2
