// The preview grid of a bin: where tiles go, how they move up when one
// leaves, and the click, Shift-click and Control-click selection.

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/media/sourcesbin.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QWidget>

#include <list>
#include <memory>
#include <vector>

using namespace OV2;

namespace {
class SourcesBinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new QGridLayout(&widget);
        bin.setGridLayout(layout);
    }
    // Tiles for MediaIDs 1..n, in order.
    void addTiles(int n)
    {
        for (int i = 1; i <= n; ++i) {
            sources.push_back(std::make_unique<OV_Source>(nullptr, makeOpaqueMediaID(MediaID(quint32(i)), RessourceID()),
                                                          SourceKind::Text, QString()));
            bin.addPreview(new OV_SourcePreview(sources.back().get(), &widget));
        }
    }
    std::pair<int, int> cell(quint32 id) const
    {
        const int index = bin.indexOfSource(MediaID(id));
        int row = -1, column = -1, rs = 0, cs = 0;
        if (index >= 0)
            layout->getItemPosition(index, &row, &column, &rs, &cs);
        return {row, column};
    }
    std::list<MediaID> ids(std::initializer_list<quint32> values) const
    {
        std::list<MediaID> out;
        for (quint32 v : values)
            out.push_back(MediaID(v));
        return out;
    }

    QWidget widget;
    QGridLayout* layout = nullptr;
    SourcesBin bin;
    std::vector<std::unique_ptr<OV_Source>> sources;
};
} // namespace

TEST_F(SourcesBinTest, TilesGoRowByRowInFourOrEightColumns)
{
    addTiles(9);
    EXPECT_EQ(cell(5), std::make_pair(1, 0));
    EXPECT_EQ(cell(9), std::make_pair(2, 0));
    bin.setExpanded(true);
    bin.refreshPreviews();
    EXPECT_EQ(cell(5), std::make_pair(0, 4));
    EXPECT_EQ(cell(9), std::make_pair(1, 0));
    EXPECT_EQ(bin.indexOfSource(MediaID(42)), -1);
}

TEST_F(SourcesBinTest, RemovingATileMovesTheFollowingOnesBack)
{
    addTiles(6);
    bin.select(MediaID(3), true, Qt::NoModifier);
    bool seen = false;
    bin.removePreview(MediaID(3), [&](OV_SourcePreview* tile) { seen = tile->source()->mediaId() == MediaID(3); });
    EXPECT_TRUE(seen);
    EXPECT_EQ(bin.indexOfSource(MediaID(3)), -1);
    EXPECT_EQ(cell(4), std::make_pair(0, 2));
    EXPECT_EQ(cell(5), std::make_pair(0, 3));
    EXPECT_EQ(cell(6), std::make_pair(1, 0));
    EXPECT_TRUE(bin.selection().empty());
    // A MediaID the bin does not show only leaves the selection.
    bin.setSelected(MediaID(77), true);
    bin.removePreview(MediaID(77));
    EXPECT_TRUE(bin.selection().empty());
    EXPECT_EQ(bin.tileCount(), 5u);
}

TEST_F(SourcesBinTest, ClickShiftAndControlSelectAsUsual)
{
    addTiles(8);
    // Shift with nothing selected: only the clicked tile.
    bin.select(MediaID(4), true, Qt::ShiftModifier);
    EXPECT_EQ(bin.selection(), ids({4}));
    // A range from the anchor (index 5) down to index 2, anchor first.
    bin.select(MediaID(6), true, Qt::NoModifier);
    bin.select(MediaID(3), true, Qt::ShiftModifier);
    EXPECT_EQ(bin.selection(), ids({6, 5, 4, 3}));
    for (quint32 id : {3u, 4u, 5u, 6u})
        EXPECT_TRUE(bin.preview(MediaID(id))->isSelected()) << id;
    // Control adds and removes one, keeping the rest.
    bin.select(MediaID(8), true, Qt::ControlModifier);
    bin.select(MediaID(5), false, Qt::ControlModifier);
    EXPECT_EQ(bin.selection(), ids({6, 4, 3, 8}));
    // A plain click starts again.
    bin.select(MediaID(1), true, Qt::NoModifier);
    EXPECT_EQ(bin.selection(), ids({1}));
    EXPECT_FALSE(bin.preview(MediaID(6))->isSelected());
    // Tiles of sources made without a GL manager are placeholders.
    EXPECT_TRUE(bin.selectionHasMissing());
}
