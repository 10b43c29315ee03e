// Pictures decoded at the size they are shown at: a huge PNG reduced row by
// row in bounded memory with its pattern kept, every PNG layout reduced as
// a whole decode would be, broken files and over-large pictures refused with
// a message naming the file, and decodes that stop once cancelled.
#include "src/core/base/imagescaling.h"
#include "src/core/base/picturedecoding.h"
#include "support/picturefiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace OV2;
using OV2::test::kQuadrants;
using OV2::test::quadrantsImage;
using OV2::test::writeQuadrantsPng;

namespace {

int largestDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The largest difference of two pictures of one size, premultiplied, away
// from the quadrants' edges (where filters blur differently).
int largestDifferenceAwayFromEdges(const QImage& a, const QImage& b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            if (std::abs(x - pa.width() / 2) < 3 || std::abs(y - pa.height() / 2) < 3)
                continue;
            worst = std::max(worst, largestDifference(pa.pixel(x, y), pb.pixel(x, y)));
        }
    return worst;
}

class PictureDecoding : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }
    QString save(const QString& name, const QImage& image, const char* format) const
    {
        QImageWriter writer(path(name), format);
        return writer.write(image) ? path(name) : QString();
    }

    QTemporaryDir dir;
};

// 20000 x 20000 pixels, 1.6 GB decoded whole: reduced to 1000 x 1000 in a
// child process whose peak resident memory grows by less than 64 MB, with
// each quadrant's colour intact.
TEST_F(PictureDecoding, AHugePngIsReducedAsItIsReadInBoundedMemory)
{
    const QString file = path(QStringLiteral("huge.png"));
    ASSERT_TRUE(writeQuadrantsPng(file, 20000, 20000, false));
    struct Result
    {
        int width, height;
        QRgb centres[4];
        long grownKb;
        char error[256];
    } result = {};
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        Result r = {};
        const long before = OV2::test::restartPeakResident();
        const DecodedPicture d = decodePicture(file, QSize(1000, 1000));
        r.grownKb = OV2::test::peakResidentKb() - before;
        r.width = d.image.width();
        r.height = d.image.height();
        if (!d.image.isNull()) {
            const QImage straight = d.image.convertToFormat(QImage::Format_ARGB32);
            r.centres[0] = straight.pixel(250, 250);
            r.centres[1] = straight.pixel(750, 250);
            r.centres[2] = straight.pixel(250, 750);
            r.centres[3] = straight.pixel(750, 750);
        }
        std::snprintf(r.error, sizeof r.error, "%s", d.error.toUtf8().constData());
        const bool sent = ::write(fds[1], &r, sizeof r) == ssize_t(sizeof r);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    const ssize_t got = ::read(fds[0], &result, sizeof result);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, ssize_t(sizeof result));
    EXPECT_STREQ(result.error, "");
    ASSERT_EQ(QSize(result.width, result.height), QSize(1000, 1000));
    for (int q = 0; q < 4; ++q) {
        const QRgb expected = qAlpha(kQuadrants[q]) == 0 ? 0u : kQuadrants[q];
        EXPECT_LE(largestDifference(result.centres[q], expected), 1) << "quadrant " << q;
    }
    EXPECT_GT(result.grownKb, 0);
    EXPECT_LT(result.grownKb, 64 * 1024) << "peak memory grew by " << result.grownKb << " kB";
}

// Every layout of PNG reduced to a quarter gives what the whole picture,
// read by the image library and scaled, gives.
TEST_F(PictureDecoding, EveryPngLayoutIsReducedAsTheWholePictureWould)
{
    const QSize size(400, 300);
    const QImage picture = quadrantsImage(size);
    QImage palette = picture.convertToFormat(QImage::Format_Indexed8);
    QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    struct Case
    {
        const char* name;
        QString file;
        QSize target;
    };
    const std::vector<Case> cases = {
        {"rgba", save(QStringLiteral("rgba.png"), picture, "png"), QSize(100, 75)},
        {"rgb", save(QStringLiteral("rgb.png"), opaque, "png"), QSize(100, 75)},
        {"grey", save(QStringLiteral("grey.png"), picture.convertToFormat(QImage::Format_Grayscale8), "png"),
         QSize(100, 75)},
        {"palette with transparency", save(QStringLiteral("palette.png"), palette, "png"), QSize(100, 75)},
        {"16-bit", save(QStringLiteral("deep.png"), picture.convertToFormat(QImage::Format_RGBA64), "png"),
         QSize(100, 75)},
        {"not reduced", save(QStringLiteral("same.png"), picture, "png"), size},
        {"enlarged", save(QStringLiteral("larger.png"), picture, "png"), QSize(800, 600)},
        {"reduced and stretched", save(QStringLiteral("stretched.png"), picture, "png"), QSize(150, 40)},
        {"jpeg", save(QStringLiteral("opaque.jpg"), opaque, "jpeg"), QSize(100, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        const DecodedPicture d = decodePicture(c.file, c.target);
        EXPECT_EQ(d.error, QString());
        EXPECT_EQ(d.fileSize, size);
        ASSERT_EQ(d.image.size(), c.target);
        const QImage whole = smoothlyScaled(QImage(c.file), c.target, Qt::IgnoreAspectRatio);
        EXPECT_LE(largestDifferenceAwayFromEdges(d.image, whole), 3);
    }
}

// Interlaced pictures: reduced by two rows or more they are read from their
// last pass (the odd rows); a reduction of their columns alone reads them
// whole. Both keep the pattern.
TEST_F(PictureDecoding, AnInterlacedPngIsReducedWithItsPattern)
{
    struct Case
    {
        QSize file, target;
    };
    for (const Case& c : {Case{QSize(400, 300), QSize(100, 75)}, Case{QSize(400, 16), QSize(100, 16)},
                          Case{QSize(401, 301), QSize(13, 9)}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.file.width()).arg(c.file.height()).toStdString());
        const QString file = path(QStringLiteral("interlaced.png"));
        ASSERT_TRUE(writeQuadrantsPng(file, c.file.width(), c.file.height(), true));
        const DecodedPicture d = decodePicture(file, c.target);
        EXPECT_EQ(d.error, QString());
        ASSERT_EQ(d.image.size(), c.target);
        const QImage whole = smoothlyScaled(quadrantsImage(c.file), c.target, Qt::IgnoreAspectRatio);
        EXPECT_LE(largestDifferenceAwayFromEdges(d.image, whole), 3);
    }
}

// A PNG cut short, one whose compressed rows are damaged and a file that is
// no picture: no picture, and a message that names the file.
TEST_F(PictureDecoding, ABrokenPictureIsRefusedWithAMessageNamingTheFile)
{
    const QString good = save(QStringLiteral("good.png"), quadrantsImage(QSize(300, 200)), "png");
    ASSERT_FALSE(good.isEmpty());
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int rows = bytes.indexOf("IDAT") + 4;
    ASSERT_GT(rows, 4);
    QByteArray damaged = bytes;
    for (int i = rows + 2; i < std::min(rows + 40, damaged.size()); ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    const std::vector<QString> files = {write(QStringLiteral("cut.png"), bytes.left(rows + 20)),
                                        write(QStringLiteral("damaged.png"), damaged),
                                        write(QStringLiteral("text.png"), QByteArray("not a picture at all")),
                                        path(QStringLiteral("missing.png"))};
    for (const QString& broken : files) {
        SCOPED_TRACE(broken.toStdString());
        for (const QSize target : {QSize(30, 20), QSize(300, 200)}) {
            const DecodedPicture d = decodePicture(broken, target);
            EXPECT_TRUE(d.image.isNull());
            EXPECT_FALSE(d.cancelled);
            EXPECT_TRUE(d.error.startsWith(QStringLiteral("Cannot read image file \"%1\": ").arg(broken)))
                << d.error.toStdString();
        }
    }
}

// Formats decoded whole by the image library: under the limit decoded and
// fitted; over it refused before anything is allocated, naming the file
// and the limit.
TEST_F(PictureDecoding, AWholeDecodeOverTheLimitIsRefusedNamingTheFileAndTheLimit)
{
    const QString small = save(QStringLiteral("small.bmp"), quadrantsImage(QSize(200, 100)).convertToFormat(
                                                                 QImage::Format_RGB32),
                               "bmp");
    const DecodedPicture fitted = decodePicture(small, QSize(50, 25));
    EXPECT_EQ(fitted.image.size(), QSize(50, 25));
    EXPECT_LE(largestDifference(fitted.image.pixel(10, 5), qRgb(255, 0, 0)), 1);

    // A BMP header of 8000 x 6000 pixels (48 million) with nothing after it.
    QByteArray header(54, '\0');
    auto put = [&](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xff);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54 + 8000u * 6000u * 3u, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 8000, 4);
    put(22, 6000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    const QString huge = write(QStringLiteral("huge.bmp"), header);
    for (const DecodedPicture& d : {readPictureSize(huge), decodePicture(huge, QSize(100, 75))}) {
        EXPECT_TRUE(d.image.isNull());
        EXPECT_EQ(d.fileSize, QSize(8000, 6000));
        EXPECT_TRUE(d.error.contains(huge)) << d.error.toStdString();
        EXPECT_TRUE(d.error.contains(QString::number(kWholePictureDecodeLimit))) << d.error.toStdString();
    }
}

// A cancelled decode and an abandoned one stop with no picture.
TEST_F(PictureDecoding, ACancelledOrAbandonedDecodeStops)
{
    const QString file = path(QStringLiteral("cancel.png"));
    ASSERT_TRUE(writeQuadrantsPng(file, 400, 300, false));
    std::atomic<bool> cancel{true};
    const DecodedPicture cancelled = decodePicture(file, QSize(100, 75), Qt::IgnoreAspectRatio, &cancel);
    EXPECT_TRUE(cancelled.image.isNull());
    EXPECT_TRUE(cancelled.cancelled);

    setPictureDecodesAbandoned(true);
    const DecodedPicture abandoned = decodePicture(file, QSize(100, 75));
    setPictureDecodesAbandoned(false);
    EXPECT_TRUE(abandoned.image.isNull());
    EXPECT_TRUE(abandoned.cancelled);
    EXPECT_EQ(decodePicture(file, QSize(100, 75)).image.size(), QSize(100, 75));
}

} // namespace
