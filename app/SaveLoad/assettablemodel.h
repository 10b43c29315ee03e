#pragma once

// The rows of the "Media Loading Error" dialog: each file a project load did
// not find, its name, its path, the name filters of its kind and whether the
// operator has located it.

#include "app/SaveLoad/assetmanager.h"

#include <QAbstractTableModel>
#include <QUrl>

#include <vector>

namespace OV2 {

class AssetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles { RelocatedRole = Qt::UserRole, ExtensionsRole };

    struct AssetRow
    {
        QString requestedPath;
        QString fileName;
        QString path;
        QString extensions;
        bool relocated = false;
    };

    explicit AssetTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The missing files of every controller, after a project load; rows in
    // the order of their paths.
    void setMissingAssets(const AssetController::MissingTable& table);
    const std::vector<AssetRow>& rows() const { return m_rows; }

public slots:
    // The operator chose newPathUrl for the row: every object that asked for
    // the row's file loads it from there.
    void replaceAsset(int mediaIndex, QUrl newPathUrl);

private:
    std::vector<AssetRow> m_rows;
};

} // namespace OV2
