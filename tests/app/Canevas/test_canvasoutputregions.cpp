// The canvas's output regions follow the output set-up's displays: their
// names and rectangles, after a new grid, a rename, a move, and the set-up's
// end.
#include "app/outputs/support_outputsetupfixture.h"

#include "app/Canevas/canvasoutputregions.h"
#include "app/Canevas/ov_canvasdrawwidget.h"

#include <QTest>

namespace OV2::test {
namespace {

class CanvasRegions : public OutputSetupTest
{
protected:
    void SetUp() override
    {
        OutputSetupTest::SetUp();
        canvas = std::make_unique<OV_CanvasDrawWidget>();
        // Called by name through the meta-object, so the string and the two int arguments must
        // match the method; a mismatch shows only at run time.
        QMetaObject::invokeMethod(canvas.get(), "onResizedImpl", Q_ARG(int, 1200), Q_ARG(int, 800));
    }
    void TearDown() override
    {
        // The canvas goes before the base fixture is torn down, the reverse of SetUp.
        canvas.reset();
        OutputSetupTest::TearDown();
    }

    // Each display's name and rectangle, in the set-up's order.
    std::vector<std::pair<std::string, QRectF>> expected() const
    {
        std::vector<std::pair<std::string, QRectF>> regions;
        for (OutputDisplayBackend* d : setup->displayList())
            regions.emplace_back(d->name().toStdString(), QRectF(d->geometry()));
        return regions;
    }
    // Count and order matter as well as each name and rectangle. Both sides are read afresh on
    // each call, so a wait can poll it.
    bool follows() const { return canvas->outputRegions() == expected(); }

    std::unique_ptr<OV_CanvasDrawWidget> canvas;
};

TEST_F(CanvasRegions, TheRegionsAreTheDisplaysAsTheyChange)
{
    new CanvasOutputRegions(canvas.get(), setup.get());
    EXPECT_TRUE(canvas->outputRegions().empty());

    ASSERT_TRUE(grid(1, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->outputRegions().size() == 2u; }, 10000));
    EXPECT_TRUE(follows());
    // follows() would also hold for two displays sharing one rectangle, so their difference is
    // checked apart.
    EXPECT_NE(canvas->outputRegions()[0].second, canvas->outputRegions()[1].second) << "side by side";

    display(1)->setName(QStringLiteral("Back wall"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return follows(); }, 10000));
    EXPECT_EQ(canvas->outputRegions()[1].first, "Back wall");

    // The checks below compare with the geometry the display reports afterwards, not with the
    // rectangle asked for here.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setGeometry(QRect(100, 50, 800, 600), done); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return follows(); }, 10000));
    EXPECT_EQ(canvas->outputRegions()[0].second, QRectF(display(0)->geometry()));

    ASSERT_TRUE(grid(1, 1));
    // follows() alone would accept two regions matching two displays, hence the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->outputRegions().size() == 1u && follows(); }, 10000));

    // From here expected() has no set-up to read, so the wait tests for emptiness instead of
    // calling follows().
    setup.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->outputRegions().empty(); }, 10000))
        << "no set-up, no regions";
}

} // namespace
} // namespace OV2::test
