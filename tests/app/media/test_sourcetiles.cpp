// The pictures of the sources panel's tiles on a running render pipeline: a
// GIF's tile shows the GIF's first picture, and a text's tile shows the text
// as it is now.

#include "app/support_playerscene.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "src/media/support_video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

class SourceTiles : public PlayerScene
{
protected:
    void SetUp() override
    {
        startRendering();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        panel = std::make_unique<OV_SourcesBinPanel>();
        controller = std::make_unique<MediaController>(panel.get(), gl.get(), MediaController::Services());
    }
    void TearDown() override
    {
        controller.reset();
        if (gl)
            gl->waitForPendingTasks();
        panel.reset();
        stopRendering();
    }
    template<class Add>
    OV_Source* added(Add add)
    {
        MediaID made;
        add([&](MediaID id) { made = id; });
        EXPECT_TRUE(spinUntil([&] { return !made.isNull(); }));
        return made.isNull() ? nullptr : controller->sourceById(made);
    }
    // The tile's picture is in and no newer one is asked for.
    static bool settled(const OV_SourcePreview& tile) { return !tile.picture().isNull() && !tile.awaitsPicture(); }

    QTemporaryDir dir;
    std::unique_ptr<OV_SourcesBinPanel> panel;
    std::unique_ptr<MediaController> controller;
};

} // namespace

// Nothing has shown the GIF yet: its tile shows the first picture, not a
// blank one, also when asked again.
TEST_F(SourceTiles, AGifTileShowsItsFirstPicture)
{
    // A red picture, then a blue one for the rest of the animation.
    const QString path = makeClip(
        dir.path(), QStringLiteral("redblue.gif"),
        {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=5:d=0.2", "-f", "lavfi", "-i", "color=c=blue:s=64x48:r=5:d=0.8",
         "-filter_complex", "[0][1]concat=n=2:v=1"});
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make the GIF";
    OV_Source* gif = added([&](auto done) { controller->addGifSource(path, done, MediaID(), MediaID()); });
    ASSERT_NE(gif, nullptr);
    OV_SourcePreview* tile = panel->bin().preview(gif->mediaId());
    ASSERT_NE(tile, nullptr);
    QString seen;
    auto showsRed = [&] {
        const QImage shown = tile->picture().toImage();
        if (shown.isNull())
            return false;
        const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        seen = c.name(QColor::HexArgb);
        return c.alpha() > 200 && c.red() > 180 && c.green() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(spinUntil([&] { return settled(*tile) && showsRed(); }, 20000)) << "the tile shows "
                                                                                << seen.toStdString();
    tile->refresh();
    ASSERT_TRUE(spinUntil([&] { return settled(*tile); }));
    EXPECT_TRUE(showsRed()) << "asked again, the tile shows " << seen.toStdString();
}

// An edit of the text draws the tile anew; the text set back gives its first
// picture again.
TEST_F(SourceTiles, ATextTileShowsTheTextAsItIsNow)
{
    OV_Source* text = added([&](auto done) { controller->addTextSource(done, MediaID(), MediaID()); });
    ASSERT_NE(text, nullptr);
    OV_SourcePreview* tile = panel->bin().preview(text->mediaId());
    ASSERT_NE(tile, nullptr);
    const QString first = text->settings().text;
    ASSERT_TRUE(spinUntil([&] { return settled(*tile); }));
    gl->waitForPendingTasks();
    ASSERT_TRUE(spinUntil([&] { return settled(*tile); }));
    const QImage before = tile->picture().toImage();
    text->setText(QStringLiteral("WWWW\nWWWW"), true);
    EXPECT_TRUE(spinUntil([&] { return settled(*tile) && tile->picture().toImage() != before; }))
        << "the tile keeps the old text";
    text->setText(first, true);
    EXPECT_TRUE(spinUntil([&] { return settled(*tile) && tile->picture().toImage() == before; }))
        << "the text set back draws its first picture";
}
