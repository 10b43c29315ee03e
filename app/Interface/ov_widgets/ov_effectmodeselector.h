#pragma once

// The card shared by the effect mode selectors: a title bar naming the
// chosen variant (a click folds the card), and a grid of 32 x 32 image
// buttons of which exactly one is checked. Each selector describes its
// buttons in a table; the card keeps the chosen mode as an int code.
//
// A click that moves the check changes the mode and is one edit (old and
// new code); a click on the checked button changes nothing. Setters change
// the mode without an edit. A bound controller clicks the button, so it
// edits exactly as the user does.
//
// The card has no meta-object of its own: each selector declares its
// signals and slots under its own names, which the table names for the
// buttons' connections.

#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <vector>

class OV_ModeSelectorTitleBar;
class QFrame;

namespace OV2 {
class LearnablePushButton;

// Registers the button as a trigger under the command: every bound MIDI,
// keyboard, OSC (when withOscAddress) or Art-Net input clicks it for 100 ms
// on the GUI thread, unless it is gone by then.
void registerLearnableTrigger(LearnablePushButton* button, const QString& command, bool withOscAddress);
} // namespace OV2

struct ModeButtonSpec
{
    const char* name;
    int row;
    int column;
    const char* tooltip;
    const char* imageStem;
    int mode;
    const char* title;
    // The mode's word in its command name.
    const char* learnable;
    // A button of a look of shader files shows this one image file in every
    // state, and a frame when checked.
    const char* imageFile = nullptr;
};

namespace effectbuttons {
constexpr bool offered(const OV2::EffectKind& k, OV2::EffectType category)
{
    return k.category == category && OV2::effectkinds::hasButton(k);
}

constexpr int countIn(OV2::EffectType category)
{
    int n = 0;
    for (const OV2::EffectKind& k : OV2::effectKinds)
        n += offered(k, category) ? 1 : 0;
    return n;
}
} // namespace effectbuttons

// The buttons of the effects of a category, in the rows' button order, each
// coded by its effect's identifier, from the effects' rows.
template<OV2::EffectType Category>
constexpr std::array<ModeButtonSpec, std::size_t(effectbuttons::countIn(Category))> effectModeButtons()
{
    std::array<ModeButtonSpec, std::size_t(effectbuttons::countIn(Category))> out{};
    for (const OV2::EffectKind& k : OV2::effectKinds)
        if (effectbuttons::offered(k, Category))
            out[std::size_t(k.button.order)] = {k.button.name, k.button.row,     k.button.column,
                                                k.button.tooltip, k.icon,     OV2::toInt(k.effect),
                                                k.title,          k.learnWord};
    return out;
}

// Whether every button of the category has its own place 0..n-1.
template<std::size_t N>
constexpr bool eachButtonHasAPlace(const std::array<ModeButtonSpec, N>& buttons)
{
    for (const ModeButtonSpec& b : buttons)
        if (b.name == nullptr)
            return false;
    return true;
}

// The place of the effect's button among buttons made by effectModeButtons.
template<std::size_t N>
constexpr int effectButtonIndex(const std::array<ModeButtonSpec, N>& buttons, OV2::Effect effect)
{
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i].mode == OV2::toInt(effect))
            return int(i);
    return -1;
}

struct ModeSelectorSpec
{
    const char* className;
    const char* frameName;
    int initialHeight;
    bool horizontalContent;
    // Grid spacing (-1: the style's) and whether the grid has margins.
    int horizontalSpacing;
    int verticalSpacing;
    bool gridMargins;
    bool transparentButtons;
    bool initialEffectActive;
    const ModeButtonSpec* buttons;
    int buttonCount;
    // Index of the button checked at construction.
    int initialButton;
    // The signatures of the selector's slots that take a mode button's
    // toggled and clicked signals.
    const char* toggledSlot;
    const char* clickedSlot;
    // The category whose registered looks of shader files get buttons after
    // the table's (None: no looks).
    OV2::EffectType looks = OV2::EffectType::None;
};

class OV_EffectModeSelector : public OV_EffectSubGroupProperties
{
public:
    ~OV_EffectModeSelector() override;

    int modeCode() const { return m_mode; }
    // Selects the button of the code; the title follows and the change is
    // reported, with no edit. A code without a button is refused with a
    // warning and the mode stays.
    bool setModeCode(int code);

    void updateModeTitle() override;
    // The buttons to the selector's slots of the table, the title bar to its
    // hideOrShowSettings(); the selector's constructor calls it, once its
    // meta-object is the one that has them.
    void connectControls() override;

    OV2::LearnablePushButton* modeButton(int index) const { return m_buttons[std::size_t(index)]; }
    OV2::LearnablePushButton* buttonOfMode(int code) const;
    int buttonCount() const { return int(m_buttons.size()); }
    // The table's buttons, then those of the registered looks.
    const std::vector<ModeButtonSpec>& buttonSpecs() const { return m_buttonSpecs; }
    OV_ModeSelectorTitleBar* titleBar() const { return m_titleBar; }
    QWidget* itemContainer() const { return m_itemContainer; }
    bool isFolded() const;
    // Index of the checked button in the table, -1 when none.
    int checkedIndex() const;

    // Whether the selector's effect is switched on: the checked button shows
    // its "on" image, or its "selected" one while the effect is off.
    void setCssButtonChecked(bool effectIsActivated);
    // Folds or unfolds the buttons; the mode stays.
    void hideOrShowSettings();

protected:
    OV_EffectModeSelector(const ModeSelectorSpec& spec, QWidget* parent);

    // Each selector's own change and edit signals.
    virtual void emitModeChanged() = 0;
    virtual void emitModeEdited(int oldCode, int newCode) = 0;

    // Every button under before + its word + after.
    void registerModeCommands(const QString& before, const QString& after, bool withOscAddress);
    // The names registerModeCommands gives a selector made from that table row, in the
    // buttons' order: the table's, then its category's looks.
    static QStringList commandNames(const ModeSelectorSpec& spec, const QString& before, const QString& after);

    // A mode button's toggle (the sender; the one that lost its check says
    // nothing) and click, as the selector's slots pass them on.
    void modeButtonToggled(QObject* button);
    void modeButtonClicked();

private:
    const ModeSelectorSpec& m_spec;
    std::vector<ModeButtonSpec> m_buttonSpecs;
    // The texts the looks' buttons point to.
    std::deque<QByteArray> m_lookTexts;
    std::vector<OV2::LearnablePushButton*> m_buttons;
    OV_ModeSelectorTitleBar* m_titleBar = nullptr;
    QFrame* m_line = nullptr;
    QWidget* m_itemContainer = nullptr;
    int m_mode = 0;
    // The mode before the toggle that the click in progress made.
    int m_modeBeforeClick = 0;
    bool m_editPending = false;
    bool m_settingFromCode = false;
};
