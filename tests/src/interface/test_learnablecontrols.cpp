// The learnable controls on their own: the values they feed back to their
// controllers, learn mode on a widget (overlay, filter, disabled widget),
// the learn-command registry, the overlay's look, and a control over a
// protocol list with one protocol added.

#include "src/interface/learnablecontrols.h"
#include "src/interface/learningoverlaywidget.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/rangedsettings.h"

#include "support/padprotocol.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

using namespace OV2;

namespace {

// Runs real widgets through their learnable interface, with empty callbacks where a controller
// would listen. A control owns one learnable per protocol. Naming the control registers the whole
// set under one command, and a protocol's switch then puts its learnable into learn mode. The
// switches and the command registry are static state shared by the tests, so a test that turns
// learning on turns it off again, and entries leave the registry when their widgets go out of
// scope. Feedback values are checked apart from this, as plain arithmetic on a range.
TEST(LearnableControls, FeedbackValuesFollowTheControlOrTheBindingRange)
{
    LearnableSlider slider;
    slider.setRange(0, 127);
    EXPECT_FLOAT_EQ(learnableValue(slider.learnable(LearnProtocol::Midi), 64.0f, 0.0f, 127.0f), 64.0f / 127.0f);
    // Minimum equal to maximum would make the normalisation divide by zero, so the expected answer
    // is a plain 0.
    EXPECT_FLOAT_EQ(learnableValue(slider.learnable(LearnProtocol::Midi), 5.0f, 5.0f, 5.0f), 0.0f) << "an empty range sends 0";

    // A binding on 0.2..0.6 of a 0..100 slider: its input's range is 20..60,
    // and the control does not clamp.
    RangedSettings bound(20.0f, 60.0f, 0);
    // Set on the MIDI learnable alone. The range belongs to a learnable, not to the slider, which
    // is why OSC below still uses the limits passed in.
    slider.learnable(LearnProtocol::Midi).setRangedSettingsGetter([&bound] { return &bound; });
    // The binding's range replaces the passed 0..100: (40 - 20) / (60 - 20) = 0.5.
    EXPECT_FLOAT_EQ(learnableValue(slider.learnable(LearnProtocol::Midi), 40.0f, 0.0f, 100.0f), 0.5f);
    // (70 - 20) / 40 = 1.25. A value past the binding's end gives a result above 1, so callers
    // must not count on 0..1.
    EXPECT_FLOAT_EQ(learnableValue(slider.learnable(LearnProtocol::Midi), 70.0f, 0.0f, 100.0f), 1.25f);
    EXPECT_FLOAT_EQ(learnableValue(slider.learnable(LearnProtocol::OSC), 40.0f, 0.0f, 100.0f), 0.4f) << "OSC has no range here";

    LearnableComboBox combo;
    for (int i = 0; i < 5; ++i)
        combo.addItem(QString::number(i));
    // Five items have the indexes 0..4, so index 3 is 3 / 4 = 0.75. The divisor is the last index,
    // not the item count.
    const std::unique_ptr<RangedSettings> items = combo.controlRange();
    ASSERT_NE(items, nullptr);
    EXPECT_FLOAT_EQ(items->normalize(3.0f), 0.75f);
    // A check box has no range and answers null, so a caller has to test the pointer before using
    // it.
    EXPECT_EQ(LearnableCheckBox().controlRange(), nullptr);
    // The control's own range comes from setRange. The 20..60 binding put on its MIDI learnable
    // does not leak in, or the maximum would be 60.
    const std::unique_ptr<RangedSettings> sliderRange = slider.controlRange();
    EXPECT_FLOAT_EQ(sliderRange->maximum(), 127.0f);
}

TEST(LearnableControls, LearnModeReachesOnlyNamedEnabledLearnables)
{
    LearnableSlider unnamed;
    LearnModeSwitch::osc().setLearningActive(true);
    EXPECT_FALSE(unnamed.learnable(LearnProtocol::OSC).isLearning()) << "no command, no learn mode";
    EXPECT_EQ(unnamed.learnable(LearnProtocol::OSC).overlay(), nullptr);
    // Learn mode disables its widget, so a widget left enabled is further proof that nothing
    // started.
    EXPECT_TRUE(unnamed.isEnabled());
    // Switched off here so that the named slider below meets a switch that goes from off to on.
    LearnModeSwitch::osc().setLearningActive(false);

    LearnableSlider named;
    named.resize(120, 30);
    named.setCommand(QStringLiteral("Unit / Slider / Value"));
    // The callback receives a function to hand a RessourceID to and drops it, so no resource is
    // learned while the test looks at the state.
    named.learnable(LearnProtocol::OSC).setCallback([](std::function<void(RessourceID)>) {});
    LearnModeSwitch::osc().setLearningActive(true);
    ASSERT_TRUE(named.learnable(LearnProtocol::OSC).isLearning());
    // Fatal on null, because the next lines dereference the overlay.
    ASSERT_NE(named.learnable(LearnProtocol::OSC).overlay(), nullptr);
    // The slider is never shown, so isVisible() would be false whatever the overlay did.
    // isHidden() tells only whether the overlay itself was hidden.
    EXPECT_FALSE(named.learnable(LearnProtocol::OSC).overlay()->isHidden());
    EXPECT_EQ(named.learnable(LearnProtocol::OSC).overlay()->size(), named.size());
    EXPECT_FALSE(named.isEnabled());
    EXPECT_FALSE(named.learnable(LearnProtocol::Midi).isLearning()) << "only the protocol switched on";

    // Learning switched off for this learnable ends its learn mode.
    named.learnable(LearnProtocol::OSC).setLearnEnabled(false);
    EXPECT_FALSE(named.learnable(LearnProtocol::OSC).isLearning());
    EXPECT_TRUE(named.isEnabled());
    // The overlay is hidden, not destroyed: the pointer is still there to ask.
    EXPECT_TRUE(named.learnable(LearnProtocol::OSC).overlay()->isHidden());
    // A full off and on cycle: a learnable with learning disabled must also ignore the next
    // activation, not just leave the current one.
    LearnModeSwitch::osc().setLearningActive(false);
    LearnModeSwitch::osc().setLearningActive(true);
    EXPECT_FALSE(named.learnable(LearnProtocol::OSC).isLearning());
    LearnModeSwitch::osc().setLearningActive(false);
}

TEST(LearnableControls, TheRegistryKeepsTheFirstOfANameAndFollowsRenames)
{
    LearnableCheckBox first;
    LearnableCheckBox second;
    first.setCommand(QStringLiteral("Master / Opacity / Value"));
    // Created after the first registration, so the message it finds can only come from the second.
    test::MessageCapture capture;
    second.setCommand(QStringLiteral("Master / Opacity / Value"));
    EXPECT_TRUE(capture.contains(QStringLiteral("Command already registered : Master / Opacity / Value")));
    EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Master / Opacity / Value")).of(LearnProtocol::Midi),
              &first.learnable(LearnProtocol::Midi));

    QStringList renames;
    // One callback per protocol, all writing to the same list, so the list's length counts the
    // learnables that were told.
    for (LearnProtocol p : {LearnProtocol::Midi, LearnProtocol::Keyboard, LearnProtocol::OSC, LearnProtocol::Artnet})
        first.learnable(p).setCommandChangedCallback(
            [&renames](const QString& from, const QString& to) { renames << from + " -> " + to; });
    first.updateCommand(QStringLiteral("Master / Fade / Value"));
    EXPECT_FALSE(LearnableBase::learnCommands().contains(QStringLiteral("Master / Opacity / Value")));
    EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Master / Fade / Value")).of(LearnProtocol::Keyboard),
              &first.learnable(LearnProtocol::Keyboard));
    EXPECT_EQ(renames.size(), 4) << "each protocol's page hears it";
    EXPECT_EQ(renames.first(), QStringLiteral("Master / Opacity / Value -> Master / Fade / Value"));
    EXPECT_EQ(first.learnable(LearnProtocol::OSC).command(), QStringLiteral("Master / Fade / Value"));

    // Onto the name another widget holds: refused, both keep their entries
    // and the renamed widget keeps its name.
    renames.clear();
    test::MessageCapture taken;
    // The earlier refusal left this check box without an entry. It can still take a name that is
    // free.
    second.setCommand(QStringLiteral("Master / Speed / Value"));
    first.updateCommand(QStringLiteral("Master / Speed / Value"));
    EXPECT_TRUE(taken.contains(QStringLiteral("Command already registered : Master / Speed / Value")));
    EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Master / Speed / Value")).of(LearnProtocol::Midi),
              &second.learnable(LearnProtocol::Midi));
    EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Master / Fade / Value")).of(LearnProtocol::Midi),
              &first.learnable(LearnProtocol::Midi));
    EXPECT_EQ(first.learnable(LearnProtocol::Midi).command(), QStringLiteral("Master / Fade / Value"));
    EXPECT_TRUE(renames.isEmpty());

    // Renamed before any page registered it: only the registry follows.
    LearnableSlider unregistered;
    unregistered.setCommand(QStringLiteral("Loose / Value"));
    unregistered.updateCommand(QStringLiteral("Loose / Renamed / Value"));
    EXPECT_TRUE(LearnableBase::learnCommands().contains(QStringLiteral("Loose / Renamed / Value")));
}

TEST(LearnableControls, AControlGoingTakesEveryEntryNamingItOut)
{
    // Sorting makes the comparison independent of the registry's order, and the joined string lets
    // a failure print the names.
    const auto sorted = [](QStringList keys) {
        keys.sort();
        return keys.join(QStringLiteral(", ")).toStdString();
    };
    const auto names = [&sorted] { return sorted(LearnableBase::learnCommands().keys()); };
    // Compared against a snapshot, not against an empty registry, so entries that exist before
    // this test do no harm.
    const QStringList before = LearnableBase::learnCommands().keys();
    // Held by pointer so that the test decides when it dies: after the inner scopes, by reset().
    auto kept = std::make_unique<LearnableSlider>();
    kept->setCommand(QStringLiteral("Going / Kept / Value"));
    {
        LearnableSlider renamed;
        renamed.setCommand(QStringLiteral("Going / Old / Value"));
        renamed.updateCommand(QStringLiteral("Going / Renamed / Value"));
        // One control under two names, and an entry shared with another
        // control's keyboard learnable.
        LearnableCheckBox twice;
        twice.setCommand(QStringLiteral("Going / First / Value"));
        LearnableBase::registerCommand(QStringLiteral("Going / Second / Value"), twice.learnableSet());
        // A copy of the set: adding to it changes neither the kept slider's own set nor its entry
        // under Going / Kept.
        LearnableBase::LearnableSet shared = kept->learnableSet();
        shared.add(&twice.learnable(LearnProtocol::Keyboard));
        LearnableBase::registerCommand(QStringLiteral("Going / Shared / Value"), shared);
        // Kept, Renamed, First, Second and Shared make five. Old does not count, since the rename
        // replaced it.
        EXPECT_EQ(LearnableBase::learnCommands().size(), before.size() + 5);
    }
    // Shared goes too, although the kept slider is alive: one learnable of a destroyed control is
    // enough to remove the entry, which would otherwise hold a dangling pointer.
    EXPECT_EQ(names(), sorted(QStringList(before) << QStringLiteral("Going / Kept / Value")))
        << "no entry points at a control that went";
    EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Going / Kept / Value")).of(LearnProtocol::Midi),
              &kept->learnable(LearnProtocol::Midi));

    // The name a going control freed is taken again, and the new holder's
    // entry goes with it in turn.
    {
        LearnableSlider again;
        again.setCommand(QStringLiteral("Going / Renamed / Value"));
        EXPECT_EQ(LearnableBase::learnCommands().value(QStringLiteral("Going / Renamed / Value")).of(LearnProtocol::Keyboard),
                  &again.learnable(LearnProtocol::Keyboard));
    }
    EXPECT_FALSE(LearnableBase::learnCommands().contains(QStringLiteral("Going / Renamed / Value")));
    kept.reset();
    EXPECT_EQ(names(), sorted(before));
}

TEST(LearnableControls, TheOverlayShowsItsColourSelectionAndText)
{
    QWidget parent;
    parent.resize(80, 60);
    LearningOverlayWidget overlay(&parent, QColor(QStringLiteral("#1ed760")));
    EXPECT_EQ(overlay.size(), parent.size());
    // With this attribute Qt delivers mouse events as if the overlay were not there.
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto render = [&overlay] {
        QImage image(overlay.size(), QImage::Format_ARGB32);
        // A known black base makes the translucent fill predictable: each channel ends up as
        // colour times opacity.
        image.fill(Qt::black);
        overlay.render(&image);
        return image;
    };
    QImage image = render();
    const QColor fill = image.pixelColor(20, 20);
    // At 0.8 opacity over black, red 0x1e (30) becomes 24 and green 0xd7 (215) becomes 172, with 3
    // levels allowed for rounding.
    EXPECT_NEAR(fill.red(), qRound(0.8 * 0x1e), 3);
    EXPECT_NEAR(fill.green(), qRound(0.8 * 0xd7), 3);
    // One pixel in from the left edge is the frame, which is opaque, so its colour must match
    // exactly.
    EXPECT_EQ(image.pixelColor(1, 30).rgb(), QColor(QStringLiteral("#1ed760")).rgb());
    overlay.setSelected(true);
    image = render();
    EXPECT_EQ(image.pixelColor(1, 30).rgb(), QColor(QStringLiteral("#ffb11b")).rgb());

    // The text, white, in the middle.
    EXPECT_EQ(image.pixelColor(40, 30), fill) << "no text yet";
    overlay.setText(QStringLiteral("WWWW"));
    image = render();
    bool white = false;
    // Glyph positions depend on the font, so an area around the centre is searched instead of one
    // pixel. The fill's lightness is about 98 and the selected frame's 141, so neither can pass
    // 220.
    for (int x = 15; x < 65 && !white; ++x)
        for (int y = 20; y < 40 && !white; ++y)
            white = image.pixelColor(x, y).lightness() > 220;
    EXPECT_TRUE(white);
}

// A slider whose learnables are those of the program's protocols and the
// pad's.
class PadSlider : public QSlider, public LearnableImpl<test::ProtocolsWithPad>
{
public:
    // No range here; the test below asks for no feedback value.
    std::unique_ptr<RangedSettings> rangedSettings() const override { return nullptr; }
};

TEST(LearnableControls, AControlOverAListWithAnAddedProtocolHasItsLearnable)
{
    constexpr LearnProtocol pad = ProtocolRow<binding::Pad>::protocol;
    PadSlider slider;
    slider.resize(120, 30);
    LearnableBase& padLearnable = slider.learnable(pad);
    // Lookup by protocol value and by binding type must reach one object. The cast brings both to
    // the base type, so that the addresses can be compared.
    EXPECT_EQ(&padLearnable, &static_cast<LearnableBase&>(slider.learnable<binding::Pad>()));
    EXPECT_EQ(padLearnable.protocol(), pad);
    EXPECT_EQ(padLearnable.overlayColor(), QColor(QStringLiteral("#ff8800")));
    EXPECT_EQ(slider.learnable(LearnProtocol::Midi).protocol(), LearnProtocol::Midi) << "the program's own stay";

    // The registry's entry holds every learnable of the control, the pad's
    // among them, and goes with the control.
    slider.setCommand(QStringLiteral("Pad / Slider / Value"));
    // Held by value, so the checks below read the set as it was registered.
    const LearnableBase::LearnableSet set = LearnableBase::learnCommands().value(QStringLiteral("Pad / Slider / Value"));
    EXPECT_EQ(set.of(pad), &padLearnable);
    for (LearnProtocol p : {LearnProtocol::Midi, LearnProtocol::Keyboard, LearnProtocol::OSC, LearnProtocol::Artnet})
        EXPECT_EQ(set.of(p), &slider.learnable(p));
    EXPECT_EQ(padLearnable.command(), QStringLiteral("Pad / Slider / Value"));

    // The pad's switch puts only the pad's learnable in learn mode, in its
    // colour.
    padLearnable.setCallback([](std::function<void(RessourceID)>) {});
    LearnModeSwitch::of(pad).setLearningActive(true);
    // The check over all switches has to include an added protocol, not just the program's own
    // four.
    EXPECT_TRUE(LearnModeSwitch::anyLearningActive());
    EXPECT_TRUE(padLearnable.isLearning());
    EXPECT_FALSE(slider.learnable(LearnProtocol::Midi).isLearning());
    ASSERT_NE(padLearnable.overlay(), nullptr);
    EXPECT_FALSE(padLearnable.overlay()->isHidden());
    LearnModeSwitch::of(pad).setLearningActive(false);
    EXPECT_FALSE(padLearnable.isLearning());
    // Also fails if an earlier test left a switch on, since the switches are shared.
    EXPECT_FALSE(LearnModeSwitch::anyLearningActive());
}

} // namespace
