// The bindings dialog's keyboard page as its slots reach it: its learn
// switch, its delete-all question, its form and Escape; it has no settings.

#include "support_bindingpagefixture.h"


using namespace OV2;

namespace keyboardpagetest {

class KeyboardBindingPageTest : public test::BindingPageFixture
{
};

TEST_P(KeyboardBindingPageTest, ItsLearnSwitchTurnsTheKeyboardOnAloneAndItsButtonTurnsItOff)
{
    expectLearnSwitch(LearnProtocol::Keyboard, "toggleKeyboardLearningMode");
}

TEST_P(KeyboardBindingPageTest, TheKeyboardHasNoSettingsHenceNoSections)
{
    EXPECT_EQ(dialog->keyboardInterface().settingsSectionBar(), nullptr);
    EXPECT_EQ(dialog->keyboardInterface().controlsSectionBar(), nullptr);
    EXPECT_EQ(page(LearnProtocol::Keyboard)->findChild<OV_SettingsSectionTitleBar*>(), nullptr);
}

TEST_P(KeyboardBindingPageTest, ItsResetSlotAsksBeforeDeletingTheKeyboardAssignments)
{
    expectResetAsks(LearnProtocol::Keyboard, "onResetButtonClicked", "Keyboard");
}

TEST_P(KeyboardBindingPageTest, ItHasItsFormAndItsRowLinesUpWithItsTableHeader)
{
    expectForm(LearnProtocol::Keyboard, {"Keyboard learning mode", "label_assignments", {"Command", "Key", "Settings"}});
}

TEST_P(KeyboardBindingPageTest, EscapeClosesTheDialogOtherKeysStopAtThePage)
{
    expectEscapeCloses(LearnProtocol::Keyboard);
}

INSTANTIATE_TEST_SUITE_P(Threads, KeyboardBindingPageTest, ::testing::Values(false, true), test::pageThreadingName);

} // namespace keyboardpagetest
