// The main window shell, the splash screen and the start-up helpers, in the
// test process (no application object of our own: the settings come from the
// process-wide store, which follows the isolated XDG folders).

#include "app/Binding/bindingsdialog.h"
#include "app/mainwindowdialogs.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/ov_preferences.h"
#include "app/Help/ov_shortcutswindow.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/benchmarker.h"
#include "app/controllermonitor.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sequences/timelineshadereffect.h"
#include "app/sequences/timelineshadereffectrenderer.h"
#include "app/controllersfabric.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/mainwindow.h"
#include "app/Effects/effectspanel.h"
#include "app/Effects/effectsdock.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_widgets/ov_custombuttongroup.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/ov_splashscreen.h"
#include "app/ov_mainmenu.h"
#include "app/qml/qmldialog.h"
#include "app/settings.h"
#include "app/startup.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

#include "support/windowpresents.h"
#include "support/quickitems.h"
#include "support/realclick.h"
#include "support/testsupport.h"
#include "support_dialogs.h"
#include "support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>


#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QOpenGLWidget>
#include <QSGRendererInterface>
#include <QProcess>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>

#include <atomic>
#include <functional>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <memory>
#include <vector>

namespace {

using OV2::test::store;

int lastSessionInfo()
{
    return store().value("lastSessionInfo", 0).toInt();
}

// Catches every dialog request instead of showing it.
using OV2::test::DialogRecorder;

using OV2::test::MainWindowTest;

// The shader library's file dialog answers "/shaders/a.fs" while it lives;
// the prompts go back as they were however the test ends.
class ChosenShaderFile
{
public:
    ChosenShaderFile() : m_saved(OV2::PostshaderListBackend::prompts())
    {
        OV2::PostshaderListBackend::Prompts prompts;
        prompts.chooseShaderFiles = [] { return QStringList{QStringLiteral("/shaders/a.fs")}; };
        OV2::PostshaderListBackend::setPrompts(prompts);
    }
    ~ChosenShaderFile() { OV2::PostshaderListBackend::setPrompts(m_saved); }
    ChosenShaderFile(const ChosenShaderFile&) = delete;
    ChosenShaderFile& operator=(const ChosenShaderFile&) = delete;

private:
    OV2::PostshaderListBackend::Prompts m_saved;
};

} // namespace

TEST_F(MainWindowTest, InstanceFollowsTheWindowsLife)
{
    EXPECT_EQ(MainWindow::existing(), nullptr);
    {
        auto window = makeWindow();
        EXPECT_EQ(MainWindow::instance(), window.get());
        EXPECT_NE(window->glManager(), nullptr);
        EXPECT_NE(window->projectManager(), nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvane - v2.12.8 -  [*]"));
        EXPECT_FALSE(window->isInitialized());
    }
    EXPECT_EQ(MainWindow::existing(), nullptr);
    // Nothing the window installed outlives it: render-side and shader
    // reports still reach the GUI thread.
    bool fromManager = false;
    bool fromShaders = false;
    OV2::GLManager::postToGui([&] { fromManager = true; });
    OV2::GLShaderEffect::postToGuiThread([&] { fromShaders = true; });
    EXPECT_TRUE(OV2::test::spinUntil([&] { return fromManager && fromShaders; }));
}

// The top panel's switches drive the canvas and follow it back, whoever
// changed it; while the canvas asks, the shape and switch buttons are off.
TEST_F(MainWindowTest, TheTopPanelsSwitchesDriveTheCanvasAndFollowIt)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV_CanvasDrawWidget* canvas = window->canvas();
    struct Switch
    {
        const char* button;
        std::function<bool()> state;
        std::function<void(bool)> setFromCanvas;
    };
    const Switch switches[] = {
        {"b_magnetic", [canvas] { return canvas->isMagnetic(); }, [canvas](bool on) { canvas->setModeMagnetic(on); }},
        {"b_showAllCenters", [canvas] { return canvas->isDisplayAllCenters(); },
         [canvas](bool on) { canvas->setDisplayAllCenters(on); }},
        {"b_aim", [canvas] { return canvas->isAimMode(); }, [canvas](bool on) { canvas->setModeAim(on); }},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.button);
        auto* button = window->findChild<QPushButton*>(QLatin1String(s.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->toolTip().isEmpty());
        const bool before = s.state();
        EXPECT_EQ(button->isChecked(), before);
        button->click();
        EXPECT_EQ(s.state(), !before) << "the click reaches the canvas";
        s.setFromCanvas(before);
        EXPECT_EQ(button->isChecked(), before) << "the button follows the canvas";
    }

    emit canvas->hideButtonTop(true);
    for (const char* name : {"b_DrawSquare", "b_DrawTriangle", "b_DrawEllipse", "b_DrawPlayer", "widget_drawEdit",
                             "b_magnetic", "b_aim"}) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->isEnabled()) << name;
    }
    emit canvas->hideButtonTop(false);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("b_DrawEllipse"))->isEnabled());
    window->setForceClose(true);
}

// The menu bar, the tool bar and the right dock's buttons take the window's
// dark look, not the platform's light one: a dark background under light
// titles, each of the tool bar's buttons a dark face under its light text,
// the picture buttons on no light face.
TEST_F(MainWindowTest, TheMenuBarToolBarAndDockButtonsAreDark)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    const auto brightest = [](const QImage& image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    QMenuBar* bar = window->menuBar();
    const QImage menus = bar->grab().toImage();
    ASSERT_FALSE(menus.isNull());
    EXPECT_LT(qGray(menus.pixel(menus.width() - 3, menus.height() / 2)), 80) << "the bar's background";
    EXPECT_GT(brightest(menus), 180) << "the menus' titles";

    auto* tools = window->findChild<QToolBar*>(QStringLiteral("canvasToolBar"));
    ASSERT_NE(tools, nullptr);
    const QImage toolImage = tools->grab().toImage();
    EXPECT_LT(qGray(toolImage.pixel(toolImage.width() - 3, toolImage.height() / 2)), 80) << "the bar's background";
    // A light face shows as most of a button's pixels light.
    const auto lightShare = [](const QImage& image) {
        int light = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                light += qGray(image.pixel(x, y)) >= 200 ? 1 : 0;
        return double(light) / std::max(1, image.width() * image.height());
    };
    int buttons = 0;
    // The Output Setup and Controls buttons are pictures, checked below.
    const QStringList pictureButtons = {QStringLiteral("projection_button"), QStringLiteral("midi_button")};
    for (auto* button : tools->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible() || button->isChecked() || pictureButtons.contains(button->objectName()))
            continue;
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage face = button->grab().toImage();
        EXPECT_LT(qGray(face.pixel(3, face.height() / 2)), 80) << "the button's face";
        EXPECT_GT(brightest(face), 180) << "the button's text";
        ++buttons;
    }
    EXPECT_GE(buttons, 5) << "the shape buttons and the canvas switches";
    // The add-player and pen buttons' pictures, and the right dock's panel
    // buttons, on no light face either.
    QList<QPushButton*> pictures = tools->findChildren<QPushButton*>(QStringLiteral("pb_toggle"));
    EXPECT_EQ(pictures.size(), 2);
    for (const char* name : {"Effects", "SourcesBin", "pb_masterShadersPanel", "projection_button", "midi_button"})
        pictures << window->findChild<QPushButton*>(QLatin1String(name));
    for (QPushButton* button : pictures) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_LT(lightShare(button->grab().toImage()), 0.3);
    }
    window->setForceClose(true);
}

// The right dock's three buttons show one right-side panel at a time: a
// press on one unchecks the others and hides their panels; pressing the
// checked one again leaves none shown. Before any press, none shows.
TEST_F(MainWindowTest, TheRightDocksButtonsShowOnePanelAtATime)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("rightDockWidget"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(dock->isVisible());
    QWidget* const panels[] = {window->effectsPanelArea(), static_cast<QWidget*>(window->sourcesPanel()),
                               window->findChild<QWidget*>(QStringLiteral("masterShadersPanel"))};
    const char* const names[] = {"Effects", "SourcesBin", "pb_masterShadersPanel"};
    const char* const spoken[] = {"Effects", "Sources", "Master"};
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(panels[i], nullptr);
        EXPECT_FALSE(panels[i]->isVisible());
        auto* button = dock->findChild<QAbstractButton*>(QLatin1String(names[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->isChecked());
        // A picture in place of a text, another one while checked; the
        // short name stays for screen readers and the tool tip.
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->accessibleName(), QLatin1String(spoken[i]));
        EXPECT_FALSE(button->toolTip().isEmpty());
        const QImage off = button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::Off).toImage();
        const QImage on = button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::On).toImage();
        ASSERT_FALSE(off.isNull());
        ASSERT_FALSE(on.isNull());
        EXPECT_NE(off, on);
        buttons.push_back(button);
    }
    ASSERT_NE(window->panelButtonGroup(), nullptr);
    EXPECT_EQ(window->panelButtonGroup()->buttons(), buttons);

    const auto shown = [&] {
        std::vector<bool> visible;
        for (QWidget* panel : panels)
            visible.push_back(panel->isVisible());
        return visible;
    };
    const struct
    {
        int press;
        std::vector<bool> visible;
    } steps[] = {
        {1, {false, true, false}}, {2, {false, false, true}}, {0, {true, false, false}},
        {1, {false, true, false}}, {1, {false, false, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(names[step.press]);
        QTest::mouseClick(buttons[size_t(step.press)], Qt::LeftButton);
        EXPECT_EQ(shown(), step.visible);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->isChecked(), step.visible[i]) << names[i];
    }

    // Asked for from elsewhere (a new player, an import), the sources bin
    // comes forward alone; hiding all leaves none.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    window->openSourcesBinPanel();
    EXPECT_EQ(shown(), std::vector<bool>({false, true, false}));
    EXPECT_FALSE(buttons[2]->isChecked());
    window->hideAllEffectsPanels();
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false}));
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isChecked(); }), 0);
    window->setForceClose(true);
}

// The master shaders panel beside the right dock's column of buttons, at
// the window's smallest size and wider: each control of its header and of a
// shader's row lies whole inside the panel's visible part, clear of the
// dock, and a click on its centre reaches the panel.
TEST_F(MainWindowTest, TheMasterShadersPanelsControlsAreWholeBesideTheRightDock)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    const ChosenShaderFile chosen;
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("rightDockWidget"));
    auto* panel = window->findChild<QQuickWidget*>(QStringLiteral("masterShadersPanel"));
    ASSERT_TRUE(dock && panel);
    QTest::mouseClick(dock->findChild<QAbstractButton*>(QStringLiteral("pb_masterShadersPanel")), Qt::LeftButton);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return panel->isVisible(); }));
    // Its document is built by that first show.
    QQuickItem* root = panel->rootObject();
    ASSERT_TRUE(root);
    QMetaObject::invokeMethod(OV2::test::findItem(root, QStringLiteral("masterShadersAdd")), "clicked");
    ASSERT_TRUE(OV2::test::spinUntil([&] { return OV2::test::findItem(root, QStringLiteral("masterShaderRemove")); }));

    const char* const controls[] = {"masterShadersSwitch", "masterShadersAdd", "masterShadersDeleteAll",
                                    "masterShadersSettings", "masterShaderSwitch", "masterShaderSettings",
                                    "masterShaderRemove"};
    const auto whole = [&](const QQuickItem* item) {
        if (!item || !item->isVisible() || item->width() <= 0)
            return false;
        const QRect inView = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
        if (!panel->visibleRegion().boundingRect().contains(inView))
            return false;
        const QRect onScreen(panel->mapToGlobal(inView.topLeft()), inView.size());
        if (onScreen.intersects(QRect(dock->mapToGlobal(QPoint()), dock->size())))
            return false;
        const QRect windowOnScreen(window->mapToGlobal(QPoint()), window->size());
        return windowOnScreen.contains(onScreen) && QApplication::widgetAt(onScreen.center()) == panel;
    };
    for (const QSize size : {window->minimumSize(), QSize(1400, 900)}) {
        window->resize(size);
        for (const char* name : controls)
            EXPECT_TRUE(OV2::test::spinUntil([&] { return whole(OV2::test::findItem(root, QLatin1String(name))); }))
                << name << " at " << size.width() << " x " << size.height();
    }
    window->setForceClose(true);
}

// The window's QML views: those a new user's window shows build their
// documents with it; one hidden until its button is pressed holds no
// document and no memory account until then, and the press builds it: it is
// drawn in that show and answers its controls.
TEST_F(MainWindowTest, OnlyTheQmlViewsShownAtStartAreBuiltWithTheWindow)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    const ChosenShaderFile chosen;
    const auto accounted = [](const QString& document) {
        const std::vector<OV2::MemoryAccount::Entry> entries = OV2::MemoryAccount::entries();
        return std::count_if(entries.begin(), entries.end(), [&document](const OV2::MemoryAccount::Entry& entry) {
            return entry.kind == QLatin1String("QML engine") && entry.name == document;
        });
    };
    struct View
    {
        const char* objectName;
        const char* document;
        const char* button; // null: built and shown with the window
        // What a press of one of its controls must make appear.
        const char* pressed;
        const char* appears;
    };
    const View views[] = {
        {"leftPanel", "LeftPanel.qml", nullptr, nullptr, nullptr},
        {"sequencerWidget", "Sequencer.qml", nullptr, nullptr, nullptr},
        {"masterShadersPanel", "MasterShadersPanel.qml", "pb_masterShadersPanel", "masterShadersAdd",
         "masterShaderRemove"},
    };
    EXPECT_EQ(window->findChildren<OV2::QmlWidget*>().size(), int(std::size(views))) << "each in the table";
    for (const View& v : views) {
        SCOPED_TRACE(v.objectName);
        auto* view = window->findChild<OV2::QmlWidget*>(QLatin1String(v.objectName));
        ASSERT_NE(view, nullptr);
        const bool atStart = v.button == nullptr;
        EXPECT_EQ(view->isVisible(), atStart);
        EXPECT_EQ(view->isLoaded(), atStart);
        EXPECT_EQ(view->rootObject() != nullptr, atStart);
        EXPECT_EQ(accounted(QLatin1String(v.document)), atStart ? 1 : 0);
        if (atStart)
            continue;
        auto* button = window->findChild<QAbstractButton*>(QLatin1String(v.button));
        ASSERT_NE(button, nullptr);
        int frames = 0;
        QObject::connect(view->quickWindow(), &QQuickWindow::afterRendering, view, [&frames] { ++frames; },
                         Qt::DirectConnection);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return view->isVisible() && frames > 0; }));
        std::cout << v.objectName << ": built and drawn " << clock.elapsed() << " ms after the press" << std::endl;
        QQuickItem* root = view->rootObject();
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(view->errors().isEmpty());
        EXPECT_EQ(accounted(QLatin1String(v.document)), 1);
        EXPECT_EQ(root->size(), QSizeF(view->size()));
        // Drawn: the document's own background, not the view's clear colour.
        const QImage picture = view->grabFramebuffer();
        const QColor background = root->property("color").value<QColor>();
        ASSERT_TRUE(background.isValid());
        int painted = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                painted += picture.pixelColor(x, y).rgb() == background.rgb();
        EXPECT_GT(painted, picture.width() * picture.height() / 16 / 4) << "a quarter of the view at least";
        QMetaObject::invokeMethod(OV2::test::findItem(root, QLatin1String(v.pressed)), "clicked");
        EXPECT_TRUE(OV2::test::spinUntil([&] { return OV2::test::findItem(root, QLatin1String(v.appears)); }));
    }
    window->setForceClose(true);
}

// The sources bin widened takes the panels' place wider with it; narrowed,
// the place is back to the width every right-side panel shares.
// The first sequence is shown before the media controller follows the
// engine: the controller must know it, or what is given to its players
// never shows.
TEST_F(MainWindowTest, TheMediaControllerKnowsTheSequenceShownAtStart)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::SequenceDisplayerPrivate* engine = window->playbackEngine();
    OV2::MediaController* media = window->mediaController();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(OV2::test::spinUntil([engine] { return engine->displayedSequence() != nullptr; }));
    EXPECT_TRUE(OV2::test::spinUntil(
        [engine, media] { return media->displayedSequence() == engine->displayedSequence()->id(); }));
}

namespace {

// A visible item of the tree showing exactly that text.
bool showsText(QQuickItem* item, const QString& text)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString() == text)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&text](QQuickItem* c) { return showsText(c, text); });
}

// Records, for each frame the view draws, which of the names it shows (in the
// item of that name, or anywhere), read as it draws.
void recordShownNames(QQuickWidget* view, const QStringList& names, std::vector<QStringList>& frames,
                      const QString& within = QString())
{
    QObject::connect(
        view->quickWindow(), &QQuickWindow::afterRendering, view,
        [&frames, names, view, within] {
            QQuickItem* from = within.isEmpty() ? view->rootObject() : OV2::test::findItem(view->rootObject(), within);
            QStringList shown;
            for (const QString& name : names)
                if (showsText(from, name))
                    shown << name;
            frames.push_back(shown);
        },
        Qt::DirectConnection);
}

// Whether a QML view has a frame to draw: it batches its requests behind a
// short precise timer and draws when that fires.
bool hasPendingFrame(QQuickWidget* view)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers = QAbstractEventDispatcher::instance()->registeredTimers(view);
    return std::any_of(timers.begin(), timers.end(), [](const QAbstractEventDispatcher::TimerInfo& t) {
        return t.timerType == Qt::PreciseTimer && t.interval > 0;
    });
}

} // namespace

// The first sequence and its group are in place once the window is built,
// before its first show: the sequencer's first frame already lists "Seq 1",
// and the render side makes its scene and group under the same identifiers.
// The show draws the sequencer once: neither the layout of its cells nor the
// hidden timeline's waveform, ready later, draws the same picture again.
// What changes afterwards (a second sequence, a rename) draws, and so does
// the view shown again.
TEST_F(MainWindowTest, TheSequencersFirstFrameListsTheFirstSequence)
{
    auto window = makeWindow();
    ASSERT_TRUE(OV2::SequenceManager::exists());
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    OV2::SequenceBackend* first = sequences->editedSequence();
    ASSERT_NE(first, nullptr) << "no first sequence when the window is built";
    EXPECT_EQ(first->name(), QStringLiteral("Seq 1"));
    ASSERT_TRUE(first->hasCurrentGroup());
    const OV2::SceneID scene = first->id();
    const OV2::RenderGroupID group = first->currentGroupId();
    auto* view = window->findChild<QQuickWidget*>(QStringLiteral("sequencerWidget"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->rootObject(), nullptr);
    std::vector<QStringList> frames;
    recordShownNames(view, {QStringLiteral("Seq 1"), QStringLiteral("Seq 2"), QStringLiteral("Intro")}, frames);
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(OV2::test::spinUntil([&frames] { return !frames.empty(); }));
    EXPECT_TRUE(frames.front().contains(QStringLiteral("Seq 1")))
        << "the first of " << frames.size() << " frames lacks the sequence";

    // The hidden timeline's waveform is decoded and reduced by workers once
    // the first frame made its strip: their work done and what they queued
    // delivered, the view has nothing left to draw.
    auto* strip = qobject_cast<OV2::TimelineShaderEffect*>(
        OV2::test::findItem(view->rootObject(), QStringLiteral("timelineWaveform")));
    ASSERT_NE(strip, nullptr);
    ASSERT_FALSE(strip->isVisible());
    const auto workersDone = [strip] {
        return OV2::test::spinUntil([strip] { return strip->renderer() && !strip->renderer()->data().isBusy(); });
    };
    // The end of the decoding, queued here, sets the reduction going again.
    ASSERT_TRUE(workersDone());
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(workersDone());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(strip->renderer()->data().window().isValid());
    EXPECT_FALSE(hasPendingFrame(view)) << "a frame pending after " << frames.size();
    EXPECT_EQ(frames.size(), 1u) << "the show drew the sequencer " << frames.size() << " times";

    window->glManager()->waitForPendingTasks();
    {
        OV2::ThreadAwareLocker guard;
        const OV2::Scene* drawn = window->glManager()->scene(scene, guard);
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->renderGroups().contains(group));
        EXPECT_EQ(drawn->renderGroupCount(), 1u);
    }

    // A second sequence in the next cell, then a rename: each draws.
    const auto drawnShowing = [&frames](const QString& name) {
        return OV2::test::spinUntil([&frames, &name] { return frames.back().contains(name); });
    };
    ASSERT_NE(sequences->editedSequencesGrid(), nullptr);
    sequences->addSequenceAt(sequences->editedSequencesGrid()->id(), QPoint(1, 0), false);
    EXPECT_TRUE(drawnShowing(QStringLiteral("Seq 2")));
    first->setName(QStringLiteral("Intro"));
    EXPECT_TRUE(drawnShowing(QStringLiteral("Intro")));

    // Hidden and shown again, the view draws what it shows then, once.
    EXPECT_TRUE(OV2::test::spinUntil([view] { return !hasPendingFrame(view); }));
    window->setBottomDockWidgetVisible(false);
    const std::size_t before = frames.size();
    window->setBottomDockWidgetVisible(true);
    ASSERT_TRUE(OV2::test::spinUntil([&frames, before] { return frames.size() > before; }));
    EXPECT_TRUE(frames.back().contains(QStringLiteral("Intro")) && frames.back().contains(QStringLiteral("Seq 2")))
        << frames.back().join(", ").toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(hasPendingFrame(view));
    EXPECT_EQ(frames.size(), before + 1);
    window->setForceClose(true);
}

// The left panel's first frame lists the first group and shows its
// properties, and the show draws the panel once: nothing the window does
// once it is up draws the same panel again. A new group and a rename still
// reach the list.
TEST_F(MainWindowTest, TheLeftPanelsFirstFrameListsTheFirstGroup)
{
    auto window = makeWindow();
    OV2::SequenceBackend* first = OV2::SequenceManager::instance()->editedSequence();
    ASSERT_NE(first, nullptr);
    auto* view = window->findChild<QQuickWidget*>(QStringLiteral("leftPanel"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->rootObject(), nullptr);
    std::vector<QStringList> frames, properties;
    recordShownNames(view, {QStringLiteral("Group 1"), QStringLiteral("Group 2"), QStringLiteral("Walls")}, frames,
                     QStringLiteral("layersArea"));
    recordShownNames(view, {QStringLiteral("Group 1")}, properties, QStringLiteral("propertiesArea"));
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(OV2::test::spinUntil([&frames] { return !frames.empty(); }));
    EXPECT_TRUE(frames.front().contains(QStringLiteral("Group 1")))
        << "the first of " << frames.size() << " frames lacks the group";
    EXPECT_TRUE(properties.front().contains(QStringLiteral("Group 1")))
        << "the first of " << frames.size() << " frames lacks the group's properties";
    // Initialised, the window has done what it runs once it is up; what that
    // posted delivered and the view's pending frame drawn, the show's frame is
    // the only one.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(OV2::test::spinUntil([view] { return !hasPendingFrame(view); }));
    EXPECT_EQ(frames.size(), 1u) << "the show drew the left panel " << frames.size() << " times";

    // A new group, then a rename: each reaches the list.
    const auto drawnShowing = [&frames](const QString& name) {
        return OV2::test::spinUntil([&frames, &name] { return frames.back().contains(name); });
    };
    OV_GroupContent* added = nullptr;
    first->addGroup([&added](OV_GroupContent* group) { added = group; });
    ASSERT_TRUE(OV2::test::spinUntil([&added] { return added != nullptr; }));
    EXPECT_TRUE(drawnShowing(QStringLiteral("Group 2")));
    ASSERT_NE(added->groupBackend(), nullptr);
    added->groupBackend()->setName(QStringLiteral("Walls"));
    EXPECT_TRUE(drawnShowing(QStringLiteral("Walls")));
    window->setForceClose(true);
}

TEST_F(MainWindowTest, TheSourcesBinWidenedWidensThePanelsPlace)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* place = window->findChild<QWidget*>(QStringLiteral("widget_effectsPanel"));
    ASSERT_NE(place, nullptr);
    OV_SourcesBinPanel* panel = window->sourcesPanel();
    ASSERT_NE(panel, nullptr);
    const int shared = place->maximumWidth();
    EXPECT_GE(shared, window->effectsPanelArea()->minimumWidth());
    window->openSourcesBinPanel();
    auto* expand = panel->findChild<QPushButton*>(QStringLiteral("pb_expand"));
    ASSERT_NE(expand, nullptr);
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_GT(place->maximumWidth(), shared);
    EXPECT_EQ(place->maximumWidth(), panel->maximumWidth());
    ASSERT_TRUE(OV2::test::spinUntil([&] { return panel->width() == place->maximumWidth(); }));
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(place->maximumWidth(), shared);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return panel->width() == shared; }));
    window->setForceClose(true);
}

TEST_F(MainWindowTest, TitleShowsUnsavedChangesWithoutAWarning)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_NE(window->windowHandle(), nullptr);
    OV2::test::MessageCapture capture;
    window->projectManager()->setModified(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->isWindowModified(); }));
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Orvane - v2.12.8 -  *"));
    window->projectManager()->setModified(false);
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Orvane - v2.12.8 -  "));
    EXPECT_EQ(capture.count(QStringLiteral("placeholder")), 0) << capture.messages().join('\n').toStdString();
    window->setForceClose(true);
}

TEST_F(MainWindowTest, RunWhenInitializedDefersThenRunsAtOnce)
{
    auto window = makeWindow();
    QSignalSpy initialized(window.get(), &MainWindow::initialized);
    int early = 0;
    window->runWhenInitialized([&] { ++early; });
    QCoreApplication::processEvents();
    EXPECT_EQ(early, 0);

    ASSERT_TRUE(showAndInitialize(*window));
    EXPECT_EQ(early, 1);
    EXPECT_EQ(initialized.count(), 1);

    int late = 0;
    window->runWhenInitialized([&] { ++late; });
    EXPECT_EQ(late, 1); // synchronously

    window->hide();
    window->show(); // a second show initialises nothing again
    QCoreApplication::processEvents();
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_EQ(early, 1);
    window->setForceClose(true);
}

TEST_F(MainWindowTest, CloseAsksFirstAndRecordsTheCleanEndOnQuit)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    QSignalSpy destroyed(window.get(), &MainWindow::aboutToBeDestroyed);
    OV_Exit* question = window->dialogs()->exitDialog();

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isQuitConfirmationShown());
    EXPECT_EQ(question->questionLabel()->text(), "Are you sure you want to quit?");
    EXPECT_TRUE(question->saveButton()->isHidden());
    EXPECT_EQ(lastSessionInfo(), 2);

    question->cancelButton()->click();
    EXPECT_FALSE(window->isQuitConfirmationShown());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(destroyed.count(), 0);
    window->close();
    EXPECT_TRUE(window->isQuitConfirmationShown());

    question->quitButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isClosing());
    // The clean end is recorded once the teardown is over.
    EXPECT_EQ(lastSessionInfo(), 2);
    EXPECT_EQ(destroyed.count(), 1);
    window.reset();
    EXPECT_EQ(lastSessionInfo(), 1);
    EXPECT_EQ(destroyed.count(), 1); // not again from the destructor
}

TEST_F(MainWindowTest, CloseWithoutQuestion)
{
    struct Case
    {
        const char* name;
        bool askSetting;
        bool force;
        bool viaUpdater;
    };
    const std::vector<Case> cases = {
        {"setting off", false, false, false},
        {"force-close flag", true, true, false},
        {"updater shutdown request", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRecorder dialogs;
        store().setValue("askConfirmationBeforeQuitting", c.askSetting);
        store().setValue("lastSessionInfo", 2);
        auto window = makeWindow();
        ASSERT_TRUE(showAndInitialize(*window));
        if (c.force)
            window->setForceClose(true);
        if (c.viaUpdater) {
            EXPECT_FALSE(window->updaterShutdownCallback());
            window->initSparkle();
            ASSERT_TRUE(window->updaterShutdownCallback());
            window->updaterShutdownCallback()();
        } else {
            EXPECT_TRUE(window->close());
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(dialogs.requests.empty());
        window.reset();
        EXPECT_EQ(lastSessionInfo(), 1);
    }
}

TEST_F(MainWindowTest, TheUpdatersShutdownAsksToSaveAModifiedProject)
{
    DialogRecorder dialogs;
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    // (The start-up's settling may clear an earlier mark.)
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        window->projectManager()->markModified();
        return window->projectManager()->isModified();
    }));
    window->initSparkle();
    ASSERT_TRUE(window->updaterShutdownCallback());
    window->updaterShutdownCallback()();
    EXPECT_TRUE(window->isVisible()) << "unsaved work is not dropped for an installer";
    OV_Exit* question = window->dialogs()->exitDialog();
    ASSERT_TRUE(window->isQuitConfirmationShown());
    EXPECT_EQ(question->questionLabel()->text(), QStringLiteral("Do you want to save before quitting?"));
    EXPECT_FALSE(question->saveButton()->isHidden());
    question->quitButton()->click(); // quit without saving
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, MovedAndResizedSignals)
{
    auto window = makeWindow();
    window->show();
    QSignalSpy moved(window.get(), &MainWindow::moved);
    QSignalSpy resized(window.get(), &MainWindow::resized);
    window->resize(640, 400);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !resized.isEmpty(); }));
    EXPECT_EQ(resized.last().at(0).toSize(), QSize(640, 400));
    window->move(120, 90);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !moved.isEmpty(); }));
    EXPECT_EQ(moved.last().at(0).toPoint(), window->pos());
    window->setForceClose(true);
}

TEST_F(MainWindowTest, HomePageOpensAndCloses)
{
    auto window = makeWindow();
    window->show();
    EXPECT_FALSE(window->isHomePageVisible());
    window->openHomePage(true);
    EXPECT_TRUE(window->isHomePageVisible());
    window->closeHomePage();
    EXPECT_FALSE(window->isHomePageVisible());
    window->openHomePage();
    EXPECT_TRUE(window->isHomePageVisible());
    window->setForceClose(true);
}

TEST_F(MainWindowTest, StartupProjectOpensOnceInitialized)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath("show.ov");
    const QString accented = dir.filePath(QString::fromUtf8("Café été.ov"));
    for (const QString& path : {project, accented}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Orvane2-project-file><mappings/><sequences/><sources/></Orvane2-project-file>");
    }

    struct Case
    {
        const char* name;
        QStringList arguments;
        bool openAtStartup;
        QString startupPath;
        int opened;
        int dialogs;
    };
    const std::vector<Case> cases = {
        {"command line", {"Orvane", project}, false, "", 1, 0},
        {"command line, accented name", {"Orvane", accented}, false, "", 1, 0},
        {"command line wins over the setting", {"Orvane", dir.filePath("gone.ov")}, true, project, 0, 0},
        {"setting", {"Orvane"}, true, project, 1, 0},
        {"setting off", {"Orvane"}, false, project, 0, 0},
        {"missing start-up file", {"Orvane"}, true, dir.filePath("Tour/main.ov"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRecorder dialogs;
        store().setValue("openProjectAtStartup", c.openAtStartup);
        store().setValue("startupProjectPath", c.startupPath);
        auto window = makeWindow(c.arguments);
        QSignalSpy opened(window->projectManager(), &OV2::ProjectManager::projectLoadingStarted);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.count(), 0); // not before initialisation
        ASSERT_TRUE(showAndInitialize(*window));
        EXPECT_EQ(opened.count(), c.opened);
        if (c.opened)
            EXPECT_TRUE(OV2::test::spinUntil([&] { return !window->projectManager()->isLoading(); }));
        // A window without the controllers' fabric has no sequences to load
        // into: only the start-up's own message counts here.
        dialogs.requests.erase(std::remove_if(dialogs.requests.begin(), dialogs.requests.end(),
                                              [](const OV2::DialogChoiceParameters& p) {
                                                  return p.title == "Project loading error";
                                              }),
                               dialogs.requests.end());
        ASSERT_EQ(int(dialogs.requests.size()), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(dialogs.requests.front().title, "Startup project file not found");
            EXPECT_TRUE(dialogs.requests.front().text.contains("\n.../Tour/main.ov\n"));
            // It names where the path is changed, and that place exists:
            // Edit's "Preferences...", its "Startup" tab, the "Choose" button.
            const QString& text = dialogs.requests.front().text;
            EXPECT_TRUE(text.endsWith("\n\nYou can change the path in Edit -> Preferences -> Startup."))
                << text.toStdString();
            QStringList menus;
            for (QAction* menu : window->menuBar()->actions())
                if (menu->menu() && menu->text().remove('&') == QLatin1String("Edit"))
                    for (QAction* entry : menu->menu()->actions())
                        menus << entry->text();
            EXPECT_TRUE(menus.contains("Preferences...")) << menus.join(',').toStdString();
            OV_Preferences preferences(nullptr);
            QStringList tabs;
            for (QAbstractButton* tab : preferences.findChildren<QAbstractButton*>())
                tabs << tab->text();
            EXPECT_TRUE(tabs.contains("Startup")) << tabs.join(',').toStdString();
            auto* choose = preferences.page(OV_Preferences::StartupPage)
                               ->findChild<QPushButton*>(QStringLiteral("pb_chooseStartupProject"));
            ASSERT_NE(choose, nullptr);
            EXPECT_EQ(choose->text(), QStringLiteral("Choose"));
        }
        window->setForceClose(true);
    }
}

// The widgets go with the window: a part made hidden just before the close
// (as a panel's page made while hidden) is not polished on its way out, while
// a call queued to it meanwhile still runs.
TEST_F(MainWindowTest, TheClosedWindowsWidgetsAreNotPolishedOnTheirWayOut)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* part = new QFrame(window.get());
    new QLabel(QStringLiteral("part"), part);
    ASSERT_FALSE(part->testAttribute(Qt::WA_WState_Polished));
    struct Seen : QObject
    {
        int polished = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            polished += event->type() == QEvent::Polish ? 1 : 0;
            return false;
        }
    } seen;
    part->installEventFilter(&seen);
    bool queuedRan = false;
    QMetaObject::invokeMethod(part, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);

    window->setForceClose(true);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_TRUE(queuedRan);
    EXPECT_EQ(seen.polished, 0);
}

TEST_F(MainWindowTest, DestructorWritesBenchmarkResults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray program("Orvane");
    QByteArray argument = ("--benchmark=" + dir.filePath("out")).toLocal8Bit();
    char* argv[] = {program.data(), argument.data(), nullptr};
    OV2::Benchmarker benchmarker(2, argv);
    benchmarker.createRecord("probe", {}, OV2::computeRecordsStatistics, 1);
    auto window = makeWindow();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/probe.json")));
    window.reset();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/probe.json")));
}

// A controller that notes whether the main window was already gone when it died.
class WindowWatcher : public OV2::SingletonController<WindowWatcher>
{
public:
    explicit WindowWatcher(bool* windowGoneFirst) : m_windowGoneFirst(windowGoneFirst) {}
    ~WindowWatcher() override { *m_windowGoneFirst = MainWindow::existing() == nullptr; }

private:
    bool* m_windowGoneFirst = nullptr;
};

TEST_F(MainWindowTest, PostRoutineDeletesTheWindowBeforeTheControllers)
{
    bool windowGoneFirst = false;
    OV2::ControllersFabric* fabric = OV2::installControllersFabric();
    fabric->create<WindowWatcher>(&windowGoneFirst);
    OV2::installMainWindow(makeWindow().release());
    ASSERT_NE(OV2::installedMainWindow(), nullptr);

    OV2::applicationPostRoutine();
    EXPECT_EQ(OV2::installedMainWindow(), nullptr);
    EXPECT_EQ(MainWindow::existing(), nullptr);
    EXPECT_FALSE(WindowWatcher::exists());
    EXPECT_TRUE(windowGoneFirst);
    EXPECT_EQ(fabric->controllerCount(), 0);
    controllersFabricInstance.reset();
}

// The installed window's first show composes it once for its exposure,
// with the first frames of the QML views shown at start in that picture.
// The server answers the mapping with a MapNotify and Expose events at once:
// each exposure delivered to a shown window composes it again, unchanged.
// Each composition ends with a swap of the window's buffers (composed with
// OpenGL) or a flush of its raster picture. Counted once the server has
// answered everything the show asked of it and every event that brought is
// delivered.
TEST_F(MainWindowTest, TheFirstShowComposesTheWindowOnceWithItsQmlViewsDrawn)
{
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_NE(window, nullptr);
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_NE(canvas, nullptr);
    window->createWinId();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const auto compositions = [handle] { return OV2::test::presentsOf(handle); };
    struct View
    {
        const char* objectName;
        bool drawn = false;
        bool inFirstPicture = false;
    };
    std::vector<View> views{{"leftPanel"}, {"sequencerWidget"}};
    for (View& view : views) {
        auto* widget = window->findChild<QQuickWidget*>(QLatin1String(view.objectName));
        ASSERT_NE(widget, nullptr) << view.objectName;
        QObject::connect(widget->quickWindow(), &QQuickWindow::afterRendering, canvas,
                         [&view, compositions] {
                             if (!std::exchange(view.drawn, true))
                                 view.inFirstPicture = compositions() == 0;
                         },
                         Qt::DirectConnection);
    }
    int exposures = 0;
    int exposureCompositions = 0;
    // The compositions when the last exposure came: the exposure composed
    // the window if there are more by the next one.
    std::optional<int> atExposure;
    const auto countExposureComposition = [&] {
        if (atExposure && compositions() > *atExposure)
            ++exposureCompositions;
        atExposure.reset();
    };
    struct Exposures : QObject
    {
        std::function<void()> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
                seen();
            return false;
        }
    } exposed;
    exposed.seen = [&] {
        ++exposures;
        countExposureComposition();
        atExposure = compositions();
    };
    handle->installEventFilter(&exposed);
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(OV2::test::spinUntil([&compositions] { return compositions() > 0; }));
    ASSERT_TRUE(OV2::test::spinUntil([canvas] { return canvas->windowPaints() > 0; })) << "the canvas never drew";
    QGuiApplication::sync();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    countExposureComposition();
    EXPECT_EQ(exposures, 1) << "the first show exposed the window " << exposures << " times";
    EXPECT_EQ(exposureCompositions, 1) << "its exposures composed the window " << exposureCompositions << " times";
    for (const View& view : views)
        EXPECT_TRUE(view.inFirstPicture) << view.objectName << " missing from the first picture";
    window->setForceClose(true);
    OV2::deleteMainWindow();
}

// With its QML views drawn by Qt Quick's software renderer, the main window
// holds no widget Qt draws into a texture (the canvas draws through a window
// of its own): its show and its repaints flush its raster picture, with no
// OpenGL composition (no window-sized texture, back buffer or swap of its
// own), while the canvas still draws. Qt picks the renderer of its QML views
// once in a process, at its first: the test runs in a program started with
// the software renderer asked for (below), and is skipped in any other.
TEST_F(MainWindowTest, WithSoftwareQmlViewsTheWindowIsShownWithoutOpenGL)
{
    if (qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software"))
        GTEST_SKIP() << "runs in a program of its own: MainWindowComposition.WithSoftwareQmlViews";
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_NE(window, nullptr);
    const QList<QQuickWidget*> views = window->findChildren<QQuickWidget*>();
    ASSERT_FALSE(views.isEmpty());
    for (const QQuickWidget* view : views)
        ASSERT_EQ(view->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software)
            << view->objectName().toStdString() << " draws with OpenGL";
    for (const QOpenGLWidget* drawn : window->findChildren<QOpenGLWidget*>())
        EXPECT_NE(drawn->window(), window) << drawn->objectName().toStdString() << " is drawn into a texture";
    ASSERT_TRUE(showAndInitialize(*window));
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_TRUE(OV2::test::spinUntil([canvas] { return canvas->windowPaints() > 0; })) << "the canvas never drew";
    ASSERT_TRUE(OV2::test::spinUntil([handle] { return OV2::test::rasterFlushesOf(handle) > 0; }))
        << "the window's flushes are not counted";
    const int flushes = OV2::test::rasterFlushesOf(handle);
    window->repaint();
    EXPECT_GT(OV2::test::rasterFlushesOf(handle), flushes) << "the repaint never reached the screen";
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(OV2::test::glSwapsOf(handle), 0) << "the window was composed with OpenGL";
    window->setForceClose(true);
    OV2::deleteMainWindow();
}

// The window draws no background of its own (main() sets it so): the strips
// between its central widget and its docks are its own picture. A dock grown
// over the central widget leaves a strip where the central widget was; that
// strip shows the separator's black, not the pixels the central widget had
// drawn there. Run in the program with software QML views (below), where
// the window's picture is its raster backing store.
TEST_F(MainWindowTest, WithSoftwareQmlViewsAGrownDockLeavesNoPixelsOfTheCentralWidget)
{
    if (qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software"))
        GTEST_SKIP() << "runs in a program of its own: MainWindowComposition.WithSoftwareQmlViews";
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_NE(window, nullptr);
    window->setAttribute(Qt::WA_OpaquePaintEvent, true);
    window->setAttribute(Qt::WA_NoSystemBackground, true);
    ASSERT_TRUE(showAndInitialize(*window));
    QDockWidget* dock = window->bottomDock();
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(OV2::test::spinUntil([dock] { return dock->isVisible() && dock->height() > 0; }))
        << "the sequencer's dock never showed";
    QWidget* central = window->centralWidget();
    ASSERT_NE(central, nullptr);
    const int before = dock->height();
    window->resizeDocks({dock}, {before + 120}, Qt::Vertical);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return dock->height() > before && central->geometry().bottom() < dock->y(); }))
        << "the dock did not grow";
    window->repaint();
    QGuiApplication::sync();
    // Left of the separator's grip, which sits in its middle.
    const QRect strip(0, central->geometry().bottom() + 1, window->width() / 4,
                      dock->y() - central->geometry().bottom() - 1);
    ASSERT_GT(strip.height(), 0) << "no strip between the central widget and the dock";
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), strip.x(), strip.y(), strip.width(), strip.height())
                             .toImage();
    ASSERT_EQ(shown.size(), strip.size());
    int left = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            left += (shown.pixel(x, y) & 0xffffff) != 0;
    EXPECT_EQ(left, 0) << left << " of " << strip.width() * strip.height()
                       << " pixels of the strip keep what the central widget drew there";
    window->setForceClose(true);
    OV2::deleteMainWindow();
}

// Each test above that needs software QML views runs in a program started
// with them, and passes there.
TEST(MainWindowComposition, WithSoftwareQmlViews)
{
    const char* const tests[] = {"MainWindowTest.WithSoftwareQmlViewsTheWindowIsShownWithoutOpenGL",
                                 "MainWindowTest.WithSoftwareQmlViewsAGrownDockLeavesNoPixelsOfTheCentralWidget"};
    for (const char* test : tests) {
        SCOPED_TRACE(test);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    }
}

TEST(SplashScreen, FrameLabelsAndPicture)
{
    OV_SplashScreen splash;
    EXPECT_EQ(splash.objectName(), "OV_SplashScreen");
    EXPECT_EQ(splash.size(), QSize(800, 480));
    EXPECT_EQ(splash.minimumSize(), QSize(800, 480));
    EXPECT_EQ(splash.maximumSize(), QSize(800, 480));
    EXPECT_EQ(splash.windowOpacity(), 0.0);
    EXPECT_FALSE(splash.isVisible());

    EXPECT_EQ(splash.pictureLabel()->objectName(), "label");
    EXPECT_EQ(splash.pictureLabel()->geometry(), QRect(0, 0, 800, 480));
    EXPECT_EQ(splash.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(1600, 960)); // the resource is there

    EXPECT_EQ(splash.versionLabel()->objectName(), "label_version");
    EXPECT_EQ(splash.versionLabel()->geometry(), QRect(73, 299, 351, 20));
    EXPECT_EQ(splash.versionLabel()->text(), "Orvane, version 2.12.8");
    EXPECT_EQ(splash.versionLabel()->styleSheet(), "font-size : 12px; font: bold; color: #ffb11b;");
    EXPECT_EQ(splash.legalLabel()->geometry(), QRect(73, 318, 521, 21));
    EXPECT_FALSE(splash.legalLabel()->text().isEmpty());
    EXPECT_TRUE(splash.styleSheet().contains(
        QString("font-size: %1pt").arg(OV_SplashScreen::labelPointSize(splash.devicePixelRatioF()))));

    // Stacking: picture at the bottom, legal notice on top.
    const QObjectList children = splash.children();
    EXPECT_LT(children.indexOf(splash.pictureLabel()), children.indexOf(splash.versionLabel()));
    EXPECT_LT(children.indexOf(splash.versionLabel()), children.indexOf(splash.legalLabel()));
}

// The splash screen's picture (1600 x 960, about 6 MiB) goes with the
// splash screen: nothing keeps it in the pixmap cache for the rest of the run.
TEST(SplashScreen, ItsPictureGoesWithIt)
{
    using OV2::test::heapInUse;
    { OV_SplashScreen warmUp; } // fonts and styles, read once for the run
    QPixmapCache::clear();
    const std::int64_t before = heapInUse();
    {
        OV_SplashScreen splash;
        EXPECT_EQ(splash.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(1600, 960));
    }
    const std::int64_t kept = heapInUse() - before;
    EXPECT_LT(kept, 1600 * 960 * 4 / 4) << kept << " bytes kept";
}

TEST(SplashScreen, GrabShowsTheOrangeVersionLine)
{
    OV_SplashScreen splash;
    const QPixmap pixmap = splash.grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    EXPECT_EQ(pixmap.size() / pixmap.devicePixelRatio(), QSize(800, 480));
    const QImage image = pixmap.toImage();
    const qreal ratio = pixmap.devicePixelRatio();
    auto countOrange = [&](const QRect& area) {
        int count = 0;
        for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y)
            for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 130 && c.green() < 200 && c.blue() < 90;
            }
        return count;
    };
    EXPECT_GT(countOrange(QRect(73, 299, 351, 20)), 20);
    EXPECT_EQ(countOrange(QRect(73, 320, 400, 18)), 0); // the notice is white
}

namespace {
// The threads of this process that a QThreadPool runs.
int pooledThreads()
{
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}
} // namespace

// The picture, twice the frame's size, is scaled down on the GUI thread as
// the frame paints. Qt's smooth image scale splits a picture this big over
// the global thread pool, which starts a thread per core that then idles
// half a minute, each with a heap arena of its own, for one picture drawn
// once. The picture is the same: each pixel the mean of the four it covers.
TEST(SplashScreen, GrabScalesThePictureOnItsOwnThread)
{
    QThreadPool::globalInstance()->waitForDone(); // its idle threads end too
    const int before = pooledThreads();
    QImage grabbed;
    {
        OV_SplashScreen splash;
        grabbed = splash.grab(QRect(QPoint(0, 0), QSize(-1, -1))).toImage();
    }
    EXPECT_LE(pooledThreads(), before) << "the grab started " << pooledThreads() - before << " pooled threads";

    if (!qFuzzyCompare(grabbed.devicePixelRatio(), 1.0))
        return; // at a ratio of 2 the picture is drawn as it is
    const QImage picture = QImage(QStringLiteral(":/loadingScreen/splashscreen_ov.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(1600, 960));
    ASSERT_EQ(grabbed.size(), QSize(800, 480));
    int worst = 0;
    QPoint worstAt;
    // Below the text lines, where the frame shows the picture alone.
    for (int y = 350; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb shown = grabbed.pixel(x, y);
            const QRgb a = picture.pixel(2 * x, 2 * y), b = picture.pixel(2 * x + 1, 2 * y);
            const QRgb c = picture.pixel(2 * x, 2 * y + 1), d = picture.pixel(2 * x + 1, 2 * y + 1);
            const int mean[3] = {(qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                                 (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                                 (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4};
            const int off = std::max({std::abs(qRed(shown) - mean[0]), std::abs(qGreen(shown) - mean[1]),
                                      std::abs(qBlue(shown) - mean[2])});
            if (off > worst) {
                worst = off;
                worstAt = QPoint(x, y);
            }
        }
    EXPECT_LE(worst, 2) << "pixel " << worstAt.x() << "," << worstAt.y() << " is " << worst << " off the mean";
}

TEST(SplashScreen, LabelPointSizeByPixelRatio)
{
    const std::vector<std::pair<qreal, int>> cases = {{1.0, 12}, {1.5, 12}, {1.99, 12}, {2.0, 18}, {2.5, 18}, {3.0, 18}};
    for (const auto& c : cases) {
        EXPECT_EQ(OV_SplashScreen::labelPointSize(c.first), c.second) << c.first;
    }
}

TEST(Startup, LibraryPathsKeepTheSystemOnesUnlessPlugInsIsBundled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList system = {"/usr/lib/x86_64-linux-gnu/qt5/plugins"};
    const QString folder = dir.path() + "/";
    EXPECT_EQ(OV2::chooseLibraryPaths(folder, system), system);
    EXPECT_EQ(OV2::chooseLibraryPaths(QString(), system), system);
    ASSERT_TRUE(QDir(dir.path()).mkdir("PlugIns"));
    EXPECT_EQ(OV2::chooseLibraryPaths(folder, system), QStringList{dir.path() + "/PlugIns"});
    EXPECT_EQ(OV2::chooseLibraryPaths(dir.path() + "/sub/../", system), QStringList{dir.path() + "/PlugIns"});
}

TEST(Startup, ExecutableFolder)
{
    EXPECT_EQ(OV2::executableFolderPath(), QCoreApplication::applicationDirPath() + "/");
}

TEST(Startup, ExitLines)
{
    EXPECT_EQ(OV2::exitLine(0), "Exit success ! :)");
    EXPECT_EQ(OV2::exitLine(OV2::refusedStartExitCode), "Exit failure (3) ! :(");
    EXPECT_EQ(OV2::exitLine(-1), "Exit failure (-1) ! :(");
    EXPECT_EQ(OV2::exitLine(QString("bad_alloc")), "Exit failure (bad_alloc) ! :(");
}

TEST(Startup, QuitSignalsArriveOnTheGuiThread)
{
    OV2::QuitSignalHandler handler;
    ASSERT_TRUE(handler.isInstalled());
    QSignalSpy spy(&handler, &OV2::QuitSignalHandler::quitRequestedBySignal);
    EXPECT_FALSE(OV2::QuitSignalHandler::quitRequested());
    std::raise(SIGTERM);
    std::raise(SIGINT);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
    EXPECT_TRUE(OV2::QuitSignalHandler::quitRequested());
}

// The Canvas menu's snake entries switch the canvas's snake mode; Validate
// Path is offered only in it and leaves it. Another mode ending snake mode
// shows in the entries the next time the menu opens.
TEST_F(MainWindowTest, TheCanvasMenuEntersAndValidatesTheSnakePath)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* snake = window->findChild<QAction*>(QStringLiteral("actionSnakePath"));
    auto* validate = window->findChild<QAction*>(QStringLiteral("actionValidateSnakePath"));
    ASSERT_NE(snake, nullptr);
    ASSERT_NE(validate, nullptr);
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_FALSE(canvas->isSnakeMode());
    EXPECT_FALSE(validate->isEnabled());

    snake->trigger();
    EXPECT_TRUE(canvas->isSnakeMode());
    EXPECT_TRUE(validate->isEnabled());
    validate->trigger();
    EXPECT_FALSE(canvas->isSnakeMode());
    EXPECT_FALSE(snake->isChecked());
    EXPECT_FALSE(validate->isEnabled());

    snake->trigger();
    ASSERT_TRUE(canvas->isSnakeMode());
    canvas->setModeSnake(false);
    auto* menu = qobject_cast<QMenu*>(validate->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_FALSE(snake->isChecked());
    EXPECT_FALSE(validate->isEnabled());

    OV2::applicationPostRoutine();
    controllersFabricInstance.reset();
}

TEST_F(MainWindowTest, InitialisedOnceWhenTheLastOfTheThreeEventsComes)
{
    auto window = makeWindow();
    QSignalSpy initialized(window.get(), &MainWindow::initialized);
    // The constructor ended and the first sequence has its group; OpenGL
    // and the output set-up wait for the first show.
    ASSERT_TRUE(OV2::SequenceManager::exists());
    ASSERT_TRUE(OV2::test::spinUntil([] {
        return OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([](OV_GroupContent&) {});
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isInitialized());
    EXPECT_FALSE(OV2::OutputSetupBackend::exists());
    EXPECT_FALSE(window->glManager()->isRenderingEnabled());
    EXPECT_EQ(initialized.count(), 0);

    ASSERT_TRUE(showAndInitialize(*window));
    EXPECT_TRUE(OV2::OutputSetupBackend::exists());
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_TRUE(window->glManager()->isRenderingEnabled());
    // A project reset brings the sequence back: no second initialisation.
    bool cleared = false;
    window->clearProject(true, [&] { cleared = true; });
    ASSERT_TRUE(OV2::test::spinUntil([&] { return cleared; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(initialized.count(), 1);
    window->setForceClose(true);
}

// The Group Effects panel, hidden until its button shows it, is built once
// the window is on the screen and initialised, a part per turn of the event
// loop: the window answers meanwhile and the keyboard stays where it was.
TEST_F(MainWindowTest, TheGroupEffectsPanelIsBuiltInStepsOnceTheWindowIsUp)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::EffectsPanelArea* area = window->effectsPanelArea();
    ASSERT_NE(area, nullptr);
    QSignalSpy built(area, &OV2::EffectsPanelArea::panelBuilt);
    EXPECT_EQ(area->panel(), nullptr);
    // Its header and rows, made first, already give the right side its width.
    EXPECT_GE(area->minimumWidth(), 278);
    const int placeWidth = area->minimumWidth();
    // The widget the window gives the keyboard to whenever it is active
    // (the X server activates it after the show, or not at all when no
    // window manager runs and the pointer is elsewhere), and every other
    // widget given the keyboard while the panel is built.
    QWidget* const focused = window->focusWidget();
    QList<QPointer<QWidget>> tookFocus;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            if (now && now != focused)
                tookFocus << now;
        });
    ASSERT_TRUE(built.wait(30000));
    // The stand-in names and the stack's pages; the pages themselves are
    // made when first needed, the outline page a part per turn after the
    // panel while the panel is hidden (or at its first show).
    ASSERT_NE(area->panel(), nullptr);
    EXPECT_FALSE(area->panel()->isPageMade(OV2::EffectType::Border));
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(area->minimumWidth(), placeWidth) << "the whole panel keeps the width of the right side's panels";
    QObject::disconnect(watch);
    EXPECT_EQ(window->focusWidget(), focused);
    for (const QPointer<QWidget>& widget : tookFocus)
        ADD_FAILURE() << "the build gave the keyboard to "
                      << (widget ? widget->metaObject()->className() : "a widget since deleted");
    window->setForceClose(true);
}

// A window's controls are listed as learnable inputs by the protocol
// managers, and their OSC addresses by the OSC catalogue, which outlive it:
// the close takes every one of them out, and a window opened next lists its
// own again, as many.
TEST_F(MainWindowTest, AClosedWindowLeavesNoLearnableInputAndTheNextOneListsItsOwn)
{
    const auto counts = [] {
        return std::vector<std::size_t>{OV2::KeyboardManager::instance().learnableInputs().size(),
                                        OV2::MidiManager::instance().learnableInputs().size(),
                                        OV2::OSCManager::instance().learnableInputs().size(),
                                        OV2::ArtnetManager::instance().learnableInputs().size()};
    };
    // Shown, initialised and with its Group Effects panel whole, its first
    // page made (the one its first show makes) with every mode's page of
    // its tabs, those made late included.
    const auto openWhole = [this](std::unique_ptr<MainWindow>& window) {
        window = makeWindow();
        if (!showAndInitialize(*window) || !OV2::test::spinUntil([&] {
                return window->effectsPanelArea() && window->effectsPanelArea()->panel();
            }))
            return false;
        auto* outline =
            qobject_cast<OV_EffectGroup_Outline*>(window->effectsPanelArea()->panel()->page(OV2::EffectType::Border));
        if (!outline)
            return false;
        for (int mode = OV_EffectGroup_Outline::Basic; mode <= OV_EffectGroup_Outline::Quarter; ++mode)
            outline->borderPage(mode);
        for (int mode = OV_EffectGroup_Outline::Normal; mode <= OV_EffectGroup_Outline::Yoyo; ++mode)
            outline->linePage(mode);
        return true;
    };
    const auto closeAndDelete = [](std::unique_ptr<MainWindow>& window) {
        window->setForceClose(true);
        window->close();
        window.reset();
    };
    const auto addresses = [] {
        const OV2::OSCCatalogue* catalogue = OV2::OSCManager::instance().catalogue();
        return catalogue ? catalogue->size() : 0;
    };
    const std::vector<std::size_t> none(4, 0);
    ASSERT_EQ(counts(), none) << "inputs left by an earlier window";

    std::unique_ptr<MainWindow> window;
    ASSERT_TRUE(openWhole(window));
    // The render thread lists the MIDI, OSC and Art-Net ones.
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        const auto now = counts();
        return std::all_of(now.begin(), now.end(), [](std::size_t n) { return n > 100; });
    })) << counts()[0] << " " << counts()[1] << " " << counts()[2] << " " << counts()[3];
    const std::size_t keys = counts()[0];
    const int withWindow = addresses();
    closeAndDelete(window);
    EXPECT_EQ(counts(), none);
    const int withoutWindow = addresses();
    EXPECT_LT(withoutWindow + 100, withWindow) << "the window's controls' addresses went";

    ASSERT_TRUE(openWhole(window));
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        const auto now = counts();
        return now[0] == keys && addresses() == withWindow
               && std::all_of(now.begin(), now.end(), [](std::size_t n) { return n > 100; });
    })) << counts()[0] << " of " << keys << " keys, " << addresses() << " of " << withWindow << " addresses";
    closeAndDelete(window);
    EXPECT_EQ(counts(), none);
    EXPECT_EQ(addresses(), withoutWindow);
}

TEST_F(MainWindowTest, ClearProjectCallsDoneOnceAndLeavesWhatWasAsked)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    struct Case
    {
        bool withDefaultContent;
        std::size_t sequencesAfter;
    };
    OV2::SequenceDisplayer* displayer = window->sequenceDisplayer();
    ASSERT_NE(displayer, nullptr);
    OV2::TimelineBackend* timeline = displayer->timelineBackend();
    ASSERT_NE(timeline, nullptr);
    for (const Case c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.withDefaultContent);
        // The closed project's timeline and auto-pilot.
        timeline->setTimelineDuration(4000);
        bool cueAdded = false;
        timeline->addCueOfType(OV2::TimelineCue::Pause, 1000, 0, [&](OV2::TimelineCueID) { cueAdded = true; });
        ASSERT_TRUE(OV2::test::spinUntil([&] { return cueAdded && !timeline->cueIds().empty(); }));
        displayer->autoPilotBackend()->toggleIsActive(true);
        ASSERT_TRUE(displayer->autoPilotBackend()->isActive());
        int done = 0;
        window->clearProject(c.withDefaultContent, [&] { ++done; });
        ASSERT_TRUE(OV2::test::spinUntil([&] { return done > 0; }));
        // Whatever is still queued runs: done stays at one.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(sequences->sequenceIds().size(), c.sequencesAfter);
        EXPECT_EQ(sequences->editedSequence() != nullptr, c.withDefaultContent);
        // Nothing of the closed project is left to undo.
        EXPECT_FALSE(window->undoRedoStack()->canUndo());
        EXPECT_TRUE(OV2::test::spinUntil([&] { return timeline->cueIds().empty(); }))
            << "the closed project's cues stay on the timeline";
        EXPECT_EQ(timeline->timelineDurationInt(), int(OV2::TimelineBackend::defaultDurationMs));
        EXPECT_FALSE(displayer->autoPilotBackend()->isActive());
    }
    window->setForceClose(true);
}

TEST_F(MainWindowTest, MidiMessagesKeepTheInputIndicatorLitUntil300msAfterTheLast)
{
    using Protocol = OV2::ControllerMonitor::Protocol;
    OV2::ControllerMonitor& monitor = OV2::ControllerMonitor::instance();
    constexpr int burst = 5;
    QElapsedTimer clock;
    clock.start();
    QPushButton* light = nullptr;
    quint64 before = 0;
    int notices = 0;
    qint64 noticedAt = -1;
    int unlit = 0;
    std::vector<qint64> earlyOffs;
    bool lastChecked = false;
    bool litAfterLast = false;
    QObject guard;
    // Joined before the window joins its own: the time is taken before the
    // window starts its 300 ms, however late a loaded machine runs either.
    QObject::connect(&monitor, &OV2::ControllerMonitor::received, &guard, [&](Protocol p) {
        if (p != Protocol::Midi)
            return;
        ++notices;
        noticedAt = clock.elapsed();
    });
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    light = window->findChild<QPushButton*>(QStringLiteral("pb_receiveBlink"));
    ASSERT_TRUE(light);
    EXPECT_TRUE(light->isCheckable());
    EXPECT_FALSE(light->isChecked());
    before = monitor.last(Protocol::Midi).count;
    // Joined after the window's own: the window has had the notice. Several
    // messages may come in one notice; the last notice of the burst is the
    // one no other follows.
    QObject::connect(&monitor, &OV2::ControllerMonitor::received, &guard, [&](Protocol p) {
        if (p != Protocol::Midi)
            return;
        if (!light->isChecked())
            ++unlit;
        const int notice = notices;
        // Started after the window's 300 ms and twice as long: it runs out
        // after the window's, whatever the load.
        QTimer::singleShot(600, Qt::PreciseTimer, &guard, [&, notice] {
            if (notice != notices
                || monitor.last(Protocol::Midi).count != before + burst)
                return;
            litAfterLast = light->isChecked();
            lastChecked = true;
        });
    });
    QObject::connect(light, &QPushButton::toggled, &guard, [&](bool on) {
        if (on)
            return;
        const qint64 since = clock.elapsed() - noticedAt;
        if (since < 250)
            earlyOffs.push_back(since);
    });
    // Five messages 100 ms apart from a driver's thread, as a controller's
    // fader sends them.
    std::thread driver([&] {
        for (int sent = 0; sent < burst; ++sent) {
            if (sent > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            OV2::ControllerMonitor::Message message;
            message.channel = 1;
            message.control = 7;
            message.value = float(20 * sent);
            monitor.record(Protocol::Midi, message);
        }
    });
    const bool checked = OV2::test::spinUntil([&] { return lastChecked; });
    driver.join();
    ASSERT_TRUE(checked);
    EXPECT_EQ(unlit, 0) << "a message left the light dark";
    EXPECT_TRUE(earlyOffs.empty()) << "dark " << (earlyOffs.empty() ? 0 : earlyOffs.front())
                                   << " ms after a message";
    EXPECT_FALSE(litAfterLast) << "still lit 600 ms after the last message";
    EXPECT_FALSE(light->isChecked());
    window->setForceClose(true);
}

// The tool bar's Controls button, clicked as a person does, shows the
// Controls window and stays checked while it shows; Escape in the window
// unchecks it, and the menu's "Controls Settings..." checks it again.
TEST_F(MainWindowTest, TheToolBarsControlsButtonShowsTheControlsWindow)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("midi_button"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("<strong>Controls</strong>")));
    const QIcon icon = button->icon();
    EXPECT_FALSE(icon.pixmap(QSize(39, 34), QIcon::Normal, QIcon::Off).isNull());
    EXPECT_NE(icon.pixmap(QSize(39, 34), QIcon::Normal, QIcon::Off).toImage(),
              icon.pixmap(QSize(39, 34), QIcon::Normal, QIcon::On).toImage());
    // The signal lights beside it start hidden on the shown tool bar.
    auto* lights = window->findChild<QFrame*>(QStringLiteral("frame_indicators"));
    ASSERT_NE(lights, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(lights->isVisible());
    OV2::BindingsDialog* controls = OV2::bindingsDialog();
    ASSERT_NE(controls, nullptr);
    ASSERT_FALSE(controls->isVisible());

    ASSERT_TRUE(OV2::test::clickWidget(button));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return controls->isVisible(); }));
    EXPECT_TRUE(button->isChecked());
    // A second click keeps it shown and checked.
    ASSERT_TRUE(OV2::test::clickWidget(button));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return button->isChecked(); }));
    EXPECT_TRUE(controls->isVisible());

    controls->activateWindow();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return controls->isActiveWindow(); }));
    ASSERT_TRUE(OV2::test::pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !controls->isVisible(); }));
    EXPECT_FALSE(button->isChecked());

    window->mainMenu()->action(QStringLiteral("actionControlsSettings"))->trigger();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return controls->isVisible(); }));
    EXPECT_TRUE(button->isChecked());
    controls->reject();
    window->setForceClose(true);
}

// The window's slots reached through its meta-object, as the menus, the
// tool bar and the dialogs reach them: each does what it stands for.
TEST_F(MainWindowTest, TheNamedSlotsDoTheirWorkWhenInvokedByName)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    const auto invoke = [&](const char* slot) { return QMetaObject::invokeMethod(window.get(), slot); };

    QSignalSpy dropped(window.get(), &MainWindow::deleteChildWidgets);
    ASSERT_TRUE(invoke("effectPanelChange"));
    EXPECT_EQ(dropped.count(), 1);

    // Without its argument, as the menu's entry asks it.
    ASSERT_TRUE(invoke("openHomePage"));
    EXPECT_TRUE(window->isHomePageVisible());
    ASSERT_TRUE(invoke("closeHomePage"));
    EXPECT_FALSE(window->isHomePageVisible());

    QSignalSpy activated(window.get(), &MainWindow::activatedChanged);
    for (QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
        QEvent event(type);
        QApplication::sendEvent(window.get(), &event);
    }
    EXPECT_EQ(activated.count(), 2);

    // The output display: flipped only while one is available, enabled
    // again whenever its availability is set.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool enabled;
    };
    const auto setState = [&](bool state) {
        return [&, state] { QMetaObject::invokeMethod(window.get(), "setProjectionState", Q_ARG(bool, state)); };
    };
    const auto flip = [&] { invoke("changeDisplayProj"); };
    const Step steps[] = {
        {"unavailable at first", flip, true},      {"made available", setState(true), true},
        {"flipped off", flip, false},              {"flipped on", flip, true},
        {"flipped off again", flip, false},        {"made unavailable", setState(false), true},
        {"not flipped while unavailable", flip, true},
    };
    EXPECT_FALSE(window->isProjectionAvailable());
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(window->isProjectionEnabled(), step.enabled) << step.what;
    }

    ASSERT_TRUE(invoke("openPreferences"));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->dialogs()->preferences()->isVisible(); }));
    window->dialogs()->preferences()->hide();
    ASSERT_TRUE(invoke("openShortcutsList"));
    ASSERT_NE(window->dialogs()->shortcutsWindow(), nullptr);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->dialogs()->shortcutsWindow()->isVisible(); }));
    window->dialogs()->shortcutsWindow()->hide();

    // The keyboard's entry makes the right-side panels give way.
    window->openSourcesBinPanel();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->sourcesPanel()->isVisible(); }));
    ASSERT_TRUE(invoke("toggleKeyboardInterface"));
    EXPECT_FALSE(window->sourcesPanel()->isVisible());

    // The quit question's Quit closes the window without asking again.
    ASSERT_TRUE(invoke("openCloseDialog"));
    ASSERT_TRUE(window->isQuitConfirmationShown());
    emit window->dialogs()->exitDialog()->sendQuit();
    EXPECT_FALSE(window->dialogs()->exitDialog()->isVisible());
    EXPECT_FALSE(window->isVisible());
}

// The group-limit warning: one at a time, the sequence named, gone at "Ok".
TEST_F(MainWindowTest, TheGroupLimitWarningIsShownOnceAndClosesAtOk)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    const auto shown = [&] {
        int count = 0;
        for (OV_DialogChoice* warning : window->findChildren<OV_DialogChoice*>(QStringLiteral("maximumGroupsWarning")))
            count += warning->isVisible() ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "warningMaxGroups"));
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "warningMaxGroups"));
    // A closed warning is deleted later: the wait runs the deferred deletions.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->findChildren<OV_DialogChoice*>(QStringLiteral("maximumGroupsWarning")).size() == 1;
    }, 30000));
    EXPECT_EQ(shown(), 1);
    auto* warning = window->findChild<OV_DialogChoice*>(QStringLiteral("maximumGroupsWarning"));
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("You can't create more than 30 groups in a sequence."));
    QString sequenceName;
    OV2::SequenceManager::instance()->applyOnEditedSequence(
        [&](OV2::SequenceBackend& sequence) { sequenceName = sequence.name(); });
    ASSERT_FALSE(sequenceName.isEmpty());
    EXPECT_EQ(warning->messageLabel()->text(),
              QStringLiteral("There are too many groups in sequence %1.").arg(sequenceName));
    EXPECT_EQ(warning->leftButtonWidget()->text(), QStringLiteral("Ok"));
    EXPECT_FALSE(warning->isModal());
    warning->leftButtonWidget()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->findChildren<OV_DialogChoice*>(QStringLiteral("maximumGroupsWarning")).isEmpty();
    }, 30000));
    window->setForceClose(true);
}

// The tool bar's buttons reach the window's slots by their object names: a
// button named otherwise would leave its slot unjoined.
TEST_F(MainWindowTest, TheToolBarsButtonsAreJoinedToTheirSlotsByName)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* aim = window->findChild<QPushButton*>(QStringLiteral("b_aim"));
    ASSERT_NE(aim, nullptr);
    const bool before = window->canvas()->isAimMode();
    aim->click();
    EXPECT_EQ(window->canvas()->isAimMode(), !before);
    aim->click();
    EXPECT_EQ(window->canvas()->isAimMode(), before);
    struct Joined
    {
        const char* button;
        const char* signal;
        const char* slot;
    };
    const Joined joined[] = {{"b_aim", "clicked(bool)", "on_b_aim_clicked(bool)"},
                             {"midi_button", "clicked()", "on_midi_button_clicked()"},
                             {"projection_button", "toggled(bool)", "on_projection_button_toggled(bool)"}};
    for (const Joined& j : joined) {
        SCOPED_TRACE(j.button);
        auto* button = window->findChild<QPushButton*>(QLatin1String(j.button));
        ASSERT_NE(button, nullptr);
        // Taking the connection away succeeds only where it was made.
        const QByteArray signal = QByteArray("2") + j.signal;
        const QByteArray slot = QByteArray("1") + j.slot;
        EXPECT_TRUE(QObject::disconnect(button, signal.constData(), window.get(), slot.constData()));
    }
    window->setForceClose(true);
}
