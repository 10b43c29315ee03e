// The card every effect mode selector shares, checked on all five: a click
// that moves the check is one change and one edit, the checked button again
// neither; setters change without an edit and refuse codes without a
// button; the title names the checked mode; the title bar folds the
// buttons; the checked image follows whether the effect is on; a bound
// controller's click edits like the user's.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_bordermodes.h"
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_linemode.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace test_ov_effectmodeselector {

// What the shared tests need to know about one selector. Its expectations are plain data, so a
// test can loop over all five through the base class pointer.
struct Member
{
    const char* name;
    // Makes a new selector without a parent; the caller owns it and puts it in a unique_ptr.
    std::function<OV_EffectModeSelector*()> make;
    // Kept as SIGNAL strings because the signals differ in name and argument types and are reached
    // through a base class pointer. Such strings are matched only at run time.
    const char* changedSignal;
    const char* editedSignal;
    // False for filling alone, where valueChanged is expected to stay at zero while the others
    // emit it once per change.
    bool emitsValueChanged;
    int initialCode;
    const char* initialTitle;
    // A button other than the initial one: its index, code and title.
    int otherIndex;
    // A code is not an index: Radial Gradient is button 2 with code 41 and Round Trip is button 5
    // with code 18, though for border and line both numbers are 2.
    int otherCode;
    const char* otherTitle;
    const char* firstCommand;
};

// The values are matched to Member's fields by position, so a new field there needs a value at the
// same place in each row.
const Member kMembers[] = {
    {"filling", [] { return new OV_Widget_FillingModes; }, SIGNAL(colorModeChanged()),
     SIGNAL(colorModeEdited(OV2::FillingEffect, OV2::FillingEffect)), false, 30, "Plain Color", 2, 41,
     "Radial Gradient", "SelectedSeq / SelectedGroup / Filling / Color / Normal / Select"},
    {"special", [] { return new OV_Widget_FillSpecial; }, SIGNAL(fillSpecialModeChanged()),
     SIGNAL(fillSpecialModeEdited(OV2::Effect, OV2::Effect)), true, 6, "Inside", 3, 8, "Corner",
     "SelectedSeq / SelectedGroup / Filling / Special / Swipe / Select"},
    {"border", [] { return new OV_Widget_BorderModes; }, SIGNAL(borderModeChanged()),
     SIGNAL(borderModeEdited(int, int)), true, 0, "Basic", 2, 2, "Half",
     "SelectedSeq / SelectedGroup / Outline / Border / Basic / Select"},
    {"line", [] { return new OV_Widget_LineMode; }, SIGNAL(lineModeChanged()), SIGNAL(lineModeEdited(int, int)),
     true, 0, "Normal", 2, 2, "Yoyo", "SelectedSeq / SelectedGroup / Outline / Line / Normal / Select"},
    {"structure", [] { return new OV_Widget_StructureEffects; }, SIGNAL(structureSpecialModeChanged()),
     SIGNAL(structureSpecialModeEdited(OV2::Effect, OV2::Effect)), true, 16, "Radial Glow", 5, 18, "Round Trip",
     "SelectedSeq / SelectedGroup / Transformation / RadialGlow / Select"},
};

// Owns a selector in an exposed window for one pass of a loop. The visibility checks need this,
// since isVisible is false while the top window is hidden.
struct Shown
{
    explicit Shown(const Member& m) : selector(m.make())
    {
        selector->show();
        // A constructor can't use the ASSERT macros, which return from the function, so a failed
        // wait is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(selector.get(), 30000));
    }
    std::unique_ptr<OV_EffectModeSelector> selector;
};

// Counts from the moment it is made, so anything done to the selector earlier is left out. Declare
// it after Shown, so that it is destroyed before the selector it listens to.
struct Spies
{
    Spies(OV_EffectModeSelector* s, const Member& m)
        : changed(s, m.changedSignal), edited(s, m.editedSignal), value(s, SIGNAL(valueChanged()))
    {
    }
    QSignalSpy changed;
    QSignalSpy edited;
    QSignalSpy value;
};

TEST(OV_EffectModeSelector, AClickThatMovesTheCheckIsOneChangeAndOneEdit)
{
    for (const Member& m : kMembers) {
        // Names the row in failure messages, which would otherwise give the same source line for
        // all five selectors.
        SCOPED_TRACE(m.name);
        Shown shown(m);
        OV_EffectModeSelector* s = shown.selector.get();
        EXPECT_EQ(s->width(), 270);
        EXPECT_EQ(s->modeCode(), m.initialCode);
        EXPECT_EQ(s->titleBar()->title(), QString::fromLatin1(m.initialTitle));
        Spies spies(s, m);
        // A spy on a signal that doesn't exist stays at zero, which would satisfy the checks for
        // no change below.
        ASSERT_TRUE(spies.changed.isValid());
        ASSERT_TRUE(spies.edited.isValid());

        // The checked button again: nothing happened.
        QTest::mouseClick(s->buttonOfMode(m.initialCode), Qt::LeftButton);
        // Delivers anything still queued, so a count of zero can't just mean that the signal had
        // not arrived yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(spies.changed.count(), 0);
        EXPECT_EQ(spies.edited.count(), 0);
        EXPECT_EQ(spies.value.count(), 0);

        // For filling this moves from code 30 to 41: the title becomes "Radial Gradient", with one
        // change, one edit and no valueChanged. For border it moves from 0 to 2, and valueChanged
        // counts one as well.
        QTest::mouseClick(s->modeButton(m.otherIndex), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(s->modeCode(), m.otherCode);
        EXPECT_EQ(s->titleBar()->title(), QString::fromLatin1(m.otherTitle));
        EXPECT_EQ(spies.changed.count(), 1);
        EXPECT_EQ(spies.edited.count(), 1);
        EXPECT_EQ(spies.value.count(), m.emitsValueChanged ? 1 : 0);

        // Clicked again, the same button is no second edit.
        QTest::mouseClick(s->modeButton(m.otherIndex), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(spies.changed.count(), 1);
        EXPECT_EQ(spies.edited.count(), 1);
        EXPECT_EQ(spies.value.count(), m.emitsValueChanged ? 1 : 0);
    }
}

TEST(OV_EffectModeSelector, SettersChangeWithoutAnEditAndRefuseCodesWithoutAButton)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        Shown shown(m);
        OV_EffectModeSelector* s = shown.selector.get();
        Spies spies(s, m);
        // The result says whether a button has this code, not whether anything changed: the
        // repeated call below returns true too, with the change count still at 1.
        EXPECT_TRUE(s->setModeCode(m.otherCode));
        EXPECT_TRUE(s->modeButton(m.otherIndex)->isChecked());
        EXPECT_EQ(s->titleBar()->title(), QString::fromLatin1(m.otherTitle));
        EXPECT_EQ(spies.changed.count(), 1);
        EXPECT_EQ(spies.value.count(), m.emitsValueChanged ? 1 : 0);
        EXPECT_EQ(spies.edited.count(), 0);
        // The same value again changes nothing.
        EXPECT_TRUE(s->setModeCode(m.otherCode));
        EXPECT_EQ(spies.changed.count(), 1);
        // A set value leaves no edit behind: the checked button's click is none.
        QTest::mouseClick(s->modeButton(m.otherIndex), Qt::LeftButton);
        EXPECT_EQ(spies.edited.count(), 0);

        // None of the selectors has a button for 99. The refusal must leave the code, the checked
        // button, the title and the change count as they were.
        EXPECT_FALSE(s->setModeCode(99));
        EXPECT_EQ(s->modeCode(), m.otherCode);
        EXPECT_TRUE(s->modeButton(m.otherIndex)->isChecked());
        EXPECT_EQ(s->titleBar()->title(), QString::fromLatin1(m.otherTitle));
        EXPECT_EQ(spies.changed.count(), 1);

        // The user's next click reports the set value as the old one.
        QTest::mouseClick(s->buttonOfMode(m.initialCode), Qt::LeftButton);
        EXPECT_EQ(s->modeCode(), m.initialCode);
        EXPECT_EQ(spies.edited.count(), 1);
    }
}

TEST(OV_EffectModeSelector, TheTitleBarFoldsTheButtonsAndTheModeStays)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        Shown shown(m);
        OV_EffectModeSelector* s = shown.selector.get();
        // Found by its object name, so renaming the frame in the selector breaks this lookup. The
        // pointer is used below, hence the ASSERT.
        auto* line = s->findChild<QFrame*>(QStringLiteral("line"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(s->itemContainer()->isVisible());
        EXPECT_TRUE(s->titleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow90_32x32.png")));
        // One click hides the buttons and the line together and turns the arrow from arrow90 to
        // arrow0; the second click restores all three.
        QTest::mouseClick(s->titleBar(), Qt::LeftButton);
        EXPECT_FALSE(s->itemContainer()->isVisible());
        EXPECT_FALSE(line->isVisible());
        EXPECT_TRUE(s->titleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow0_32x32.png")));
        QTest::mouseClick(s->titleBar(), Qt::LeftButton);
        EXPECT_TRUE(s->itemContainer()->isVisible());
        EXPECT_TRUE(line->isVisible());
        EXPECT_TRUE(s->titleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow90_32x32.png")));
        EXPECT_EQ(s->modeCode(), m.initialCode);
    }
}

// How many pixels of the button's picture are near the accent colour.
int accentPixels(QWidget* button)
{
    // grab renders the widget itself, so other windows covering it on the screen don't alter the
    // count.
    const QImage image = button->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be up to 39 away from (255, 177, 27), which admits red from 216,
            // green from 138 to 216 and blue up to 66. White fails on green, being 78 away.
            if (qAbs(c.red() - 0xff) < 40 && qAbs(c.green() - 0xb1) < 40 && qAbs(c.blue() - 0x1b) < 40)
                ++count;
        }
    return count;
}

TEST(OV_EffectModeSelector, TheCheckedButtonShowsWhetherTheEffectIsOn)
{
    OV_Widget_BorderModes border;
    border.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&border, 30000));
    // The border selector starts with its effect on.
    QWidget* checked = border.buttonOfMode(0);
    // The checked picture needs more than 20 accent pixels, so a few stray ones don't pass for it,
    // while an unchecked button must have none at all.
    EXPECT_GT(accentPixels(checked), 20);
    EXPECT_EQ(accentPixels(border.buttonOfMode(1)), 0);
    // No mode is set between these calls, so the same button loses and regains the accent through
    // this flag alone. The flag is read back from a property of the item container, not of the
    // selector.
    border.setCssButtonChecked(false);
    EXPECT_EQ(border.itemContainer()->property("effectActivate"), QVariant(false));
    EXPECT_EQ(accentPixels(checked), 0);
    border.setCssButtonChecked(true);
    EXPECT_GT(accentPixels(checked), 20);

    OV_Widget_LineMode line;
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line, 30000));
    // Unlike border, the line selector starts with its effect off, so its initial button has no
    // accent until the flag is set.
    EXPECT_EQ(accentPixels(line.buttonOfMode(0)), 0);
    line.setCssButtonChecked(true);
    EXPECT_GT(accentPixels(line.buttonOfMode(0)), 20);
}

TEST(OV_EffectModeSelector, ButtonsAnswerControllersUnderTheirNamesAndAControllerClickEdits)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // The registration is declared outside the loop, so it exists before the first selector is
    // made and outlives the last one.
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        Shown shown(m);
        OV_EffectModeSelector* s = shown.selector.get();
        EXPECT_EQ(s->modeButton(0)->command(), QString::fromLatin1(m.firstCommand));
        Spies spies(s, m);
        // What a bound input does: a visible click of 100 ms.
        s->modeButton(m.otherIndex)->animateClick(100);
        // The call returns with the button still held down; the click comes with the release, from
        // a timer, so the edit has to be waited for.
        EXPECT_TRUE(s->modeButton(m.otherIndex)->isDown());
        EXPECT_TRUE(QTest::qWaitFor([&] { return spies.edited.count() == 1; }, 5000));
        EXPECT_EQ(s->modeCode(), m.otherCode);
        EXPECT_EQ(spies.changed.count(), 1);
    }
    OV_Widget_BorderModes border;
    // An empty prefix leaves no separator in front: button 3 is "Quarter / Select". With "Line" as
    // the prefix, button 1 of the line selector becomes "Line / Boomerang / Select".
    border.setLearnableNames(QString(), false);
    EXPECT_EQ(border.modeButton(3)->command(), QStringLiteral("Quarter / Select"));
    OV_Widget_LineMode line;
    line.setLearnableNames(QStringLiteral("Line"));
    EXPECT_EQ(line.modeButton(1)->command(), QStringLiteral("Line / Boomerang / Select"));
}

// The structure selector's title refresh reports the mode again, without a
// value change.
TEST(OV_EffectModeSelector, TheStructureCentreDisplayRefreshesTheTitleAndReportsTheMode)
{
    OV_Widget_StructureEffects structure;
    structure.setStructureMode(OV2::toEffect(18));
    // Attached after the mode is set, so the one change counted below comes from the refresh and
    // not from the setter.
    QSignalSpy changed(&structure, SIGNAL(structureSpecialModeChanged()));
    QSignalSpy value(&structure, SIGNAL(valueChanged()));
    // Blanked first, so the title can read "Round Trip" again only if the refresh writes it.
    structure.titleBar()->setTitle(QString());
    ASSERT_TRUE(QMetaObject::invokeMethod(&structure, "changeCenterDisplay"));
    EXPECT_EQ(structure.titleBar()->title(), QStringLiteral("Round Trip"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(value.count(), 0);
}

// The two selectors of effects make their buttons from the effects' rows:
// each row of the category has its button, with its images, its title and
// its code, and the selector has no other.
TEST(OV_EffectModeSelector, EffectSelectorsOfferEachRowOfTheirCategory)
{
    struct Selector
    {
        const char* name;
        OV2::EffectType category;
        std::function<OV_EffectModeSelector*()> make;
    };
    const Selector selectors[] = {
        {"special", OV2::EffectType::Special, [] { return new OV_Widget_FillSpecial; }},
        {"structure", OV2::EffectType::Structure, [] { return new OV_Widget_StructureEffects; }},
    };
    for (const Selector& sel : selectors) {
        SCOPED_TRACE(sel.name);
        std::unique_ptr<OV_EffectModeSelector> s(sel.make());
        int rows = 0;
        for (const OV2::EffectKind& k : OV2::effectKinds) {
            // The table holds the effects of more than one category; rows counts just those this
            // selector must offer.
            if (k.category != sel.category)
                continue;
            ++rows;
            SCOPED_TRACE(k.element);
            // A null name would become a null string, and findChild then takes any button, so the
            // lookup below would prove nothing.
            ASSERT_NE(k.button.name, nullptr);
            auto* button = s->findChild<QPushButton*>(QString::fromLatin1(k.button.name));
            ASSERT_NE(button, nullptr);
            // The row's order is also the index that modeButton takes, so a changed order in the
            // table moves the button.
            EXPECT_EQ(s->modeButton(k.button.order), button);
            // Each icon needs four pictures, named icon, _32x32_ and the state; a missing one
            // loads as a null image.
            for (const char* state : {"off", "hover", "selected", "on"}) {
                const QString image = QStringLiteral(":/icones/effects_type/") + QString::fromLatin1(k.icon) +
                                      QStringLiteral("_32x32_") + QString::fromLatin1(state) + QStringLiteral(".png");
                EXPECT_FALSE(QImage(image).isNull()) << image.toStdString();
            }
            // click works without a shown window. If the row's button is already checked, it stays
            // checked, and the code and title must still match.
            button->click();
            EXPECT_EQ(s->modeCode(), OV2::toInt(k.effect));
            EXPECT_EQ(s->titleBar()->title(), QString::fromLatin1(k.title));
        }
        // Without a matching row the loop would check nothing and still pass.
        EXPECT_GT(rows, 0);
        // Counts the buttons whose object name starts with pb_. As each row has found its own, an
        // equal count means there is none without a row.
        EXPECT_EQ(int(s->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^pb_"))).size()), rows);
    }
}

} // namespace test_ov_effectmodeselector
