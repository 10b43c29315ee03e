/*
 * Checks the background settings dialog, the controller behind it and the preview widget that
 * draws the picture. A choice made in the dialog goes to the controller's settings, and the tests
 * read it back there as well as from the dialog's buttons and labels. The dialog tests call the
 * fixture's open(), which stores the settings that a cancel restores. The preview is painted with
 * grab(), because painting is what starts the loading of a picture.
 */
#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_backgroundsettings.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_drawbackgroundwidget.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using OV2::BackgroundController;
using OV2::Coordinates;

namespace {
// The member order matters: the controller holds a pointer to the canvas and the dialog one to the
// controller, so each is built after what it points to and destroyed before it.
struct DialogFixture : ::testing::Test
{
    OV_CanvasDrawWidget canvas;
    BackgroundController controller {&canvas};
    OV_BackgroundSettings dialog {&controller};
    // Brings the dialog to its opened state without showing it. The backup must be taken before a
    // test changes a setting, since cancelling goes back to it.
    void open()
    {
        dialog.preview()->updateFromCanvas(canvas);
        controller.takeBackup();
        dialog.onSettingsChanged(controller.settings());
    }
};
} // namespace

TEST(BackgroundDialogText, FileNamesAreShortenedAfter22Characters)
{
    EXPECT_EQ(OV_BackgroundSettings::shortenedFileName(QStringLiteral("/a/b/") + QString(30, QLatin1Char('x'))),
              QString(22, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(OV_BackgroundSettings::shortenedFileName(QStringLiteral("/a/") + QString(22, QLatin1Char('y'))),
              QString(22, QLatin1Char('y')));
}

TEST_F(DialogFixture, OpeningOnExpandGreysTheCustomControls)
{
    open();
    EXPECT_TRUE(dialog.modeButton(2)->isChecked());
    EXPECT_FALSE(dialog.modeButton(3)->isChecked());
    EXPECT_FALSE(dialog.widthBox()->isEnabled());
    EXPECT_EQ(dialog.widthBox()->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_FALSE(dialog.keepProportionsButton()->isEnabled());
    EXPECT_TRUE(dialog.customModeFrame()->styleSheet().contains(QStringLiteral("color : #828282;")));
    // No picture yet: no remove button.
    EXPECT_FALSE(dialog.removeButton()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
}

TEST_F(DialogFixture, CustomWidthWithKeptRatioChangesTheShownHeight)
{
    open();
    dialog.modeButton(3)->setChecked(true);
    EXPECT_EQ(controller.settings().backgroundFitMode, 3);
    EXPECT_TRUE(dialog.widthBox()->isEnabled());
    EXPECT_EQ(dialog.widthBox()->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    dialog.keepProportionsButton()->click();
    dialog.keepProportionsButton()->click();
    ASSERT_TRUE(controller.settings().keepAspectRatio);
    // The ratio kept is 16:9, so a width of 960 gives a height of 960 * 9 / 16 = 540.
    dialog.widthBox()->setValue(960);
    EXPECT_EQ(dialog.heightBox()->value(), 540);
}

TEST_F(DialogFixture, CancelRestoresAndOkShows)
{
    open();
    dialog.modeButton(3)->setChecked(true);
    // The chooser takes the place of the file dialog and answers at once. The path need not exist,
    // as only the settings and the label are checked.
    dialog.setFileChooser([](QWidget*) { return QStringLiteral("/pictures/stage_photo.png"); });
    dialog.chooseBackgroundDialog();
    EXPECT_EQ(controller.settings().backgroundPath, QStringLiteral("/pictures/stage_photo.png"));
    EXPECT_EQ(dialog.fileNameLabel()->text(), QStringLiteral("stage_photo.png"));
    // The signal is emitted directly, so the test relies on the dialog acting on pressed() and not
    // on clicked(). Both the mode, from 3 back to 2, and the path return to the backup.
    emit dialog.cancelButton()->pressed();
    EXPECT_EQ(controller.settings().backgroundFitMode, 2);
    EXPECT_TRUE(controller.settings().backgroundPath.isEmpty());
    // A cancelled file dialog keeps the picture chosen before.
    open();
    dialog.setFileChooser([](QWidget*) { return QStringLiteral("/pictures/stage_photo.png"); });
    dialog.chooseBackgroundDialog();
    dialog.setFileChooser([](QWidget*) { return QString(); });
    dialog.chooseBackgroundDialog();
    EXPECT_EQ(controller.settings().backgroundPath, QStringLiteral("/pictures/stage_photo.png"));
    emit dialog.okButton()->pressed();
    EXPECT_TRUE(controller.settings().displayBackground);
}

TEST_F(DialogFixture, RemoveClearsThePicture)
{
    // Applied before open(), so the dialog starts with a picture and offers to remove it.
    controller.onSetBackgroundImagePathRequested(QStringLiteral("/pictures/wall.png"));
    controller.onApplyParametersRequested();
    open();
    // The dialog is never shown, so isVisible() would be false whatever the button's state;
    // isVisibleTo() tells whether it would appear along with the dialog.
    EXPECT_TRUE(dialog.removeButton()->isVisibleTo(&dialog));
    emit dialog.removeButton()->released();
    EXPECT_TRUE(controller.settings().backgroundPath.isEmpty());
    EXPECT_FALSE(controller.settings().displayBackground);
    EXPECT_FALSE(dialog.removeButton()->isVisibleTo(&dialog));
}

TEST_F(DialogFixture, UnreadablePictureTurnsTheLabelRed)
{
    open();
    controller.onSetBackgroundImagePathRequested(QStringLiteral("/no/such/file.png"));
    QSignalSpy error(dialog.preview(), &OV_DrawBackgroundWidget::errorOnLoadImage);
    dialog.preview()->grab();
    // The file is read on a worker: the answer comes after the paint.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return error.count() >= 1; }));
    EXPECT_TRUE(error.last().at(0).toBool());
    EXPECT_EQ(dialog.fileNameLabel()->styleSheet(), QStringLiteral("color : red;"));
    EXPECT_EQ(dialog.chooseButton()->text(), QStringLiteral("Replace"));
    // Not tried again until the path changes.
    dialog.preview()->grab();
    EXPECT_EQ(error.count(), 1);
}

// The preview paints on while a file's picture is read on a worker, then
// shows it at most 2000 pixels a side; a path replaced meanwhile never shows.
TEST(DrawBackgroundWidget, ReadsTheFileOffTheGuiThread)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    const QString tall = dir.filePath(QStringLiteral("tall.png"));
    ASSERT_TRUE(QImage(4000, 1000, QImage::Format_RGB32).save(wide));
    ASSERT_TRUE(QImage(500, 1000, QImage::Format_RGB32).save(tall));
    OV_DrawBackgroundWidget preview;
    preview.resize(480, 400);
    QSignalSpy error(&preview, &OV_DrawBackgroundWidget::errorOnLoadImage);
    preview.setImagePath(wide);
    preview.grab();
    EXPECT_TRUE(preview.isDecoding());
    EXPECT_FALSE(preview.isImageLoaded());
    preview.setImagePath(tall);
    // Replacing the path gives up the pending read at once; the next grab() starts the one for
    // tall.png.
    EXPECT_FALSE(preview.isDecoding());
    preview.grab();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return preview.isImageLoaded(); }));
    // Only tall.png measures 500 by 1000, and the single signal shows that the read of wide.png
    // reported nothing.
    EXPECT_EQ(preview.imageSize(), OV2::Coordinates(500, 1000));
    ASSERT_EQ(error.count(), 1);
    EXPECT_FALSE(error.front().at(0).toBool());
}

TEST(DrawBackgroundWidget, MapsTheCanvasIntoItsMargins)
{
    OV_CanvasDrawWidget canvas;
    QMetaObject::invokeMethod(&canvas, "onResizedImpl", Q_ARG(int, 1600), Q_ARG(int, 900));
    canvas.setZoom(1.0);
    OV_DrawBackgroundWidget preview;
    preview.resize(480, 400);
    preview.updateFromCanvas(canvas);
    ASSERT_EQ(preview.rects().size(), 1);
    const QRect r = preview.rects().front();
    // Margins of 40 leave 480 - 2 * 40 = 400 for the width; the height follows the canvas, 400 *
    // 900 / 1600 = 225.
    EXPECT_EQ(r.left(), 40);
    EXPECT_NEAR(r.width(), 400, 1);
    EXPECT_NEAR(r.height(), 225, 1);
    // With an empty path it draws the default picture.
    QSignalSpy error(&preview, &OV_DrawBackgroundWidget::errorOnLoadImage);
    preview.grab();
    // One paint is enough here, with no wait: the default picture is loaded during grab() itself.
    ASSERT_EQ(error.count(), 1);
    EXPECT_FALSE(error.front().at(0).toBool());
    EXPECT_TRUE(preview.isImageLoaded());
}
