// Capture sources: camera frames fed by a frame source of our own into the
// camera fetcher (strides, both upload paths, dropped and refused frames),
// the sharing of one fetcher per device, the choice of format and
// resolution, and the kinds that find no device on this machine.
#include "src/media/cameramedia.h"
#include "src/media/decklinkmedia.h"
#include "src/media/ndimedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>
#include <functional>

using namespace OV2;
using OV2::test::MessageCapture;

namespace {

// A camera fetcher with no device behind it: the test presents the frames.
class FedCamera : public CameraFrameFetcher
{
public:
    FedCamera(QOpenGLContext* c, QSurface* s)
        : CameraFrameFetcher(QStringLiteral("\x01 no device"), QSize(), c, s)
    {
        ++made;
    }
    ~FedCamera() override { ++destroyed; }
    bool isValid() const override { return opens; }
    bool isStreaming() const override { return isActive() && error() == QAbstractVideoSurface::NoError; }

    static inline int made = 0;
    static inline int destroyed = 0;
    static inline bool opens = true;
};

class FedCameraMedia : public CameraMedia
{
public:
    explicit FedCameraMedia(FetcherTable* table)
        : CameraMedia(table)
    {
    }
    FedCamera* camera() const { return static_cast<FedCamera*>(fetcher()); }

protected:
    std::unique_ptr<StreamFrameFetcher> createFrameFetcher(const QString&) override
    {
        return std::make_unique<FedCamera>(glContext(), glSurface());
    }
};

// Colour of pixel (x, y) of the test pattern: four flat quadrants.
QColor quadrant(int x, int y, int w, int h)
{
    static const QColor colours[4] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(20, 40, 230),
                                      QColor(240, 230, 20)};
    return colours[(x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2)];
}

// A frame whose rows are padded beyond their pixels.
QVideoFrame stridedFrame(QVideoFrame::PixelFormat format, int w, int h, int padding)
{
    const int bpp = format == QVideoFrame::Format_RGB24 ? 3 : format == QVideoFrame::Format_YUYV ? 2 : 4;
    const int stride = w * bpp + padding;
    QVideoFrame frame(stride * h, QSize(w, h), stride, format);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    uchar* bits = frame.bits();
    std::memset(bits, 0x55, std::size_t(stride) * h); // padding that shows if read
    for (int y = 0; y < h; ++y) {
        uchar* row = bits + std::size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            const QColor c = quadrant(x, y, w, h);
            switch (format) {
            case QVideoFrame::Format_RGB24:
                row[x * 3] = uchar(c.red()), row[x * 3 + 1] = uchar(c.green()), row[x * 3 + 2] = uchar(c.blue());
                break;
            case QVideoFrame::Format_YUYV:
                // Grey levels from the colour's lightness: Y0 U Y1 V.
                row[x * 2] = uchar(c.lightness());
                row[x * 2 + 1] = 128;
                break;
            default: {
                // Qt's words: 0xAARRGGBB (ARGB32), 0xBBGGRRAA (BGRA32),
                // 0xAABBGGRR (ABGR32), stored as native words.
                const quint32 r = quint32(c.red()), g = quint32(c.green()), b = quint32(c.blue());
                const quint32 word = format == QVideoFrame::Format_BGRA32   ? b << 24 | g << 16 | r << 8 | 0xffu
                                     : format == QVideoFrame::Format_ABGR32 ? 0xff000000u | b << 16 | g << 8 | r
                                                                            : 0xff000000u | r << 16 | g << 8 | b;
                std::memcpy(row + x * 4, &word, 4);
            }
            }
        }
    }
    frame.unmap();
    return frame;
}

class StreamMediaTest : public OV2::test::MediaGLTest
{
protected:
    void SetUp() override
    {
        MediaGLTest::SetUp();
        FedCamera::made = FedCamera::destroyed = 0;
        FedCamera::opens = true;
    }
    void TearDown() override
    {
        sources.clear();
        MediaGLTest::TearDown();
    }
    FedCameraMedia* source()
    {
        sources.push_back(std::make_unique<FedCameraMedia>(&table));
        FedCameraMedia* media = sources.back().get();
        media->setMediaId(MediaID(quint32(sources.size())));
        media->initGL(&context, &surface);
        return media;
    }
    static bool startFormat(FedCamera* camera, QVideoFrame::PixelFormat format, QSize size)
    {
        return camera->start(QVideoSurfaceFormat(size, format));
    }

    FetcherTable table;
    std::vector<std::unique_ptr<FedCameraMedia>> sources;
};

TEST_F(StreamMediaTest, StridedFramesOfEveryPathShowUprightWithoutTheirPadding)
{
    struct Case
    {
        QVideoFrame::PixelFormat format;
        int padding;
        bool converter;
        bool grey;
    };
    const Case cases[] = {
        {QVideoFrame::Format_ARGB32, 12, true, false},
        {QVideoFrame::Format_BGRA32, 4, true, false},
        {QVideoFrame::Format_ABGR32, 8, true, false},
        {QVideoFrame::Format_ARGB32, 0, true, false},
        {QVideoFrame::Format_YUYV, 6, true, true},
        {QVideoFrame::Format_RGB24, 7, false, false},
        {QVideoFrame::Format_RGB24, 0, false, false},
    };
    const int w = 64, h = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " padding " << c.padding);
        FedCameraMedia* media = source();
        media->setDeviceName(QStringLiteral("cam"));
        ASSERT_NE(media->camera(), nullptr);
        media->startDisplayWhenLoaded();
        ASSERT_TRUE(startFormat(media->camera(), c.format, QSize(w, h)));
        EXPECT_EQ(media->size(), QSize(w, h)) << "clients take the negotiated size";
        EXPECT_EQ(media->camera()->usesUploader(), c.converter);
        // Twice: the second frame takes the streaming path.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(media->camera()->present(stridedFrame(c.format, w, h, c.padding)));
        ASSERT_NE(media->textureId(), 0u);
        EXPECT_EQ(media->publishedTexture(), media->textureId());
        const QImage shown = readTexture(media->textureId());
        ASSERT_EQ(shown.size(), QSize(w, h));
        for (int qy : {h / 4, 3 * h / 4})
            for (int qx : {w / 4, 3 * w / 4}) {
                const QColor want = quadrant(qx, qy, w, h);
                const QColor got = shown.pixelColor(qx, qy);
                if (c.grey) {
                    EXPECT_NEAR(got.red(), got.green(), 6);
                    EXPECT_NEAR(got.red(), want.lightness(), 24) << qx << "," << qy;
                } else {
                    EXPECT_NEAR(got.red(), want.red(), 4) << qx << "," << qy;
                    EXPECT_NEAR(got.green(), want.green(), 4) << qx << "," << qy;
                    EXPECT_NEAR(got.blue(), want.blue(), 4) << qx << "," << qy;
                }
            }
        media->setDeviceName(QString());
    }
}

TEST_F(StreamMediaTest, FramesNobodyShowsAreDroppedAndAFrameOfAnotherFormatStopsTheStream)
{
    FedCameraMedia* media = source();
    media->setDeviceName(QStringLiteral("cam"));
    FedCamera* camera = media->camera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(startFormat(camera, QVideoFrame::Format_ARGB32, QSize(32, 32)));
    EXPECT_FALSE(camera->present(stridedFrame(QVideoFrame::Format_ARGB32, 32, 32, 0)));
    EXPECT_EQ(camera->uploadCount(), 0);
    EXPECT_EQ(media->textureId(), 0u);

    media->startDisplayWhenLoaded();
    EXPECT_TRUE(camera->present(stridedFrame(QVideoFrame::Format_ARGB32, 32, 32, 0)));
    EXPECT_EQ(camera->uploadCount(), 1);
    EXPECT_TRUE(camera->isStreaming());

    // Not the negotiated size: refused, the surface stops, and naming the
    // device again replaces the fetcher.
    EXPECT_FALSE(camera->present(stridedFrame(QVideoFrame::Format_ARGB32, 16, 32, 0)));
    EXPECT_EQ(camera->error(), QAbstractVideoSurface::IncorrectFormatError);
    EXPECT_FALSE(camera->isStreaming());
    EXPECT_EQ(camera->uploadCount(), 1);
    media->setDeviceName(QStringLiteral("cam"));
    EXPECT_EQ(FedCamera::made, 2);
    EXPECT_EQ(FedCamera::destroyed, 1);
    EXPECT_NE(media->camera(), camera);
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(StreamMediaTest, SourcesOfOneDeviceShareItsFetcherUntilTheLastLeaves)
{
    FedCameraMedia* a = source();
    FedCameraMedia* b = source();
    OV2::test::TextureProbe probeA, probeB;
    a->addClient(&probeA.client);
    b->addClient(&probeB.client);
    a->setDeviceName(QStringLiteral("cam"));
    b->setDeviceName(QStringLiteral("cam"));
    EXPECT_EQ(FedCamera::made, 1);
    ASSERT_EQ(a->camera(), b->camera());
    a->startDisplayWhenLoaded();
    b->startDisplayWhenLoaded();
    ASSERT_TRUE(startFormat(a->camera(), QVideoFrame::Format_ARGB32, QSize(16, 16)));
    ASSERT_TRUE(a->camera()->present(stridedFrame(QVideoFrame::Format_ARGB32, 16, 16, 0)));
    EXPECT_EQ(probeA.last(), static_cast<long long>(a->textureId()));
    EXPECT_EQ(probeB.last(), static_cast<long long>(a->textureId()));

    // The same name while streaming changes nothing.
    a->setDeviceName(QStringLiteral("cam"));
    EXPECT_EQ(FedCamera::made, 1);

    // A restart replaces the fetcher for both; a device that no longer opens
    // leaves both without one, showing nothing.
    a->restartStream();
    EXPECT_EQ(FedCamera::made, 2);
    EXPECT_EQ(a->camera(), b->camera());
    FedCamera::opens = false;
    b->restartStream();
    EXPECT_FALSE(a->hasFrameFetcher());
    EXPECT_FALSE(b->hasFrameFetcher());
    EXPECT_EQ(probeA.last(), 0);
    EXPECT_EQ(probeB.last(), 0);
    EXPECT_TRUE(table.empty());
    b->restartStream(); // no entry: nothing
    EXPECT_EQ(FedCamera::made, 3);

    FedCamera::opens = true;
    a->setDeviceName(QStringLiteral("cam"));
    b->setDeviceName(QStringLiteral("cam"));
    EXPECT_EQ(FedCamera::made, 4);
    b->setDeviceName(QString());
    EXPECT_EQ(probeB.last(), 0);
    EXPECT_EQ(table.size(), 1u) << "one source still uses it";
    sources.erase(sources.begin()); // a goes
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(FedCamera::destroyed, FedCamera::made);
}

TEST(CameraChoice, FormatsFollowTheCamerasOrderAfterJpeg)
{
    using F = QVideoFrame;
    struct Case
    {
        QList<F::PixelFormat> offered;
        F::PixelFormat chosen;
    };
    const Case cases[] = {
        {{F::Format_YUYV, F::Format_Jpeg, F::Format_RGB32}, F::Format_Jpeg},
        {{F::Format_YUYV, F::Format_RGB32}, F::Format_YUYV},
        {{F::Format_NV12, F::Format_RGB24, F::Format_UYVY}, F::Format_UYVY},
        {{F::Format_NV12, F::Format_RGB24}, F::Format_RGB24},
        {{F::Format_NV12, F::Format_YUV420P}, F::Format_Invalid},
        {{}, F::Format_Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraFrameFetcher::choosePixelFormat(c.offered), c.chosen) << c.offered.size();
}

TEST(CameraChoice, ResolutionIsTheRequestOrTheNearestOffered)
{
    struct Case
    {
        QList<QSize> offered;
        QSize requested;
        QSize chosen;
    };
    const Case cases[] = {
        {{{640, 480}, {1280, 720}, {1920, 1080}}, {1280, 720}, {1280, 720}},
        {{{640, 480}, {1920, 1080}}, {1280, 720}, {640, 480}},
        {{{1920, 1080}, {640, 480}}, {1280, 720}, {640, 480}},
        // Equal distances: the one listed first.
        {{{700, 500}, {500, 500}}, {600, 500}, {700, 500}},
        {{}, {1280, 720}, QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraFrameFetcher::chooseResolution(c.offered, c.requested), c.chosen);
}

TEST_F(StreamMediaTest, KindsWithoutADeviceHereLoadShowNothingAndSaySo)
{
    MessageCapture log;
    const MediaID camera = bin->addCameraMedia(nullptr);
    const MediaID deckLink = bin->addDeckLinkMedia(nullptr);
    const MediaID ndi = bin->addNDIMedia(nullptr);
    EXPECT_TRUE(deckLinkDevices().empty());
    EXPECT_FALSE(deckLinkAvailable());
    EXPECT_TRUE(NDIMedia::availableSenders().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Could not create NDI receiver !")), 1);

    // Cameras: a name no device carries opens nothing and leaves no entry.
    bin->setStreamDevice(camera, QStringLiteral("\x01 no such camera"));
    bin->setStreamDevice(deckLink, QStringLiteral("0"));
    bin->setStreamDevice(deckLink, QStringLiteral("0"));
    bin->setNDISender(ndi, QStringLiteral("STUDIO (cam)"));
    EXPECT_EQ(log.count(deckLinkUnavailableMessage(QStringLiteral("0"))), 1);
    EXPECT_TRUE(CameraMedia::cameraFetchers().empty());
    EXPECT_TRUE(DeckLinkMedia::deckLinkFetchers().empty());
    auto* cam = dynamic_cast<CameraMedia*>(bin->media(camera));
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->displayName(), QStringLiteral("(no stream)"));
    EXPECT_TRUE(cam->supportedResolutions().isEmpty());
    // Without a camera the size is kept as the next request.
    bin->setMediaResolution(camera, QSize(640, 360));
    EXPECT_EQ(cam->resolution(), QSize(640, 360));
    EXPECT_TRUE(dynamic_cast<NDIMedia*>(bin->media(ndi))->senderName().isEmpty());

    for (MediaID id : {camera, deckLink, ndi}) {
        OV2::test::TextureProbe probe;
        Media* media = bin->media(id);
        media->addClient(&probe.client);
        bin->startMediaDisplay(id);
        bin->updateFrame();
        EXPECT_TRUE(media->isLoaded()) << id.value();
        EXPECT_TRUE(media->isDisplaying()) << id.value();
        EXPECT_EQ(media->textureId(), 0u);
        EXPECT_EQ(probe.last(), 0);
        media->removeClient(&probe.client);
    }
}

} // namespace
