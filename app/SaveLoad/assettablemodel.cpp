#include "app/SaveLoad/assettablemodel.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace OV2 {

AssetTableModel::AssetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int AssetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AssetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AssetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const bool inside = row >= 0 && row < int(m_rows.size());
    switch (role) {
    case Qt::DisplayRole:
        if (!inside)
            return false;
        if (index.column() == 0)
            return m_rows[std::size_t(row)].fileName;
        if (index.column() == 1)
            return m_rows[std::size_t(row)].path;
        return QVariant();
    case RelocatedRole: return inside ? m_rows[std::size_t(row)].relocated : false;
    case ExtensionsRole: return inside ? m_rows[std::size_t(row)].extensions : QString();
    default: return QVariant();
    }
}

QVariant AssetTableModel::headerData(int section, Qt::Orientation orientation, int) const
{
    if (orientation == Qt::Vertical)
        return QString();
    return section == 0 ? QStringLiteral("File") : QStringLiteral("Path");
}

QHash<int, QByteArray> AssetTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {RelocatedRole, "relocated"}, {ExtensionsRole, "extensions"}};
}

void AssetTableModel::setMissingAssets(const AssetController::MissingTable& table)
{
    if (!m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (table.empty())
        return;
    std::vector<const AssetController::MissingTable::value_type*> entries;
    for (const auto& entry : table)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    beginInsertRows(QModelIndex(), 0, int(entries.size()) - 1);
    for (const auto* entry : entries) {
        AssetRow row;
        row.requestedPath = entry->first;
        row.path = entry->second.path;
        // The name as the file system has it: '#' and '?' are part of it.
        row.fileName = QFileInfo(row.path).fileName();
        row.extensions = nameFilterForKinds({entry->second.kind});
        m_rows.push_back(row);
    }
    endInsertRows();
}

void AssetTableModel::replaceAsset(int mediaIndex, QUrl newPathUrl)
{
    if (mediaIndex < 0 || mediaIndex >= int(m_rows.size()) || !AssetManager::exists())
        return;
    const QString newPath = newPathUrl.toLocalFile();
    const QString requested = m_rows[std::size_t(mediaIndex)].requestedPath;
    QPointer<AssetTableModel> self(this);
    AssetManager::instance()->relocateAsset(requested, newPath, [self, mediaIndex, newPath, requested] {
        if (!self || mediaIndex >= int(self->m_rows.size()))
            return;
        AssetRow& row = self->m_rows[std::size_t(mediaIndex)];
        if (row.requestedPath != requested)
            return;
        row.path = newPath;
        row.fileName = QFileInfo(newPath).fileName();
        row.relocated = true;
        emit self->dataChanged(self->index(mediaIndex, 0), self->index(mediaIndex, 1));
    });
}

} // namespace OV2
