// The pictures of the sources panel's tiles on a running render pipeline: a
// GIF's tile shows the GIF's first picture, a text's tile shows the text as
// it is now, an input's tile its kind's icon, a missing source's the
// missing-media picture, a shader's a frame it draws or its own picture.

#include "app/media/support_sourcespanelscene.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "app/media/sourcespanelconnection.h"
#include "src/media/support_video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

class SourceTiles : public SourcesPanelScene
{
protected:
    // The tile's picture is in and no newer one is asked for.
    static bool settled(const OV_SourcePreview& tile) { return !tile.picture().isNull() && !tile.awaitsPicture(); }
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
    EXPECT_TRUE(spinUntil([&] { return settled(*tile) && showsRed(); })) << "the tile shows "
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

// An input's tile shows its kind's grey icon (its live picture is no
// thumbnail), a source whose file is gone shows the missing-media picture.
TEST_F(SourceTiles, AnInputOrAMissingSourceShowsItsKindsPicture)
{
    const auto same = [](const QImage& a, const QImage& b) {
        // As the pixmap keeps it: premultiplied.
        return !a.isNull()
               && a.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    struct Row
    {
        SourceKind kind;
        std::function<OV_Source*()> make;
    };
    SourceBlueprint gone;
    gone.mediaID = MediaID(7171);
    gone.type = int(SourceKind::Image);
    gone.filePath = dir.filePath(QStringLiteral("gone.png"));
    const std::vector<Row> rows = {
        {SourceKind::Camera, [&] { return added([&](auto cb) { controller->addCameraSource(cb, MediaID(), MediaID()); }); }},
        {SourceKind::NDI, [&] { return added([&](auto cb) { controller->addNdiSource(cb, MediaID(), MediaID()); }); }},
        {SourceKind::DeckLink,
         [&] { return added([&](auto cb) { controller->addDeckLinkSource(cb, MediaID(), MediaID()); }); }},
        {SourceKind::SpoutSyphon,
         [&] { return added([&](auto cb) { controller->addSpoutSyphonSource(cb, MediaID(), MediaID()); }); }},
        {SourceKind::Image,
         [&] {
             int done = 0;
             controller->createSource(gone, [&] { ++done; });
             EXPECT_TRUE(spinUntil([&] { return done == 1; }));
             OV_Source* made = nullptr;
             spinUntil([&] { return controller->hasSource(MediaID(7171), [&](OV_Source& s) { made = &s; }); });
             return made;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.kind));
        OV_Source* source = row.make();
        ASSERT_NE(source, nullptr);
        const QString expected =
            source->isMissing() ? OV_Source::missingPicturePath() : OV_Source::kindPicturePath(row.kind);
        ASSERT_FALSE(expected.isEmpty());
        OV_SourcePreview* tile = panel->bin().preview(source->mediaId());
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(spinUntil([&] { return settled(*tile) && same(tile->picture().toImage(), QImage(expected)); }))
            << expected.toStdString();
    }
}

// A shader's tile shows a frame the shader draws, though nothing displays
// it; a picture beside the shader's file stands for it instead, the JPEG
// before the GIF.
TEST_F(SourceTiles, AShaderTileShowsWhatTheShaderDraws)
{
    const auto shaderFile = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/*{\"ISFVSN\": \"2\"}*/\n"
                   "void main() { gl_FragColor = vec4(isf_FragNormCoord.x, 0.5, 0.1, 1.0); }\n");
        return path;
    };
    OV_Source* drawn = added([&](auto cb) { controller->addShaderSource(shaderFile("ramp.fs"), cb, MediaID(), MediaID(), -1); });
    ASSERT_NE(drawn, nullptr);
    OV_SourcePreview* tile = panel->bin().preview(drawn->mediaId());
    ASSERT_NE(tile, nullptr);
    QString seen;
    const auto drawsTheRamp = [&] {
        const QImage shown = tile->picture().toImage();
        if (shown.isNull())
            return false;
        const QColor left = shown.pixelColor(shown.width() / 4, shown.height() / 2);
        const QColor right = shown.pixelColor(shown.width() * 3 / 4, shown.height() / 2);
        seen = left.name(QColor::HexArgb) + " " + right.name(QColor::HexArgb);
        return left.alpha() > 250 && std::abs(left.red() - 64) < 16 && std::abs(left.green() - 128) < 8
               && std::abs(left.blue() - 26) < 8 && std::abs(right.red() - 191) < 16;
    };
    EXPECT_TRUE(spinUntil([&] { return settled(*tile) && drawsTheRamp(); })) << "the tile shows "
                                                                                    << seen.toStdString();

    const QString pictured = shaderFile("pictured.fs");
    QImage jpeg(16, 9, QImage::Format_RGB32);
    jpeg.fill(QColor(0, 0, 255));
    ASSERT_TRUE(jpeg.save(dir.filePath(QStringLiteral("pictured.jpg"))));
    QImage gif(16, 9, QImage::Format_RGB32);
    gif.fill(QColor(0, 255, 0));
    // Only its being there counts.
    ASSERT_TRUE(gif.save(dir.filePath(QStringLiteral("pictured.gif")), "PNG"));
    EXPECT_EQ(OV_Source::shaderPicturePath(pictured), dir.filePath(QStringLiteral("pictured.jpg")));
    OV_Source* withPicture =
        added([&](auto cb) { controller->addShaderSource(pictured, cb, MediaID(), MediaID(), -1); });
    ASSERT_NE(withPicture, nullptr);
    OV_SourcePreview* pictureTile = panel->bin().preview(withPicture->mediaId());
    ASSERT_NE(pictureTile, nullptr);
    EXPECT_TRUE(spinUntil([&] {
        const QImage shown = pictureTile->picture().toImage();
        return settled(*pictureTile) && shown.size() == QSize(16, 9)
               && shown.pixelColor(8, 4).blue() > 200 && shown.pixelColor(8, 4).red() < 40;
    }));
}
