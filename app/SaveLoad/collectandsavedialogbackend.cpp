#include "app/SaveLoad/collectandsavedialogbackend.h"

#include "app/SaveLoad/assetmanager.h"

namespace OV2 {

CollectAndSaveDialogBackend::CollectAndSaveDialogBackend(QObject* parent) : QObject(parent)
{
    AssetManager* manager = AssetManager::instance();
    connect(manager, &AssetManager::collectStarted, this, &CollectAndSaveDialogBackend::onCollectStarted);
    connect(manager, &AssetManager::beginToCopyAsset, this, &CollectAndSaveDialogBackend::onBeginToCopy);
}

void CollectAndSaveDialogBackend::cancelCollect()
{
    AssetManager::instance()->abortCollect();
}

void CollectAndSaveDialogBackend::setCurrentAssetCount(uint count)
{
    m_current = count;
    emit currentAssetCountChanged();
}

void CollectAndSaveDialogBackend::onCollectStarted(uint count)
{
    m_current = 0;
    emit currentAssetCountChanged();
    m_total = count;
    emit totalAssetsCountChanged();
}

void CollectAndSaveDialogBackend::onBeginToCopy(QString)
{
    ++m_current;
    emit currentAssetCountChanged();
}

} // namespace OV2
