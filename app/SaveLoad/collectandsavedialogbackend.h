#pragma once

// The collect dialog's counts: the file being copied (from 1) and how many
// there are, following the asset manager's collection; its cancel button
// stops the collection.

#include <QObject>

namespace OV2 {

class CollectAndSaveDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint currentAssetCount READ currentAssetCount WRITE setCurrentAssetCount NOTIFY currentAssetCountChanged)
    Q_PROPERTY(uint totalAssetsCount READ totalAssetsCount NOTIFY totalAssetsCountChanged)
public:
    explicit CollectAndSaveDialogBackend(QObject* parent = nullptr);

    uint currentAssetCount() const { return m_current; }
    uint totalAssetsCount() const { return m_total; }

signals:
    void currentAssetCountChanged();
    void totalAssetsCountChanged();

public slots:
    void cancelCollect();

private slots:
    // The file being copied, from 1; the property's write accessor.
    void setCurrentAssetCount(uint count);
    void onCollectStarted(uint count);
    void onBeginToCopy(QString path);

private:
    uint m_current = 0;
    uint m_total = 1;
};

} // namespace OV2
