// Widget learn mode end to end, with the bindings dialog's pages, a real GL
// manager and a controller on a JACK port of a server of the test's own: in
// learn mode a click on a learnable slider is taken (keys pass), its overlay
// shows the learn colour and the selection border, the next MIDI message
// binds to it and from then on moves it, and its own moves go back to the
// controller's LED. Registered buttons answer keys and their OSC command,
// as triggers or toggles, and once deleted answer nothing. A control its
// owner makes late is made when a loaded binding names it.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/learnableregistration.h"
#include "app/SaveLoad/bindingelements.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/version.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/qxmlputget.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/rtmidibackend.h"

#include "support_jackmidifixture.h"
#include "support/jackcontroller.h"
#include "support/jackserver.h"
#include "support_bindingpeers.h"
#include "support/realclick.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace OV2;

namespace learnabletest {

using Bytes = std::vector<std::uint8_t>;
const std::string Device = "Orvane Learn Pad (capture):MIDI 1";

// A slider registered as a panel registers one: each protocol's float
// input moves it on its range. With frameMs, each value then keeps the
// thread that delivers it (the render thread) that long, as the frame that
// a software renderer draws for the change would.
template<class In>
RessourceClient* sliderClient(LearnableSlider* slider, int frameMs = 0)
{
    QPointer<LearnableSlider> target(slider);
    return new RessourceClient(RessourceClient::Float, [target, frameMs](const AnyValue& value) {
        const float x = std::any_cast<float>(value);
        GLManager::postToGui([target, x] {
            if (target)
                target->setValue(int(std::lround(target->minimum() + x * (target->maximum() - target->minimum()))));
        });
        if (frameMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
    });
}

void registerSlider(LearnableSlider* slider, const QString& name, int midiFrameMs = 0)
{
    slider->setCommand(name);
    slider->setProtocolCallback(LearnProtocol::Midi,
                                registerMidiLearnable(new MidiFloatRessource,
                                                      sliderClient<MidiFloatRessource>(slider, midiFrameMs), name, slider));
    slider->setProtocolCallback(LearnProtocol::Keyboard,
                                registerKeyboardLearnable(new KeyboardFloatRessource,
                                                          sliderClient<KeyboardFloatRessource>(slider), name, slider));
    slider->setProtocolCallback(LearnProtocol::OSC, registerOscLearnable(new OSCFloatResource,
                                                                         sliderClient<OSCFloatResource>(slider), name,
                                                                         slider));
    slider->setProtocolCallback(LearnProtocol::Artnet,
                                registerArtnetLearnable(new ArtnetFloatResource,
                                                        sliderClient<ArtnetFloatResource>(slider), name, slider));
}

QColor at(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

bool near(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

class LearnableWidgets : public test::JackMidiFixture
{
protected:
    // The bindings as the project file writes them, read back.
    std::vector<Binding> savedAndReadBack() const
    {
        QXmlPut put(QStringLiteral("Orvane2-project-file"));
        writeBindings(put, currentBindings(BindingController::instance(), {}, dialog->learnableBindings()));
        QXmlGet reader;
        QString error;
        EXPECT_TRUE(reader.fromBytes(put.toByteArray(), &error)) << error.toStdString();
        return readBindings(reader, Version::current());
    }
    void SetUp() override
    {
        JackMidiFixture::SetUp();
        GLManager* gl = manager.get();
        installLearnableHooks(gl);
        // Switched off, a protocol's learning stops on the render side, as
        // the controllers' start-up sets it.
        LearnModeSwitch::midi().setLearningStopped([gl] { gl->stopMidiLearning(); });
        LearnModeSwitch::keyboard().setLearningStopped([gl] { gl->stopKeyboardLearning(); });
        LearnModeSwitch::osc().setLearningStopped([gl] { gl->stopOSCLearning(); });
        LearnModeSwitch::artnet().setLearningStopped([gl] { gl->stopArtnetLearning(); });
        projectLoadingRegistry().clear();
        fabric = std::make_unique<ControllersFabric>();
        dialog = std::make_unique<BindingsDialog>();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        slider = new LearnableSlider(Qt::Horizontal);
        slider->setRange(0, 127);
        slider->setMinimumSize(240, 40);
        layout->addWidget(slider);
        installKeyFilters(*manager, window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
        window->activateWindow();
        ASSERT_TRUE(test::spinUntil([&] { return window->isActiveWindow(); }));
    }
    void TearDown() override
    {
        if (dialog)
            for (LearnProtocol p : test::learnProtocols)
                dialog->editAssignments(p, false);
        KeyboardManager::instance().setTextInputCheck({});
        window.reset();
        for (LearnProtocol p : test::learnProtocols)
            LearnModeSwitch::of(p).setLearningStopped({});
        manager->waitForPendingTasks();
        dialog.reset();
        fabric.reset();
        setLearnableOscCommandAdder({});
        setLearnableOscCommandRemover({});
        installLearnableHooks(nullptr);
        JackMidiFixture::TearDown();
    }
    // A real X click where xdotool runs against an X server, else Qt's.
    void click(QWidget* widget)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (tool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) {
            QTest::mouseClick(widget, Qt::LeftButton);
            return;
        }
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        ASSERT_EQ(QProcess::execute(tool, {QStringLiteral("mousemove"), QString::number(global.x()),
                                           QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}),
                  0);
    }

    std::unique_ptr<ControllersFabric> fabric;
    std::unique_ptr<BindingsDialog> dialog;
    std::unique_ptr<QWidget> window;
    LearnableSlider* slider = nullptr;
};


TEST_P(LearnableWidgets, ASliderLearnsTheNextMidiMessageAndFollowsAndFeedsItBack)
{
    ASSERT_TRUE(serverRuns());
    test::JackController pad("Orvane Learn Pad");
    ASSERT_TRUE(pad.isReady()) << pad.error();
    ASSERT_TRUE(openDevice(Device));
    registerSlider(slider, QStringLiteral("Master / Opacity / Value"));
    slider->setValue(10);
    const QPoint middle = slider->rect().center();

    dialog->editAssignments(LearnProtocol::Midi, true);
    LearningOverlayWidget* overlay = slider->learnable(LearnProtocol::Midi).overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(slider->isEnabled()) << "disabled while learning";
    // #942ee3 at 0.8 over the slider, a border of the same colour.
    const QColor purple(QStringLiteral("#942ee3"));
    EXPECT_TRUE(near(at(slider, QPoint(1, middle.y())), purple)) << at(slider, QPoint(1, middle.y())).name().toStdString();
    const QColor fill = at(slider, QPoint(middle.x() / 2, 4));
    EXPECT_LT(std::abs(fill.red() - purple.red()), 60);
    EXPECT_LT(std::abs(fill.blue() - purple.blue()), 60);

    // The click is taken: the slider stays, its overlay is selected, and
    // the press and the release connect its input once.
    click(slider);
    ASSERT_TRUE(test::spinUntil([&] { return overlay->isSelected(); }));
    ASSERT_TRUE(test::spinUntil([&] { return !slider->learnable(LearnProtocol::Midi).target().isNull(); }));
    EXPECT_TRUE(near(at(slider, QPoint(1, middle.y())), QColor(QStringLiteral("#ffb11b"))))
        << at(slider, QPoint(1, middle.y())).name().toStdString();
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(dialog->midiInterface().connections().connectionCount(), 1u);

    // The controller's next message binds to it.
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 100}); },
                                [&] { return slider->learnable(LearnProtocol::Midi).bindingText() == QLatin1String("1/7"); }))
        << slider->learnable(LearnProtocol::Midi).bindingText().toStdString();
    EXPECT_EQ(slider->value(), 10) << "learning moves nothing";
    ASSERT_TRUE(test::spinUntil([&] { return dialog->midiInterface().rowCount() == 1; }));
    EXPECT_EQ(dialog->midiInterface().rowWidgets().front()->command(), QStringLiteral("Master / Opacity / Value"));

    dialog->editAssignments(LearnProtocol::Midi, false);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 64}); }, [&] { return slider->value() == 64; }))
        << slider->value();

    // The operator's own move goes back to the control's LED.
    const std::size_t before = pad.received().size();
    slider->setValue(127);
    ASSERT_TRUE(test::spinUntil([&] {
        const std::vector<Bytes> leds = pad.received();
        return leds.size() > before && leds.back() == Bytes({0xB0, 7, 127});
    }));
    slider->setValue(64);
    ASSERT_TRUE(test::spinUntil([&] { return pad.received().back() == Bytes({0xB0, 7, 64}); }));

    // The binding's range set on its row (20 to 60 of 0..127): the LED
    // follows the binding's range, 40 lighting it half.
    BindingWidget* row = dialog->midiInterface().rowWidgets().front();
    row->findChild<QDoubleSpinBox*>(QStringLiteral("minimum"))->setValue(20.0);
    row->findChild<QDoubleSpinBox*>(QStringLiteral("maximum"))->setValue(60.0);
    ASSERT_TRUE(test::spinUntil([&] {
        const RangedSettings* range = slider->learnable(LearnProtocol::Midi).inputBindingRange();
        return range && std::abs(range->minimum() - 20.0f) < 0.5f && std::abs(range->maximum() - 60.0f) < 0.5f;
    }));
    slider->setValue(40);
    ASSERT_TRUE(test::spinUntil([&] {
        const Bytes led = pad.received().back();
        return led[0] == 0xB0 && led[1] == 7 && (led[2] == 63 || led[2] == 64);
    }));
}

TEST_P(LearnableWidgets, SelectingMovesAcrossProtocolsAndKeysPassWhileLearning)
{
    auto* button = new LearnablePushButton;
    button->setText(QStringLiteral("Go"));
    window->layout()->addWidget(button);
    registerSlider(slider, QStringLiteral("A / Value"));
    registerLearnableButton(button, QStringLiteral("B / Trigger"), false);
    LearnModeSwitch::midi().setLearningActive(true);
    LearnModeSwitch::keyboard().setLearningActive(true);
    BindingController::instance().updateLearningState();

    QTest::mouseClick(slider, Qt::LeftButton);
    const auto selected = [](LearnableControl& c) {
        for (LearnProtocol p : test::learnProtocols)
            if (c.learnable(p).overlay() && c.learnable(p).overlay()->isSelected())
                return true;
        return false;
    };
    EXPECT_TRUE(selected(*slider));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(selected(*slider)) << "one selection across protocols";
    EXPECT_TRUE(selected(*button));

    LearnModeSwitch::midi().setLearningActive(false);
    LearnModeSwitch::keyboard().setLearningActive(false);
    BindingController::instance().updateLearningState();
}

TEST_P(LearnableWidgets, InLearnModeClicksAreTakenWhileKeysAndWheelPass)
{
    registerSlider(slider, QStringLiteral("Wheel / Value"));
    // Seen after the learnable's filter, which is installed later and so
    // looks first.
    struct Seen : QObject
    {
        std::vector<QEvent::Type> types;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress || e->type() == QEvent::Wheel)
                types.push_back(e->type());
            return false;
        }
    } seen;
    slider->installEventFilter(&seen);
    dialog->editAssignments(LearnProtocol::Midi, true);
    const QPoint center = slider->rect().center();
    const QPointF middle(center);
    const QPointF globalMiddle(slider->mapToGlobal(center));
    QMouseEvent press(QEvent::MouseButtonPress, middle, globalMiddle, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &key);
    QWheelEvent wheel(middle, globalMiddle, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(seen.types, (std::vector<QEvent::Type>{QEvent::KeyPress, QEvent::Wheel}));
    EXPECT_TRUE(slider->learnable(LearnProtocol::Midi).overlay()->isSelected()) << "the press selected it";

    // Out of learn mode the click reaches the slider.
    dialog->editAssignments(LearnProtocol::Midi, false);
    seen.types.clear();
    QCoreApplication::sendEvent(slider, &press);
    EXPECT_EQ(seen.types, (std::vector<QEvent::Type>{QEvent::MouseButtonPress}));
    slider->removeEventFilter(&seen);
}

TEST_P(LearnableWidgets, ButtonsAnswerTheirKeysAndOscAsTriggersOrTogglesUntilDeleted)
{
    struct Command
    {
        QString address;
        QString name;
        LearnableOscHandler handler;
        LearnableOscFeedback feedback;
        const void* owner;
    };
    std::vector<Command> commands;
    std::vector<const void*> removed;
    setLearnableOscCommandAdder(
        [&commands](QString a, QString n, LearnableOscHandler h, LearnableOscFeedback f, const void* owner) {
            commands.push_back({a, n, std::move(h), std::move(f), owner});
        });
    setLearnableOscCommandRemover([&removed](const void* owner) { removed.push_back(owner); });
    auto* toggle = new LearnablePushButton;
    toggle->setCheckable(true);
    auto* trigger = new LearnablePushButton;
    window->layout()->addWidget(toggle);
    window->layout()->addWidget(trigger);
    // A binding the project kept for the trigger: applied at registration.
    Binding kept;
    kept.command = QStringLiteral("Master / Blackout (1) / Trigger");
    kept.key = binding::Key(Qt::Key_K);
    projectLoadingRegistry().addBindings({kept});
    registerLearnableButton(toggle, QStringLiteral("Master / Opacity / Toggle"), true);
    registerLearnableButton(trigger, kept.command, true);
    EXPECT_FALSE(projectLoadingRegistry().pendingBindingFor(kept.command).has_value());

    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].address, QRegularExpression::escape(QStringLiteral("/master/opacity/toggle")));
    EXPECT_EQ(commands[1].address, QRegularExpression::escape(QStringLiteral("/master/blackout(1)/trigger")));
    EXPECT_EQ(commands[1].name, QRegularExpression::escape(kept.command)) << "names are matched as written";
    const std::vector<OSCCatalogue::FeedbackArgs> back = commands[0].feedback(0.25f);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].address, QStringLiteral("/master/opacity/toggle"));
    EXPECT_FLOAT_EQ(back[0].value, 0.25f);

    // The toggle follows the value; the trigger clicks for 100 ms whatever
    // the value.
    commands[0].handler({}, 0.7f);
    EXPECT_TRUE(toggle->isChecked());
    commands[0].handler({}, 0.2f);
    EXPECT_FALSE(toggle->isChecked());
    int clicks = 0;
    QObject::connect(trigger, &QPushButton::clicked, [&clicks] { ++clicks; });
    QElapsedTimer held;
    held.start();
    commands[1].handler({}, 0.0f);
    EXPECT_TRUE(trigger->isDown());
    ASSERT_TRUE(test::spinUntil([&] { return clicks == 1; }));
    EXPECT_GE(held.elapsed(), 90);

    // The kept key clicks it.
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().connections().connectionCount() == 1; }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowCount() == 1; }));
    EXPECT_EQ(dialog->keyboardInterface().rowWidgets().front()->dataText(), QStringLiteral("K"));
    EXPECT_EQ(trigger->learnable(LearnProtocol::Keyboard).bindingText(), QStringLiteral("K"));
    EXPECT_FALSE(trigger->learnable(LearnProtocol::Keyboard).target().isNull()) << "a learn click only starts learning on it";
    trigger->setFocus();
    QTest::keyClick(window.get(), Qt::Key_K);
    ASSERT_TRUE(test::spinUntil([&] { return clicks >= 2; }));

    // Deleted, neither its key nor its OSC command reaches it, and its OSC
    // commands leave the catalogue.
    EXPECT_EQ(commands[1].owner, static_cast<const void*>(static_cast<QObject*>(trigger)));
    delete trigger;
    delete toggle;
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed.front(), commands[1].owner);
    const int before = clicks;
    commands[1].handler({}, 1.0f);
    commands[0].handler({}, 1.0f);
    QTest::keyClick(window.get(), Qt::Key_K);
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, before);
    EXPECT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().connections().connectionCount() == 0; }));
}

TEST_P(LearnableWidgets, SavedBindingsOfLearnableCommandsArePlacedOnTheirControls)
{
    registerSlider(slider, QStringLiteral("Placed / Value"));
    std::vector<Binding> saved(2);
    saved[0].command = QStringLiteral("Placed / Value");
    saved[0].osc = binding::OSC(QStringLiteral("/placed"));
    saved[0].osc->min = 0.5f;
    saved[1].command = QStringLiteral("Nobody / Value");
    saved[1].osc = binding::OSC(QStringLiteral("/nobody"));
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings(saved, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value(); }));
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ(unplaced->front().command, QStringLiteral("Nobody / Value"));
    ASSERT_TRUE(test::spinUntil([&] { return slider->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/placed"); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->oscInterface().rowCount() == 1; }));
    EXPECT_EQ(dialog->oscInterface().rowWidgets().front()->dataText(), QStringLiteral("/placed"));
    const RangedSettings* range = slider->learnable(LearnProtocol::OSC).inputBindingRange();
    ASSERT_NE(range, nullptr);
    EXPECT_NEAR(range->minimum(), 63.5f, 0.01f) << "half of 0..127";

    // A new project: the command's input comes back unbound, its row goes.
    bool reset = false;
    dialog->clearAllBindings([&reset] { reset = true; });
    ASSERT_TRUE(test::spinUntil([&] { return reset; }));
    EXPECT_EQ(dialog->oscInterface().rowCount(), 0u);
    EXPECT_EQ(dialog->oscInterface().connections().connectionCount(), 0u);
    EXPECT_TRUE(slider->learnable(LearnProtocol::OSC).target().isNull());
    ASSERT_TRUE(test::spinUntil([&] { return slider->learnable(LearnProtocol::OSC).bindingText().isEmpty(); }));
    // Placed again, it connects anew.
    std::optional<std::vector<Binding>> again;
    dialog->restoreLoadedBindings({saved[0]}, [&](std::vector<Binding> rest) { again = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return again.has_value(); }));
    EXPECT_TRUE(again->empty());
    ASSERT_TRUE(test::spinUntil([&] { return slider->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/placed"); }));

    // Nothing to place: done at once.
    std::optional<std::vector<Binding>> none;
    dialog->restoreLoadedBindings({}, [&](std::vector<Binding> rest) { none = std::move(rest); });
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_P(LearnableWidgets, AMessageSentWhileAControlsBindingIsRestoredMovesItOnceConnected)
{
    // The restore hands the slider's OSC input to the render side, where it
    // takes its address at once; its client is registered from a GUI task
    // that has not run when oscsend's messages come in.
    const quint16 in = test::freeUdpPort();
    manager->setOSCInputPort(in);
    manager->setOSCEnabled(true);
    test::OscArrivals arrivals(*manager);
    registerSlider(slider, QStringLiteral("Restored / Value"));
    slider->setValue(0);
    Binding saved;
    saved.command = QStringLiteral("Restored / Value");
    saved.osc = binding::OSC(QStringLiteral("/restored"));
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings({saved}, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    onRender([] {});
    for (const char* value : {"0.25", "1"})
        ASSERT_EQ(QProcess::execute(QStringLiteral("oscsend"),
                                    {QStringLiteral("localhost"), QString::number(in), "/restored", "f", value}),
                  0);
    ASSERT_TRUE(arrivals.waitFor(2, singleThreaded()));
    if (!singleThreaded())
        EXPECT_FALSE(unplaced.has_value()) << "the restore is still on its way";
    // In the order sent: the last one wins.
    std::vector<int> seen;
    QObject::connect(slider, &QSlider::valueChanged, slider, [&seen](int v) { seen.push_back(v); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value() && slider->value() == 127; })) << slider->value();
    EXPECT_TRUE(unplaced->empty());
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    if (!singleThreaded())
        EXPECT_EQ(seen, (std::vector<int>{32, 127}));
    EXPECT_EQ(slider->value(), 127);
    manager->setOSCEnabled(false);
}

// A control removed before the render thread lists its inputs leaves none
// of them behind for a message to reach.
TEST_P(LearnableWidgets, AControlRemovedBeforeItsInputsAreListedLeavesNoneBehind)
{
    // The render thread is held until the control is gone.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    if (!singleThreaded())
        manager->post([held] { held.wait(); }, false);
    auto* doomed = new LearnableSlider(Qt::Horizontal);
    window->layout()->addWidget(doomed);
    auto* osc = new OSCFloatResource;
    auto* midi = new MidiFloatRessource;
    auto* artnet = new ArtnetFloatResource;
    const void* inputs[] = {static_cast<OSCManager::InputType*>(osc), static_cast<MidiManager::InputType*>(midi),
                            static_cast<ArtnetManager::InputType*>(artnet)};
    const QString name = QStringLiteral("Doomed / Value");
    doomed->setCommand(name);
    doomed->setProtocolCallback(LearnProtocol::OSC, registerOscLearnable(osc, sliderClient<OSCFloatResource>(doomed), name, doomed));
    doomed->setProtocolCallback(LearnProtocol::Midi, registerMidiLearnable(midi, sliderClient<MidiFloatRessource>(doomed), name, doomed));
    doomed->setProtocolCallback(LearnProtocol::Artnet,
        registerArtnetLearnable(artnet, sliderClient<ArtnetFloatResource>(doomed), name, doomed));
    delete doomed;
    release.set_value();
    manager->waitForPendingTasks();
    auto listed = [](const auto& list, const void* input) {
        return std::find(list.begin(), list.end(), input) != list.end();
    };
    EXPECT_FALSE(listed(OSCManager::instance().learnableInputs(), inputs[0]));
    EXPECT_FALSE(listed(MidiManager::instance().learnableInputs(), inputs[1]));
    EXPECT_FALSE(listed(ArtnetManager::instance().learnableInputs(), inputs[2]));
    // A control that stays is listed.
    registerSlider(slider, QStringLiteral("Kept / Value"));
    manager->waitForPendingTasks();
    EXPECT_FALSE(OSCManager::instance().learnableInputs().empty());
}

TEST_P(LearnableWidgets, ASavedBindingOfAControlMadeLateHasItMadeAndPlacedOnIt)
{
    // An owner names a control it has not made: the loaded binding for the
    // name has it made (and registered) first, then placed; the binding of
    // a gone owner's name waits as any unknown command's.
    LearnableSlider* late = nullptr;
    int made = 0;
    auto owner = std::make_unique<QObject>();
    deferLearnableCommands({QStringLiteral("Late / Value"), QStringLiteral("Late / Other")}, owner.get(), [&] {
        ++made;
        late = new LearnableSlider(Qt::Horizontal);
        late->setRange(0, 127);
        window->layout()->addWidget(late);
        registerSlider(late, QStringLiteral("Late / Value"));
    });
    auto gone = std::make_unique<QObject>();
    deferLearnableCommands({QStringLiteral("Gone / Value")}, gone.get(), [] { ADD_FAILURE() << "its owner went"; });
    gone.reset();
    // What an owner makes late names its control late in turn (a panel
    // made late whose editor makes its rows late): both are made.
    LearnableSlider* nested = nullptr;
    auto inner = std::make_unique<QObject>();
    auto outer = std::make_unique<QObject>();
    deferLearnableCommands({QStringLiteral("Nested / Value")}, outer.get(), [&] {
        deferLearnableCommands({QStringLiteral("Nested / Value")}, inner.get(), [&] {
            nested = new LearnableSlider(Qt::Horizontal);
            nested->setRange(0, 127);
            window->layout()->addWidget(nested);
            registerSlider(nested, QStringLiteral("Nested / Value"));
        });
    });
    EXPECT_EQ(made, 0) << "nothing is made before it is needed";
    EXPECT_EQ(nested, nullptr);

    std::vector<Binding> saved(3);
    saved[0].command = QStringLiteral("Late / Value");
    saved[0].osc = binding::OSC(QStringLiteral("/late"));
    saved[1].command = QStringLiteral("Gone / Value");
    saved[1].osc = binding::OSC(QStringLiteral("/gone"));
    saved[2].command = QStringLiteral("Nested / Value");
    saved[2].osc = binding::OSC(QStringLiteral("/nested"));
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings(saved, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value(); }));
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ(unplaced->front().command, QStringLiteral("Gone / Value"));
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(test::spinUntil([&] { return late->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/late"); }));
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(
        test::spinUntil([&] { return nested->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/nested"); }));
    EXPECT_FALSE(makeDeferredLearnable(QStringLiteral("Late / Other"))) << "made once for all its names";

    // A project already loaded keeps a binding for the name: deferring it
    // makes the control at once.
    Binding pending;
    pending.command = QStringLiteral("Waiting / Value");
    pending.osc = binding::OSC(QStringLiteral("/waiting"));
    projectLoadingRegistry().putPendingBinding(pending);
    bool madeAtOnce = false;
    deferLearnableCommands({pending.command}, owner.get(), [&] { madeAtOnce = true; });
    EXPECT_TRUE(madeAtOnce);
    EXPECT_FALSE(makeDeferredLearnable(pending.command));
    projectLoadingRegistry().erasePendingBinding(pending.command);
}

TEST_P(LearnableWidgets, DeletingAllOfOnePageCompletesOnceItsInputsAreBackAndKeepsTheCommand)
{
    registerSlider(slider, QStringLiteral("Both / Value"));
    Binding saved;
    saved.command = QStringLiteral("Both / Value");
    saved.osc = binding::OSC(QStringLiteral("/both"));
    saved.key = binding::Key(Qt::Key_B);
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings({saved}, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value(); }));
    ASSERT_TRUE(test::spinUntil([&] {
        return dialog->oscInterface().rowCount() == 1 && dialog->keyboardInterface().rowCount() == 1;
    }));
    ASSERT_EQ(dialog->oscInterface().connections().connectionCount(), 1u);

    // Done only once the OSC input is back, unbound; the keyboard page and
    // the slider's keyboard input are untouched.
    std::size_t connectedAtDone = 99;
    int completions = 0;
    dialog->oscInterface().deleteAllAssignments([&] {
        connectedAtDone = dialog->oscInterface().connections().connectionCount();
        ++completions;
    });
    EXPECT_EQ(completions, 0) << "a connected input makes the round trip first";
    ASSERT_TRUE(test::spinUntil([&] { return completions > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(connectedAtDone, 0u);
    EXPECT_EQ(dialog->oscInterface().rowCount(), 0u);
    EXPECT_TRUE(slider->learnable(LearnProtocol::OSC).target().isNull());
    EXPECT_FALSE(slider->learnable(LearnProtocol::Keyboard).target().isNull());
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 1u);
    EXPECT_EQ(dialog->keyboardInterface().connections().connectionCount(), 1u);

    // The command is still known: its OSC binding is placed again.
    saved.key.reset();
    saved.osc = binding::OSC(QStringLiteral("/again"));
    std::optional<std::vector<Binding>> again;
    dialog->restoreLoadedBindings({saved}, [&](std::vector<Binding> rest) { again = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return again.has_value(); }));
    EXPECT_TRUE(again->empty());
    ASSERT_TRUE(test::spinUntil([&] { return slider->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/again"); }));
}

TEST_P(LearnableWidgets, ALearnableCommandsBindingsOfAllFourPagesAreSavedAndComeBackOnTheirRows)
{
    registerSlider(slider, QStringLiteral("Kept / Value"));
    Binding saved;
    saved.command = QStringLiteral("Kept / Value");
    saved.key = binding::Key(Qt::Key_K);
    saved.midi = binding::MIDI(MidiMessageInfo{"", 3, 21, 0xB0});
    saved.osc = binding::OSC(QStringLiteral("/kept"));
    saved.osc->min = 0.25f;
    saved.artnet = binding::Artnet(41);
    const BindingPageBase* pages[] = {&dialog->keyboardInterface(), &dialog->midiInterface(),
                                      &dialog->oscInterface(), &dialog->artnetInterface()};
    const auto rows = [&] {
        std::vector<QString> texts;
        for (const BindingPageBase* page : pages)
            for (BindingWidget* row : page->rowWidgets())
                texts.push_back(row->command() + QStringLiteral(": ") + row->dataText());
        return texts;
    };
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings({saved}, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value() && rows().size() == 4; })) << rows().size();
    EXPECT_TRUE(unplaced->empty());
    const std::vector<QString> shown = rows();

    // Written with the project and read back: the same record.
    const std::vector<Binding> read = savedAndReadBack();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.front() == saved);

    // A new project, then the saved one again: the same rows, and the
    // slider's own inputs take the bindings.
    bool cleared = false;
    dialog->clearAllBindings([&cleared] { cleared = true; });
    ASSERT_TRUE(test::spinUntil([&] { return cleared; }));
    EXPECT_TRUE(rows().empty());
    unplaced.reset();
    dialog->restoreLoadedBindings(read, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value() && rows().size() == 4; })) << rows().size();
    EXPECT_EQ(rows(), shown);
    EXPECT_TRUE(test::spinUntil([&] { return slider->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/kept"); }));
}

// An Art-Net row's channel typed as a person types it: the control's input
// takes the new channel, the row keeps it, and the project saves it.
TEST_P(LearnableWidgets, AnArtnetRowsChannelTypedIsKeptAndSaved)
{
    registerSlider(slider, QStringLiteral("Kept / Value"));
    Binding saved;
    saved.command = QStringLiteral("Kept / Value");
    saved.artnet = binding::Artnet(41);
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings({saved}, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    const auto artnetRow = [&]() -> ArtnetBindingWidget* {
        const auto rows = dialog->artnetInterface().rowWidgets();
        return rows.empty() ? nullptr : dynamic_cast<ArtnetBindingWidget*>(rows.front());
    };
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value() && artnetRow(); }));
    dialog->showPage(LearnProtocol::Artnet);
    dialog->show();
    ArtnetBindingWidget* row = artnetRow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    ASSERT_TRUE(test::spinUntil([&] { return row->channelBox()->isVisible(); }));
    EXPECT_EQ(row->dataText(), QStringLiteral("42"));

    dialog->activateWindow();
    ASSERT_TRUE(test::spinUntil([&] { return dialog->isActiveWindow(); }));
    // The box takes the keyboard as a click gives it; the keys are typed on
    // the X server.
    row->channelBox()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return row->channelBox()->hasFocus(); }));
    ASSERT_TRUE(test::pressKey(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(test::typeText(QStringLiteral("12")));
    ASSERT_TRUE(test::pressKey(QStringLiteral("Return")));
    // Kept: the input's binding comes back to the row with channel 11.
    ASSERT_TRUE(test::spinUntil([&] { return row->boundRecord().channel == 11; })) << row->boundRecord().channel;
    EXPECT_EQ(row->dataText(), QStringLiteral("12"));

    const std::vector<Binding> read = savedAndReadBack();
    ASSERT_EQ(read.size(), 1u);
    ASSERT_TRUE(read.front().artnet.has_value());
    EXPECT_EQ(read.front().artnet->channel, 11);
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(Threads, LearnableWidgets, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

// The feedback path timed with real peers: a JACK server with a short cycle
// (64 frames, 1.3 ms: MIDI crosses the server at a cycle's end), the
// controller on it and a UDP peer on loopback that timestamps each datagram
// as it arrives, on a thread of its own.
class FeedbackTiming : public LearnableWidgets
{
protected:
    static void SetUpTestSuite() { server = new test::JackServer(64); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
};

// Receives the feedback bundles of one address; keeps the value of each (the
// last four bytes of a one-message bundle of a float) and when it came.
class OscPeer
{
public:
    using Clock = std::chrono::steady_clock;
    struct Arrival
    {
        float value;
        Clock::time_point at;
    };

    explicit OscPeer(const QByteArray& address) : m_address(address)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return;
        m_port = ntohs(local.sin_port);
        const timeval tick {0, 50 * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        m_thread = std::thread([this] { receive(); });
    }
    ~OscPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    std::optional<Arrival> arrivalOf(float value) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const Arrival& a : m_arrivals)
            if (std::abs(a.value - value) < 1e-4f)
                return a;
        return std::nullopt;
    }

private:
    void receive()
    {
        char buffer[512];
        while (!m_stop) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n < 8)
                continue;
            const Clock::time_point at = Clock::now();
            const QByteArray datagram(buffer, int(n));
            if (!datagram.contains(m_address))
                continue;
            quint32 bits = 0;
            std::memcpy(&bits, buffer + n - 4, 4);
            bits = ntohl(bits);
            float value = 0;
            std::memcpy(&value, &bits, 4);
            std::lock_guard<std::mutex> guard(m_mutex);
            m_arrivals.push_back({value, at});
        }
    }

    QByteArray m_address;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    std::thread m_thread;
};

// A control that a MIDI fader moves, with an OSC command of its own: each
// CC comes back as the command's OSC value, within one frame period (16.7
// ms) for the median of 50 CCs, although the render thread then draws a
// frame of 30 ms for the change; the worst is bounded loosely, for a loaded
// machine.
TEST_P(FeedbackTiming, ACcComesBackAsItsOscEchoWithinAFramePeriod)
{
    ASSERT_TRUE(serverRuns());
    test::JackController pad("Orvane Learn Pad");
    ASSERT_TRUE(pad.isReady()) << pad.error();
    ASSERT_TRUE(openDevice(Device));
    OscPeer peer("/stage/fader");
    ASSERT_NE(peer.port(), 0);
    manager->setOSCOutputPort(peer.port());
    manager->setOSCInputPort(test::freeUdpPort());
    manager->setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager->setOSCEnabled(true);

    installLearnableOscCommands();
    const QString name = QStringLiteral("Stage / Fader / Value");
    registerSlider(slider, name, 30);
    addLearnableOscCommand(
        QStringLiteral("/stage/fader"), name, [](const QStringList&, float) {},
        [](float v) { return std::vector<OSCCatalogue::FeedbackArgs>{{QStringLiteral("/stage/fader"), v}}; }, slider);
    Binding fader;
    fader.command = name;
    fader.midi = binding::MIDI(MidiMessageInfo{Device, 1, 7, 0xB0});
    std::optional<std::vector<Binding>> unplaced;
    dialog->restoreLoadedBindings({fader}, [&](std::vector<Binding> rest) { unplaced = std::move(rest); });
    ASSERT_TRUE(test::spinUntil([&] { return unplaced.has_value(); }));
    ASSERT_TRUE(unplaced->empty());
    // The port connection is in place once a CC comes back.
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 1}); },
                                [&] { return peer.arrivalOf(1.0f / 127.0f).has_value(); }));

    // At rest: each CC comes once the render thread has drawn the frame of
    // the one before. A CC that a loaded server drops (its short cycle
    // missed) is sent again and timed from then; a slow path is timed, not
    // retried.
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        const int value = 2 + i * 2;
        const float echoed = float(value) / 127.0f;
        onRender([] {});
        OscPeer::Clock::time_point sent;
        bool echoedBack = false;
        for (int attempt = 0; attempt < 5 && !echoedBack; ++attempt) {
            sent = OscPeer::Clock::now();
            pad.play({0xB0, 7, std::uint8_t(value)});
            echoedBack = test::spinUntil([&] { return peer.arrivalOf(echoed).has_value(); }, 1000);
        }
        ASSERT_TRUE(echoedBack) << value << ", the slider at " << slider->value();
        ms.push_back(std::chrono::duration<double, std::milli>(peer.arrivalOf(echoed)->at - sent).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("CC to OSC echo over %zu CCs: median %.2f ms, worst %.2f ms (%.2f of a 16.7 ms frame)\n", ms.size(),
                median, ms.back(), median / 16.7);
    EXPECT_LT(median, 16.7);
    EXPECT_LT(ms.back(), 500.0);
    manager->setOSCEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(Threads, FeedbackTiming, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "RenderThread"; });

} // namespace learnabletest
