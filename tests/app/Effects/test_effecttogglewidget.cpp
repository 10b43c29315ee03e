// One row of the Group Effects panel: focus, the checkbox's signals, the
// double-click, and the presets button opening the category's menu for the
// selected group.

#include "app/Groups/support_groupfixture.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/learnableregistration.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/presets/grouppresetsprovider.h"
#include "app/presets/presetsmenu.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/learnmodeswitch.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

TEST(EffectToggleWidgetTest, RowsAreNamedAfterTheirCategory)
{
    const struct
    {
        EffectType type;
        const char* row;
        const char* checkbox;
        const char* presets;
    } cases[] = {
        {EffectType::Border, "borderToggleWidget", "pb_toggleBorder", "pb_borderPresets"},
        {EffectType::Special, "specialToggleWidget", "pb_toggleSpecial", "pb_specialPresets"},
        {EffectType::Structure, "structureToggleWidget", "pb_toggleStructure", "pb_structurePresets"},
    };
    for (const auto& c : cases) {
        EffectToggleWidget row;
        row.setEffectType(c.type);
        EXPECT_EQ(row.objectName(), QLatin1String(c.row));
        EXPECT_EQ(row.checkbox()->objectName(), QLatin1String(c.checkbox));
        EXPECT_EQ(row.presetsButton()->objectName(), QLatin1String(c.presets));
        EXPECT_EQ(row.presetsButton()->toolTip(), EffectToggleWidget::categoryName(c.type) + QStringLiteral(" presets"));
        EXPECT_EQ(row.nameButton()->text(), EffectToggleWidget::categoryName(c.type));
    }
    EXPECT_EQ(EffectToggleWidget::categoryName(EffectType(9)), QStringLiteral("undefined"));
}

// The category's icon sheet is set once per row (each setting reads the
// pictures and restyles the button anew): not when the row is made, but
// when its category is set, or, for a row given none, the Border icon when
// it is first polished.
TEST(EffectToggleWidgetTest, TheIconSheetIsSetOncePerRow)
{
    const struct
    {
        bool typed;
        EffectType type;
        const char* picture;
    } cases[] = {
        {true, EffectType::Border, "border_32x32_off.png"},
        {true, EffectType::Snake, "snake_32x32_off.png"},
        {true, EffectType::Structure, "structure_32x32_off.png"},
        {false, EffectType::Border, "border_32x32_off.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EffectToggleWidget row;
        EXPECT_TRUE(row.iconButton()->styleSheet().isEmpty());
        if (c.typed) {
            row.setEffectType(c.type);
            EXPECT_TRUE(row.iconButton()->styleSheet().contains(QLatin1String(c.picture)));
        }
        const QString set = row.iconButton()->styleSheet();
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        EXPECT_TRUE(row.iconButton()->styleSheet().contains(QLatin1String(c.picture)));
        if (c.typed)
            EXPECT_EQ(row.iconButton()->styleSheet(), set);
    }
}

TEST(EffectToggleWidgetTest, TheCheckboxFocusesThenReportsTheStateAndTheEdit)
{
    EffectToggleWidget row;
    row.setEffectType(EffectType::Line);
    row.show();
    QStringList order;
    QObject::connect(&row, &EffectToggleWidget::effectFocusChanged, [&](bool on) { order << QStringLiteral("focus %1").arg(on); });
    QObject::connect(&row, &EffectToggleWidget::toggledChanged, [&](bool on) { order << QStringLiteral("changed %1").arg(on); });
    QObject::connect(&row, &EffectToggleWidget::toggledEdited, [&](bool on) { order << QStringLiteral("edited %1").arg(on); });
    row.checkbox()->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("focus 1"), QStringLiteral("changed 1"), QStringLiteral("edited 1")}));

    order.clear();
    row.setToggled(true);
    row.setEffectFocus(true);
    EXPECT_TRUE(order.isEmpty()) << "mirroring the state and the focus again emits nothing";
    EXPECT_TRUE(row.iconButton()->property("effectToggled").toBool());

    // A double-click on the name switches like the checkbox.
    QTest::mouseDClick(row.nameButton(), Qt::LeftButton);
    EXPECT_FALSE(row.isToggled());
    EXPECT_TRUE(order.contains(QStringLiteral("edited 0")));

    EffectToggleWidget other;
    other.show();
    QTest::mousePress(&other, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_FALSE(other.hasEffectFocus()) << "only the left button focuses";
    QTest::mouseRelease(&other, Qt::RightButton, {}, QPoint(2, 2));
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(other.hasEffectFocus());
    // No button stays held for the tests that follow (undo waits for it).
    QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(2, 2));
}

// Through the installed learn registration: the checkbox and the dice are
// controller commands, and the dice shows while learn mode is on.
TEST(EffectToggleWidgetTest, TheDiceShowsInLearnModeAndBothButtonsAreCommands)
{
    LearnableRegistration learnables;
    EffectToggleWidget row;
    row.setEffectType(EffectType::Border);
    row.show();
    QPushButton* buttons[] = {row.checkbox(), row.randomButton()};
    for (QPushButton* button : buttons) {
        const auto* control = dynamic_cast<LearnableControl*>(button);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->command().contains(QLatin1String("Border"))) << control->command().toStdString();
        EXPECT_TRUE(LearnableBase::learnCommands().contains(control->command())) << control->command().toStdString();
    }
    EXPECT_FALSE(row.randomButton()->isVisible());
    const auto learn = [](bool on) {
        LearnModeSwitch::midi().setLearningActive(on);
        BindingController::instance().updateLearningState();
    };
    learn(true);
    EXPECT_TRUE(row.randomButton()->isVisible());
    learn(false);
    EXPECT_FALSE(row.randomButton()->isVisible());
}

class EffectToggleGroupTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        ASSERT_NE(group, nullptr);
        sequence->setCurrentGroup(2);
    }
    // The group's preset targets, as the presets manager provides them.
    GroupPresetsProvider presets;
    OV_GroupContent* group = nullptr;
};

TEST_F(EffectToggleGroupTest, ThePresetsButtonOpensTheCategorysMenu)
{
    EffectToggleWidget row;
    row.setEffectType(EffectType::Rotation);
    row.show();
    row.presetsButton()->click();
    EXPECT_TRUE(row.hasEffectFocus());
    PresetsMenu* menu = PresetsMenu::current();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->presetType(), PresetType::RotationEffectPreset);
    EXPECT_TRUE(menu->actions().contains(menu->randomizeAction()));
    delete menu;
}

} // namespace
