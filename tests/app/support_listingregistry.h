#pragma once

// A registry of assets that lists what registers with it and what leaves it,
// and the files it is asked to locate, installed in place of the asset
// manager.

#include "app/assets.h"

#include <QStringList>
#include <QThread>

#include <vector>

namespace OV2::test {

class ListingRegistry : public AssetRegistry
{
public:
    AssetID registerAsset(Asset* asset) override
    {
        assets.push_back(asset);
        return AssetID(++m_next);
    }
    void unregisterAsset(AssetID id) override { leftAssets.push_back(id); }
    AssetControllerID registerController(AssetController* controller) override
    {
        controllers.push_back(controller);
        return AssetControllerID(++m_next);
    }
    void unregisterController(AssetControllerID id) override { leftControllers.push_back(id); }
    QThread* assetsThread() const override { return thread; }
    void locateMissingFile(const QString& path) override { located << path; }

    QThread* thread = QThread::currentThread();
    std::vector<Asset*> assets;
    std::vector<AssetID> leftAssets;
    std::vector<AssetController*> controllers;
    std::vector<AssetControllerID> leftControllers;
    QStringList located;

private:
    unsigned m_next = 0;
};

} // namespace OV2::test
