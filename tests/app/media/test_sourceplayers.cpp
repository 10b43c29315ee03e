// Sources on the players of a running render pipeline: a source attached to
// a player shows on it, a deleted source leaves the player blank, a restored
// source shows on its players again, a player shows one source at a time and
// the source it lets go stops playing, attaching is one undo step that keeps
// the player, a file dropped on a player takes the media's shape and shows on
// it in one undo step, the players of one video share its one decode and
// its one upload a frame, and a file that cannot be read is told and dropped.

#include "app/media/sourcespanelconnection.h"
#include "app/media/support_sourcespanelscene.h"
#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/playergroupobject.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/core/scenemanager.h"
#include "src/media/mediabin.h"
#include "src/media/media.h"
#include "src/media/mediablueprint.h"
#include "src/media/videomedia.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/media/support_video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>

using namespace OV2;
using namespace OV2::test;

namespace {

class SourcePlayers : public SourcesPanelScene
{
protected:
    // The media controller's messages become dialogs, as in the program.
    OV2::DialogChoicePresenter dialogs;

    void SetUp() override
    {
        startRendering();
        if (HasFatalFailure())
            return;
        // The player covers the left half of the output (y up, one unit is
        // half the output's height).
        makeSequenceWithPlayerAt({{-1.7f, 0.95f}, {-0.1f, 0.95f}, {-0.1f, -0.95f}, {-1.7f, -0.95f}}, P);
        if (HasFatalFailure())
            return;
        player_ = MediaController::playerOf(*playerObject);

        // The settings panels, made as the main window makes them.
        OV_Source::setSettingsPanelMaker(&OV_SourcesSettings::makeFloating);
        // The sequencer and the groups are the real ones: the controller
        // finds the players through the sequence manager.
        MediaController::Services s;
        s.editedSequence = [this] { return sceneId; };
        startPanel(s);
        if (HasFatalFailure())
            return;
        controller->showSequence(sceneId);
        showSequence();
    }
    void TearDown() override { stopPanel(); }

    // The new video's identifier: a refused one is gone soon after.
    MediaID addVideoId(const QString& path)
    {
        MediaID made;
        controller->addVideoSource(path, [&](MediaID id) { made = id; }, MediaID(), MediaID());
        EXPECT_TRUE(spinUntil([&] { return !made.isNull(); }));
        return made;
    }
    OV_Source* addVideo(const QString& path)
    {
        const MediaID made = addVideoId(path);
        return made.isNull() ? nullptr : controller->sourceById(made);
    }
    // Two seconds of 64 x 48 at 25 frames a second.
    QString colourClip()
    {
        return makeClip(dir.path(), QStringLiteral("colours.mp4"),
                        {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    }
    // Two seconds of 64 x 48 teal (#10A0B0) at 25 frames a second, coded
    // losslessly.
    QString tealClip()
    {
        return makeClip(dir.path(), QStringLiteral("teal.mp4"),
                        {"-f", "lavfi", "-i", "color=c=0x10A0B0:s=64x48:r=25:d=2", "-c:v", "libx264", "-qp", "0",
                         "-pix_fmt", "yuv444p"});
    }
    MediaBlueprint mediaBlueprint(MediaID id)
    {
        MediaBlueprint bp;
        withMedia(id, [&](Media* m) {
            if (m)
                m->fillBlueprint(bp);
        });
        return bp;
    }
    OV_Source* addImage(const QString& path)
    {
        return added([&](auto cb) { controller->addImageSource(path, cb, MediaID(), MediaID()); });
    }
    bool attach(OV_Source& source)
    {
        int done = 0;
        source.assignToPlayer(player_, [&] { ++done; });
        const bool ok = spinUntil([&] { return done > 0; });
        EXPECT_EQ(done, 1);
        return ok;
    }
    // The colour a quarter of the player's width in from its left edge.
    QColor inPlayer()
    {
        const QImage picture = output();
        return picture.isNull() ? QColor() : picture.pixelColor(kWidth / 2 - int(1.3f * kHeight / 2), kHeight / 2);
    }
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
               && std::abs(a.blue() - b.blue()) <= 8;
    }
    bool shows(const QColor& expected, QString& seen)
    {
        return spinUntil([&] {
            const QColor c = inPlayer();
            seen = c.name(QColor::HexArgb);
            return c.isValid() && near(c, expected);
        });
    }
    // Blank: nothing of any source's colour, only the background.
    bool blank(QString& seen)
    {
        return spinUntil([&] {
            const QColor c = inPlayer();
            seen = c.name(QColor::HexArgb);
            return c.isValid() && c.red() < 16 && c.green() < 16 && c.blue() < 16;
        });
    }
    std::vector<Coordinates> corners()
    {
        std::vector<Coordinates> out;
        MappingGeoObject* shape = maps->mapping(mid)->mappingGeoObject(P);
        if (shape)
            for (size_t i = 0; i < 4 && i < shape->points().size(); ++i)
                out.push_back(shape->points()[i]->coordinates());
        return out;
    }

    MappingGeoObjectID P;
    ConnectedPlayer player_;
};

TEST_F(SourcePlayers, AnAttachedSourceShowsAndADeletedOneLeavesThePlayerBlank)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    ASSERT_NE(red, nullptr);
    QString seen;
    ASSERT_TRUE(blank(seen)) << "no source yet: " << seen.toStdString();

    ASSERT_TRUE(attach(*red));
    EXPECT_TRUE(red->isConnectedTo(player_));
    EXPECT_EQ(playerObject->sourceMediaID(), red->mediaId()) << "the player finds its source";
    ASSERT_TRUE(shows(QColor(255, 0, 0), seen)) << seen.toStdString();

    const MediaID id = red->mediaId();
    controller->deleteSources({id});
    EXPECT_EQ(playerObject->sourceMediaID(), MediaID());
    EXPECT_TRUE(blank(seen)) << "the deleted texture is still drawn: " << seen.toStdString();
}

// The media's load, reported by name as the media's signal reaches it, starts
// the display of a source that a player of the shown sequence has, and of no
// other.
// The source follows the group object of its player through its host: the
// player's entry takes the object's visibility as it changes, and the player
// is forgotten when the object is about to go.
TEST_F(SourcePlayers, ASourceFollowsItsPlayersGroupObject)
{
    OV_Source* image = addImage(png(QStringLiteral("followed.png")));
    ASSERT_TRUE(image);
    ASSERT_TRUE(attach(*image));
    ASSERT_EQ(image->connectedPlayers().size(), 1u);
    EXPECT_EQ(image->connectedPlayers()[0].object.data(), playerObject);
    EXPECT_TRUE(image->connectedPlayers()[0].visible);

    playerObject->setVisible(false);
    EXPECT_FALSE(image->connectedPlayers()[0].visible);
    playerObject->setVisible(true);
    EXPECT_TRUE(image->connectedPlayers()[0].visible);

    QSignalSpy changed(image->notifier(), &OV_SourceNotifier::playersChanged);
    playerObject->notifyAboutToBeDeleted();
    EXPECT_TRUE(image->connectedPlayers().empty());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SourcePlayers, AMediaThatFinishesLoadingIsShownOnAPlayerOfTheShownSequence)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    OV_Source* blue = addImage(image(QStringLiteral("blue.png"), QColor(0, 0, 255)));
    ASSERT_TRUE(red && blue);
    ASSERT_TRUE(attach(*red));
    ASSERT_TRUE(red->isDisplayed());
    red->stopUnlessShownIn(SceneID());
    ASSERT_FALSE(red->isDisplayed());
    for (OV_Source* source : {red, blue})
        ASSERT_TRUE(QMetaObject::invokeMethod(source, "onMediaLoaded", Qt::DirectConnection,
                                              Q_ARG(OV2::MediaID, source->mediaId())));
    EXPECT_TRUE(red->isDisplayed());
    EXPECT_FALSE(blue->isDisplayed()) << "no player shows it";
    QString seen;
    EXPECT_TRUE(shows(QColor(255, 0, 0), seen)) << seen.toStdString();
}

TEST_F(SourcePlayers, APlayerShowsOneSourceAndARestoredSourceShowsOnItsPlayersAgain)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    OV_Source* green = addImage(image(QStringLiteral("green.png"), QColor(0, 255, 0)));
    ASSERT_TRUE(red && green);
    ASSERT_TRUE(attach(*red));
    ASSERT_TRUE(attach(*green));
    EXPECT_FALSE(red->isConnectedTo(player_)) << "the earlier source lets the player go";
    EXPECT_TRUE(green->isConnectedTo(player_));
    QString seen;
    ASSERT_TRUE(shows(QColor(0, 255, 0), seen)) << seen.toStdString();

    // Deleting the source that no longer shows leaves the player alone.
    controller->deleteSources({red->mediaId()});
    gl->waitForPendingTasks();
    EXPECT_TRUE(shows(QColor(0, 255, 0), seen)) << seen.toStdString();

    // The green source's record brings it back on the same player.
    const SourceBlueprint record = green->blueprint();
    ASSERT_EQ(record.connectedPlayers.size(), 1u);
    controller->deleteSources({green->mediaId()});
    ASSERT_TRUE(blank(seen)) << seen.toStdString();
    int done = 0;
    controller->createSource(record, [&] { ++done; });
    ASSERT_TRUE(spinUntil([&] { return done > 0; }));
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(spinUntil([&] { return controller->sourceOfPlayer(player_) != nullptr; }));
    OV_Source* back = controller->sourceOfPlayer(player_);
    EXPECT_EQ(playerObject->sourceMediaID(), back->mediaId());
    EXPECT_TRUE(shows(QColor(0, 255, 0), seen)) << seen.toStdString();
}

TEST_F(SourcePlayers, APlayerRecordRelinksItsSource)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    ASSERT_NE(red, nullptr);
    // A group object rebuilt from its record (a project or an undo) asks for
    // its source by media.
    std::shared_ptr<GroupObjectBlueprint> record(playerObject->blueprint());
    record->mediaID = red->mediaId();
    int done = 0;
    playerObject->initFromBlueprint(record, [&] { ++done; });
    ASSERT_TRUE(spinUntil([&] { return done > 0; }));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(red->isConnectedTo(player_));
    QString seen;
    EXPECT_TRUE(shows(QColor(255, 0, 0), seen)) << seen.toStdString();
}

TEST_F(SourcePlayers, AFileDroppedOnAPlayerTakesTheMediaShapeInOneUndoStep)
{
    const std::vector<Coordinates> before = corners();
    ASSERT_EQ(before.size(), 4u);
    const auto width = [](const std::vector<Coordinates>& c) { return std::hypot(c[1].x - c[0].x, c[1].y - c[0].y); };
    const auto height = [](const std::vector<Coordinates>& c) { return std::hypot(c[3].x - c[0].x, c[3].y - c[0].y); };
    const float area = width(before) * height(before);

    // 16 x 4: a ratio of 4.
    controller->addFileSourceToPlayer(image(QStringLiteral("wide.png"), QColor(0, 0, 255), 16, 4), player_);
    ASSERT_TRUE(spinUntil([&] { return controller->sourceOfPlayer(player_) != nullptr; }));
    std::vector<Coordinates> after;
    ASSERT_TRUE(spinUntil([&] {
        after = corners();
        return after.size() == 4 && std::abs(width(after) / height(after) - 4.0f) < 1e-3f;
    })) << "ratio " << width(after) / height(after);
    EXPECT_NEAR(width(after) * height(after), area, 1e-3f) << "the area stays";
    EXPECT_NEAR((after[0].x + after[2].x) / 2, (before[0].x + before[2].x) / 2, 1e-4f) << "the centre stays";
    EXPECT_NEAR((after[0].y + after[2].y) / 2, (before[0].y + before[2].y) / 2, 1e-4f);

    const MediaID dropped = controller->sourceOfPlayer(player_)->mediaId();
    const std::vector<Coordinates> reshaped = after;
    const auto at = [&](const std::vector<Coordinates>& expected) {
        return spinUntil([&] {
            after = corners();
            for (size_t i = 0; i < 4; ++i)
                if (std::abs(after[i].x - expected[i].x) > 1e-5f || std::abs(after[i].y - expected[i].y) > 1e-5f)
                    return false;
            return true;
        });
    };
    undo->undoLastDoneAction();
    EXPECT_FALSE(undo->canUndo()) << "the drop is one step";
    ASSERT_TRUE(at(before)) << "the corners come back";
    EXPECT_EQ(controller->sourceOfPlayer(player_), nullptr) << "the player shows the file no more";
    ASSERT_NE(controller->sourceById(dropped), nullptr) << "the source stays in the bin";
    QString seen;
    EXPECT_TRUE(blank(seen)) << seen.toStdString();

    undo->redoLastUndoneAction();
    EXPECT_TRUE(at(reshaped));
    ASSERT_NE(controller->sourceOfPlayer(player_), nullptr);
    EXPECT_EQ(controller->sourceOfPlayer(player_)->mediaId(), dropped);
    EXPECT_TRUE(shows(QColor(0, 0, 255), seen)) << seen.toStdString();
}

// The sources bin's Attach: one step for the players it names. Undo gives
// each player the source it showed before, or none, and the player stays;
// redo attaches again.
TEST_F(SourcePlayers, AttachingIsOneUndoStepThatKeepsThePlayer)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    OV_Source* green = addImage(image(QStringLiteral("green.png"), QColor(0, 255, 0)));
    ASSERT_TRUE(red && green);
    const MediaID redId = red->mediaId(), greenId = green->mediaId();
    const auto attachWithUndo = [&](MediaID id) {
        int done = 0;
        controller->pushAttachment(id, {player_}, true, [&] { ++done; });
        EXPECT_TRUE(spinUntil([&] { return done > 0; }));
        EXPECT_EQ(done, 1);
    };
    const auto shown = [&] {
        const OV_Source* s = controller->sourceOfPlayer(player_);
        return s ? s->mediaId() : MediaID();
    };
    QString seen;
    attachWithUndo(redId);
    attachWithUndo(greenId);
    EXPECT_EQ(undo->doneCount(), 2u);
    EXPECT_EQ(shown(), greenId);
    ASSERT_TRUE(shows(QColor(0, 255, 0), seen)) << seen.toStdString();

    undo->undoLastDoneAction();
    EXPECT_EQ(shown(), redId) << "the source shown before comes back";
    EXPECT_TRUE(shows(QColor(255, 0, 0), seen)) << seen.toStdString();
    undo->undoLastDoneAction();
    EXPECT_EQ(shown(), MediaID());
    EXPECT_TRUE(blank(seen)) << seen.toStdString();
    EXPECT_EQ(group->findGroupObject(P), playerObject) << "the player stays";
    EXPECT_EQ(playerObject->blueprint()->mediaID, MediaID());

    undo->redoLastUndoneAction();
    EXPECT_EQ(shown(), redId);
    EXPECT_EQ(playerObject->blueprint()->mediaID, redId) << "its record names the source again";
    undo->redoLastUndoneAction();
    EXPECT_EQ(shown(), greenId);
    EXPECT_TRUE(shows(QColor(0, 255, 0), seen)) << seen.toStdString();
    EXPECT_FALSE(red->isConnectedTo(player_));
}

// A source whose only player another source takes, by an attach or by the
// undo of one, is shown nowhere: its media stops and its tile no longer
// looks playing, while the source that took the player plays.
TEST_F(SourcePlayers, ASourceWhosePlayerAnotherTakesStopsPlaying)
{
    OV_Source* red = addImage(image(QStringLiteral("red.png"), QColor(255, 0, 0)));
    OV_Source* green = addImage(image(QStringLiteral("green.png"), QColor(0, 255, 0)));
    ASSERT_TRUE(red && green);
    const auto mediaPlays = [&](const OV_Source* s) {
        bool displaying = false;
        withMedia(s->mediaId(), [&](Media* m) { displaying = m && m->isDisplaying(); });
        return displaying;
    };
    const auto tileLooksPlaying = [&](const OV_Source* s) {
        const OV_SourcePreview* tile = panel->bin().preview(s->mediaId());
        return tile && tile->property("playing").toBool();
    };
    const auto attachWithUndo = [&](OV_Source* s) {
        int done = 0;
        controller->pushAttachment(s->mediaId(), {player_}, true, [&] { ++done; });
        EXPECT_TRUE(spinUntil([&] { return done > 0; }));
    };
    const auto undoOnce = [&](OV_Source*) { undo->undoLastDoneAction(); };
    const auto redoOnce = [&](OV_Source*) { undo->redoLastUndoneAction(); };
    const struct
    {
        const char* step;
        std::function<void(OV_Source*)> run;
        OV_Source* argument;
        OV_Source* shown;
    } steps[] = {
        {"red attached", attachWithUndo, red, red},
        {"green takes the player", attachWithUndo, green, green},
        {"the undo gives it back to red", undoOnce, nullptr, red},
        {"the redo gives it to green", redoOnce, nullptr, green},
        {"green's own attach", [this](OV_Source* s) { ASSERT_TRUE(attach(*s)); }, green, green},
        {"red's own attach", [this](OV_Source* s) { ASSERT_TRUE(attach(*s)); }, red, red},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run(s.argument);
        gl->waitForPendingTasks();
        ASSERT_EQ(controller->sourceOfPlayer(player_), s.shown);
        OV_Source* other = s.shown == red ? green : red;
        EXPECT_TRUE(spinUntil([&] { return s.shown->isDisplayed() && !other->isDisplayed(); }))
            << "displayed: red " << red->isDisplayed() << ", green " << green->isDisplayed();
        EXPECT_TRUE(mediaPlays(s.shown));
        EXPECT_FALSE(mediaPlays(other)) << "a source shown nowhere keeps playing";
        EXPECT_TRUE(tileLooksPlaying(s.shown));
        EXPECT_FALSE(tileLooksPlaying(other)) << "the tile of a source shown nowhere looks playing";
    }
}

TEST_F(SourcePlayers, APlayingVideoShowsItsPictureOnThePlayer)
{
    const QString clip = tealClip();
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    OV_Source* video = addVideo(clip);
    ASSERT_NE(video, nullptr);
    QString seen;
    ASSERT_TRUE(blank(seen)) << seen.toStdString();
    ASSERT_TRUE(attach(*video));
    EXPECT_TRUE(spinUntil([&] {
        const QColor c = inPlayer();
        seen = c.name(QColor::HexArgb);
        return c.isValid() && std::abs(c.red() - 0x10) <= 12 && std::abs(c.green() - 0xA0) <= 12
               && std::abs(c.blue() - 0xB0) <= 12;
    })) << seen.toStdString();
}

TEST_F(SourcePlayers, ATileShowsTheVideosFirstPictureWithoutItBeingShownAnywhere)
{
    const QString clip = tealClip();
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    OV_Source* video = addVideo(clip);
    ASSERT_NE(video, nullptr);
    OV_SourcePreview* tile = panel->bin().preview(video->mediaId());
    ASSERT_NE(tile, nullptr);
    auto centre = [&] {
        const QImage shown = tile->picture().toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    // A video counts as loaded once its thumbnail exists: the tile gets the
    // picture though no player shows the video.
    QString seen;
    EXPECT_TRUE(spinUntil([&] {
        tile->refresh();
        const QColor c = centre();
        seen = c.name(QColor::HexArgb);
        return std::abs(c.red() - 0x10) <= 12 && std::abs(c.green() - 0xA0) <= 12 && std::abs(c.blue() - 0xB0) <= 12;
    })) << seen.toStdString();
}

TEST_F(SourcePlayers, ARefusedVideoCodecIsNamedInTheDialogAndItsSourceGoes)
{
    const QString refused = test::makeClip(dir.path(), QStringLiteral("stage.mpg"),
                                           {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.4", "-c:v", "mpeg2video"});
    ASSERT_FALSE(refused.isEmpty());
    // The program's own dialog, raised for real and closed by its "Ok".
    controller.reset();
    MediaController::Services s;
    s.editedSequence = [this] { return sceneId; };
    s.showMediaError = &MediaController::showMediaErrorDialog;
    controller = std::make_unique<MediaController>(gl.get(), s);
    connectSourcesPanel(*panel, *controller);
    std::vector<DialogChoiceParameters> asked;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        asked.push_back(p);
        return true;
    });
    auto openDialogs = [] {
        QList<OV_DialogChoice*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->isVisible())
                found << d;
        return found;
    };

    // Only the identifier is kept: the source goes one event after it is
    // handed out.
    const MediaID id = addVideoId(refused);
    ASSERT_FALSE(id.isNull());
    const bool raised = spinUntil([&] { return !openDialogs().isEmpty(); });
    setDialogChoiceInterceptor({});
    ASSERT_TRUE(raised);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Unsupported media"));
    EXPECT_EQ(asked[0].text, QStringLiteral("This video codec is not supported\nstage.mpg (mpeg2video)"));
    EXPECT_EQ(asked[0].middleButtonText, QStringLiteral("Ok"));
    EXPECT_TRUE(asked[0].leftButtonText.isEmpty() && asked[0].rightButtonText.isEmpty());
    EXPECT_EQ(asked[0].width, 322);
    EXPECT_FALSE(asked[0].modal);
    EXPECT_FALSE(asked[0].useDontShowAgain);

    QPointer<OV_DialogChoice> dialog = openDialogs().first();
    EXPECT_TRUE(dialog->messageLabel()->text().contains(QStringLiteral("mpeg2video")));
    dialog->middleButtonWidget()->click();
    EXPECT_TRUE(spinUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_TRUE(spinUntil([&] {
        for (const OV_Source* s : controller->sources())
            if (s->mediaId() == id)
                return false;
        return true;
    })) << "the refused source is removed";
}

// Broken files of each picture kind and a video the player cannot open: each
// is told to the operator with its file's name, its source goes and no
// programmer's check fires; a good picture and a good GIF stay, untold.
TEST_F(SourcePlayers, AFileThatCannotBeReadIsToldAndItsSourceGoes)
{
    QStringList told;
    controller.reset();
    MediaController::Services s;
    s.editedSequence = [this] { return sceneId; };
    s.showMediaError = [&](const QString& title, const QString& text) { told << title + QLatin1Char('|') + text; };
    controller = std::make_unique<MediaController>(gl.get(), s);
    connectSourcesPanel(*panel, *controller);

    auto bytesOf = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    };
    // A picture whose compressed rows span far more than its header.
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    const QString goodPng = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(picture.save(goodPng));
    const QString goodGif =
        makeClip(dir.path(), QStringLiteral("good.gif"), {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=0.4"});
    ASSERT_FALSE(goodGif.isEmpty());
    QByteArray garbage(20000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    // The GIF's header and colour table whole, its body (the pictures'
    // blocks) overwritten.
    QByteArray gif = bytesOf(goodGif);
    const int flags = quint8(gif.at(10));
    const int body = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    ASSERT_LT(body, gif.size());
    gif.replace(body, gif.size() - body, garbage.left(gif.size() - body));

    struct Case
    {
        QString name;
        QByteArray bytes; // written under name unless good
        bool good;
    };
    const std::vector<Case> cases{
        {QStringLiteral("cut.png"), bytesOf(goodPng).left(bytesOf(goodPng).size() / 2), false},
        {QStringLiteral("bad.gif"), gif, false},
        {QStringLiteral("empty.jpg"), QByteArray(), false},
        {QStringLiteral("garbage.mp4"), garbage, false},
        {QStringLiteral("good.png"), QByteArray(), true},
        {QStringLiteral("good.gif"), QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        told.clear();
        const QString path = dir.filePath(c.name);
        if (!c.good) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        MessageCapture capture;
        QSignalSpy loaded(controller.get(), &MediaController::mediaLoaded);
        controller->addFileSources({path}, MediaID());
        ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
        const MediaID id = loaded.at(0).at(0).value<MediaID>();
        if (c.good) {
            // Its picture read whole for the tile, the source is still there.
            QPixmap preview;
            gl->requestMediaPreview(id, [&](QPixmap&& p) { preview = std::move(p); });
            ASSERT_TRUE(spinUntil([&] { return !preview.isNull(); }));
            gl->waitForPendingTasks();
            QCoreApplication::processEvents();
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(controller->hasSource(id, {}));
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return !told.isEmpty() && !controller->hasSource(id, {}); }))
            << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(told, QStringList{QStringLiteral("Unsupported media|File cannot be read: ") + c.name
                                    + QStringLiteral("\nThis may be because the file type is unsupported, the file "
                                                     "extension is incorrect or the file is corrupted.")});
        EXPECT_FALSE(capture.contains(QStringLiteral("ov_verify")))
            << capture.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(capture.contains(c.name)) << "the log names the file";
    }
}

} // namespace

TEST_F(SourcePlayers, AVideoSourceStartsFromItsMediaAndItsBlueprintRoundTrips)
{
    const QString clip = colourClip();
    ASSERT_FALSE(clip.isEmpty());
    OV_Source* video = addVideo(clip);
    ASSERT_NE(video, nullptr);
    // Forward at normal speed and full volume over the whole file, as the
    // media plays it (not the panel's own defaults).
    const OV_Source::Settings& fresh = video->settings();
    EXPECT_EQ(fresh.playbackDirection, 2);
    EXPECT_EQ(fresh.playbackSpeed, 1.0);
    EXPECT_EQ(fresh.volume, 1.0);
    EXPECT_EQ(fresh.startPosition, 0);
    EXPECT_NEAR(fresh.endPosition, 2000, 41);

    video->setLoopMode(1, false);
    video->setStartPosition(300, false);
    video->setEndPosition(1500, false);
    video->setPlaybackSpeed(2.0, false);
    video->setPlaybackDirection(0, false);
    video->setVolume(0.5, false);
    bool switched = false;
    video->setHardwareAcceleration(true, false, [&] { switched = true; });
    ASSERT_TRUE(spinUntil([&] { return switched; }));

    SourceBlueprint bp;
    bp.mediaID = MediaID(77);
    bp.type = video->blueprint().type;
    applyMediaBlueprint(bp, mediaBlueprint(video->mediaId()));
    EXPECT_EQ(bp.filePath, clip);
    EXPECT_EQ(bp.loopMode, 1);
    EXPECT_EQ(bp.startPosition, 300);
    EXPECT_EQ(bp.endPosition, 1500);
    EXPECT_EQ(bp.playbackSpeed, 2.0);
    EXPECT_EQ(bp.playbackDirection, 0);
    EXPECT_EQ(bp.volume, 0.5);
    EXPECT_EQ(bp.hardwareAcceleration, true);
    // What the panel saves agrees with the media.
    const SourceBlueprint saved = video->blueprint();
    EXPECT_EQ(saved.startPosition, bp.startPosition);
    EXPECT_EQ(saved.endPosition, bp.endPosition);
    EXPECT_EQ(saved.playbackSpeed, bp.playbackSpeed);
    EXPECT_EQ(saved.playbackDirection, bp.playbackDirection);

    ASSERT_TRUE(restore(bp));
    ASSERT_TRUE(controller->hasSource(MediaID(77), [](OV_Source&) {}));
    const MediaBlueprint back = mediaBlueprint(MediaID(77));
    EXPECT_EQ(back.filePath, clip);
    EXPECT_EQ(back.loopMode, 1);
    EXPECT_EQ(back.startPosition, 300);
    EXPECT_EQ(back.endPosition, 1500);
    EXPECT_EQ(back.playbackSpeed, 2.0);
    EXPECT_EQ(back.playbackDirection, 0);
    EXPECT_EQ(back.volume, 0.5);
    EXPECT_EQ(back.hardwareAcceleration, true);
}

TEST_F(SourcePlayers, AVideoSourceFollowsItsPlayingPosition)
{
    const QString clip = colourClip();
    ASSERT_FALSE(clip.isEmpty());
    OV_Source* video = addVideo(clip);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->playbackPosition(), 0.f);
    // Its settings panel's progress slider moves with it.
    OV_SourcesSettings* settings = video->settingsWidget();
    ASSERT_TRUE(settings);
    auto* progress = settings->findChild<QSlider*>(QStringLiteral("slider_mediaProgess"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->value(), 0);
    gl->startMediaDisplay(video->mediaId());
    EXPECT_TRUE(spinUntil([&] { return video->playbackPosition() > 0.1f; })) << video->playbackPosition();
    EXPECT_TRUE(spinUntil([&] { return progress->value() > 1000; })) << progress->value();
}


// Players of one video share it: the source is one media, decoded once and
// uploaded once per new frame of the file however many players show it, and
// each of them shows that picture.
TEST_F(SourcePlayers, PlayersOfOneVideoShareItsDecodeAndItsUpload)
{
    // Seven more players, tall strips side by side in the right half.
    constexpr int kMore = 7;
    std::vector<MappingGeoObjectBlueprint> strips(kMore);
    std::vector<const MappingGeoObjectBlueprint*> shapes;
    for (int k = 0; k < kMore; ++k) {
        const float left = 0.1f + 0.23f * float(k);
        strips[std::size_t(k)].type = MappingGeoObjectBlueprint::PlayerFromCorners;
        strips[std::size_t(k)].pointsCoordinates = {{left, 0.6f}, {left + 0.2f, 0.6f}, {left + 0.2f, -0.6f},
                                                    {left, -0.6f}};
        shapes.push_back(&strips[std::size_t(k)]);
    }
    const SharedMGOIDVec ids = addShapes(shapes);
    ASSERT_TRUE(ids && ids->size() == std::size_t(kMore));
    std::vector<ConnectedPlayer> players {player_};
    std::vector<QPoint> centres {QPoint(kWidth / 2 - int(0.9f * kHeight / 2), kHeight / 2)};
    for (int k = 0; k < kMore; ++k) {
        addToGroup(ids->at(std::size_t(k)));
        ASSERT_FALSE(HasFatalFailure());
        auto* object = qobject_cast<PlayerGroupObject*>(group->findGroupObject(ids->at(std::size_t(k))));
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(spinUntil([&] { return object->textureAppearanceID().value() != 0; }));
        players.push_back(MediaController::playerOf(*object));
        centres.emplace_back(kWidth / 2 + int((0.2f + 0.23f * float(k)) * kHeight / 2), kHeight / 2);
    }

    // Eight seconds of one colour at 5 frames a second, fewer than the
    // frames drawn: a frame of the file is new to one drawn frame only.
    const QString clip = test::makeClip(dir.path(), QStringLiteral("teal.mp4"),
                                        {"-f", "lavfi", "-i", "color=c=0x10A0B0:s=64x48:r=5:d=8", "-c:v", "libx264",
                                         "-qp", "0", "-pix_fmt", "yuv444p"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    OV_Source* video = addVideo(clip);
    ASSERT_NE(video, nullptr);
    const MediaID id = video->mediaId();
    int done = 0;
    controller->pushAttachment(id, players, true, [&] { ++done; });
    ASSERT_TRUE(spinUntil([&] { return done > 0; }));
    for (const ConnectedPlayer& p : players)
        EXPECT_TRUE(video->isConnectedTo(p));

    const auto near = [](const QColor& c) {
        return std::abs(c.red() - 0x10) <= 12 && std::abs(c.green() - 0xA0) <= 12 && std::abs(c.blue() - 0xB0) <= 12;
    };
    int showing = 0;
    EXPECT_TRUE(spinUntil([&] {
        const QImage picture = output();
        showing = 0;
        for (const QPoint& at : centres)
            showing += !picture.isNull() && near(picture.pixelColor(at)) ? 1 : 0;
        return showing == int(centres.size());
    })) << showing << " of " << centres.size() << " players show the video";

    // The media playing, the new pictures its one decoder handed over and
    // its uploads, read together on the render thread.
    struct Counts
    {
        std::size_t playing = 0;
        int pictures = 0;
        int uploads = 0;
    };
    const auto counts = [&] {
        Counts c;
        gl->post([&] {
            ThreadAwareLocker guard;
            c.playing = gl->mediaBin()->renderableCount();
            if (auto* media = dynamic_cast<VideoMedia*>(gl->media(id, guard))) {
                c.pictures = media->player().newPictures();
                c.uploads = media->uploadCount();
            }
        }, true);
        return c;
    };
    const Counts before = counts();
    EXPECT_EQ(before.playing, 1u) << "one media plays the file for all " << players.size() << " players";
    const auto started = std::chrono::steady_clock::now();
    Counts after;
    ASSERT_TRUE(spinUntil([&] {
        after = counts();
        return after.pictures >= before.pictures + 6;
    })) << "new pictures " << before.pictures << " then " << after.pictures;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int pictures = after.pictures - before.pictures;
    // One decoded picture per frame of the file, never more than its 5 a
    // second (and one in hand), and one upload for each of them.
    EXPECT_LE(pictures, int(5.0 * seconds) + 2) << "in " << seconds << " s";
    EXPECT_EQ(after.uploads - before.uploads, pictures);
    EXPECT_EQ(after.playing, 1u);
}
