#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/SaveLoad/assetmanager.h"

#include "src/ressource/qxmlputget.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using OV2::BackgroundController;
using OV2::BackgroundSettings;
using OV2::Coordinates;

namespace {
struct BackgroundFixture : ::testing::Test
{
    OV_CanvasDrawWidget canvas;
    BackgroundController controller {&canvas};
    QSignalSpy changed {&controller, &BackgroundController::settingsChanged};

    // A reader on the project element around `xml`.
    QXmlGet& parse(const QString& xml)
    {
        EXPECT_TRUE(reader.fromString(QStringLiteral("<project>") + xml + QStringLiteral("</project>")));
        return reader;
    }
    QXmlGet reader;
};
} // namespace

TEST_F(BackgroundFixture, FitArithmeticAndRepeatedRequests)
{
    controller.onFitWidthRequested(Coordinates(1000, 500));
    EXPECT_EQ(controller.settings().backgroundFitMode, 1);
    EXPECT_EQ(controller.settings().dimensions, Coordinates(1920, 960));
    EXPECT_EQ(controller.settings().position, Coordinates(0, 60));
    controller.onFitHeightRequested(Coordinates(1000, 500));
    EXPECT_EQ(controller.settings().dimensions, Coordinates(2160, 1080));
    EXPECT_EQ(controller.settings().position, Coordinates(-120, 0));
    ASSERT_EQ(changed.count(), 2);
    // The mode already set does nothing, even after a new resolution.
    canvas.setRenderingResolution(1280, 720);
    controller.onFitHeightRequested(Coordinates(1000, 500));
    EXPECT_EQ(changed.count(), 2);
    controller.onExpandRequested();
    EXPECT_EQ(controller.settings().dimensions, Coordinates(1280, 720));
    // A picture without a size cannot be fitted (no division by zero).
    controller.onFitWidthRequested(Coordinates(0, 0));
    EXPECT_EQ(controller.settings().backgroundFitMode, 2);
    canvas.setRenderingResolution(1920, 1080);
}

TEST_F(BackgroundFixture, CustomSizeKeepsTheAspectRatio)
{
    // Outside the custom mode width and height are ignored, positions not.
    controller.onSetWidthRequested(800);
    EXPECT_EQ(controller.settings().dimensions, Coordinates(1920, 1080));
    controller.onSetXRequested(12);
    EXPECT_EQ(controller.settings().position.x, 12.0f);
    controller.onCustomRequested();
    controller.onSetDimensionsRequested(Coordinates(1000, 500));
    controller.onsetKeepAspectRatioRequested(true);
    EXPECT_FLOAT_EQ(controller.settings().aspectRatio, 2.0f);
    controller.onSetWidthRequested(800);
    EXPECT_EQ(controller.settings().dimensions, Coordinates(800, 400));
    controller.onSetHeightRequested(300);
    EXPECT_EQ(controller.settings().dimensions, Coordinates(600, 300));
    controller.onSetDimensionsRequested(Coordinates(1000, 250));
    controller.onsetKeepAspectRatioRequested(true);
    EXPECT_FLOAT_EQ(controller.settings().aspectRatio, 4.0f);
    // A flat picture keeps the last good ratio instead of dividing by 0.
    controller.onSetDimensionsRequested(Coordinates(1000, 0));
    controller.onsetKeepAspectRatioRequested(true);
    EXPECT_FLOAT_EQ(controller.settings().aspectRatio, 4.0f);
}

TEST_F(BackgroundFixture, ApplyCancelAndRemove)
{
    controller.takeBackup();
    controller.onCustomRequested();
    controller.onSetBackgroundImagePathRequested(QStringLiteral("/pictures/wall.png"));
    controller.onCancelParametersRequested();
    EXPECT_EQ(controller.settings().backgroundFitMode, 2);
    EXPECT_TRUE(controller.settings().backgroundPath.isEmpty());
    // Ok shows the picture even when it was hidden.
    controller.onApplyParametersRequested();
    EXPECT_TRUE(controller.settings().displayBackground);
    // An empty path (the dialog's remove button) leaves no picture, none
    // shown; with nothing left to remove it changes nothing.
    controller.onSetBackgroundImagePathRequested(QStringLiteral("/pictures/wall.png"));
    const int before = changed.count();
    controller.onSetBackgroundImagePathRequested(QString());
    EXPECT_EQ(changed.count(), before + 1);
    EXPECT_TRUE(controller.settings().backgroundPath.isEmpty());
    EXPECT_FALSE(controller.settings().displayBackground);
    controller.onSetBackgroundImagePathRequested(QString());
    EXPECT_EQ(changed.count(), before + 1);
    // The canvas follows the settings.
    EXPECT_FALSE(canvas.isBackgroundDisplayed());
}

// A project's picture goes through the asset tables: a missing one is
// listed, not shown, and shown again at the file the operator locates; one
// that is there is only recorded; the program's own picture is no file of
// the project.
TEST_F(BackgroundFixture, TheProjectsPictureIsAskedForThroughTheAssetTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString there = dir.filePath(QStringLiteral("wall.png"));
    QImage(8, 8, QImage::Format_RGB32).save(there);
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    auto element = [](const QString& path) {
        return QStringLiteral("<backgroundSettings><displayBackground>yes</displayBackground><backgroundPath>%1"
                              "</backgroundPath></backgroundSettings>")
            .arg(path);
    };

    controller.readXml(parse(element(there)));
    EXPECT_TRUE(controller.hasRequested(there));
    EXPECT_TRUE(controller.missingAssets().empty());
    EXPECT_TRUE(controller.settings().displayBackground);

    BackgroundController missing(&canvas);
    OV2::test::MessageCapture messages;
    missing.readXml(parse(element(gone)));
    ASSERT_EQ(missing.missingAssets().count(gone), 1u);
    EXPECT_EQ(missing.missingAssets().at(gone).kind, OV2::ImageAssetKind);
    EXPECT_FALSE(missing.settings().displayBackground);
    bool relocated = false;
    missing.relocateAsset(gone, there, [&] { relocated = true; });
    EXPECT_TRUE(relocated);
    EXPECT_EQ(missing.settings().backgroundPath, there);
    EXPECT_TRUE(missing.settings().displayBackground) << "the project showed it";
    EXPECT_TRUE(missing.missingAssets().empty());

    BackgroundController own(&canvas);
    own.readXml(parse(element(QStringLiteral(":/none.png"))));
    EXPECT_FALSE(own.hasRequested(QStringLiteral(":/none.png")));
    EXPECT_TRUE(own.missingAssets().empty());
}

TEST_F(BackgroundFixture, ReadsTheProjectElement)
{
    controller.readXml(parse(QStringLiteral(
        "<backgroundSettings><displayBackground>yes</displayBackground><backgroundPath>:/none.png</backgroundPath>"
        "<position>10;-20</position><dimensions>800;400</dimensions><keepAspectRatio>1</keepAspectRatio>"
        "</backgroundSettings>")));
    const BackgroundSettings& s = controller.settings();
    EXPECT_TRUE(s.displayBackground);
    EXPECT_EQ(s.backgroundPath, QStringLiteral(":/none.png"));
    EXPECT_EQ(s.position, Coordinates(10, -20));
    EXPECT_EQ(s.dimensions, Coordinates(800, 400));
    // No fit mode element: fit height.
    EXPECT_EQ(s.backgroundFitMode, 0);
    EXPECT_TRUE(s.keepAspectRatio);
    EXPECT_FLOAT_EQ(s.aspectRatio, 2.0f);
    // Without the element, the defaults.
    controller.readXml(parse(QString()));
    EXPECT_EQ(controller.settings().backgroundFitMode, 2);
    EXPECT_EQ(controller.settings().dimensions, Coordinates(1920, 1080));
}

TEST_F(BackgroundFixture, MalformedValuesKeepTheDefaultsWithAMessage)
{
    OV2::test::MessageCapture messages;
    controller.readXml(parse(QStringLiteral(
        "<backgroundSettings><position>15</position><dimensions>640;0</dimensions>"
        "<backgroundPath>/no/such/picture.png</backgroundPath><displayBackground>true</displayBackground>"
        "<backgroundFitMode>9</backgroundFitMode></backgroundSettings>")));
    const BackgroundSettings& s = controller.settings();
    EXPECT_EQ(s.position, Coordinates(0, 0));
    EXPECT_FLOAT_EQ(s.aspectRatio, 1920.0f / 1080.0f);
    EXPECT_EQ(s.backgroundFitMode, 0);
    // A missing picture is kept by name but not shown.
    EXPECT_EQ(s.backgroundPath, QStringLiteral("/no/such/picture.png"));
    EXPECT_FALSE(s.displayBackground);
    EXPECT_TRUE(messages.contains(QStringLiteral("needs two numbers")));
    EXPECT_TRUE(messages.contains(QStringLiteral("height of 0")));
    EXPECT_TRUE(messages.contains(QStringLiteral("is missing")));
}

TEST_F(BackgroundFixture, WrittenElementReadsBack)
{
    controller.onCustomRequested();
    controller.onSetPositionRequested(Coordinates(-30, 45));
    controller.onSetDimensionsRequested(Coordinates(1280, 640));
    QXmlPut put(QStringLiteral("project"));
    controller.writeXml(put);
    QXmlGet written;
    ASSERT_TRUE(written.fromBytes(put.toByteArray()));
    BackgroundController other(&canvas);
    other.readXml(written);
    EXPECT_EQ(other.settings().backgroundFitMode, 3);
    EXPECT_EQ(other.settings().position, Coordinates(-30, 45));
    EXPECT_EQ(other.settings().dimensions, Coordinates(1280, 640));
    EXPECT_EQ(other.settings().keepAspectRatio, true);
}

TEST_F(BackgroundFixture, CanvasLoadsScalesAndPlacesThePicture)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QImage(4000, 1000, QImage::Format_RGB32).save(wide);
    BackgroundSettings settings;
    settings.backgroundPath = wide;
    settings.displayBackground = true;
    settings.backgroundFitMode = 0;
    QSignalSpy applied(&canvas, &OV_CanvasDrawWidget::backgroundParameters);
    canvas.setBackgroundParameters(settings);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.first().at(0).toString(), wide);
    EXPECT_TRUE(applied.first().at(1).toBool());
    canvas.loadBackgroundImage(wide);
    EXPECT_TRUE(canvas.isBackgroundLoaded());
    EXPECT_EQ(canvas.backgroundImageSize(), QSize(2000, 500));

    const QString square = dir.filePath(QStringLiteral("square.png"));
    QImage(1000, 1000, QImage::Format_RGB32).save(square);
    canvas.loadBackgroundImage(square);
    QMetaObject::invokeMethod(&canvas, "onResizedImpl", Q_ARG(int, 1600), Q_ARG(int, 900));
    canvas.setZoom(1.0);
    EXPECT_EQ(canvas.backgroundTargetRect(), QRect(QPoint(350, 0), QPoint(1250, 900)));

    // A file that cannot be read switches the picture off until another path.
    OV2::test::MessageCapture messages;
    settings.backgroundPath = dir.filePath(QStringLiteral("missing.png"));
    canvas.setBackgroundParameters(settings);
    canvas.loadBackgroundImage(settings.backgroundPath);
    EXPECT_TRUE(canvas.hasBackgroundLoadFailed());
    EXPECT_FALSE(canvas.isBackgroundDisplayed());
    EXPECT_TRUE(messages.contains(QStringLiteral("Error loading image")));
}

// A new canvas holds no picture and decodes none: the background's first
// showing asks for it, the default one when no path is set.
TEST_F(BackgroundFixture, ANewCanvasHoldsNoPictureUntilItsBackgroundShows)
{
    OV_CanvasDrawWidget fresh;
    EXPECT_FALSE(fresh.isBackgroundLoaded());
    EXPECT_FALSE(fresh.isBackgroundDecoding());
    EXPECT_TRUE(fresh.backgroundImageSize().isEmpty());
    fresh.loadBackgroundImageInBackground(QString());
    ASSERT_TRUE(OV2::test::spinUntil([&] { return fresh.isBackgroundLoaded(); }));
    EXPECT_EQ(fresh.backgroundImageSize(), OV2::defaultBackgroundImage().size());
}

// The canvas's paint does not wait for the file: the picture is decoded on a
// worker and shown once it comes; a decode whose path is no longer the
// background's is dropped, and a file that cannot be read fails as at once.
TEST_F(BackgroundFixture, ThePictureIsDecodedOffTheGuiThread)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    const QString square = dir.filePath(QStringLiteral("square.png"));
    ASSERT_TRUE(QImage(4000, 1000, QImage::Format_RGB32).save(wide));
    ASSERT_TRUE(QImage(1000, 1000, QImage::Format_RGB32).save(square));
    BackgroundSettings settings;
    settings.backgroundPath = wide;
    settings.displayBackground = true;
    canvas.setBackgroundParameters(settings);
    canvas.loadBackgroundImageInBackground(wide);
    EXPECT_FALSE(canvas.isBackgroundLoaded());
    EXPECT_TRUE(canvas.isBackgroundDecoding());
    // Another path chosen meanwhile: the first picture never shows.
    settings.backgroundPath = square;
    canvas.setBackgroundParameters(settings);
    EXPECT_FALSE(canvas.isBackgroundDecoding());
    canvas.loadBackgroundImageInBackground(square);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return canvas.isBackgroundLoaded(); }));
    EXPECT_FALSE(canvas.isBackgroundDecoding());
    EXPECT_EQ(canvas.backgroundImageSize(), QSize(1000, 1000));

    OV2::test::MessageCapture messages;
    settings.backgroundPath = dir.filePath(QStringLiteral("missing.png"));
    canvas.setBackgroundParameters(settings);
    canvas.loadBackgroundImageInBackground(settings.backgroundPath);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return canvas.hasBackgroundLoadFailed(); }));
    EXPECT_FALSE(canvas.isBackgroundDisplayed());
    EXPECT_TRUE(messages.contains(QStringLiteral("Error loading image")));
}

// The file names the picture by the path the writer's function gives for
// it (the project writer's names a collected copy); without one, by its own.
TEST_F(BackgroundFixture, ThePictureIsWrittenAsTheWritersPathForIt)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("back.png");
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    BackgroundController background(&canvas);
    background.onSetBackgroundImagePathRequested(picture);
    const QString copy = dir.filePath("show/MediaFiles/back.png");
    const struct {
        const char* what;
        std::function<QString(const QString&)> pathToSave;
        QString written;
    } cases[] = {
        {"no function", {}, picture},
        {"the writer's function", [&](const QString& path) { return path == picture ? copy : QString(); }, copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QXmlPut put(QStringLiteral("project"));
        background.writeXml(put, c.pathToSave);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(put.toByteArray()));
        EXPECT_EQ(doc.documentElement().firstChildElement("backgroundSettings").firstChildElement("backgroundPath").text(),
                  c.written);
    }
}
