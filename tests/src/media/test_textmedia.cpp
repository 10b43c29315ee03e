// Text media: the default text painted white and centred on a transparent
// texture, alignment, resizing, font changes (an unknown family is reported,
// not fatal), and previews without GL.
#include "src/media/playlistmedia.h"
#include "src/media/textmedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <QSignalSpy>

using namespace OV2;
using OV2::test::MessageCapture;
using OV2::test::TextureProbe;

namespace {

// Bounding box of the painted (mostly opaque, light) pixels.
QRect paintedArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

class TextMediaTest : public OV2::test::MediaGLTest
{
protected:
    void SetUp() override
    {
        MediaGLTest::SetUp();
        id = bin->addTextMedia(nullptr);
        text = dynamic_cast<TextMedia*>(bin->media(id));
        ASSERT_NE(text, nullptr);
    }
    MediaID id;
    TextMedia* text = nullptr;
};

TEST_F(TextMediaTest, DefaultTextIsWhiteAndCentredOnTransparent)
{
    EXPECT_EQ(text->text(), QStringLiteral("Hello\nOrvane !"));
    EXPECT_TRUE(text->isLoaded()); // loaded once filed
    TextureProbe probe;
    text->addClient(&probe.client);
    bin->startMediaDisplay(id);
    ASSERT_NE(text->textureId(), 0u);
    EXPECT_EQ(probe.last(), text->textureId());
    const QImage shown = readTexture(text->textureId());
    ASSERT_EQ(shown.size(), QSize(1280, 720));
    for (const QPoint& corner : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 719), QPoint(1279, 719)}) {
        EXPECT_EQ(shown.pixelColor(corner).alpha(), 0);
    }
    const QRect area = paintedArea(shown);
    ASSERT_FALSE(area.isEmpty());
    // Two lines around the middle, both ways.
    EXPECT_NEAR(area.center().x(), 640, 40);
    EXPECT_NEAR(area.center().y(), 360, 40);
    EXPECT_GT(area.height(), 150);
    text->removeClient(&probe.client);
}

TEST_F(TextMediaTest, LeftAlignmentKeepsTheTextVerticallyCentred)
{
    bin->startMediaDisplay(id);
    bin->setTextHorizontalAlignment(id, Qt::AlignLeft);
    const QRect area = paintedArea(readTexture(text->textureId()));
    ASSERT_FALSE(area.isEmpty());
    EXPECT_LT(area.left(), 40);
    EXPECT_NEAR(area.center().y(), 360, 40);
}

TEST_F(TextMediaTest, ResizingRepaintsAtTheNewSizeAndSaysSoOnce)
{
    bin->startMediaDisplay(id);
    QSignalSpy resized(text, &Media::mediaSizeChanged);
    bin->setMediaResolution(id, QSize(640, 360));
    EXPECT_EQ(resized.count(), 1);
    const QImage shown = readTexture(text->textureId());
    EXPECT_EQ(shown.size(), QSize(640, 360));
    EXPECT_FALSE(paintedArea(shown).isEmpty());
    // A size that cannot be an image is refused.
    MessageCapture log;
    bin->setMediaResolution(id, QSize(0, 100));
    EXPECT_EQ(resized.count(), 1);
    EXPECT_EQ(text->size(), QSize(640, 360));
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid text size")));
}

TEST_F(TextMediaTest, FontChangesRepaintOnlyWhatIsShown)
{
    // Hidden: nothing is made until the next display.
    bin->setTextFontSize(id, 60);
    EXPECT_EQ(text->textureId(), 0u);
    bin->startMediaDisplay(id);
    const int smallHeight = paintedArea(readTexture(text->textureId())).height();
    bin->setTextFontSize(id, 120);
    const int bigHeight = paintedArea(readTexture(text->textureId())).height();
    EXPECT_GT(bigHeight, smallHeight * 3 / 2);

    MessageCapture log;
    bin->setTextFontFamily(id, QStringLiteral("NoSuchFontFamilyAtAll"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown font family \"NoSuchFontFamilyAtAll\"")));
    EXPECT_FALSE(paintedArea(readTexture(text->textureId())).isEmpty());
    bin->setTextFontSize(id, -3);
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid font size -3")));
    EXPECT_EQ(text->font().pointSize(), 120);
}

TEST_F(TextMediaTest, InAPlaylistTheShownTextKeepsItsOwnLiveTexture)
{
    const MediaID list = bin->addPlaylistMedia(nullptr);
    const MediaID member = bin->addTextMediaToPlaylist(list, nullptr, -1);
    const MediaID waiting = bin->addTextMediaToPlaylist(list, nullptr, -1);
    auto* playlist = dynamic_cast<PlaylistMedia*>(bin->media(list));
    auto* shown = dynamic_cast<TextMedia*>(bin->media(member));
    ASSERT_TRUE(playlist && shown);
    TextureProbe probe;
    playlist->addClient(&probe.client);
    bin->startMediaDisplay(list);
    ASSERT_NE(shown->textureId(), 0u);
    EXPECT_FALSE(playlist->showsOwnTexture());
    EXPECT_EQ(playlist->textureId(), shown->textureId());
    EXPECT_EQ(probe.last(), shown->textureId());

    // Repainted at another size: the playlist shows the new texture.
    bin->setMediaResolution(member, QSize(320, 180));
    EXPECT_EQ(playlist->textureId(), shown->textureId());
    EXPECT_EQ(probe.last(), shown->textureId());
    EXPECT_EQ(readTexture(playlist->textureId()).size(), QSize(320, 180));
    // A waiting member's refresh leaves the playlist alone.
    const long long before = probe.last();
    bin->setText(waiting, QStringLiteral("later"));
    EXPECT_EQ(probe.last(), before);
    playlist->removeClient(&probe.client);
}

TEST(TextMedia, PreviewNeedsNoGL)
{
    MediaBin bin;
    const MediaID id = bin.addTextMedia(nullptr);
    QImage preview;
    bin.requestMediaPreview(id, [&](QImage image) { preview = std::move(image); });
    // The 1280 x 720 picture drawn at a media preview's size, in the
    // pixmaps' own format: a tile's conversion and fit stay single plain
    // passes.
    ASSERT_EQ(preview.size(), QSize(128, 72));
    EXPECT_EQ(preview.format(), QImage::Format_ARGB32_Premultiplied);
    QRect drawn;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (qAlpha(preview.pixel(x, y)) > 64)
                drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    // Laid out as the full picture is: centred.
    EXPECT_NEAR(drawn.center().x(), preview.width() / 2, 3);
    EXPECT_NEAR(drawn.center().y(), preview.height() / 2, 3);
}

} // namespace
