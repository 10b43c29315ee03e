// Image media on a GL 3.3 context: the file's size once loaded, its picture
// as the preview before it is shown, its pixels in the texture the right way
// up, decoded on a worker while the display goes on (at once in an export),
// one upload per display period, files that cannot be read (whole or past
// their header) and the check that tells them, and a huge
// picture shown at the canvas's size in bounded memory.
#include "src/core/glcoordinates.h"
#include "src/media/imagemedia.h"
#include "support/picturefiles.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <QBuffer>
#include <QFileInfo>

#include <atomic>

using namespace OV2;
using OV2::test::MessageCapture;
using OV2::test::TextureProbe;

namespace {

class ImageMediaTest : public OV2::test::MediaGLTest
{
protected:
    // 4 x 2: red, green on the top row; blue, white below, two pixels each.
    QString writeQuadrants()
    {
        QImage image(4, 2, QImage::Format_ARGB32);
        const QColor colours[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::white}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixelColor(x, y, colours[y][x / 2]);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return writeFile(QStringLiteral("quadrants.png"), png);
    }
};

TEST_F(ImageMediaTest, ShowsTheFilesPixelsTheRightWayUp)
{
    const MediaID id = bin->addImageMedia(writeQuadrants().toStdString(), nullptr);
    auto* image = dynamic_cast<ImageMedia*>(bin->media(id));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isLoaded());
    EXPECT_EQ(image->size(), QSize(4, 2));
    EXPECT_EQ(image->displayName(), QStringLiteral("quadrants.png"));
    EXPECT_EQ(image->textureId(), 0u); // pixels go up with the first display
    // Not shown yet, its preview is the file's picture, scaled.
    QImage file;
    std::atomic<bool> read{false};
    bin->requestMediaPreview(id, [&](QImage p) {
        file = std::move(p);
        read = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return read.load(); }));
    ASSERT_EQ(file.size(), QSize(128, 64));
    EXPECT_EQ(file.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(file.pixelColor(127, 0), QColor(Qt::green));
    EXPECT_EQ(file.pixelColor(0, 63), QColor(Qt::blue));
    EXPECT_EQ(image->textureId(), 0u) << "reading the file uploads nothing";

    TextureProbe probe;
    image->addClient(&probe.client);
    bin->startMediaDisplay(id);
    // The display does not wait for the file: its pixels come from a worker.
    EXPECT_EQ(image->textureId(), 0u);
    EXPECT_TRUE(image->isDecoding());
    ASSERT_TRUE(test::spinUntil([&] { return image->textureId() != 0; }));
    EXPECT_FALSE(image->isDecoding());
    EXPECT_EQ(probe.last(), image->textureId());
    const QImage shown = readTexture(image->textureId());
    ASSERT_EQ(shown.size(), QSize(4, 2));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(3, 0), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(3, 1), QColor(Qt::white));

    // Shown again without a release in between: no second upload.
    bin->startMediaDisplay(id);
    bin->endMediaDisplay(id);
    bin->startMediaDisplay(id);
    EXPECT_EQ(image->uploadCount(), 1);
    image->releaseDisplay();
    EXPECT_EQ(probe.last(), 0);
    bin->endMediaDisplay(id);
    bin->startMediaDisplay(id);
    ASSERT_TRUE(test::spinUntil([&] { return image->textureId() != 0; }));
    EXPECT_EQ(image->uploadCount(), 2);
    EXPECT_EQ(probe.last(), image->textureId());

    QImage preview;
    bin->requestMediaPreview(id, [&](QImage p) { preview = std::move(p); });
    ASSERT_EQ(preview.size(), QSize(4, 2));
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::red));
    image->removeClient(&probe.client);
}

// 20000 x 20000 pixels, 1.6 GB decoded whole: on a 1280 x 720 canvas the
// media is 1280 x 1280 (the smallest size that covers the canvas), its
// preview and its texture keep the four quadrants, and the process's peak
// memory grows by less than 300 MB.
TEST_F(ImageMediaTest, AHugePictureIsShownAtTheCanvasSizeInBoundedMemory)
{
    const QString file = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(test::writeQuadrantsPng(file, 20000, 20000, false));
    const QSize canvas = renderingResolution();
    setRenderingResolution(QSize(1280, 720));
    const long before = test::restartPeakResident();
    ASSERT_GT(before, 0);
    const MediaID id = bin->addImageMedia(file.toStdString(), nullptr);
    setRenderingResolution(canvas);
    auto* image = dynamic_cast<ImageMedia*>(bin->media(id));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(1280, 1280));
    auto expectQuadrants = [](const QImage& picture) {
        const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
        const int w = straight.width(), h = straight.height();
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 3; ++q) {
            const QColor got = straight.pixelColor(centres[q]), expected = QColor::fromRgba(test::kQuadrants[q]);
            EXPECT_LE(std::abs(got.red() - expected.red()) + std::abs(got.green() - expected.green())
                          + std::abs(got.blue() - expected.blue()) + std::abs(got.alpha() - expected.alpha()),
                      4)
                << "quadrant " << q << ": " << got.name(QColor::HexArgb).toStdString();
        }
        EXPECT_EQ(straight.pixelColor(centres[3]).alpha(), 0);
    };

    QImage preview;
    std::atomic<bool> read{false};
    bin->requestMediaPreview(id, [&](QImage p) {
        preview = std::move(p);
        read = true;
    });
    // Each read goes through the whole file, seconds of one core; beside
    // three other test processes on two cores it takes several times that.
    constexpr int wholeFileMs = 120000;
    ASSERT_TRUE(test::spinUntil([&] { return read.load(); }, wholeFileMs));
    ASSERT_FALSE(preview.isNull());
    expectQuadrants(preview);

    bin->startMediaDisplay(id);
    EXPECT_TRUE(image->isDecoding());
    ASSERT_TRUE(test::spinUntil([&] { return image->textureId() != 0; }, wholeFileMs));
    const QImage shown = readTexture(image->textureId());
    ASSERT_EQ(shown.size(), QSize(1280, 1280));
    expectQuadrants(shown);
    const long grown = test::peakResidentKb() - before;
    EXPECT_LT(grown, 300 * 1024) << "peak memory grew by " << grown << " kB";
}

// A display released while its picture is decoded drops the decode: its
// result, whenever it comes, goes into no texture; the next display decodes
// again and uploads once.
TEST_F(ImageMediaTest, ADecodeNoLongerWantedIsDropped)
{
    const QString file = writeQuadrants();
    const MediaID id = bin->addImageMedia(file.toStdString(), nullptr);
    auto* image = dynamic_cast<ImageMedia*>(bin->media(id));
    ASSERT_NE(image, nullptr);
    bin->startMediaDisplay(id);
    ASSERT_TRUE(image->isDecoding());
    image->releaseDisplay();
    EXPECT_FALSE(image->isDecoding());
    bin->endMediaDisplay(id);
    bin->startMediaDisplay(id);
    ASSERT_TRUE(test::spinUntil([&] { return image->textureId() != 0; }));
    EXPECT_EQ(image->uploadCount(), 1);
}

// In an export the frames do not wait for a worker: the first display
// uploads the picture at once.
TEST_F(ImageMediaTest, InAnExportThePictureIsThereAtTheFirstDisplay)
{
    const MediaID id = bin->addImageMedia(writeQuadrants().toStdString(), nullptr);
    auto* image = dynamic_cast<ImageMedia*>(bin->media(id));
    ASSERT_NE(image, nullptr);
    bin->setExportMode(true);
    bin->startMediaDisplay(id);
    EXPECT_FALSE(image->isDecoding());
    ASSERT_NE(image->textureId(), 0u);
    const QImage shown = readTexture(image->textureId());
    ASSERT_EQ(shown.size(), QSize(4, 2));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(3, 1), QColor(Qt::white));
    bin->setExportMode(false);
}

TEST_F(ImageMediaTest, AFileThatCannotBeReadLoadsEmptyAndIsReported)
{
    const std::vector<QString> paths = {dir.filePath(QStringLiteral("missing.png")),
                                        writeFile(QStringLiteral("broken.png"), QByteArray("not an image at all"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        MessageCapture log;
        const MediaID id = bin->addImageMedia(path.toStdString(), nullptr);
        Media* media = bin->media(id);
        EXPECT_TRUE(media->isLoaded());
        EXPECT_EQ(media->size(), QSize(0, 0));
        EXPECT_TRUE(log.contains(QStringLiteral("Cannot read image file")));
        bin->startMediaDisplay(id);
        EXPECT_TRUE(media->isDisplaying());
        EXPECT_EQ(media->textureId(), 0u);
    }
}

// Whether a file's first picture reads whole, answered on a worker: a good
// picture gives no text; a picture whose header reads but whose body is cut
// short, an empty file, one that is no picture and a missing one give the
// reason, naming the file. Shown, the cut picture keeps texture 0 and is
// logged as a warning, not as a failed check of the program's.
TEST_F(ImageMediaTest, AFileWhosePictureDoesNotReadWholeIsToldByItsCheck)
{
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * 31 + y * 17) & 0xff));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QString good = writeFile(QStringLiteral("good.png"), png);
    const QString cut = writeFile(QStringLiteral("cut.png"), png.left(png.size() / 2));
    struct Case
    {
        QString path;
        QString reason; // empty: the picture reads
    };
    const std::vector<Case> cases{
        {good, QString()},
        {cut, QStringLiteral("the file ends before its picture")},
        {writeFile(QStringLiteral("empty.jpg"), QByteArray()), QStringLiteral("Cannot read image file")},
        {writeFile(QStringLiteral("text.png"), QByteArray("not an image at all")), QStringLiteral("Cannot read image file")},
        {dir.filePath(QStringLiteral("missing.gif")), QStringLiteral("no such file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::atomic<bool> answered{false};
        QString error;
        ImageMedia::checkFileReadable(c.path, [&](QString e) {
            error = e;
            answered.store(true);
        });
        ASSERT_TRUE(OV2::test::spinUntil([&] { return answered.load(); }));
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName())) << error.toStdString();
    }

    MessageCapture log;
    const MediaID id = bin->addImageMedia(cut.toStdString(), nullptr);
    Media* media = bin->media(id);
    ASSERT_TRUE(media->isLoaded());
    EXPECT_EQ(media->size(), QSize(256, 256)) << "the header reads";
    bin->startMediaDisplay(id);
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        QCoreApplication::processEvents();
        return log.contains(QStringLiteral("the file ends before its picture"));
    }));
    EXPECT_EQ(media->textureId(), 0u);
    EXPECT_FALSE(log.contains(QStringLiteral("ov_verify"))) << log.messages().join('\n').toStdString();
}

} // namespace
