#include "app/media/sourcesbin.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"

#include <QGridLayout>
#include <QLayoutItem>

#include <algorithm>
#include <vector>

namespace OV2 {

void SourcesBin::addPreview(OV_SourcePreview* tile)
{
    if (!tile || !m_layout)
        return;
    m_previews[tile->source()->mediaId()] = tile;
    const int n = m_layout->count() + 1;
    m_layout->addWidget(tile, (n - 1) / int(m_columns), (n - 1) % int(m_columns));
    m_layout->setAlignment(Qt::AlignTop);
}

void SourcesBin::refreshPreviews()
{
    arrange({});
}

void SourcesBin::arrange(const std::vector<MediaID>& order)
{
    if (!m_layout)
        return;
    std::vector<QLayoutItem*> items;
    while (m_layout->count() > 0)
        items.push_back(m_layout->takeAt(0));
    const auto rank = [&order](QLayoutItem* item) {
        const auto* tile = qobject_cast<OV_SourcePreview*>(item->widget());
        const auto at = tile ? std::find(order.begin(), order.end(), tile->source()->mediaId()) : order.end();
        return std::size_t(at - order.begin());
    };
    std::stable_sort(items.begin(), items.end(),
                     [&rank](QLayoutItem* a, QLayoutItem* b) { return rank(a) < rank(b); });
    for (std::size_t i = 0; i < items.size(); ++i)
        m_layout->addItem(items[i], int(i / m_columns), int(i % m_columns), 1, 1);
    m_layout->setAlignment(Qt::AlignTop);
}

void SourcesBin::setExpanded(bool expanded)
{
    m_columns = expanded ? 8 : 4;
}

OV_SourcePreview* SourcesBin::tileAt(int index) const
{
    if (!m_layout || index < 0 || index >= m_layout->count())
        return nullptr;
    return qobject_cast<OV_SourcePreview*>(m_layout->itemAt(index)->widget());
}

int SourcesBin::indexOfSource(MediaID id) const
{
    if (!m_layout)
        return -1;
    for (int i = 0; i < m_layout->count(); ++i)
        if (OV_SourcePreview* tile = tileAt(i); tile && tile->source()->mediaId() == id)
            return i;
    return -1;
}

std::vector<OV_SourcePreview*> SourcesBin::tiles() const
{
    std::vector<OV_SourcePreview*> out;
    out.reserve(m_previews.size());
    for (const auto& entry : m_previews)
        out.push_back(entry.second);
    return out;
}

OV_SourcePreview* SourcesBin::preview(MediaID id) const
{
    const auto it = m_previews.find(id);
    return it == m_previews.end() ? nullptr : it->second;
}

void SourcesBin::removePreview(MediaID id, const std::function<void(OV_SourcePreview*)>& beforeRemoval)
{
    const int index = indexOfSource(id);
    if (index >= 0) {
        OV_SourcePreview* tile = tileAt(index);
        if (beforeRemoval)
            beforeRemoval(tile);
        QLayoutItem* item = m_layout->takeAt(index);
        delete tile;
        delete item;
    }
    m_selection.remove(id);
    m_previews.erase(id);
    refreshPreviews();
}

void SourcesBin::setSelected(MediaID id, bool selected)
{
    if (selected) {
        if (std::find(m_selection.begin(), m_selection.end(), id) == m_selection.end())
            m_selection.push_back(id);
    } else {
        m_selection.remove(id);
    }
}

void SourcesBin::select(MediaID id, bool selected, Qt::KeyboardModifier modifier)
{
    if (modifier == Qt::ShiftModifier && !m_selection.empty()) {
        const int a = indexOfSource(m_selection.front());
        const int c = indexOfSource(id);
        clearSelection();
        if (a < 0 || c < 0)
            return;
        const int step = c >= a ? 1 : -1;
        for (int i = a;; i += step) {
            if (OV_SourcePreview* tile = tileAt(i)) {
                tile->setSelected(true);
                setSelected(tile->source()->mediaId(), true);
            }
            if (i == c)
                break;
        }
        return;
    }
    if (modifier == Qt::ShiftModifier || modifier == Qt::NoModifier) {
        clearSelection();
        setSelected(id, selected);
        return;
    }
    setSelected(id, selected);
}

void SourcesBin::clearSelection()
{
    for (MediaID id : m_selection)
        if (OV_SourcePreview* tile = preview(id))
            tile->setSelected(false);
    m_selection.clear();
}

bool SourcesBin::selectionHasMissing() const
{
    for (MediaID id : m_selection)
        if (m_previews.at(id)->source()->isMissing())
            return true;
    return false;
}

} // namespace OV2
