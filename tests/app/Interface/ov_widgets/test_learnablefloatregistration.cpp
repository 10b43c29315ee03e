// Controllers reaching learnable controls: a value pushed on another thread
// lands on the control's range on the GUI thread; one pushed after the
// control went is dropped at either of the two deferred steps; a value of
// another type is dropped; the OSC address and the project's pending
// binding are taken at registration.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablefloatregistration.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/ressourceclient.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <thread>

namespace test_learnablefloatregistration {

using namespace OV2;

void pushFromAnotherThread(RessourceClient& client, AnyValue value)
{
    // Joining means the value has been handed over by the time this returns, but not that it has
    // been applied: that still needs the caller's event loop to run.
    std::thread pusher([&client, value] { client.setValue(value); });
    pusher.join();
}

TEST(LearnableFloatRegistration, AValueFromAProtocolThreadLandsOnTheRangeOnTheGuiThread)
{
    LearnableDoubleSpinBox box;
    box.setDecimals(1);
    box.setMinimum(-10.f);
    box.setMaximum(10.f);
    QThread* appliedOn = nullptr;
    std::unique_ptr<RessourceClient> client(makeLearnableFloatClient(&box, &box, QStringLiteral("Box / Value"),
                                                                     [&](float v) {
                                                                         appliedOn = QThread::currentThread();
                                                                         box.setValue(v);
                                                                     }));
    // Values from 0 to 1 are spread over the box's range: 0.333 gives -10 + 0.333 * 20 = -3.34,
    // which one decimal rounds to -3.3. Each expected value differs from the one before it, so a
    // wait cannot end on an old value.
    const struct
    {
        float x;
        float value;
    } cases[] = {{0.f, -10.f}, {1.f, 10.f}, {0.5f, 0.f}, {0.333f, -3.3f}};
    for (const auto& c : cases) {
        pushFromAnotherThread(*client, AnyValue(c.x));
        EXPECT_TRUE(test::spinUntil([&] { return std::abs(box.value() - c.value) < 1e-4f; })) << c.x;
    }
    EXPECT_EQ(appliedOn, QThread::currentThread());

    // Not a float: dropped.
    pushFromAnotherThread(*client, AnyValue(3));
    // One pass for each deferred step. A converted 3 would have moved the box by now; it still
    // holds -3.3 from the last case.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(box.value(), -3.3f);
}

TEST(LearnableFloatRegistration, AValueAfterTheControlWentIsDroppedAtEitherStep)
{
    // Round 0 destroys the box before the first step has run, round 1 between the first and the
    // second.
    for (int hop = 0; hop < 2; ++hop) {
        auto box = std::make_unique<LearnableSpinBox>();
        int applied = 0;
        std::unique_ptr<RessourceClient> client(
            makeLearnableFloatClient(box.get(), box.get(), QStringLiteral("Gone / Value"), [&applied](float) {
                ++applied;
            }));
        pushFromAnotherThread(*client, AnyValue(0.5f));
        // One pass runs the first step, which queues the second.
        if (hop == 1)
            QCoreApplication::processEvents();
        box.reset();
        // More passes than the two steps need, so a late call would still be counted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(applied, 0) << "gone before step " << hop + 1;
    }
}

TEST(LearnableFloatRegistration, RegistrationTakesTheOscAddressAndThePendingBinding)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    struct Command
    {
        QString address;
        LearnableOscHandler handler;
    };
    // Stands in for the OSC side: it keeps the address and the handler of each registration, so
    // that the test can call the handler itself.
    std::vector<Command> commands;
    setLearnableOscCommandAdder([&commands](QString a, QString, LearnableOscHandler h, LearnableOscFeedback, const void*) {
        commands.push_back({a, std::move(h)});
    });
    QStringList restored;
    LearnableBase::Hooks hooks;
    hooks.restorePendingBinding = [&restored](const QString& command) { restored << command; };
    LearnableBase::setHooks(hooks);

    {
        // The inner block ends the boxes' lives while commands still holds the handler, which the
        // last part of the test needs.
        LearnableSpinBox withOsc;
        withOsc.setLearnableName(QStringLiteral("Master / Opacity / Value"), true);
        LearnableSpinBox without;
        without.setLearnableName(QStringLiteral("Other / Value"), false);
        ASSERT_EQ(commands.size(), 1u) << "only with the flag";
        // The name is lower-cased, its " / " separators become "/" and one is put in front; the
        // result is then escaped, as the address is used as a pattern.
        EXPECT_EQ(commands[0].address, QRegularExpression::escape(QStringLiteral("/master/opacity/value")));
        // Both names arrive here, in order of registration: the pending binding is asked for with
        // or without the OSC flag.
        EXPECT_EQ(restored, (QStringList {QStringLiteral("Master / Opacity / Value"), QStringLiteral("Other / Value")}));
        EXPECT_EQ(without.command(), QStringLiteral("Other / Value"));

        // The handler takes the same 0 to 1 scale as a client: 1 lands on the box's maximum, 100,
        // and 0 on its minimum.
        commands[0].handler({}, 1.f);
        EXPECT_TRUE(test::spinUntil([&] { return withOsc.value() == 100.f; }));
        commands[0].handler({}, 0.f);
        EXPECT_TRUE(test::spinUntil([&] { return withOsc.value() == 0.f; }));
    }
    // The box went: its OSC command reaches nothing.
    commands[0].handler({}, 1.f);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Hooks and adder are set globally and their lambdas refer to this test's local lists, so both
    // are cleared before those lists go out of scope.
    LearnableBase::setHooks({});
    setLearnableOscCommandAdder({});
}

TEST(LearnableFloatRegistration, AComboBoxSelectsTheItemOfTheValue)
{
    LearnableComboBox box;
    box.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    const auto apply = [&box](float index) { box.setCurrentIndex(int(index)); };
    // Calls the delivery directly, without a client. Four items give indexes 0 to 3, so 1 selects
    // index 3, and 0.4 falls at 1.2 and selects index 1.
    deliverLearnableValue(&box, &box, 1.f, apply);
    EXPECT_TRUE(test::spinUntil([&] { return box.currentIndex() == 3; }));
    deliverLearnableValue(&box, &box, 0.4f, apply);
    EXPECT_TRUE(test::spinUntil([&] { return box.currentIndex() == 1; }));
}

} // namespace test_learnablefloatregistration
