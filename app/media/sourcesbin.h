#pragma once

// The grid of preview tiles of one bin (the sources bin or a playlist's):
// tiles row by row, 4 columns or 8 when expanded, and the bin's ordered
// selection with click, Shift-click (a range from the first selected tile)
// and Control-click (one more) behaviour. The sources bin panel and each
// playlist page are one, as their second base MediaDisplay, which their
// qt_metacast("MediaDisplay") answers; its names stay clear of QWidget's.

#include "src/core/base/ids.h"

#include <Qt>

#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

class OV_SourcePreview;
class QGridLayout;

namespace OV2 {

class SourcesBin
{
public:
    SourcesBin() = default;
    explicit SourcesBin(QGridLayout* layout) : m_layout(layout) {}
    ~SourcesBin() = default;

    void setGridLayout(QGridLayout* layout) { m_layout = layout; }
    QGridLayout* gridLayout() const { return m_layout; }
    unsigned columns() const { return m_columns; }

    void addPreview(OV_SourcePreview* tile);
    void refreshPreviews();
    // Lays the tiles out in the order of the ids; tiles not named follow.
    void arrange(const std::vector<MediaID>& order);
    void setExpanded(bool expanded);
    int indexOfSource(MediaID id) const;
    OV_SourcePreview* preview(MediaID id) const;
    void removePreview(MediaID id, const std::function<void(OV_SourcePreview*)>& beforeRemoval = {});
    void setSelected(MediaID id, bool selected);
    void select(MediaID id, bool selected, Qt::KeyboardModifier modifier);
    void clearSelection();
    bool selectionHasMissing() const;
    const std::list<MediaID>& selection() const { return m_selection; }
    std::size_t tileCount() const { return m_previews.size(); }
    // Every tile, in no particular order.
    std::vector<OV_SourcePreview*> tiles() const;

private:
    OV_SourcePreview* tileAt(int index) const;

    QGridLayout* m_layout = nullptr;
    std::unordered_map<MediaID, OV_SourcePreview*> m_previews;
    std::list<MediaID> m_selection;
    unsigned m_columns = 4;
};

} // namespace OV2

// The name the panels give their bin base.
using MediaDisplay = OV2::SourcesBin;
