// The settings panel of a source: the sections of each kind, the scales of
// its controls, edits reaching the media, changes made elsewhere showing in
// the controls without being sent back, and each edit of the panel (a
// shader's inputs too) one undo step.

#include "app/Interface/ov_mediapanel/ov_mediainfo.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/globalaccessors.h"
#include "app/Interface/ov_mediapanel/sourcesettingsedit.h"
#include "app/Actions/undoredostack.h"
#include "app/Interface/ov_widgets/shaderparameterswidget.h"
#include "app/Sources/ov_shaderISF/shadersourceparameters.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/support_listpick.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "src/ressource/animableparameterblueprint.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/media/sourcespanelconnection.h"
#include "app/media/support_sourcespanelscene.h"
#include "app/support_listingregistry.h"

#include "src/core/base/threadawarelocker.h"
#include "src/core/glshadereffectmanager.h"
#include "src/media/support_video.h"
#include "src/media/videomedia.h"

#include "support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace {
// Real rendering: videos load once their first picture is made.
class SourcesSettings : public SourcesPanelScene
{
protected:
    // Rendering has to run before the panel starts, because the controller's media are loaded and
    // read through it. The services describe a project without sequences, so tests that need one
    // make their own SequenceManager.
    void SetUp() override
    {
        // The provider is static and outlives the fixture object, which is why TearDown empties
        // it. A fixed tempo of 120 keeps beat durations the same from run to run.
        Beats::setTempoProvider([] { return 120; });
        startRendering();
        // A fatal assertion inside startRendering leaves only that function. Without this check
        // the panel would be started on rendering that never came up.
        if (HasFatalFailure())
            return;
        // The settings panels, made as the main window makes them.
        OV_Source::setSettingsPanelMaker(&OV_SourcesSettings::makeFloating);
        MediaController::Services services;
        services.editedSequence = [] { return SceneID(); };
        services.sequenceExists = [](SceneID) { return false; };
        services.transitionRunning = [](SceneID) { return false; };
        services.synchronizationEnabled = [] { return false; };
        services.setLocalThread = [](QThread*) {};
        // An error that the program would show to the operator fails the running test here, with
        // its title and text in the log.
        services.showMediaError = [](const QString& title, const QString& text) {
            ADD_FAILURE() << title.toStdString() << ": " << text.toStdString();
        };
        startPanel(services);
    }
    // GoogleTest runs this even when SetUp stopped early. The stream lister and the tempo provider
    // are static, so a test's own lister would otherwise still answer in the next test; the tempo
    // goes last, after the panel that may ask for it.
    void TearDown() override
    {
        OV_SourcesSettings::setStreamLister({});
        stopPanel();
        Beats::setTempoProvider({});
    }
    // The helper gives the lambda a callback to pass to the controller and returns the source that
    // was made. Tests assert the pointer before using it.
    OV_Source* addText() { return added([&](auto cb) { controller->addTextSource(cb, MediaID(), MediaID()); }); }
    // Playlists need their own helper, because the controller hands back the playlist object
    // itself and not an id. On a timeout the failure is recorded and null is returned.
    OV_SourcePlaylist* addPlaylist()
    {
        OV_SourcePlaylist* made = nullptr;
        controller->addPlaylistSource([&](OV_SourcePlaylist& p) { made = &p; }, MediaID());
        EXPECT_TRUE(spinUntil([&] { return made != nullptr; }));
        return made;
    }
    OV_Source* video()
    {
        // Several tests rely on these numbers: the cues lie within the 2 seconds, and the
        // information dialog must show 64x48, 25 pictures a second and h264.
        const QString clip = makeClip(dir.path(), QStringLiteral("clip.mp4"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p"});
        EXPECT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
        return added([&](auto cb) { controller->addVideoSource(clip, cb, MediaID(), MediaID()); });
    }
    // Searches the whole panel for a widget with this Qt object name and this class. A wrong name
    // or class records a failure and gives null without ending the test, so pointers that are kept
    // are asserted by the caller.
    template<class W>
    W* child(OV_SourcesSettings* panel, const char* name)
    {
        W* w = panel->findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Reads a number from the media itself, not from the source's copy of its settings. The result
    // stays -1 when the media is gone or is not a video, a value none of the tests expects.
    template<class F>
    float videoValue(MediaID id, F read)
    {
        float v = -1.f;
        withMedia(id, [&](Media* m) {
            if (auto* video = dynamic_cast<VideoMedia*>(m))
                v = float(read(*video));
        });
        return v;
    }
};
} // namespace

TEST_F(SourcesSettings, EachKindShowsItsSections)
{
    // Two pictures: 0.4 seconds at 5 pictures a second.
    const QString gif = makeClip(dir.path(), QStringLiteral("blink.gif"),
                                 {"-f", "lavfi", "-i", "color=c=red:s=8x8:r=5:d=0.4"});
    ASSERT_FALSE(gif.isEmpty());
    // Each row holds a function and not a source, so a source is made only when the loop reaches
    // its row.
    struct Row
    {
        SourceKind kind;
        std::function<OV_Source*()> make;
        QStringList shown;
        QStringList hidden;
    };
    // The sections of a video, which also serve as the hidden list of most other kinds. The name
    // covers the fixture's video() inside this test, so the first row has to call it through this.
    const QStringList video = {"widget_videoProperties", "widget_speed", "widget_volume", "widget_videoHWAccel"};
    const QStringList timed = {"widget_duration", "widget_loop"};
    const std::vector<Row> rows = {
        {SourceKind::Video, [&] { return this->video(); }, video + QStringList{"header_videoGifImage"},
         {"widget_duration", "header_streams", "widget_textProperties"}},
        {SourceKind::Image,
         [&] {
             return added([&](auto cb) { controller->addImageSource(png("i.png"), cb, MediaID(), MediaID()); });
         },
         timed + QStringList{"header_videoGifImage"}, video},
        {SourceKind::Gif, [&] { return added([&](auto cb) { controller->addGifSource(gif, cb, MediaID(), MediaID()); }); },
         timed, video},
        {SourceKind::Camera, [&] { return added([&](auto cb) { controller->addCameraSource(cb, MediaID(), MediaID()); }); },
         timed + QStringList{"header_streams", "widget_streamResolution"}, video + QStringList{"widget_resolution"}},
        {SourceKind::Text, [&] { return addText(); },
         timed + QStringList{"header_text", "widget_textProperties", "widget_resolution"}, video},
        {SourceKind::Playlist, [&] { return addPlaylist(); }, {"widget_playlistName", "widget_settingsSource"},
         video + timed},
        {SourceKind::NDI, [&] { return added([&](auto cb) { controller->addNdiSource(cb, MediaID(), MediaID()); }); },
         timed + QStringList{"header_streams"}, video},
        {SourceKind::DeckLink,
         [&] { return added([&](auto cb) { controller->addDeckLinkSource(cb, MediaID(), MediaID()); }); },
         timed + QStringList{"header_streams"}, video},
        {SourceKind::SpoutSyphon,
         [&] { return added([&](auto cb) { controller->addSpoutSyphonSource(cb, MediaID(), MediaID()); }); },
         timed + QStringList{"header_streams"}, video + QStringList{"widget_streamResolution"}},
        {SourceKind::Shader,
         [&] {
             // The file is written when the row runs. Its leading comment is the JSON header that
             // declares the shader's input, here one float called amount.
             const QString path = dir.filePath(QStringLiteral("glow.fs"));
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(R"(/*{"INPUTS":[{"NAME":"amount","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() { gl_FragColor = vec4(amount); })");
             // Closing writes out what is still buffered, so the loader finds the complete shader.
             file.close();
             return added([&](auto cb) { controller->addShaderSource(path, cb, MediaID(), MediaID(), -1); });
         },
         timed + QStringList{"header_shader", "widget_resolution"}, video + QStringList{"header_videoGifImage"}},
    };
    // Counted before any shader is loaded, so that the check at the end compares with what was
    // there at the start and need not assume zero.
    const std::size_t effectsAtStart = gl->shaderEffectManager()->count();
    for (const Row& row : rows) {
        OV_Source* source = row.make();
        ASSERT_TRUE(source) << int(row.kind);
        ASSERT_EQ(source->kind(), row.kind);
        OV_SourcesSettings* panel = source->settingsWidget();
        ASSERT_TRUE(panel);
        // The test never shows the panel, so the answer has to come from which sections the kind
        // turns on, not from what is on the screen.
        const QStringList sections = panel->visibleSections();
        for (const QString& name : row.shown)
            EXPECT_TRUE(sections.contains(name)) << int(row.kind) << " lacks " << name.toStdString();
        for (const QString& name : row.hidden)
            EXPECT_FALSE(sections.contains(name)) << int(row.kind) << " shows " << name.toStdString();
    }
    // Taking them out again, the shader's effect with it.
    controller->clear();
    // The effect belongs to the rendering side, so its count is read only after the tasks queued
    // by the clearing have finished.
    gl->waitForPendingTasks();
    EXPECT_TRUE(controller->sources().empty());
    EXPECT_EQ(gl->shaderEffectManager()->count(), effectsAtStart);

    // An empty cell has no settings at all.
    OV_Source cell(nullptr, makeOpaqueMediaID(MediaID(1), RessourceID()), SourceKind::None, QString());
    // A source of no kind gives a null panel, so code asking for a panel has to allow for that.
    EXPECT_EQ(cell.settingsWidget(), nullptr);
}

TEST_F(SourcesSettings, VideoControlsSetTheMediaOnTheirScales)
{
    OV_Source* clip = video();
    ASSERT_TRUE(clip);
    OV_SourcesSettings* panel = clip->settingsWidget();
    auto* speed = child<QSlider>(panel, "slider_mediaSpeed");
    auto* volume = child<QSlider>(panel, "slider_volumeMedia");
    auto* speedLabel = child<QLabel>(panel, "label_speedCoef");
    ASSERT_TRUE(speed && volume && speedLabel);
    // The sliders count in hundredths: 1 to 499 stands for speeds of 0.01 to 4.99, and a volume of
    // 200 stands for 2.0.
    EXPECT_EQ(speed->minimum(), 1);
    EXPECT_EQ(speed->maximum(), 499);
    EXPECT_EQ(volume->maximum(), 200);

    // setValue emits the same valueChanged signal as a move by the operator, so this goes the
    // whole way from control to media: 150 becomes 1.5 for both, and the label shows x1.5.
    speed->setValue(150);
    volume->setValue(150);
    EXPECT_EQ(speedLabel->text(), QStringLiteral("x1.5"));
    EXPECT_FLOAT_EQ(videoValue(clip->mediaId(), [](VideoMedia& v) { return v.playbackSpeed(); }), 1.5f);
    EXPECT_FLOAT_EQ(videoValue(clip->mediaId(), [](VideoMedia& v) { return v.volume(); }), 1.5f);
    // The value in the blueprint is optional; it is read here because the slider has just set it.
    EXPECT_DOUBLE_EQ(*clip->blueprint().volume, 1.5);

    // A binding moving the volume: the slider follows and nothing is sent.
    emit clip->volumeChanged(0.4f);
    // 0.4 times 100 puts the slider at 40. Had the slider sent its new value back, the media and
    // the source's settings would read 0.4 below instead of 1.5.
    EXPECT_EQ(volume->value(), 40);
    EXPECT_FLOAT_EQ(videoValue(clip->mediaId(), [](VideoMedia& v) { return v.volume(); }), 1.5f);
    EXPECT_DOUBLE_EQ(clip->settings().volume, 1.5);
    // A change made on the source with emit set moves the controls: 2.5 puts the slider at 250 and
    // the label at x2.5.
    clip->setPlaybackSpeed(2.5, true);
    EXPECT_EQ(speed->value(), 250);
    EXPECT_EQ(speedLabel->text(), QStringLiteral("x2.5"));

}

TEST_F(SourcesSettings, StartCueNeverPassesTheEndCue)
{
    OV_Source* clip = video();
    ASSERT_TRUE(clip);
    clip->setStartPosition(200, true);
    clip->setEndPosition(1500, true);
    OV_SourcesSettings* panel = clip->settingsWidget();
    // Brings the cue controls to 200 and 1500, so the steps below start from known values.
    panel->fillFromSource();
    auto* start = child<QTimeEdit>(panel, "time_startCue");
    auto* end = child<QTimeEdit>(panel, "time_endCue");
    ASSERT_TRUE(start && end);
    // Moving one cue bounds the other.
    end->setTime(QTime(0, 0).addMSecs(1000));
    // 1000 lies after the start cue at 200, so it is taken as typed.
    EXPECT_EQ(clip->settings().endPosition, 1000);
    // 1200 lies past the end cue at 1000, so both the control and the source stop at 1000.
    start->setTime(QTime(0, 0).addMSecs(1200));
    EXPECT_EQ(QTime(0, 0).msecsTo(start->time()), 1000);
    EXPECT_EQ(clip->settings().startPosition, 1000);
    // The other direction: 600 lies before the start cue, now at 1000, so the end cue stays at
    // 1000. The two cues may be equal, but never cross.
    end->setTime(QTime(0, 0).addMSecs(600));
    EXPECT_EQ(QTime(0, 0).msecsTo(end->time()), 1000);
    EXPECT_LE(clip->settings().startPosition, clip->settings().endPosition);
    // The bounded value has to reach the media too, not just the control and the source's
    // settings.
    EXPECT_EQ(videoValue(clip->mediaId(), [](VideoMedia& v) { return float(v.endPositionMs()); }), 1000.f);
}

TEST_F(SourcesSettings, DurationsTextAndAlignmentOfATextSource)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    OV_SourcesSettings* panel = text->settingsWidget();
    auto* beats = child<QComboBox>(panel, "cb_beatDuration");
    ASSERT_TRUE(beats);
    QStringList items;
    for (int i = 0; i < beats->count(); ++i)
        items << beats->itemText(i);
    // Each entry doubles the one before, so entry i stands for 2 to the power i beats.
    EXPECT_EQ(items, (QStringList{"1 beat", "2 beats", "4 beats", "8 beats", "16 beats", "32 beats", "64 beats"}));

    QSignalSpy mode(text, &OV_Source::beatModeChanged);
    // One click changes the mode once and moves the check from the time button to the beat button;
    // both are tested, since they must never be checked together.
    child<QPushButton>(panel, "pb_beatDuration")->click();
    ASSERT_EQ(mode.count(), 1);
    EXPECT_TRUE(text->settings().usesBeatDuration);
    EXPECT_TRUE(child<QPushButton>(panel, "pb_beatDuration")->isChecked());
    EXPECT_FALSE(child<QPushButton>(panel, "pb_timeDuration")->isChecked());
    // The list shows the beats the source plays.
    EXPECT_EQ(beats->currentText(), text->settings().beatDuration.toString());
    // Emits what a choice by the operator emits; setCurrentIndex alone would not. Entry 4 is "16
    // beats", hence the numerator 16.
    beats->activated(4);
    EXPECT_EQ(text->settings().beatDuration.numerator, 16);

    child<QSpinBox>(panel, "sb_fontSize")->setValue(33);
    child<QPushButton>(panel, "pb_alignRight")->click();
    MediaBlueprint bp;
    // Read from the media, so the font size and the alignment have passed through the panel and
    // the source to get here.
    withMedia(text->mediaId(), [&](Media* m) { m->fillBlueprint(bp); });
    EXPECT_EQ(bp.fontSize, 33);
    EXPECT_EQ(bp.horizontalAlignment, int(Qt::AlignRight));
    // A change made elsewhere shows in the buttons.
    text->setTextHorizontalAlignment(int(Qt::AlignCenter), true);
    EXPECT_TRUE(child<QPushButton>(panel, "pb_alignCenter")->isChecked());
    EXPECT_FALSE(child<QPushButton>(panel, "pb_alignRight")->isChecked());
}

TEST_F(SourcesSettings, AFamilyFromTheListIsTriedThenTakenBackOnCancel)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    OV_SourcesSettings* panel = text->settingsWidget();
    auto* fonts = child<QFontComboBox>(panel, "cb_fonts");
    // Two families are needed: the first is the one in use, the second the one tried.
    ASSERT_TRUE(fonts && fonts->count() > 1);
    const QString before = fonts->itemText(0);
    text->setTextFontFamily(before, true);
    const QString tried = fonts->itemText(1);
    // The open list marks the start of a trial. Each highlighted family is applied to the source
    // at once, so the operator sees it before choosing.
    fonts->showPopup();
    emit fonts->textHighlighted(tried);
    EXPECT_EQ(text->settings().fontFamily, tried);
    // Closing the list without textActivated is a cancel. The old family is waited for, since it
    // may be put back only once the event loop runs.
    fonts->hidePopup();
    EXPECT_TRUE(spinUntil([&] { return text->settings().fontFamily == before; }));
    EXPECT_EQ(fonts->currentText(), before);
}

// "Restart with sequence" restarts the media when the sequence chosen in
// the list beside it starts: the list names the project's sequences, follows
// their names, additions and deletions, and the source's own choice.
TEST_F(SourcesSettings, TheRestartingSequenceIsChosenByNameInItsList)
{
    // Registering the type lets SceneID travel in queued signals and in a QVariant.
    qRegisterMetaType<SceneID>();
    UndoRedoStack stack;
    // Declared after the stack, so it is destroyed before it. The stack is handed to nobody: the
    // edits of the panel find it by themselves.
    auto sequences = std::make_unique<SequenceManager>();
    // This sequence exists before the panel is made, and the next one is added afterwards.
    // Together they check both the first filling of the list and its later updates.
    SequenceBackend* intro = sequences->addSequence(SceneID(5));
    ASSERT_TRUE(intro);
    intro->setName(QStringLiteral("Intro"));
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    auto* list = child<QComboBox>(text->settingsWidget(), "cmbbox_restartWithSeq");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1);
    // The list has an entry but nothing is selected, because the source has not chosen a sequence.
    // -1 stands for the null SceneID throughout this test.
    EXPECT_EQ(list->currentIndex(), -1);
    SequenceBackend* finale = sequences->addSequence(SceneID(9));
    ASSERT_TRUE(finale);
    finale->setName(QStringLiteral("Finale"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Intro"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Finale"));

    // The operator's choice reaches the source, as one undo step.
    const std::size_t done = stack.doneCount();
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is emitted by hand right after it.
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(text->restartedSequence(), SceneID(9));
    EXPECT_EQ(stack.doneCount(), done + 1);
    // Undo gives the source its null sequence back, and the list has to follow to -1 and not stay
    // on "Finale".
    stack.undoLastDoneAction();
    EXPECT_EQ(text->restartedSequence(), SceneID());
    EXPECT_EQ(list->currentIndex(), -1);
    // The source's own change shows.
    text->setRestartedSequence(SceneID(5), true);
    EXPECT_EQ(list->currentIndex(), 0);
    intro->setName(QStringLiteral("Opening"));
    // A rename changes the entry in place: the count, the order and the selection stay as they
    // were.
    EXPECT_EQ(list->itemText(0), QStringLiteral("Opening"));
    EXPECT_EQ(list->currentIndex(), 0);
    sequences->eraseSequence(SceneID(5));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Finale"));
    // Deleting the chosen sequence leaves nothing selected. The selection must not slide to
    // "Finale", which now has index 0 and which nobody chose.
    EXPECT_EQ(list->currentIndex(), -1);
}

// The information buttons explain at once what their section does.
TEST_F(SourcesSettings, AnInformationButtonShowsItsExplanation)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    OV_SourcesSettings* panel = text->settingsWidget();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));
    auto* info = child<QPushButton>(panel, "pb_infoPlaybacks");
    ASSERT_TRUE(info);
    // Qt shows no tooltip for an empty text, so without this check an empty explanation would only
    // surface as a timeout further down.
    ASSERT_FALSE(info->toolTip().isEmpty());
    info->click();
    EXPECT_TRUE(spinUntil([&] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), info->toolTip());
    // The tooltip is shared by the whole application and would otherwise still be showing when the
    // next test looks for one.
    QToolTip::hideText();
}

// "Relocate" asks the asset manager to let the operator locate the source's
// file; with no manager it asks nobody.
TEST_F(SourcesSettings, RelocateAsksTheAssetManagerToLocateTheSourcesFile)
{
    const QString path = png("gone.png");
    OV_Source* image = added([&](auto cb) { controller->addImageSource(path, cb, MediaID(), MediaID()); });
    ASSERT_TRUE(image);
    OV_SourcesSettings* panel = image->settingsWidget();
    ASSERT_TRUE(panel);
    auto* relocate = child<QPushButton>(panel, "pb_relocate");
    ASSERT_TRUE(relocate);

    // The registry is one pointer for the whole program. The first click needs it to be null, so a
    // registry left installed by another test is caught here.
    ASSERT_EQ(AssetRegistry::installed(), nullptr);
    relocate->click();
    ListingRegistry assets;
    // Only the address of a local object is installed, so it has to be taken out again before that
    // object goes out of scope.
    AssetRegistry::install(&assets);
    relocate->click();
    AssetRegistry::install(nullptr);
    // Exactly one path: the click made with no registry was not kept and handed over later.
    EXPECT_EQ(assets.located, QStringList{image->filePath()});
    // The button only asks; the source keeps its path until somebody gives it a new one.
    EXPECT_EQ(image->filePath(), path);
}

TEST_F(SourcesSettings, StreamListHoldsNoStreamTheDevicesAndTheStoredOne)
{
    // A fixed list in place of the real search, so the result does not depend on the devices of
    // the machine running the test.
    OV_SourcesSettings::setStreamLister([](int) { return QStringList{"/dev/video7"}; });
    OV_Source* camera = added([&](auto cb) { controller->addCameraSource(cb, MediaID(), MediaID()); });
    ASSERT_TRUE(camera);
    // The stored device is not among those listed. It must still appear, marked as inactive, or
    // the panel would show another stream than the one the source keeps.
    camera->setStreamConnectedDevice(QStringLiteral("vid_046d&pid_0825"), true, {});
    ASSERT_TRUE(spinUntil([&] {
        auto* list = camera->settingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_stream"));
        // The list may be filled after the panel is made, so the test waits for its three entries:
        // no stream, the listed device and the stored one.
        return list && list->count() == 3;
    }));
    auto* list = child<QComboBox>(camera->settingsWidget(), "cb_stream");
    EXPECT_EQ(list->itemText(0), QStringLiteral("(no stream)"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("/dev/video7"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("vid_046d&pid_0825 (inactive)"));
    EXPECT_EQ(list->currentIndex(), 2);
}

// Choosing an entry of the stream list hands its name to the setter of the
// source's kind, as one undo step; "(no stream)" hands the empty name.
TEST_F(SourcesSettings, AChosenStreamGoesToTheSetterOfItsKind)
{
    UndoRedoStack stack;
    // The name contains the number of the kind, so a list filled for the wrong kind would not hold
    // the sender looked for below.
    OV_SourcesSettings::setStreamLister([](int kind) { return QStringList{QStringLiteral("sender %1").arg(kind)}; });
    // The change signal of each stream setter: the device's, NDI's, Spout's.
    using Signal = void (OV_Source::*)(QString);
    // The order matters: Row::own is an index into this array. Camera and DeckLink share the
    // device signal at 0, NDI has 1 and Spout has 2.
    const Signal changes[] = {&OV_Source::streamConnectedDeviceChanged, &OV_Source::ndiSenderChanged,
                              &OV_Source::spoutSyphonSenderChanged};
    struct Row
    {
        SourceKind kind;
        std::function<void(MediaController::SourceCallback)> add;
        std::size_t own;
    };
    const std::vector<Row> rows = {
        {SourceKind::Camera, [&](auto cb) { controller->addCameraSource(cb, MediaID(), MediaID()); }, 0},
        {SourceKind::DeckLink, [&](auto cb) { controller->addDeckLinkSource(cb, MediaID(), MediaID()); }, 0},
        {SourceKind::NDI, [&](auto cb) { controller->addNdiSource(cb, MediaID(), MediaID()); }, 1},
        {SourceKind::SpoutSyphon, [&](auto cb) { controller->addSpoutSyphonSource(cb, MediaID(), MediaID()); }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.kind));
        OV_Source* source = added(row.add);
        ASSERT_TRUE(source);
        const QString sender = QStringLiteral("sender %1").arg(int(row.kind));
        auto* list = source->settingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_stream"));
        ASSERT_TRUE(list);
        // Entries are found by their data, the plain stream name, and not by the text shown. Index
        // 1 is the place right below "(no stream)".
        ASSERT_TRUE(spinUntil([&] { return list->findData(sender) == 1; }));
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // All three signals are watched for each kind, so a choice sent to the wrong setter shows
        // up as a count on another spy.
        for (Signal signal : changes)
            spies.push_back(std::make_unique<QSignalSpy>(source, signal));
        QSignalSpy& own = *spies[row.own];
        // Acts as the operator would: the index changes, then activated is emitted. Each choice
        // must add exactly one undo step, and at once.
        const auto choose = [&](int index) {
            const std::size_t done = stack.doneCount();
            list->setCurrentIndex(index);
            emit list->activated(index);
            EXPECT_EQ(stack.doneCount(), done + 1);
        };

        choose(1);
        ASSERT_TRUE(spinUntil([&] { return own.count() == 1; }));
        // takeFirst also empties the spy, so the next choice can again wait for a count of 1.
        EXPECT_EQ(own.takeFirst().at(0).toString(), sender);
        EXPECT_EQ(source->settings().streamOrDeviceName, sender);

        choose(list->findData(QString()));
        ASSERT_TRUE(spinUntil([&] { return own.count() == 1; }));
        EXPECT_EQ(own.takeFirst().at(0).toString(), QString());
        EXPECT_EQ(source->settings().streamOrDeviceName, QString());

        // Undoes only the second choice, so the sender picked first comes back.
        stack.undoLastDoneAction();
        EXPECT_TRUE(spinUntil([&] { return source->settings().streamOrDeviceName == sender; }));
        // Lets the render thread finish and its answers arrive before the other signals are
        // checked; otherwise a late one would be missed.
        gl->waitForPendingTasks();
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < spies.size(); ++i)
            if (i != row.own)
                EXPECT_EQ(spies[i]->count(), 0) << "another kind's setter ran";
    }
}

TEST_F(SourcesSettings, ThePanelIsDarkAndEveryLabelReadsOnIt)
{
    // Shown as the "Set" button shows it, over whatever lies below (here a
    // white window): each label's background is the panel's dark one and
    // its text light on it.
    QWidget below;
    // A plain widget does not fill its background by itself. Without this the white palette would
    // not be painted, and a see-through panel would go unnoticed.
    below.setAutoFillBackground(true);
    QPalette white = below.palette();
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.resize(600, 700);
    const std::vector<std::function<OV_Source*()>> kinds = {
        [&] { return added([&](auto cb) { controller->addCameraSource(cb, MediaID(), MediaID()); }); },
        [&] { return addText(); },
    };
    for (const auto& make : kinds) {
        OV_Source* source = make();
        ASSERT_TRUE(source);
        OV_SourcesSettings* panel = source->settingsWidget();
        // As a child of the white window the panel is drawn into the same picture. setParent hides
        // a widget, so it has to be shown again afterwards.
        panel->setParent(&below);
        panel->move(10, 10);
        panel->show();
        below.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 30000));
        const QImage shown = below.grab().toImage();
        int labels = 0;
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            // Skips labels that leave nothing to measure: hidden ones, those in another window,
            // those without text and those too narrow to hold a letter.
            if (!label->isVisible() || label->window() != &below || label->text().isEmpty() || label->width() < 4)
                continue;
            ++labels;
            // The rectangle is mapped into the coordinates of the window, because the grabbed
            // picture covers the whole window and not the label alone.
            const QRect area(label->mapTo(&below, QPoint(0, 0)), label->size());
            int lightest = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    lightest = std::max(lightest, qGray(shown.pixel(x, y)));
            // The pixel one step in from the corner stands for the background, and the lightest
            // pixel found stands for the text.
            const int background = qGray(shown.pixel(area.topLeft() + QPoint(1, 1)));
            // Grey runs from 0 to 255. The background must stay below 80, and the lightest pixel
            // must be more than 96 above it: on a background of 40, for example, it has to exceed
            // 136.
            EXPECT_LT(background, 0x50) << label->text().toStdString() << " on a light background";
            EXPECT_GT(lightest - background, 0x60) << label->text().toStdString() << " hardly readable";
        }
        // Without a minimum, a panel whose labels were all skipped would pass with nothing
        // measured.
        EXPECT_GT(labels, 3) << int(source->kind());
        panel->hide();
        // A Qt parent deletes its children. The panel has to leave the local window before that
        // window is destroyed, or it would be deleted along with it.
        panel->setParent(nullptr);
    }
}

TEST_F(SourcesSettings, LongContentsScrollInsideTheTallestPanel)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    OV_SourcesSettings* panel = text->settingsWidget();
    EXPECT_EQ(panel->maximumHeight(), OV_SourcesSettings::maximumPanelHeight);
    auto* scroll = child<QScrollArea>(panel, "scrollArea_settings");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->widgetResizable());
    // Every section sits in the scrolled contents; the panel takes the
    // height they need, the tallest panel scrolling the rest.
    EXPECT_TRUE(scroll->widget()->findChild<QWidget*>(QStringLiteral("widget_textProperties")));
    panel->fitHeight();
    EXPECT_GT(panel->height(), 100);
    // Forty more rows need more height than the panel may take. Each label has the scrolled widget
    // as its parent and is deleted with it.
    for (int i = 0; i < 40; ++i)
        scroll->widget()->layout()->addWidget(new QLabel(QStringLiteral("row %1").arg(i), scroll->widget()));
    panel->fitHeight();
    // The height stops exactly at the limit, and the scroll area takes up the rest.
    EXPECT_EQ(panel->height(), OV_SourcesSettings::maximumPanelHeight);
}

TEST(SourcesSettingsTexts, SpeedsShowOneDecimal)
{
    // A whole number keeps its decimal, so the label reads "x1.0" and not "x1". The function is
    // static and needs neither a source nor rendering, hence the plain TEST.
    EXPECT_EQ(OV_SourcesSettings::speedText(1.0), QStringLiteral("x1.0"));
}

TEST_F(SourcesSettings, ARebuiltVideoWithoutStoredValuesPlaysForwardAndIsHeard)
{
    const QString clip = makeClip(dir.path(), QStringLiteral("clip.mp4"),
                                  {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=1", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    // Only the id, the kind and the file are set. Volume and direction stay without a value, and
    // restoring has to supply the defaults.
    SourceBlueprint bp;
    bp.mediaID = MediaID(3131);
    bp.type = int(SourceKind::Video);
    bp.filePath = clip;
    ASSERT_TRUE(restore(bp));
    OV_Source* video = controller->sourceById(MediaID(3131));
    ASSERT_TRUE(video);
    ASSERT_FALSE(video->isMissing());
    // Both variables start at values the test does not accept. If the lambda leaves early at its
    // ASSERT, the checks below fail and do not pass by chance.
    float volume = -1.f;
    VideoPlaybackDirection direction = VideoPlaybackDirection::Backward;
    withMedia(video->mediaId(), [&](Media* m) {
        auto* v = dynamic_cast<VideoMedia*>(m);
        ASSERT_TRUE(v);
        volume = v->volume();
        direction = v->playbackDirection();
    });
    EXPECT_FLOAT_EQ(volume, 1.f);
    EXPECT_EQ(direction, VideoPlaybackDirection::Forward);
    // The defaults are also written into the source's blueprint, so saving it again stores a
    // volume of 1.0 and the forward direction.
    EXPECT_EQ(video->blueprint().volume, 1.0);
    EXPECT_EQ(video->blueprint().playbackDirection, int(VideoPlaybackDirection::Forward));
}

TEST_F(SourcesSettings, ARestoredSpoutSourceFinishesAndListsItsSenderAsInactive)
{
    SourceBlueprint bp;
    bp.mediaID = MediaID(3232);
    bp.type = int(SourceKind::SpoutSyphon);
    // No stream lister is set in this test, so the name stored in the blueprint is the only sender
    // the list can know.
    bp.streamOrDeviceName = QStringLiteral("Resolume");
    ASSERT_TRUE(restore(bp));
    OV_Source* spout = controller->sourceById(MediaID(3232));
    ASSERT_TRUE(spout);
    EXPECT_EQ(spout->settings().streamOrDeviceName, QStringLiteral("Resolume"));
    QString shown;
    withMedia(spout->mediaId(), [&](Media* m) { shown = m ? m->displayName() : QString(); });
    EXPECT_EQ(shown, QStringLiteral("Resolume"));
    auto* list = child<QComboBox>(spout->settingsWidget(), "cb_stream");
    ASSERT_TRUE(list);
    // Two entries: "(no stream)" and the stored sender, which is selected although nobody offers
    // it.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("Resolume (inactive)"));
    EXPECT_EQ(list->currentIndex(), 1);
    // The "(inactive)" mark belongs to the list alone; the name that is saved stays bare.
    EXPECT_EQ(spout->blueprint().streamOrDeviceName, QStringLiteral("Resolume"));
}

TEST_F(SourcesSettings, EveryShaderRowIsReachedInThePanelAndFollowsTheSourcesName)
{
    // Twenty-four inputs the program uses: more rows than the panel holds.
    QStringList inputs, sum;
    // Builds two texts side by side: the declarations of v0 to v23 for the header, and the same
    // names for the sum in the program, which therefore uses every input.
    for (int i = 0; i < 24; ++i) {
        inputs << QStringLiteral(R"({"NAME":"v%1","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1})").arg(i);
        sum << QStringLiteral("v%1").arg(i);
    }
    const QString path = dir.filePath(QStringLiteral("many.fs"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both texts are put in by a single arg call, which replaces %1 and %2 in one pass and does
    // not search the inserted text for further places.
    file.write(QStringLiteral("/*{\"INPUTS\":[%1]}*/\nvoid main() { gl_FragColor = vec4(%2); }")
                   .arg(inputs.join(QLatin1Char(',')), sum.join(QLatin1Char('+')))
                   .toUtf8());
    file.close();
    OV_Source* shader = added([&](auto cb) { controller->addShaderSource(path, cb, MediaID(), MediaID(), -1); });
    ASSERT_TRUE(shader);
    OV_SourcesSettings* panel = shader->settingsWidget();
    ASSERT_TRUE(panel && panel->shaderParameters());
    // The label shows the file's name without folder or ending: many.fs becomes "many".
    EXPECT_EQ(child<QLabel>(panel, "label_shaderName")->text(), QStringLiteral("many"));
    ShaderParametersWidget* rows = panel->shaderParameters()->parametersWidget();
    // Credits and Description, then a row per input.
    ASSERT_TRUE(spinUntil([&] { return rows->rows().size() == 26; }));
    panel->fitHeight();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));
    EXPECT_LE(panel->height(), OV_SourcesSettings::maximumPanelHeight);

    OV_ShaderUniform* last = rows->rows().back();
    // The rectangle alone is not enough: a row can lie within the panel's bounds and still be cut
    // off by a scroll area. The visible region tells whether any of it is really drawn.
    const auto insidePanel = [&] {
        const QRect shown(last->mapTo(panel, QPoint(0, 0)), last->size());
        return panel->rect().contains(shown) && !last->visibleRegion().isEmpty();
    };
    EXPECT_FALSE(insidePanel()) << "the last row starts below the panel's end";
    // There are two scroll areas, one inside the other. The inner one, around the parameter rows,
    // is moved first, so that the outer one then aims at the row's new place.
    auto* scroll = rows->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(last);
    // The panel's own scrolling, when its sections are taller than it.
    child<QScrollArea>(panel, "scrollArea_settings")->ensureWidgetVisible(last);
    EXPECT_TRUE(insidePanel());
    EXPECT_EQ(last->learnableName(), QStringLiteral("Source / %1 / v23 / Value").arg(shader->name()));
    shader->setName(QStringLiteral("Glow"));
    // The row is the same widget as before the rename, so its name follows the source without the
    // rows being made again.
    EXPECT_EQ(last->learnableName(), QStringLiteral("Source / Glow / v23 / Value"));
}

TEST_F(SourcesSettings, TheMediaInformationShowsTheSourcesFactsAndKeepsNoneOfTheLast)
{
    OV_Source* clip = video();
    OV_Source* image = added([&](auto cb) { controller->addImageSource(png("still.png"), cb, MediaID(), MediaID()); });
    OV_Source* words = addText();
    ASSERT_TRUE(clip && image && words);
    // The two lambdas refer to this variable, not to a certain dialog, so pointing it at another
    // dialog below redirects them as well.
    OV_MediaInfo* info = nullptr;
    const auto text = [&](const char* name) {
        const QLabel* label = info->findChild<QLabel*>(QLatin1String(name));
        EXPECT_TRUE(label) << name;
        return label ? label->text() : QString();
    };
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for every
    // widget of a closed dialog.
    const auto shown = [&](const char* name) {
        const QWidget* w = info->findChild<QWidget*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w && !w->isHidden();
    };

    // One dialog per panel, kept when closed.
    OV_SourcesSettings* imagePanel = image->settingsWidget();
    info = imagePanel->mediaInfo();
    ASSERT_TRUE(info);
    imagePanel->showMediaInfo();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(text("label_filename"), QStringLiteral("still.png"));
    EXPECT_EQ(text("label_formatType"), QStringLiteral("png"));
    // 8x4 is the size of the picture that the png helper writes.
    EXPECT_EQ(text("label_resolutionValue"), QStringLiteral("8x4"));
    EXPECT_EQ(text("label_locationPath"), dir.path());
    // A still picture has neither a duration nor a codec, so those parts of the dialog are hidden
    // and not left empty.
    EXPECT_FALSE(shown("widget_durationFps"));
    EXPECT_FALSE(shown("label_codecType"));
    info->findChild<QPushButton*>(QStringLiteral("pb_close"))->click();
    EXPECT_FALSE(info->isVisible());
    // Closing hides the dialog without deleting it, and the panel hands out the same one again.
    EXPECT_EQ(imagePanel->mediaInfo(), info);

    OV_SourcesSettings* clipPanel = clip->settingsWidget();
    info = clipPanel->mediaInfo();
    clipPanel->showMediaInfo();
    EXPECT_EQ(text("label_filename"), QStringLiteral("clip.mp4"));
    EXPECT_EQ(text("label_durationValue"), QStringLiteral("00:00:02"));
    // The format of a video is shown with its dot, while that of an image above has none.
    EXPECT_EQ(text("label_formatType"), QStringLiteral(".mp4"));
    EXPECT_EQ(text("label_fpsValue"), QStringLiteral("25"));
    EXPECT_EQ(text("label_codecType"), QStringLiteral("h264"));
    EXPECT_EQ(text("label_resolutionValue"), QStringLiteral("64x48"));
    EXPECT_TRUE(shown("widget_durationFps"));
    EXPECT_TRUE(shown("label_codecType"));

    // The same dialog given a text: no file, so neither format nor folder.
    std::optional<OV_MediaInfo::Facts> facts;
    // The facts are copied out while the media can be reached; the dialog is then filled from the
    // copy, without touching the media. If there is no media, the optional stays empty and the
    // assertion below stops the test.
    withMedia(words->mediaId(), [&](Media* m) {
        if (m)
            facts = OV_MediaInfo::factsOf(*m);
    });
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->filePath.isEmpty());
    EXPECT_FALSE(facts->durationMs.has_value());
    // This dialog has just shown the clip, so any field the text has no value for would still hold
    // the clip's if fill did not clear it.
    info->fill(*facts);
    EXPECT_EQ(text("label_locationPath"), QString());
    EXPECT_EQ(text("label_formatType"), QString());
    EXPECT_FALSE(shown("widget_durationFps"));
}

// Each edit of the panel, made on its controls as the operator makes it, is
// one undo step: a slider's drag, a cue typed in several changes, the font
// list from its opening to the choice; undo gives the source back what the
// panel edits, redo the edited values, and the controls follow.
TEST_F(SourcesSettings, EachPanelEditIsOneUndoStep)
{
    UndoRedoStack stack;
    OV_Source* clip = video();
    OV_Source* text = addText();
    ASSERT_TRUE(clip && text);
    OV_SourcesSettings* clipPanel = clip->settingsWidget();
    OV_SourcesSettings* textPanel = text->settingsWidget();
    auto* speed = child<QSlider>(clipPanel, "slider_mediaSpeed");
    auto* volume = child<QSlider>(clipPanel, "slider_volumeMedia");
    auto* start = child<QTimeEdit>(clipPanel, "time_startCue");
    auto* fontSize = child<QSpinBox>(textPanel, "sb_fontSize");
    auto* fonts = child<QFontComboBox>(textPanel, "cb_fonts");
    auto* width = child<QSpinBox>(textPanel, "sb_resolutionWidth");
    ASSERT_TRUE(speed && volume && start && fontSize && fonts && width);
    // The font edit below tries entry 1 and then chooses entry 2, so the list needs at least
    // three.
    ASSERT_GT(fonts->count(), 2);
    // Set directly on the source before the edits begin. It leaves room for the start cue of 400,
    // and the last check of this test expects 1500 again.
    clip->setEndPosition(1500, true);
    clipPanel->fillFromSource();
    // The order counts: the render thread finishes first, and then the event loop delivers what it
    // posted back. The other way round, an answer could arrive after the values were compared.
    auto settle = [&] {
        gl->waitForPendingTasks();
        QCoreApplication::processEvents();
    };

    struct Edit
    {
        const char* name;
        OV_Source* source;
        std::function<void()> run;
    };
    // The edits build on each other, since each is redone before the next one runs. The render
    // width has to stay last, because the first undo after the loop is expected to take it back.
    const std::vector<Edit> edits = {
        {"speed dragged", clip,
         [&] {
             // Pressing and releasing bracket the drag. The three values between them belong to
             // one step, from the speed before the press to 210 at the release.
             speed->setSliderDown(true);
             for (int v : {120, 160, 210})
                 speed->setValue(v);
             speed->setSliderDown(false);
         }},
        {"volume moved by a key", clip, [&] { volume->setValue(volume->value() + 10); }},
        {"loop mode", clip, [&] { child<QPushButton>(clipPanel, "pb_stopEnd")->click(); }},
        {"hardware decoding", clip, [&] { child<QCheckBox>(clipPanel, "cb_videoHWAccel")->click(); }},
        {"restart mode", clip, [&] { child<QPushButton>(clipPanel, "pb_playbackRestart")->click(); }},
        {"start cue typed", clip,
         [&] {
             // The two changes count as one step that editingFinished closes. The later 400 is
             // what remains, and undo goes back past 100 to the cue from before.
             start->setTime(QTime(0, 0).addMSecs(100));
             start->setTime(QTime(0, 0).addMSecs(400));
             emit start->editingFinished();
         }},
        {"font size stepped", text,
         [&] {
             fontSize->setValue(fontSize->value() + 1);
             fontSize->setValue(fontSize->value() + 1);
             emit fontSize->editingFinished();
         }},
        {"alignment", text, [&] { child<QPushButton>(textPanel, "pb_alignRight")->click(); }},
        {"beat duration", text, [&] { child<QPushButton>(textPanel, "pb_beatDuration")->click(); }},
        {"font from the list", text,
         [&] {
             // Entry 1 is only tried, entry 2 is chosen. The step leads straight from the old
             // family to entry 2, and closing the list afterwards must not take the choice back.
             fonts->showPopup();
             emit fonts->textHighlighted(fonts->itemText(1));
             emit fonts->textActivated(fonts->itemText(2));
             fonts->hidePopup();
         }},
        {"render width", text,
         [&] {
             width->setValue(width->value() + 64);
             emit width->editingFinished();
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        settle();
        // A record holds what the panel edits of a source, so the comparisons below also notice an
        // undo that brings back the edited control but disturbs another setting.
        const SourceSettingsEdit::Record before = SourceSettingsEdit::recordOf(*edit.source);
        const size_t done = stack.doneCount();
        edit.run();
        settle();
        EXPECT_EQ(stack.doneCount(), done + 1);
        const SourceSettingsEdit::Record after = SourceSettingsEdit::recordOf(*edit.source);
        // Guards the checks that follow: after an edit that changed nothing, undo and redo would
        // match trivially.
        EXPECT_FALSE(SourceSettingsEdit::same(before, after));
        stack.undoLastDoneAction();
        settle();
        EXPECT_TRUE(SourceSettingsEdit::same(SourceSettingsEdit::recordOf(*edit.source), before));
        // Redoing leaves the source edited, so the stack holds one step for each edit when the
        // loop ends.
        stack.redoLastUndoneAction();
        settle();
        EXPECT_TRUE(SourceSettingsEdit::same(SourceSettingsEdit::recordOf(*edit.source), after));
    }
    // The controls show what an undo gives back.
    stack.undoLastDoneAction();
    settle();
    // The width from before its edit, since the step just undone was the last one, the render
    // width.
    const int shownWidth = width->value();
    while (stack.canUndo())
        stack.undoLastDoneAction();
    settle();
    // With every step undone the slider is back at 100, which is a speed of 1.0; the media is
    // asked for the same at the end of this block.
    EXPECT_EQ(speed->value(), 100);
    EXPECT_LT(width->value(), shownWidth + 64);
    // For each of the three buttons, being checked must agree with the alignment the source holds,
    // so a button left over from the undone edit is caught.
    for (const auto& [name, alignment] : {std::pair{"pb_alignLeft", int(Qt::AlignLeft)},
                                          std::pair{"pb_alignCenter", int(Qt::AlignCenter)},
                                          std::pair{"pb_alignRight", int(Qt::AlignRight)}})
        EXPECT_EQ(child<QPushButton>(textPanel, name)->isChecked(), text->settings().horizontalAlignment == alignment)
            << name;
    EXPECT_FLOAT_EQ(videoValue(clip->mediaId(), [](VideoMedia& v) { return v.playbackSpeed(); }), 1.0f);

    // A list closed without a choice and a field left unchanged: no step.
    const size_t done = stack.doneCount();
    fonts->showPopup();
    emit fonts->textHighlighted(fonts->itemText(1));
    fonts->hidePopup();
    // Waits until the tried family has left the list again, so the step count is read after the
    // cancel is complete.
    ASSERT_TRUE(spinUntil([&] { return fonts->currentIndex() != 1; }));
    // The field reports the end of an edit in which nothing changed, which must not add a step.
    emit start->editingFinished();
    settle();
    EXPECT_EQ(stack.doneCount(), done);

    // A gesture open while an undo changes the source records only what the
    // operator changes: the undo's change is no step of its own, and the
    // redo list stays.
    volume->setValue(volume->value() + 10);
    settle();
    // Opens a gesture directly, without a control, so the undo can be placed exactly between its
    // begin and its end.
    SourceSettingsEdit gesture(clip);
    gesture.begin();
    stack.undoLastDoneAction();
    settle();
    gesture.end();
    // Recording a new step would empty the redo list. That it can still redo shows that the volume
    // change made by the undo was not taken for the operator's.
    EXPECT_TRUE(stack.canRedo()) << "the undone volume was recorded as a new step";
    gesture.begin();
    stack.redoLastUndoneAction();
    settle();
    clip->setEndPosition(1400, true);
    // Counted after the redo, which adds a done step of its own. The one further step is then the
    // end cue alone.
    const size_t beforeEnd = stack.doneCount();
    gesture.end();
    EXPECT_EQ(stack.doneCount(), beforeEnd + 1);
    stack.undoLastDoneAction();
    settle();
    EXPECT_EQ(clip->settings().endPosition, 1500) << "the step holds the operator's change alone";
}

// The source's shader-parameter slots reach the input of the name given, in
// the input's own units; a name the shader lacks and a source of another kind
// change nothing.
TEST_F(SourcesSettings, ShaderParameterSlotsSetTheNamedInput)
{
    const QString path = dir.filePath(QStringLiteral("slots.fs"));
    // The range ends at 2 and not at 1, so a value in the input's own units differs from its share
    // of the range, and mixing the two up would show.
    writeAll(path, R"(/*{"INPUTS":[{"NAME":"level","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":2}]}*/
void main() { gl_FragColor = vec4(level); })");
    OV_Source* shader = added([&](auto cb) { controller->addShaderSource(path, cb, MediaID(), MediaID(), -1); });
    ASSERT_TRUE(shader);
    // The inputs are known only after the shader has been read, so the test waits for the name to
    // appear.
    ASSERT_TRUE(spinUntil([&] { return shader->uniformByName(QStringLiteral("level")) != nullptr; }));
    UniformBackend* level = shader->uniformByName(QStringLiteral("level"));
    const QString name = QStringLiteral("level");

    shader->onShaderParameterChanged(name, AnyValue(1.5f));
    // The backend counts in percent of the range: 1.5 of 2 is 75. The two ends of the LFO range
    // below follow the same rule, 0.5 giving 25 and 1 giving 50.
    EXPECT_FLOAT_EQ(level->value(), 75.f) << "1.5 of 0..2";
    shader->onShaderParameterAnimTypeChanged(name, 2);
    EXPECT_EQ(level->animationMode(), 2);
    shader->onShaderParameterLfoRangeChanged(name, AnyValue(0.5f), AnyValue(1.f));
    EXPECT_FLOAT_EQ(level->leftValue(), 25.f);
    EXPECT_FLOAT_EQ(level->rightValue(), 50.f);
    shader->onShaderParameterTempoMultiplierChanged(name, 4.f);
    EXPECT_FLOAT_EQ(level->tempoMultiplier(), 4.f);
    shader->onShaderParameterFrequencyChanged(name, 0.5f);
    EXPECT_FLOAT_EQ(level->speed(), 5.f) << "ten times the frequency";
    shader->onShaderParameterPhaseChanged(name, 0.25f);
    EXPECT_FLOAT_EQ(level->parameter()->phase(), 0.25f);
    // Both states are sent, so a slot that ignored its argument would fail on one of them.
    for (bool on : {true, false}) {
        shader->onShaderParameterSpeedOrTempoModeChanged(name, on);
        EXPECT_EQ(level->timeMode(), on);
        shader->onShaderParameterInvertAudioInterpolatorChanged(name, on);
        EXPECT_EQ(level->invert(), on);
    }

    // The input in its saved form, taken as one text, so a single comparison covers every value
    // that is stored.
    const QByteArray before = AnimableParameterBlueprint::toXml(level->blueprint()->animableParameters, name);
    shader->onShaderParameterChanged(QStringLiteral("absent"), AnyValue(0.f));
    shader->onShaderParameterPhaseChanged(QStringLiteral("absent"), 0.5f);
    EXPECT_EQ(AnimableParameterBlueprint::toXml(level->blueprint()->animableParameters, name), before);

    OV_Source* text = addText();
    ASSERT_TRUE(text);
    // A source that is not a shader has no inputs and answers null, and the slot called next has
    // to cope with that.
    EXPECT_EQ(text->uniformByName(name), nullptr);
    text->onShaderParameterChanged(name, AnyValue(1.f));
    EXPECT_EQ(AnimableParameterBlueprint::toXml(level->blueprint()->animableParameters, name), before);
}

TEST_F(SourcesSettings, EachEditOfAShadersInputsIsOneUndoStepThatComesBackExactly)
{
    UndoRedoStack stack;
    const QString path = dir.filePath(QStringLiteral("inputs.fs"));
    // One input of each kind that has its own row class: a float, a bool and a long with a list of
    // labels.
    writeAll(path, R"(/*{"INPUTS":[{"NAME":"level","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":2},
{"NAME":"flip","TYPE":"bool","DEFAULT":false},
{"NAME":"shape","TYPE":"long","VALUES":[0,1,2],"LABELS":["a","b","c"],"DEFAULT":0}]}*/
void main() { gl_FragColor = vec4(level, flip ? 1.0 : 0.0, float(shape), 1.0); })");
    OV_Source* shader = added([&](auto cb) { controller->addShaderSource(path, cb, MediaID(), MediaID(), -1); });
    ASSERT_TRUE(shader);
    OV_SourcesSettings* settings = shader->settingsWidget();
    ASSERT_TRUE(settings && settings->shaderParameters());
    ShaderParametersWidget* rows = settings->shaderParameters()->parametersWidget();
    // Credits and Description come first, so the three inputs are rows 2, 3 and 4.
    ASSERT_TRUE(spinUntil([&] { return rows->rows().size() == 5; }));
    settings->fitHeight();
    settings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, 30000));
    // Typing needs keyboard focus, and a widget gets that only in the active window.
    settings->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return settings->isActiveWindow(); }));
    // The casts give null when a row is of another class, so the assertion below also checks that
    // each input got the right kind of row.
    auto* level = qobject_cast<OV_ShaderUniformFloat*>(rows->rows()[2]);
    auto* flip = qobject_cast<OV_ShaderUniformBool*>(rows->rows()[3]);
    auto* shape = qobject_cast<OV_ShaderUniformLong*>(rows->rows()[4]);
    ASSERT_TRUE(level && flip && shape);
    ShaderBackend* backend = shader->shaderBackend();
    ASSERT_TRUE(backend);
    // The inputs as they are saved.
    auto state = [&] {
        QList<QByteArray> out;
        for (const auto& u : backend->uniforms())
            out << AnimableParameterBlueprint::toXml(u->blueprint()->animableParameters, u->name());
        return out;
    };
    QSlider* slider = level->valueSlider();
    auto* number = level->editor()->numberBox();
    const struct
    {
        const char* name;
        std::function<void()> run;
    } edits[] = {
        {"level dragged",
         [&] {
             // The press has to land on the handle, as a press beside it would move the slider by
             // a page or jump instead of starting a drag. The drag ends at 60 percent, which is
             // 1.2 in a range of 0 to 2.
             QTest::mousePress(slider, Qt::LeftButton, {}, test::sliderHandleAt(slider, slider->value()));
             for (int v : {30, 45, 60})
                 test::dragMove(slider, test::sliderHandleAt(slider, v));
             QTest::mouseRelease(slider, Qt::LeftButton, {}, test::sliderHandleAt(slider, 60));
         }},
        // The box reports the edit before its value: the step still holds it.
        {"level typed",
         [&] {
             number->setFocus();
             ASSERT_TRUE(spinUntil([&] { return number->hasFocus(); }));
             number->selectAll();
             // The text is selected first, so the typed digits replace the old number. Return then
             // ends the edit.
             QTest::keyClicks(number, QStringLiteral("1.55"));
             QTest::keyClick(number, Qt::Key_Return);
         }},
        {"level's mode picked", [&] { pickFromList(level->modeBox(), 2); }},
        {"flip ticked", [&] { QTest::mouseClick(flip->checkBox(), Qt::LeftButton); }},
        {"shape picked", [&] { pickFromList(shape->comboBox(), 2); }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QList<QByteArray> before = state();
        const std::size_t done = stack.doneCount();
        edit.run();
        // The step may be recorded only once later events have run, so it is waited for. A second
        // step already there would make the equality fail.
        ASSERT_TRUE(spinUntil([&] { return stack.doneCount() == done + 1; }));
        const QList<QByteArray> after = state();
        EXPECT_NE(after, before);
        stack.undoLastDoneAction();
        EXPECT_TRUE(spinUntil([&] { return state() == before; }));
        stack.redoLastUndoneAction();
        EXPECT_TRUE(spinUntil([&] { return state() == after; }));
        // Undo and redo move the same step to and fro, so the count is back at one more than
        // before the edit.
        EXPECT_EQ(stack.doneCount(), done + 1);
    }
    const UniformBackend* typed = backend->uniformByName(QStringLiteral("level"));
    ASSERT_TRUE(typed);
    // The typed number is in the input's own units, and it is still there after the edits of the
    // mode, the flip and the shape that followed.
    EXPECT_FLOAT_EQ(typed->floatValue(), 1.55f);
    // The rows show what an undo gives back.
    stack.undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return shape->comboBox()->currentIndex() == 0; }));
    // Steps come back in reverse order: the shape first, then the flip and at last the mode of the
    // level. Each row must show its old state again.
    stack.undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return !flip->checkBox()->isChecked(); }));
    stack.undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return level->animationMode() == 0; }));
}
