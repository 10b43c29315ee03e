/*
 * Builds and runs the filling page of a group's effects: a tab each for the colour, special and
 * snake fillings. Static tables describe the special pages; the build steps turn them into editors
 * and into bindings that tie an editor to one parameter of the group. Edits go through write() to
 * the effects of the selected group, and finished user edits are recorded as undo steps. The other
 * way, the update methods read the group into the editors with the refreshing flag up, which makes
 * write() ignore the signals this causes. The chosen mode of the colour and special tabs is kept
 * here and follows whichever fill the group has switched on.
 */
#include "app/Effects/ov_effectgroup_filling.h"

#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Effects/effectedittraits.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/plainsection.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooksection.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/ov_widget_applyon.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_gradient.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_randomcolor.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/sliderconnector.h"
#include "app/sequences/sequencemanager.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

using OV2::AnimableEffectParameter;
using OV2::AnyValue;
using OV2::Effect;
using OV2::EffectType;
using OV2::GroupEffectsBackend;

// Start of the learn names of this page's editors, as in "SelectedSeq / SelectedGroup / Filling /
// Special / Inside / Color". Stored controller bindings refer to these names, so a change here
// cuts them off from their editors.
const char* const OV_EffectGroup_Filling::learnBase = "SelectedSeq / SelectedGroup / Filling";

namespace {

using B = GroupEffectsBackend;
using Self = OV_EffectGroup_Filling;

// Pi / 180: the direction editors count whole degrees while the group holds radians, so 90 on the
// editor is written as about 1.5708.
constexpr float kDegreesToRadians = 0.017453294f;
// 180 / pi, the way back; the result is rounded because a float in radians rarely returns to an
// exact whole degree.
constexpr float kRadiansToDegrees = 57.295776f;

// The order in which a special-mode undo or redo switches the fills off;
// the looks of shader files follow.
constexpr int kSpecialSwitchOrder[10] = {6, 7, 8, 12, 13, 14, 15, 11, 10, 9};

// The special looks of shader files, in number order: their pages follow
// the ten built-in ones.
std::vector<int> specialLookEffects()
{
    // Collected anew at each call. The order of the rows is also the order of the looks' pages in
    // the stack, so setupUi() and the two conversions between page and effect below agree as long
    // as they take it from here.
    std::vector<int> out;
    for (const OV2::ShaderLookRow& row : OV2::shaderLookRows())
        if (row.spec.category == EffectType::Special)
            out.push_back(OV2::toInt(row.effect));
    return out;
}

// Must equal the size of specialPages(): setupUi() adds those pages first, and the first look's
// page therefore has this index.
constexpr int kBuiltInSpecialPages = 10;

// The special stack's page of a special fill; -1 for another number.
int specialPageOfEffect(int effect)
{
    // The built-in fills are numbered without gaps in page order: effect 6 is page 0 and effect 15
    // is page 9.
    if (effect >= 6 && effect <= 15)
        return effect - 6;
    const std::vector<int> looks = specialLookEffects();
    const auto found = std::find(looks.begin(), looks.end(), effect);
    // The looks are counted on from the built-in pages: the second look in row order is page 10 +
    // 1 = 11.
    return found == looks.end() ? -1 : kBuiltInSpecialPages + int(found - looks.begin());
}

// The special fill of a page of the special stack; -1 past the pages.
int specialEffectOfPage(int page)
{
    // The inverse of specialPageOfEffect(): page 3 gives effect 9.
    if (page >= 0 && page < kBuiltInSpecialPages)
        return 6 + page;
    const std::vector<int> looks = specialLookEffects();
    const int look = page - kBuiltInSpecialPages;
    // A page index below 0 makes the look index negative and one past the last look makes it too
    // large; both end as -1, which onSpecialPageChanged() checks for.
    return look >= 0 && look < int(looks.size()) ? looks[std::size_t(look)] : -1;
}

// Every special fill: the built-in ones, then the looks.
std::vector<int> specialEffects()
{
    // The order matters to updateSpecialTab(), which reads the pages in it: when several fills are
    // on, the last one read decides the mode shown.
    std::vector<int> out;
    for (int effect = 6; effect <= 15; ++effect)
        out.push_back(effect);
    for (int look : specialLookEffects())
        out.push_back(look);
    return out;
}

// Ties a colour filling to its page. The place in the array is the page's index in the colour
// stack and in m_colorPages.
struct ColorPageInfo
{
    Effect effect;
    const char* page;
};
// updateColorPage() relies on this order too: it reads index 0 as plain colour, 1 as the gradient
// and anything else as random colours.
const ColorPageInfo kColorPages[3] = {
    {Effect::PlainColorNormal, "plain"},
    {Effect::PlainColorGradient, "gradient"},
    {Effect::PlainColorRandom, "random"},
};

// The kinds of boxes that fold together; a box of no kind folds alone.
enum FoldKind { ColorTabBoxes, ColorBoxes, FillBoxes, FadeBoxes, PathBoxes, SpeedBoxes, WidthBoxes, SpacingBoxes,
                FoldKindCount };
// Lies outside the fold kinds on purpose. m_foldFlags is indexed by kind, so a box has to be
// tested against this value before its flag is looked up.
constexpr int kFoldsAlone = -1;
// The word of a special page's box name per kind; a box is titled by the
// row of the editor that opens it.
const char* const kBoxWord[FoldKindCount] = {"", "Color", "Fill", "Fade", "Path", "Speed", "Width", "Spacing"};

// The groups that keep like editors of the special pages in step.
enum Group { NoGroup, Colors, Fills, Phases, Fades, Widths, Spacings, Speeds, Directions, Centers };
// Where a learn name starts: under "Special / ", on the page's base, or
// under "Snake / ".
enum Prefix { UnderSpecial, OnBase, UnderSnake };

using Parameter = AnimableEffectParameter& (*)(B&);
using EditorMember = std::variant<OV_Widget_Color* Self::*, OV_Widget_SlidersMode* Self::*, OV_Widget_Phase* Self::*,
                                  OV_Widget_Center* Self::*, OV_Widget_FillDirection* Self::*>;

// What an editor's learn name adds to its page's: the learn word of the
// row it edits, from the set's table.
using LearnWord = QString (*)();

// Turns a member into a plain function without arguments, so the page table can hold its address.
// The word is looked up when the name is asked for, not when the table is built.
template<class Set, auto member>
QString word()
{
    return OV2::effectfields::learnName<Set>(member);
}
// The phase editor of an animable value, named under the value's control.
template<class Set, auto member>
QString phaseWord()
{
    return word<Set, member>() + QStringLiteral(" / PhaseOffset");
}

// The member's animable value as its row has the page show it.
template<class Set, auto member>
OV2::FloatSection section()
{
    // Aborts through FloatSection::of() when the row lacks a step, a label or a learn word, so a
    // bad row shows as soon as the page table is first built.
    return OV2::FloatSection::of<Set>(member);
}
// The member's colour or plain value as its row has the page show it.
template<class Set, auto member>
OV2::PlainSection plain()
{
    return OV2::PlainSection::of<Set>(member);
}

using FI = OV2::FillInsideEffectParameters;
using FC = OV2::FillCornerEffectParameters;
using FS = OV2::FillSwipeSoloEffectParameters;
using FT = OV2::FillStairsEffectParameters;
using FH = OV2::FillHypnoEffectParameters;
using FP = OV2::FillStripesEffectParameters;
using FD = OV2::FillDoubleStripesEffectParameters;
using FM = OV2::FillMosaicEffectParameters;

// One editor of a special page: the box it sits in, its learn word, its
// controls group and what it reads and writes.
struct SpecialEditor
{
    // Names the page's pointer member instead of the editor itself: the table is static and made
    // before any editor. buildSpecialPage() fills the member, and later code reaches the editor
    // through it.
    EditorMember member;
    // A FoldKind, used as an index into the page's boxes. Editors of one page with the same kind
    // share a box.
    int box;
    Prefix prefix;
    // Called anew for each walk over the learn names, with no page needed.
    LearnWord learn;
    // NoGroup keeps the editor independent, as for the second speed, width, spacing and direction
    // of the double stripes.
    Group group;
    // From here on a helper fills the accessors its kind of editor needs and leaves the others
    // null, so buildSpecialPage() may use only those that belong to the editor's type.
    Parameter parameter = nullptr;                   // colour, sliders
    void (B::*setColor)(const glm::vec4&) = nullptr; // colour
    void (B::*setFloat)(float) = nullptr;            // sliders, phase, direction
    void (B::*setBool)(bool) = nullptr;              // centre
    float (*readFloat)(B&) = nullptr;                // phase, direction
    bool (*readBool)(B&) = nullptr;                  // centre
    // Sliders: the parameter's row (the title of the box it opens, the
    // editor's default, LFO ends and range in steps of the row's step, the
    // parameter units per editor unit).
    OV2::FloatSection row;
    // Colour, centre, direction: the parameter's row (the title of the box
    // it opens; a direction's label and first angle).
    OV2::PlainSection plain;
};

SpecialEditor colour(OV_Widget_Color* Self::*m, Prefix prefix, LearnWord learn, Parameter p,
                     void (B::*set)(const glm::vec4&), const OV2::PlainSection& row)
{
    // The helpers set the kind-independent members first. The sliders' row stays empty for a
    // colour, so a box opened by it takes its title from the plain row.
    SpecialEditor e{m, ColorBoxes, prefix, learn, Colors};
    e.parameter = p;
    e.setColor = set;
    e.plain = row;
    return e;
}
SpecialEditor sliders(OV_Widget_SlidersMode* Self::*m, int box, Prefix prefix, LearnWord learn, Group group,
                      Parameter p, void (B::*set)(float), const OV2::FloatSection& row)
{
    SpecialEditor e{m, box, prefix, learn, group};
    e.parameter = p;
    e.setFloat = set;
    // Needed for more than the title: the row also creates the editor and gives the scale between
    // its numbers and the parameter's.
    e.row = row;
    return e;
}
SpecialEditor phase(OV_Widget_Phase* Self::*m, int box, Prefix prefix, LearnWord learn, void (B::*set)(float),
                    float (*read)(B&))
{
    // A phase has neither kind of row, so a box it opened would have no title. In the page table
    // it therefore stands after the sliders whose box it shares.
    SpecialEditor e{m, box, prefix, learn, Phases};
    e.setFloat = set;
    e.readFloat = read;
    return e;
}
SpecialEditor centre(OV_Widget_Center* Self::*m, LearnWord learn, void (B::*set)(bool), bool (*read)(B&),
                     const OV2::PlainSection& row)
{
    // Centres do not choose a box, prefix or group: they sit in the path box, are named under
    // "Special / " and follow each other.
    SpecialEditor e{m, PathBoxes, UnderSpecial, learn, Centers};
    e.setBool = set;
    e.readBool = read;
    e.plain = row;
    return e;
}
SpecialEditor direction(OV_Widget_FillDirection* Self::*m, Prefix prefix, LearnWord learn, Group group,
                        void (B::*set)(float), float (*read)(B&), const OV2::PlainSection& row)
{
    // The group is a parameter here because the double stripes have two directions, and one of
    // them has to stay out of the linked ones.
    SpecialEditor e{m, PathBoxes, prefix, learn, group};
    e.setFloat = set;
    e.readFloat = read;
    e.plain = row;
    return e;
}

// Describes one page of the special stack from its object name down to its editors, so that
// building, naming, linking and reading all work from the same list.
struct SpecialPage
{
    // The number of the effect; it also marks the page's bindings, by which updateSpecialPage()
    // finds what to read.
    int effect;
    // The stack page's object name, the word of its boxes' names and the
    // name its editors' learn names start with.
    const char* page;
    // Together with the kind's word it forms the box's object name, from which registerBox()
    // derives a slot name. A changed word therefore needs a slot to match.
    const char* boxWord;
    // Unlike the box word it may hold spaces: "Swipe Solo" here, "SwipeSolo" there.
    const char* learnName;
    // In display order; the first editor of a kind creates the box and gives it its title.
    std::vector<SpecialEditor> editors;
};

// The ten special fills, in page order; each page's boxes come in the order
// their first editor does.
const std::vector<SpecialPage>& specialPages()
{
    // Built once, on first use. The index of an entry is its effect minus 6, the same index as in
    // the stack and in m_specialPages. The accessors take the backend as an argument and return
    // references into it, so an entry serves any group. The outside fill uses the rows of the
    // inside set and the global swipe those of the solo swipe, because each shares the other's
    // table. The phases read the phase factor of the value they shift, except the mosaic's, which
    // reads the stored offset.
    static const std::vector<SpecialPage> pages = {
        {6, "inside", "Inside", "Inside", {
            colour(&Self::insideColor, UnderSpecial, &word<FI, &FI::color>, [](B& b) -> auto& { return b.fillInside().color; }, &B::setFillInsideColor, plain<FI, &FI::color>()),
            sliders(&Self::insideFill, FillBoxes, UnderSpecial, &word<FI, &FI::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillInside().fillPercentage; }, &B::setFillInsidePercentage, section<FI, &FI::fillPercentage>()),
            phase(&Self::insidePhase, FillBoxes, UnderSpecial, &phaseWord<FI, &FI::fillPercentage>, &B::setFillInsidePhaseFactor, [](B& b) { return b.fillInside().fillPercentage.interSetPhaseFactor(); }),
            sliders(&Self::insideFade, FadeBoxes, UnderSpecial, &word<FI, &FI::fade>, Fades, [](B& b) -> auto& { return b.fillInside().fade; }, &B::setFillInsideFade, section<FI, &FI::fade>()),
            centre(&Self::insideCenter, &word<FI, &FI::usesCustomCenter>, &B::setFillInsideUsesCustomCenter, [](B& b) { return b.fillInside().usesCustomCenter; }, plain<FI, &FI::usesCustomCenter>()),
        }},
        {7, "outside", "Outside", "Outside", {
            colour(&Self::outsideColor, OnBase, &word<FI, &FI::color>, [](B& b) -> auto& { return b.fillOutside().color; }, &B::setFillOutsideColor, plain<FI, &FI::color>()),
            sliders(&Self::outsideFill, FillBoxes, OnBase, &word<FI, &FI::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillOutside().fillPercentage; }, &B::setFillOutsidePercentage, section<FI, &FI::fillPercentage>()),
            phase(&Self::outsidePhase, FillBoxes, OnBase, &phaseWord<FI, &FI::fillPercentage>, &B::setFillOutsidePhaseFactor, [](B& b) { return b.fillOutside().fillPercentage.interSetPhaseFactor(); }),
            sliders(&Self::outsideFade, FadeBoxes, OnBase, &word<FI, &FI::fade>, Fades, [](B& b) -> auto& { return b.fillOutside().fade; }, &B::setFillOutsideFade, section<FI, &FI::fade>()),
            centre(&Self::outsideCenter, &word<FI, &FI::usesCustomCenter>, &B::setFillOutsideUsesCustomCenter, [](B& b) { return b.fillOutside().usesCustomCenter; }, plain<FI, &FI::usesCustomCenter>()),
        }},
        {8, "corner", "Corner", "Corner", {
            colour(&Self::cornerColor, UnderSpecial, &word<FC, &FC::color>, [](B& b) -> auto& { return b.fillCorner().color; }, &B::setFillCornerColor, plain<FC, &FC::color>()),
            sliders(&Self::cornerFill, FillBoxes, UnderSpecial, &word<FC, &FC::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillCorner().fillPercentage; }, &B::setFillCornerPercentage, section<FC, &FC::fillPercentage>()),
            phase(&Self::cornerPhase, FillBoxes, UnderSpecial, &phaseWord<FC, &FC::fillPercentage>, &B::setFillCornerPhaseFactor, [](B& b) { return b.fillCorner().fillPercentage.interSetPhaseFactor(); }),
        }},
        {9, "swipeSolo", "SwipeSolo", "Swipe Solo", {
            colour(&Self::swipeSoloColor, UnderSpecial, &word<FS, &FS::color>, [](B& b) -> auto& { return b.fillSwipeSolo().color; }, &B::setFillSwipeSoloColor, plain<FS, &FS::color>()),
            sliders(&Self::swipeSoloFill, FillBoxes, UnderSpecial, &word<FS, &FS::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillSwipeSolo().fillPercentage; }, &B::setFillSwipeSoloPercentage, section<FS, &FS::fillPercentage>()),
            phase(&Self::swipeSoloPhase, FillBoxes, UnderSpecial, &phaseWord<FS, &FS::fillPercentage>, &B::setFillSwipeSoloPhaseFactor, [](B& b) { return b.fillSwipeSolo().fillPercentage.interSetPhaseFactor(); }),
            sliders(&Self::swipeSoloFade, FadeBoxes, UnderSpecial, &word<FS, &FS::fade>, Fades, [](B& b) -> auto& { return b.fillSwipeSolo().fade; }, &B::setFillSwipeSoloFade, section<FS, &FS::fade>()),
            direction(&Self::swipeSoloDirection, UnderSpecial, &word<FS, &FS::angle>, Directions, &B::setFillSwipeSoloAngle, [](B& b) { return b.fillSwipeSolo().angle; }, plain<FS, &FS::angle>()),
        }},
        {10, "swipeGlobal", "SwipeGlobal", "Swipe Global", {
            colour(&Self::swipeGlobalColor, UnderSpecial, &word<FS, &FS::color>, [](B& b) -> auto& { return b.fillSwipeGlobal().color; }, &B::setFillSwipeGlobalColor, plain<FS, &FS::color>()),
            sliders(&Self::swipeGlobalFill, FillBoxes, UnderSpecial, &word<FS, &FS::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillSwipeGlobal().fillPercentage; }, &B::setFillSwipeGlobalPercentage, section<FS, &FS::fillPercentage>()),
            sliders(&Self::swipeGlobalFade, FadeBoxes, UnderSpecial, &word<FS, &FS::fade>, Fades, [](B& b) -> auto& { return b.fillSwipeGlobal().fade; }, &B::setFillSwipeGlobalFade, section<FS, &FS::fade>()),
            direction(&Self::swipeGlobalDirection, UnderSpecial, &word<FS, &FS::angle>, Directions, &B::setFillSwipeGlobalAngle, [](B& b) { return b.fillSwipeGlobal().angle; }, plain<FS, &FS::angle>()),
        }},
        {11, "stairs", "Stairs", "Stairs", {
            colour(&Self::stairsColor, UnderSpecial, &word<FT, &FT::color>, [](B& b) -> auto& { return b.fillStairs().color; }, &B::setFillStairsColor, plain<FT, &FT::color>()),
            sliders(&Self::stairsFill, FillBoxes, UnderSpecial, &word<FT, &FT::fillPercentage>, Fills, [](B& b) -> auto& { return b.fillStairs().fillPercentage; }, &B::setFillStairsPercentage, section<FT, &FT::fillPercentage>()),
            phase(&Self::stairsPhase, FillBoxes, UnderSpecial, &phaseWord<FT, &FT::fillPercentage>, &B::setFillStairsPhaseFactor, [](B& b) { return b.fillStairs().fillPercentage.interSetPhaseFactor(); }),
            sliders(&Self::stairsFade, FadeBoxes, UnderSpecial, &word<FT, &FT::fade>, Fades, [](B& b) -> auto& { return b.fillStairs().fade; }, &B::setFillStairsFade, section<FT, &FT::fade>()),
            direction(&Self::stairsDirection, UnderSpecial, &word<FT, &FT::angle>, Directions, &B::setFillStairsAngle, [](B& b) { return b.fillStairs().angle; }, plain<FT, &FT::angle>()),
        }},
        {12, "hypnotic", "Hypnotic", "Hypnotic", {
            colour(&Self::hypnoticColor, OnBase, &word<FH, &FH::color>, [](B& b) -> auto& { return b.fillHypno().color; }, &B::setFillHypnoColor, plain<FH, &FH::color>()),
            sliders(&Self::hypnoticSpeed, SpeedBoxes, OnBase, &word<FH, &FH::frequency>, Speeds, [](B& b) -> auto& { return b.fillHypno().frequency; }, &B::setFillHypnoFrequency, section<FH, &FH::frequency>()),
            phase(&Self::hypnoticPhase, SpeedBoxes, UnderSpecial, &word<FH, &FH::phaseOffset>, &B::setFillHypnoPhaseOffset, [](B& b) { return b.fillHypno().frequency.interSetPhaseFactor(); }),
            centre(&Self::hypnoticCenter, &word<FH, &FH::usesCustomCenter>, &B::setFillHypnoUsesCustomCenter, [](B& b) { return b.fillHypno().usesCustomCenter; }, plain<FH, &FH::usesCustomCenter>()),
        }},
        {13, "stripes", "Stripes", "Stripes", {
            colour(&Self::stripesColor, OnBase, &word<FP, &FP::color>, [](B& b) -> auto& { return b.fillStripes().color; }, &B::setFillStripesColor, plain<FP, &FP::color>()),
            sliders(&Self::stripesSpeed, SpeedBoxes, OnBase, &word<FP, &FP::speed>, Speeds, [](B& b) -> auto& { return b.fillStripes().speed; }, &B::setFillStripesSpeed, section<FP, &FP::speed>()),
            phase(&Self::stripesPhase, SpeedBoxes, UnderSpecial, &word<FP, &FP::phaseOffset>, &B::setFillStripesPhaseOffset, [](B& b) { return b.fillStripes().speed.interSetPhaseFactor(); }),
            sliders(&Self::stripesWidth, WidthBoxes, OnBase, &word<FP, &FP::width>, Widths, [](B& b) -> auto& { return b.fillStripes().width; }, &B::setFillStripesWidth, section<FP, &FP::width>()),
            sliders(&Self::stripesSpacing, SpacingBoxes, OnBase, &word<FP, &FP::spacing>, Spacings, [](B& b) -> auto& { return b.fillStripes().spacing; }, &B::setFillStripesSpacing, section<FP, &FP::spacing>()),
            direction(&Self::stripesDirection, UnderSpecial, &word<FP, &FP::angle>, Directions, &B::setFillStripesAngle, [](B& b) { return b.fillStripes().angle; }, plain<FP, &FP::angle>()),
        }},
        {14, "doubleStripes", "DoubleStripes", "Double Stripes", {
            colour(&Self::doubleStripesColor, UnderSpecial, &word<FD, &FD::color>, [](B& b) -> auto& { return b.fillDoubleStripes().color; }, &B::setFillDoubleStripesColor, plain<FD, &FD::color>()),
            sliders(&Self::doubleStripesSpeed1, SpeedBoxes, UnderSpecial, &word<FD, &FD::speed1>, Speeds, [](B& b) -> auto& { return b.fillDoubleStripes().speed1; }, &B::setFillDoubleStripesSpeed1, section<FD, &FD::speed1>()),
            sliders(&Self::doubleStripesSpeed2, SpeedBoxes, UnderSpecial, &word<FD, &FD::speed2>, NoGroup, [](B& b) -> auto& { return b.fillDoubleStripes().speed2; }, &B::setFillDoubleStripesSpeed2, section<FD, &FD::speed2>()),
            phase(&Self::doubleStripesPhase, SpeedBoxes, UnderSpecial, &word<FD, &FD::phaseOffset>, &B::setFillDoubleStripesPhaseOffset, [](B& b) { return b.fillDoubleStripes().speed1.interSetPhaseFactor(); }),
            sliders(&Self::doubleStripesWidth1, WidthBoxes, UnderSpecial, &word<FD, &FD::width1>, Widths, [](B& b) -> auto& { return b.fillDoubleStripes().width1; }, &B::setFillDoubleStripesWidth1, section<FD, &FD::width1>()),
            sliders(&Self::doubleStripesWidth2, WidthBoxes, UnderSpecial, &word<FD, &FD::width2>, NoGroup, [](B& b) -> auto& { return b.fillDoubleStripes().width2; }, &B::setFillDoubleStripesWidth2, section<FD, &FD::width2>()),
            sliders(&Self::doubleStripesSpacing1, SpacingBoxes, UnderSpecial, &word<FD, &FD::spacing1>, Spacings, [](B& b) -> auto& { return b.fillDoubleStripes().spacing1; }, &B::setFillDoubleStripesSpacing1, section<FD, &FD::spacing1>()),
            sliders(&Self::doubleStripesSpacing2, SpacingBoxes, UnderSpecial, &word<FD, &FD::spacing2>, NoGroup, [](B& b) -> auto& { return b.fillDoubleStripes().spacing2; }, &B::setFillDoubleStripesSpacing2, section<FD, &FD::spacing2>()),
            // Stored bindings name the two directions under "Snake / ".
            direction(&Self::doubleStripesDirection1, UnderSnake, &word<FD, &FD::angle1>, Directions, &B::setFillDoubleStripesAngle1, [](B& b) { return b.fillDoubleStripes().angle1; }, plain<FD, &FD::angle1>()),
            direction(&Self::doubleStripesDirection2, UnderSnake, &word<FD, &FD::angle2>, NoGroup, &B::setFillDoubleStripesAngle2, [](B& b) { return b.fillDoubleStripes().angle2; }, plain<FD, &FD::angle2>()),
        }},
        {15, "mosaic", "Mosaic", "Mosaic", {
            colour(&Self::mosaicColor, UnderSpecial, &word<FM, &FM::color>, [](B& b) -> auto& { return b.fillMosaic().color; }, &B::setFillMosaicColor, plain<FM, &FM::color>()),
            sliders(&Self::mosaicSpeed, SpeedBoxes, UnderSpecial, &word<FM, &FM::frequency>, Speeds, [](B& b) -> auto& { return b.fillMosaic().frequency; }, &B::setFillMosaicFrequency, section<FM, &FM::frequency>()),
            phase(&Self::mosaicPhase, SpeedBoxes, UnderSpecial, &word<FM, &FM::phaseOffset>, &B::setFillMosaicPhaseOffset, [](B& b) { return b.fillMosaic().phaseOffset; }),
            centre(&Self::mosaicCenter, &word<FM, &FM::usesCustomCenter>, &B::setFillMosaicUsesCustomCenter, [](B& b) { return b.fillMosaic().usesCustomCenter; }, plain<FM, &FM::usesCustomCenter>()),
        }},
    };
    return pages;
}

// Restores the flag however the read ends.
class RefreshingGuard
{
public:
    // The old value is kept and not taken to be false, because reads nest: runRefresh() raises the
    // flag and updateColorTab() raises it again inside.
    explicit RefreshingGuard(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    // Puts back what was there before: an inner guard leaves the flag up for the outer read, and
    // the outermost one lowers it.
    ~RefreshingGuard() { m_flag = m_saved; }
    // A copy would put the saved value back a second time, when the flag may have a newer one.
    RefreshingGuard(const RefreshingGuard&) = delete;
    RefreshingGuard& operator=(const RefreshingGuard&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

// The common way to the group being edited. The function runs at once or not at all; what it
// captured by reference is left as it was in the second case, so callers start their results with
// a fitting default.
bool onSelectedGroup(const std::function<void(OV_GroupContent&)>& function)
{
    if (!OV2::SequenceManager::exists())
        return false;
    return OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(function);
}

float floatOf(const AnyValue& value)
{
    // The value must hold a float; it is used for the slider parameters, never for the colours,
    // which hold a vector.
    return OV2::anyCast<float>(value);
}

QIcon tabIcon(int tab, bool on)
{
    // In tab order, so the tab must be 0 to 2. Tab 1 switched on gives
    // ":/icones/effects/special_32x32_on.png".
    static const char* const names[3] = {"color", "special", "snake"};
    return QIcon(QStringLiteral(":/icones/effects/%1_32x32_%2.png")
                     .arg(QLatin1String(names[tab]), on ? QStringLiteral("on") : QStringLiteral("off")));
}

int roundToInt(float v)
{
    // To the nearest, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. A plain cast would
    // turn 28.999 into 28 when a stored share is shown as percent.
    return int(std::lround(v));
}

glm::vec4 vecOf(const QColor& c)
{
    // Channels go from Qt's 0..1 reals to floats in the order red, green, blue, alpha.
    return glm::vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

// Channels 0..1 to 0..255, to the nearest.
QColor colorOf(const glm::vec4& c)
{
    // Clamped after rounding, since QColor takes channels of 0 to 255 alone: 0.5 gives 127.5 and
    // so 128, while 1.2 gives 306 and is held at 255.
    auto channel = [](float v) { return std::clamp(roundToInt(v * 255.0f), 0, 255); };
    return QColor(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

} // namespace

namespace OV2 {

// Leaves the target as the one special fill that is on and calls done afterwards. The switches may
// finish later than this call, so what follows them is chained through callbacks. It is used by
// the undo and redo steps of the special mode.
void switchSpecialFillTo(const SpecialFillSwitcher& switcher, int target, const std::function<void()>& done)
{
    // With the category off no fill may come on: the step then changes nothing in the group, but
    // still has to report its end so that the caller can show the recorded mode.
    if (!switcher.categoryActive()) {
        done();
        return;
    }
    // Copied out of the switcher, which is a local of the caller and may be gone when a late
    // callback runs.
    auto toggle = switcher.toggle;
    // The built-in fills in their fixed order, then the looks, so that a look that is on is
    // switched off as well.
    std::vector<int> order(std::begin(kSpecialSwitchOrder), std::end(kSpecialSwitchOrder));
    for (int look : specialLookEffects())
        order.push_back(look);
    // Waits for as many calls as there are fills before the target is switched on. With two looks
    // that is 12: eleven from finished switches and one from the target's own turn in the loop.
    std::function<void()> all = metaCallback(int(order.size()), [toggle, target, done] { toggle(target, true, done); });
    for (int effect : order) {
        // The target is not switched in its turn but still counted; without this call the count
        // would stay one short and the target would never come on.
        if (effect == target)
            all();
        else
            toggle(effect, false, all);
    }
}

} // namespace OV2

// ---- bindings: one editor, one parameter -----------------------------------

struct OV_EffectGroup_Filling::SliderBinding
{
    // A child widget of the page, not owned by the binding.
    OV_Widget_SlidersMode* editor;
    // The fill whose page holds the editor; updateSpecialPage() compares it to pick what to read.
    int effect;
    // Looks the parameter up in the backend it is given, so a binding stays valid when another
    // group is selected.
    std::function<AnimableEffectParameter&(GroupEffectsBackend&)> parameter;
    // Takes parameter units. It is used for the still value; the animation's bounds and timing are
    // written to the parameter itself.
    void (GroupEffectsBackend::*setValue)(float);
    // Parameter units per editor unit.
    float scale;
};

struct OV_EffectGroup_Filling::PhaseBinding
{
    OV_Widget_Phase* editor;
    int effect;
    // Takes the share, not the percent shown: the wiring multiplies by 0.01 before calling it.
    void (GroupEffectsBackend::*set)(float);
    // Kept apart from the setter because the pages read their phase from different places, a
    // value's phase factor or a stored offset.
    std::function<float(GroupEffectsBackend&)> read;
};

struct OV_EffectGroup_Filling::ColorBinding
{
    OV_Widget_Color* editor;
    // 3 for the plain colour of the Color tab, otherwise the number of a special fill.
    int effect;
    std::function<AnimableEffectParameter&(GroupEffectsBackend&)> parameter;
    // Sets the still colour; the two ends of an animated one go to the parameter directly.
    void (GroupEffectsBackend::*set)(const glm::vec4&);
};

struct OV_EffectGroup_Filling::CenterBinding
{
    OV_Widget_Center* editor;
    int effect;
    // True for the custom centre.
    void (GroupEffectsBackend::*set)(bool);
    std::function<bool(GroupEffectsBackend&)> read;
};

// Whole degrees on the editor's first angle, radians in the group.
struct OV_EffectGroup_Filling::DirectionBinding
{
    // Shows two angles, of which the first is bound here.
    OV_Widget_FillDirection* editor;
    int effect;
    void (GroupEffectsBackend::*set)(float);
    // Returns radians, turned into whole degrees by readDirection().
    float (*read)(GroupEffectsBackend&);
};

// ---- construction ------------------------------------------------------------

OV_EffectGroup_Filling::OV_EffectGroup_Filling(QWidget* parent, OV2::BuildSteps* later)
    : QWidget(parent), m_foldFlags(FoldKindCount, false)
{
    // Stays empty when the caller passes a list of its own to run later.
    OV2::BuildSteps own;
    OV2::BuildSteps& steps = later ? *later : own;
    // The steps run in the order they are added, and each needs the ones before: this one makes
    // the stacks and columns that the pages are put into.
    steps.push_back([this] { setupUi(); });
    // Has to come before the special pages: the plain colour's binding must be the first in
    // m_colors, where updateColorPage() looks for it.
    steps.push_back([this] { buildColorPages(); });
    // One step for each special page: they are the most of the page.
    for (std::size_t page = 0; page < specialPages().size(); ++page)
        steps.push_back([this, page] { buildSpecialPage(page); });
    steps.push_back([this] { buildSnakeTab(); });
    // Comes after the pages, because it goes through the bindings they have filled and takes the
    // addresses of their editors.
    steps.push_back([this] { wireEditors(); });
    // Needs the editors as well: they join their groups by pointer.
    steps.push_back([this] { setupControls(); });
    // The last step. The tab and page signals are connected once everything stands, so that
    // choosing the first pages during the build reads nothing from a group.
    steps.push_back([this] {
        setLearnableNames(QString::fromLatin1(learnBase));
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { onTabChanged(index); });
        connect(m_colorStack, &QStackedWidget::currentChanged, this,
                [this](int index) { onColorPageChanged(index); });
        connect(m_specialStack, &QStackedWidget::currentChanged, this,
                [this](int index) { onSpecialPageChanged(index); });
        hide();
    });
    // Without a list the page is complete when the constructor returns. With one it is an empty
    // widget until the caller has run the steps, and as they hold this page's address, it has to
    // live until then.
    if (!later)
        OV2::runBuildSteps(own);
}

OV_EffectGroup_Filling::~OV_EffectGroup_Filling()
{
    // The groups hold plain pointers to the editors: they go first.
    specialDirections.reset();
    // The editors are child widgets, deleted by the QWidget destructor after this body has run, so
    // by then no group can still reach them.
    specialSpeeds.reset();
    specialSpacings.reset();
    specialWidths.reset();
    specialCenters.reset();
    specialFades.reset();
    specialFills.reset();
    specialPhases.reset();
    specialColors.reset();
}

namespace {

// Fills a tab with a scroll area and hands back two things: the area as the result and, through
// contentLayout, the column the caller adds its widgets to.
QScrollArea* makeScrollArea(QWidget* tab, const char* area, const char* contents, const char* content,
                            QVBoxLayout*& contentLayout)
{
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QLatin1String(area));
    // The contents are 264 wide, which leaves 9 of the 273 beside them for the vertical bar.
    scroll->setFixedWidth(273);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Shown even for short contents, so that folding boxes open and shut does not change the width
    // left for them.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the inner widget grow to the height of the view; the stretch below then has room to
    // fill.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QFrame, QWidget { border: none; background: #343434; }"));
    // The page's dozens of value and colour editors are styled by this sheet.
    OV2::hostAnimableEditors(scroll);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QLatin1String(contents));
    inner->setFixedWidth(264);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    // The column proper sits one level deeper than the scrolled widget, so that it can keep its
    // own height while the scrolled widget fills the view.
    auto* widget = new QWidget(inner);
    widget->setObjectName(QLatin1String(content));
    widget->setFixedWidth(264);
    contentLayout = new QVBoxLayout(widget);
    contentLayout->setContentsMargins(0, 0, 0, 9);
    contentLayout->setSpacing(5);
    contentLayout->setAlignment(Qt::AlignTop);
    innerLayout->addWidget(widget);
    // Takes up the spare height and keeps the column at the top.
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    tabLayout->addWidget(scroll);
    return scroll;
}

// Adds an empty page at the end of the stack, so the order of the calls gives the page indexes.
// The caller gets the layout; its parentWidget() is the page itself, which the box builders use as
// parent.
QVBoxLayout* addPage(QStackedWidget* stack, const char* name, const QString& layoutName)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(layoutName);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignTop);
    stack->addWidget(page);
    return layout;
}

QString capitalised(const char* name)
{
    QString s = QString::fromLatin1(name);
    // The name must not be empty. "inside" becomes "Inside", as in the layout name
    // "layout_specialInside".
    s[0] = s[0].toUpper();
    return s;
}

// A plain holder with a named column, for an editor that is its own box.
QVBoxLayout* addHolder(QVBoxLayout* page, const char* objectName, const char* layoutName)
{
    // Such a holder is not entered in m_boxes, so it neither folds nor needs a fold slot.
    auto* holder = new QWidget(page->parentWidget());
    holder->setObjectName(QLatin1String(objectName));
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QLatin1String(layoutName));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    page->addWidget(holder);
    return column;
}

} // namespace

// Lays out the frame, the three tabs, both selectors and the stacks with their pages. The pages
// for built-in fills stay empty columns here and are filled by later steps; those of the looks are
// finished at once.
void OV_EffectGroup_Filling::setupUi()
{
    setObjectName(QStringLiteral("OV_EffectGroup_Filling"));
    setWindowTitle(QStringLiteral("Form"));
    // The same width as the frame inside, which leaves 5 around the scroll areas of 273.
    setFixedWidth(278);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QWidget { background: #343434; color: #c4c4c4; }"
                                 "QScrollBar { border: none; width: 6px; background: transparent; }"
                                 "QScrollBar::handle { background: #444444; border-radius: 3px; margin: 0; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(278);
    frame->setStyleSheet(QStringLiteral("QFrame#frame { border: 2px solid #232323; }"));
    verticalLayout->addWidget(frame, 0, Qt::AlignHCenter);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QFrame(frame);
    content->setObjectName(QStringLiteral("frame_content"));
    content->setStyleSheet(QStringLiteral("background: #2d2d2d; border: none; margin: 0; padding: 0;"));
    frameLayout->addWidget(content, 0, Qt::AlignHCenter);
    frameLayout->setAlignment(Qt::AlignTop);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("tabWidget_filling"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->setIconSize(QSize(20, 16));
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; padding: 0; }"
                                         "QTabWidget::tab-bar { alignment: center; }"
                                         "QTabBar::tab { background: #282828; color: #a2a2a2; border: none; "
                                         "padding: 4px 8px; }"
                                         "QTabBar::tab:selected { color: white; font-weight: bold; "
                                         "background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #343434, "
                                         "stop:1 #3d3d3d); border-bottom: 1px solid #343434; }"));
    contentLayout->addWidget(m_tabs);

    // Used as object names as they are and, translated, as the tabs' texts.
    const char* const tabNames[3] = {"Color", "Special", "Snake"};
    QVBoxLayout* columns[3] = {};
    // The object names of a tab's scroll area, scrolled widget and column, in the order
    // makeScrollArea() takes them. The rows follow the tab names above.
    const char* const areas[3][3] = {
        {"scrollArea_color", "scrollAreaWidgetContents_color", "widget_colorContent"},
        {"scrollArea_line", "scrollAreaWidgetContents_special", "widget_specialContent"},
        {"scrollArea_snake", "scrollAreaWidgetContents_snake", "widget_snakeContent"},
    };
    for (int t = 0; t < 3; ++t) {
        auto* tab = new QWidget(m_tabs);
        tab->setObjectName(QLatin1String(tabNames[t]));
        makeScrollArea(tab, areas[t][0], areas[t][1], areas[t][2], columns[t]);
        // Starts unlit; setTabIcon() lights it when a group with the category on is read or the
        // category is switched.
        m_tabs->addTab(tab, tabIcon(t, false), tr(tabNames[t]));
    }
    m_snakeColumn = columns[2];
    m_snakeColumn->setObjectName(QStringLiteral("layout_snake"));
    // Replaces the top margin of 0 set by makeScrollArea(), as this tab has no selector and stack
    // above its boxes.
    m_snakeColumn->setContentsMargins(0, 11, 0, 9);

    // Color tab: the mode selector above its three pages.
    m_colorSelector = new OV_Widget_FillingModes(columns[0]->parentWidget());
    m_colorSelector->setObjectName(QStringLiteral("widget_colorMode"));
    columns[0]->addWidget(m_colorSelector);
    m_colorStack = new QStackedWidget(columns[0]->parentWidget());
    m_colorStack->setObjectName(QStringLiteral("stackedWidget_color"));
    // Fills m_colorPages in the order of kColorPages, so one index serves the table, the layouts
    // and the stack.
    for (const ColorPageInfo& info : kColorPages)
        m_colorPages.push_back(
            addPage(m_colorStack, info.page, QStringLiteral("layout_color") + capitalised(info.page)));
    columns[0]->addWidget(m_colorStack);

    // Special tab.
    m_specialSelector = new OV_Widget_FillSpecial(columns[1]->parentWidget());
    m_specialSelector->setObjectName(QStringLiteral("widget_specialMode"));
    columns[1]->addWidget(m_specialSelector);
    m_specialStack = new QStackedWidget(columns[1]->parentWidget());
    m_specialStack->setObjectName(QStringLiteral("stackedWidget_special"));
    // The built-in pages come before the looks; the conversions between page and effect count on
    // it.
    for (const SpecialPage& info : specialPages())
        m_specialPages.push_back(
            addPage(m_specialStack, info.page, QStringLiteral("layout_special") + capitalised(info.page)));
    // One page per look, in the order specialLookEffects() gives. All of them have the same object
    // name, so a look's section is found by shaderLookSection() and not by name.
    for (int look : specialLookEffects()) {
        QVBoxLayout* page = addPage(m_specialStack, "shaderLook", QStringLiteral("layout_specialShaderLook"));
        auto* section = new OV2::ShaderLookSection(*OV2::shaderLookRow(look), page->parentWidget());
        page->addWidget(section);
        // Kept for wiring, naming and reading the looks later; the widget itself belongs to its
        // page.
        m_lookSections.push_back(section);
    }
    columns[1]->addWidget(m_specialStack);

    // Snake tab: what the snake drives, then its three boxes.
    m_snakeApplyOn = new OV_Widget_ApplyOn(m_snakeColumn->parentWidget());
    m_snakeApplyOn->setObjectName(QStringLiteral("widget_snakeApplyWidget"));
    m_snakeColumn->addWidget(m_snakeApplyOn);

    // Nothing is read from a group here: the stacks' signals are not connected yet.
    m_tabs->setCurrentIndex(0);
    m_colorStack->setCurrentIndex(0);
    m_specialStack->setCurrentIndex(0);
}

OV_Widget_SimpleWidget* OV_EffectGroup_Filling::addBox(QVBoxLayout* page, const QString& objectName,
                                                       const QString& title, int kind)
{
    auto* box = new OV_Widget_SimpleWidget(page->parentWidget());
    // Has to be set before registerBox(), which makes the slot's name out of it.
    box->setObjectName(objectName);
    // The title comes from a table row as untranslated text and is looked up in the translations
    // here.
    box->setTitle(tr(title.toLatin1().constData()));
    page->addWidget(box);
    registerBox(box, kind);
    return box;
}

// The box's fold signal goes to the slot named after the box.
void OV_EffectGroup_Filling::registerBox(OV_FoldableSection* box, int kind)
{
    // Entered as not busy. The order of the boxes does not matter for folding, since the kind
    // alone decides which of them go together.
    m_boxes.push_back({box, kind, false});
    // Builds what the SLOT() macro would: a "1" and the signature.
    // "widget_specialInsideFillCategory" gives
    // "1onwidget_specialInsideFillCategoryValueChanged(bool)". The name has to begin with
    // "widget_", as its length is cut off unseen.
    const QByteArray slot =
        "1onwidget_" + box->objectName().mid(int(qstrlen("widget_"))).toLatin1() + "ValueChanged(bool)";
    // Resolved by name at run time, so the compiler does not notice a missing slot. A new box, or
    // a renamed one, needs a slot of the matching name in the class.
    const bool connected = connect(box, SIGNAL(foldOrUnfold(bool)), this, slot.constData());
    ov_verify(connected, OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "fold slot missing"));
}

std::vector<OV_FoldableSection*> OV_EffectGroup_Filling::foldableBoxes() const
{
    // The boxes in the order they were built, without the plain holders of the gradient and the
    // random colour list.
    std::vector<OV_FoldableSection*> boxes;
    for (const FoldBox& b : m_boxes)
        boxes.push_back(b.box);
    return boxes;
}

void OV_EffectGroup_Filling::wireEditors()
{
    // Taken before any wiring, because the wiring looks in this list for a named slot of the
    // signal at hand, and after the pages are built, because the rows hold the editors' addresses.
    m_editorSlots = editorSlots();

    // The wiring methods copy what their handlers need out of the binding, so the handlers do not
    // depend on the place of the binding in its vector.
    for (const ColorBinding& binding : m_colors)
        wireColor(binding);
    for (const SliderBinding& binding : m_sliders)
        wireSlider(binding);
    for (const PhaseBinding& binding : m_phases)
        wirePhase(binding);
    for (const CenterBinding& binding : m_centers)
        wireCenter(binding);
    for (const DirectionBinding& binding : m_directions)
        wireDirection(binding);
    wireGradient();
    wireRandom();
    wireSnake();
    wireShaderLooks();
}

void OV_EffectGroup_Filling::wireShaderLooks()
{
    // The sections write through this page's write() and get the address of its refreshing flag,
    // so they too keep silent while the group is being read.
    for (OV2::ShaderLookSection* section : m_lookSections)
        section->wire([this](const std::function<void(GroupEffectsBackend&)>& fn) { write(fn); }, &refreshing);
}

OV2::ShaderLookSection* OV_EffectGroup_Filling::shaderLookSection(Effect look) const
{
    // The sections are few and the search happens when a page is read, so a plain walk does.
    for (OV2::ShaderLookSection* section : m_lookSections)
        if (section->row().effect == look)
            return section;
    // Null for the built-in fills; updateSpecialPage() calls this for every fill and skips the
    // section then.
    return nullptr;
}

// Connects the two mode selectors and links the like editors of the special pages. The groups are
// filled from the page table, so an editor takes part through its entry there.
void OV_EffectGroup_Filling::setupControls()
{
    // A user's click: the selector already shows the chosen mode.
    route(m_specialSelector, &OV_Widget_FillSpecial::fillSpecialModeEdited, &Self::onSpecialModeChanged,
          std::function<void()>([this] { onSpecialModeChosen(toInt(m_specialSelector->fillSpecialMode())); }));
    route(m_colorSelector, &OV_Widget_FillingModes::colorModeEdited, &Self::onColorModeChanged,
          std::function<void()>([this] { onColorModeChosen(m_colorSelector->fillingMode()); }));

    // Like editors of the special pages, in the order their pages come.
    specialColors = std::make_unique<OV2::ControlsGroup<OV_Widget_Color>>();
    specialFills = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    specialPhases = std::make_unique<OV2::ControlsGroup<OV_Widget_Phase>>();
    specialFades = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    specialWidths = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    specialSpacings = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    specialSpeeds = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    specialDirections = std::make_unique<OV2::ControlsGroup<OV_Widget_FillDirection>>();
    specialCenters = std::make_unique<OV2::ControlsGroup<OV_Widget_Center>>();
    // Indexed by the Group of an entry: Fills is 2, Fades 4, Widths 5, Spacings 6 and Speeds 7.
    // The places of the groups that hold no sliders are null, so a sliders entry must never name
    // one of them, and a new group of sliders needs its place here.
    OV2::ControlsGroup<OV_Widget_SlidersMode>* sliderGroups[] = {
        nullptr, nullptr, specialFills.get(), nullptr, specialFades.get(), specialWidths.get(),
        specialSpacings.get(), specialSpeeds.get()};
    for (const SpecialPage& page : specialPages())
        for (const SpecialEditor& e : page.editors) {
            // The second editor of a pair stays out. In the group with the first one, the two
            // stripe speeds of a page would be kept equal.
            if (e.group == NoGroup)
                continue;
            std::visit(
                [&](auto member) {
                    // Set by buildSpecialPage(), so the pages must exist by now.
                    auto* editor = this->*member;
                    using W = std::remove_pointer_t<decltype(editor)>;
                    // The type of the editor picks its group; the entry's group matters for
                    // sliders alone, which are split over five. Directions are the remaining type
                    // and fall to the last branch.
                    if constexpr (std::is_same_v<W, OV_Widget_Color>)
                        specialColors->addMember(editor);
                    else if constexpr (std::is_same_v<W, OV_Widget_SlidersMode>)
                        sliderGroups[e.group]->addMember(editor);
                    else if constexpr (std::is_same_v<W, OV_Widget_Phase>)
                        specialPhases->addMember(editor);
                    else if constexpr (std::is_same_v<W, OV_Widget_Center>)
                        specialCenters->addMember(editor);
                    else
                        specialDirections->addMember(editor);
                },
                e.member);
        }
}

void OV_EffectGroup_Filling::buildColorPages()
{
    // Made with the page as parent because its box does not exist yet; it moves into the box
    // below.
    plainColor = new OV_Widget_Color(this);
    OV_Widget_SimpleWidget* plainBox =
        addBox(m_colorPages[0], QStringLiteral("widget_colorPlainColorCategory"), QStringLiteral("Color"),
               ColorTabBoxes);
    plainColor->setParent(plainBox);
    plainBox->settingsFrame()->layout()->addWidget(plainColor);
    // The first entry of m_colors, and it has to stay there: updateColorPage() reads the plain
    // colour with front(). The 3 is this filling's effect number, which no special page has.
    m_colors.push_back({plainColor, 3, [](B& b) -> AnimableEffectParameter& { return b.plainColorNormal().color; },
                        &B::setPlainColor});

    gradientEditor = new OV_Widget_Gradient(this);
    gradientEditor->setActive(true);
    // The gradient editor is its own box, so it gets a plain holder and does not fold with the
    // others.
    addHolder(m_colorPages[1], "widget_colorGradient", "layout_gradient")->addWidget(gradientEditor);

    randomColors = new OV_Widget_RandomColor(this);
    addHolder(m_colorPages[2], "widget_colorRandomColorsCategory", "layout_randomColors")->addWidget(randomColors);
    randomShuffleBox = new OV_Widget_SimpleWidget_Toggle(m_colorPages[2]->parentWidget());
    randomShuffleBox->setObjectName(QStringLiteral("widget_colorRandomShuffleCategory"));
    m_colorPages[2]->addWidget(randomShuffleBox);
    // Shares its kind with the plain colour's box, so the two open and shut together although they
    // sit on different pages.
    registerBox(randomShuffleBox, ColorTabBoxes);
    // The box returns its new editor as a base type; the page keeps the real one for its own
    // setters.
    randomShuffleSpeed = qobject_cast<OV_Widget_Phase*>(randomShuffleBox->addPhase());
    randomShuffleSpeed->setLabel(tr("Speed"));
    randomShuffleSpeed->setPercentRange();
    // In tenths of hertz, so 20 is a shuffle at 2 Hz.
    randomShuffleSpeed->setValue(20);
    // Speed and tempo take turns in the same box; the tempo editor is the one shown at first.
    randomShuffleSpeed->hide();
    randomSpeedTempo = qobject_cast<OV_widget_speedtempo*>(randomShuffleBox->addSpeedTempo());
    randomTransition = qobject_cast<OV_Widget_textToggle*>(
        randomShuffleBox->addTextToggle(tr("Transitions"), tr("Smooth"), tr("None")));
    // The same call with true is made by updateRandomPage() for a fade below 0.5, so the page
    // starts on the abrupt transition.
    randomTransition->setCheckedInverted(true);
}

// Fills one special page from its table entry: for each editor it finds or makes the box, creates
// the editor in it, records the binding and stores the editor in the page's member.
void OV_EffectGroup_Filling::buildSpecialPage(std::size_t p)
{
    const SpecialPage& page = specialPages()[p];
    QVBoxLayout* column = m_specialPages[p];
    // The boxes made so far on this page, by kind; null where none of the page's editors has asked
    // for one yet.
    OV_Widget_SimpleWidget* boxes[FoldKindCount] = {};
    for (const SpecialEditor& e : page.editors) {
        // A reference into the array, so that the box created below is found again by the next
        // editor of the same kind.
        OV_Widget_SimpleWidget*& box = boxes[e.box];
        // The first editor of a kind names and titles the box: its sliders row if it has one, else
        // its plain row. For the inside fill's percentage the name is
        // "widget_specialInsideFillCategory".
        if (!box)
            box = addBox(column,
                         QStringLiteral("widget_special%1%2Category")
                             .arg(QLatin1String(page.boxWord), QLatin1String(kBoxWord[e.box])),
                         e.row.start ? e.row.title() : e.plain.label ? e.plain.title() : QString(), e.box);
        const int effect = page.effect;
        // The table holds members of five editor types; the visit makes one version of the body
        // for each, and the type decides how the editor is made and which list its binding joins.
        std::visit(
            [&](auto member) {
                using W = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                // Set in every branch below, then stored in the member.
                W* editor = nullptr;
                if constexpr (std::is_same_v<W, OV_Widget_Color>) {
                    editor = new W(box);
                    box->settingsFrame()->layout()->addWidget(editor);
                    m_colors.push_back({editor, effect, e.parameter, e.setColor});
                } else if constexpr (std::is_same_v<W, OV_Widget_SlidersMode>) {
                    editor = e.row.addEditor(box);
                    // The row's step becomes the binding's scale: at 0.01 an editor value of 50 is
                    // written as 0.5.
                    m_sliders.push_back({editor, effect, e.parameter, e.setFloat, e.row.step()});
                } else if constexpr (std::is_same_v<W, OV_Widget_Phase>) {
                    editor = qobject_cast<W*>(box->addPhase());
                    m_phases.push_back({editor, effect, e.setFloat, e.readFloat});
                } else if constexpr (std::is_same_v<W, OV_Widget_Center>) {
                    editor = qobject_cast<W*>(box->addCenter());
                    m_centers.push_back({editor, effect, e.setBool, e.readBool});
                } else {
                    // The last type left is the direction; its label and first angle come from the
                    // plain row.
                    editor = e.plain.addFillDirection(box);
                    m_directions.push_back({editor, effect, e.setFloat, e.readFloat});
                }
                // From here on setupControls(), editorSlots() and the learn names can reach the
                // editor.
                this->*member = editor;
            },
            e.member);
    }
}

void OV_EffectGroup_Filling::buildSnakeTab()
{
    using S = OV2::SnakeEffectParameters;
    // The snake's boxes are titled by rows of its parameter table, as on the special pages, but
    // each of them folds alone.
    OV_Widget_SimpleWidget* box = addBox(m_snakeColumn, QStringLiteral("widget_snakePathCategory"),
                                         plain<S, &S::direction>().title(), kFoldsAlone);
    snakeDrawPath = qobject_cast<OV_Widget_drawSnake*>(box->addDrawSnake());
    snakeDirection = qobject_cast<OV_Widget_SensRotation*>(box->addSensRotation());
    box = addBox(m_snakeColumn, QStringLiteral("widget_snakeSizeCategory"), plain<S, &S::sustain>().title(),
                 kFoldsAlone);
    snakeSustain = plain<S, &S::sustain>().addPhase(box);
    snakeRelease = plain<S, &S::releaseMs>().addPhase(box);
    m_snakeTempoBox = new OV_Widget_SimpleWidget_Toggle(m_snakeColumn->parentWidget());
    m_snakeTempoBox->setObjectName(QStringLiteral("widget_snakeTempoSpeedCategory"));
    m_snakeColumn->addWidget(m_snakeTempoBox);
    // Entered by hand instead of through addBox(), because it is a box with a speed or tempo
    // switch and not a simple one.
    registerBox(m_snakeTempoBox, kFoldsAlone);
    snakeSpeedTempo = qobject_cast<OV_widget_speedtempo*>(m_snakeTempoBox->addSpeedTempo());
    snakeSpeed = plain<S, &S::frequency>().addPhase(m_snakeTempoBox);
    // Starts on the tempo editor; the speed editor takes its place when the box is switched.
    snakeSpeed->hide();
}

// The one walk over the names of the page's editors. commandNames() and setLearnableNames() both
// use it, so the names offered for binding and those given to the editors cannot drift apart. It
// hands out members instead of editors, which lets commandNames() work without a page.
template<class Visit, class Looks>
void OV_EffectGroup_Filling::forEachEditorName(const QString& base, Visit&& visit, Looks&& looks)
{
    // Without a base the names start right at "Special / " or "Color / ", with no separator in
    // front.
    const QString b = base.isEmpty() ? QString() : base + QStringLiteral(" / ");
    // In the order of the Prefix values, which index it.
    const QString prefixes[3] = {b + QStringLiteral("Special / "), b, b + QStringLiteral("Snake / ")};
    const QStringList none;
    // Stored bindings refer to these names, those off the pattern included.
    visit(b + QStringLiteral("Color / Plain / Color"), &Self::plainColor, none);
    visit(b + QStringLiteral("Color / Random / Transition"), &Self::randomTransition,
          QStringList{tr("Smooth"), tr("None")});
    for (const SpecialPage& page : specialPages())
        for (const SpecialEditor& e : page.editors) {
            // The learn word brings its own " / ". With the inside fill's colour this gives base +
            // "Special / Inside / Color"; the corner colour has an empty word and is named just
            // base + "Special / Corner".
            const QString full = prefixes[e.prefix] + QLatin1String(page.learnName) + e.learn();
            std::visit([&](auto member) { visit(full, member, none); }, e.member);
        }
    // The looks are named by their sections, so they are left to a second callback that gets the
    // prefix alone.
    looks(prefixes[UnderSpecial]);
    // The snake tab's editors are named under "Snake" by their rows' words.
    using S = OV2::SnakeEffectParameters;
    const QString snake = b + QStringLiteral("Snake");
    // Takes the bare "Snake" as its name; the editors after it add the word of their row.
    visit(snake, &Self::m_snakeApplyOn, none);
    visit(snake + plain<S, &S::sustain>().learnName(), &Self::snakeSustain, none);
    visit(snake + plain<S, &S::releaseMs>().learnName(), &Self::snakeRelease, none);
    visit(snake + plain<S, &S::frequency>().learnName(), &Self::snakeSpeed, none);
    visit(snake + plain<S, &S::direction>().learnName(), &Self::snakeDirection, none);
}

QStringList OV_EffectGroup_Filling::commandNames(const QString& base)
{
    // The two mode selectors and the gradient have names that do not depend on the base given
    // here, so they are put in front of the walk.
    QStringList names = OV_Widget_FillingModes::commandNames() + OV_Widget_FillSpecial::commandNames() +
                        OV_Widget_Gradient::commandNames(QString::fromLatin1(OV_Widget_Gradient::learnBase));
    forEachEditorName(
        base,
        [&names](const QString& full, auto member, const QStringList& texts) {
            using W = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<Self&>().*member)>>;
            // The text toggle has a command for each of its two texts, so it needs both; the other
            // editors get an empty list from the walk.
            if constexpr (std::is_same_v<W, OV_Widget_textToggle>)
                names << W::commandNames(full, texts.value(0), texts.value(1));
            else
                names << W::commandNames(full);
        },
        [&names](const QString& prefix) {
            // Goes by the table of looks, not by sections, since there may be no page.
            for (int look : specialLookEffects())
                names << OV2::ShaderLookSection::commandNames(*OV2::shaderLookRow(look), prefix);
        });
    return names;
}

void OV_EffectGroup_Filling::setLearnableNames(const QString& base)
{
    // A second call with another base replaces the list instead of adding to it.
    m_learnableNames.clear();
    forEachEditorName(
        base,
        [this](const QString& full, auto member, const QStringList& texts) {
            // One entry per editor with its full name; the commands an editor derives from it are
            // not listed here.
            m_learnableNames << full;
            auto* editor = this->*member;
            using W = std::remove_pointer_t<decltype(editor)>;
            // The editor types offer different methods for the same job, so the type picks the
            // call. Colour and direction have methods of their own and the text toggle needs its
            // two texts.
            if constexpr (std::is_same_v<W, OV_Widget_Color>)
                editor->setTempoMultiplierLearnableName(full, true);
            else if constexpr (std::is_same_v<W, OV_Widget_FillDirection>)
                editor->setLearnableName(full, true);
            else if constexpr (std::is_same_v<W, OV_Widget_textToggle>)
                editor->setLearnableNames(full, texts.value(0), texts.value(1), true);
            else
                editor->setLearnableNames(full, true);
        },
        [this](const QString& prefix) {
            // The sections name their own editors and return the names for the list.
            for (OV2::ShaderLookSection* section : m_lookSections)
                m_learnableNames << section->setLearnableNames(prefix);
        });
}

QWidget* OV_EffectGroup_Filling::box(const QString& objectName) const
{
    // Searches all levels below the page. Null if there is no such name; with the same name used
    // twice, one of the widgets is returned.
    return findChild<QWidget*>(objectName);
}

// ---- folding -----------------------------------------------------------------

void OV_EffectGroup_Filling::onBoxFolded(bool visible)
{
    // The fold slots of the boxes all end up here, and sender() tells them apart. It is set while
    // a signal is being delivered, so a direct call finds no box and does nothing.
    const auto found = std::find_if(m_boxes.begin(), m_boxes.end(),
                                    [this](const FoldBox& b) { return b.box == sender(); });
    if (found == m_boxes.end())
        return;
    const std::size_t index = std::size_t(found - m_boxes.begin());
    // Setting the fold states below may make this very box signal again; the busy mark ends that
    // loop. A box that folds alone has no flag to pass on, and its kind would be no valid index.
    if (m_boxes[index].busy || m_boxes[index].kind == kFoldsAlone)
        return;
    m_boxes[index].busy = true;
    // The new state is kept per kind and not per box, and stays while the pages change.
    m_foldFlags[std::size_t(m_boxes[index].kind)] = visible;
    // Reaches the boxes of the other pages too, so that a kind folded on one page is found folded
    // on the next.
    applyFoldStates();
    // Lowered after the states are set; before that, the box's own echo would get through.
    m_boxes[index].busy = false;
}

void OV_EffectGroup_Filling::applyFoldStates()
{
    // Goes over the boxes of every kind, not just the changed one; the others are set to the state
    // they should already have.
    for (const FoldBox& b : m_boxes)
        if (b.kind != kFoldsAlone)
            b.box->setUnfolded(m_foldFlags[std::size_t(b.kind)]);
}

// Lists which editor signals go through a named slot of the page. The rows hold editor addresses,
// so a list taken before the pages are built would hold null pointers. A signal without a row is
// connected to its handler directly, as most sliders are: just the tempo of the stripes' spacing
// is listed.
std::vector<OV_EffectGroup_Filling::EditorSlot> OV_EffectGroup_Filling::editorSlots() const
{
    using F = OV_EffectGroup_Filling;
    using K = SlotKind;
    // One row per editor signal kind: colours' value, mode and tempo, the
    // phases', centres' and directions' value.
    return {
        {plainColor, K::Value, &F::onColorPlainColorValueChanged},
        {plainColor, K::Mode, &F::onColorPlainColorAnimationModeChanged},
        {plainColor, K::Tempo, &F::onColorPlainColorTempoChanged},
        {insideColor, K::Value, &F::onSpecialInsideColorValueChanged},
        {insideColor, K::Mode, &F::onSpecialInsideColorAnimationModeChanged},
        {insideColor, K::Tempo, &F::onSpecialInsideColorTempoChanged},
        {outsideColor, K::Value, &F::onSpecialOutsideColorValueChanged},
        {outsideColor, K::Mode, &F::onSpecialOutsideColorAnimationModeChanged},
        {outsideColor, K::Tempo, &F::onSpecialOutsideColorTempoChanged},
        {cornerColor, K::Value, &F::onSpecialCornerColorValueChanged},
        {cornerColor, K::Mode, &F::onSpecialCornerColorAnimationModeChanged},
        {cornerColor, K::Tempo, &F::onSpecialCornerColorTempoChanged},
        {swipeSoloColor, K::Value, &F::onSpecialSwipewipeSoloColorValueChanged},
        {swipeSoloColor, K::Mode, &F::onSpecialSwipeSoloColorAnimationModeChanged},
        {swipeSoloColor, K::Tempo, &F::onSpecialSwipeSoloColorTempoChanged},
        {swipeGlobalColor, K::Value, &F::onSpecialSwipeGlobalColorValueChanged},
        {swipeGlobalColor, K::Mode, &F::onSpecialSwipeGlobalColorAnimationModeChanged},
        {swipeGlobalColor, K::Tempo, &F::onSpecialSwipeGlobalColorTempoChanged},
        {stairsColor, K::Value, &F::onSpecialStairsColorValueChanged},
        {stairsColor, K::Mode, &F::onSpecialStairsColorAnimationModeChanged},
        {stairsColor, K::Tempo, &F::onSpecialStairsColorTempoChanged},
        {hypnoticColor, K::Value, &F::onSpecialHypnoticColorValueChanged},
        {hypnoticColor, K::Mode, &F::onSpecialHypnoColorAnimationModeChanged},
        {hypnoticColor, K::Tempo, &F::onSpecialHypnoColorTempoChanged},
        {stripesColor, K::Value, &F::onSpecialStripesColorValueChanged},
        {stripesColor, K::Mode, &F::onSpecialStripesColorAnimationModeChanged},
        {stripesColor, K::Tempo, &F::onSpecialStripesColorTempoChanged},
        {doubleStripesColor, K::Value, &F::onSpecialDoubleStripesColorValueChanged},
        {doubleStripesColor, K::Mode, &F::onSpecialDoubleStripesColorAnimationModeChanged},
        {doubleStripesColor, K::Tempo, &F::onSpecialDoubleStripesColorTempoChanged},
        {mosaicColor, K::Value, &F::onSpecialMosaicColorValueChanged},
        {mosaicColor, K::Mode, &F::onSpecialMosaicColorAnimationModeChanged},
        {mosaicColor, K::Tempo, &F::onSpecialMosaicColorTempoChanged},
        {stripesSpacing, K::Tempo, &F::onSpecialStripesSpacingSliderTempoChanged},
        {insidePhase, K::Value, &F::onSpecialInsidePhaseSliderValueChanged},
        {outsidePhase, K::Value, &F::onSpecialOutsidePhaseSliderValueChanged},
        {cornerPhase, K::Value, &F::onSpecialCornerPhaseSliderValueChanged},
        {swipeSoloPhase, K::Value, &F::onSpecialSwipeSoloPhaseSliderValueChanged},
        {stairsPhase, K::Value, &F::onSpecialStairsPhaseSliderValueChanged},
        {hypnoticPhase, K::Value, &F::onSpecialHypnoticPhaseValueChanged},
        {stripesPhase, K::Value, &F::onSpecialStripesPhaseSliderValueChanged},
        {doubleStripesPhase, K::Value, &F::onSpecialDoubleStripesPhaseValueChanged},
        {mosaicPhase, K::Value, &F::onSpecialMosaicPhaseSliderValueChanged},
        {insideCenter, K::Value, &F::onSpecialInsideCustomCenterUseChanged},
        {outsideCenter, K::Value, &F::onSpecialOutsideCustomCenterUseChanged},
        {hypnoticCenter, K::Value, &F::onSpecialHypnoticCustomCenterUseChanged},
        {mosaicCenter, K::Value, &F::onSpecialMosaicCustomCenterUseChanged},
        {swipeSoloDirection, K::Value, &F::onSpecialSwipeSoloDirectionAngleValueChanged},
        {swipeGlobalDirection, K::Value, &F::onSpecialSwipeGlobalDirectionAngleValueChanged},
        {stairsDirection, K::Value, &F::onSpecialStairsDirectionAngleValueChanged},
        {stripesDirection, K::Value, &F::onSpecialStripesDirectionAngleValueChanged},
        {doubleStripesDirection1, K::Value, &F::onSpecialDoubleStripesDirectionAngle1ValueChanged},
        {doubleStripesDirection2, K::Value, &F::onSpecialDoubleStripesDirectionAngle2ValueChanged},
    };
}

// ---- writes ------------------------------------------------------------------

void OV_EffectGroup_Filling::onSelected(const std::function<void(GroupEffectsBackend&)>& write) const
{
    // Does nothing when no group is selected or the group has no effects. The caller is not told,
    // so one that needs an answer sets it inside the function.
    onSelectedGroup([&](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            write(*effects);
    });
}

void OV_EffectGroup_Filling::write(const std::function<void(GroupEffectsBackend&)>& writeFn) const
{
    // While the group is read into the editors their signals arrive here as well. Passing them on
    // would write half-read or rounded values back into the group.
    if (!refreshing)
        onSelected(writeFn);
}

// Each LFO phase edit of the editor records one step.
template<class W>
void OV_EffectGroup_Filling::connectPhaseEdit(W* e, const std::function<AnimableEffectParameter&(GroupEffectsBackend&)>& param)
{
    // The address of the flag is passed, not its value, so that it is tested at the time of the
    // edit.
    OV2::connectPhaseEdited(e, &refreshing, [param](GroupEffectsBackend& b, float v) { param(b).setPhase(v); });
}

// Connects a sliders editor in two layers. The Changed signals write to the group at once, while a
// drag is still going on; the Edited signals come with the values from before and after and record
// one undo step. Both turn editor units into parameter units with the binding's scale.
void OV_EffectGroup_Filling::wireSlider(const SliderBinding& binding)
{
    using W = OV_Widget_SlidersMode;
    W* e = binding.editor;
    // Copied, as are the scale and the setter: the handlers outlive this call, and the binding is
    // just a reference into a vector.
    const auto param = binding.parameter;
    const float k = binding.scale;
    const auto setValue = binding.setValue;
    QPointer<W> guarded(e);
    // Writes the whole timing from the editor: the time mode, the rate that belongs to it and the
    // phase. The handlers for mode, frequency and tempo share it, so the parameter never has a
    // mode without the matching rate.
    auto timing = [e, param](GroupEffectsBackend& b) {
        AnimableEffectParameter& p = param(b);
        const bool tempo = e->isTempoMode();
        p.setTimeMode(tempo ? OV2::TempoMode : OV2::SpeedMode);
        // The rate of the other mode is left as it was in the group.
        if (tempo)
            p.setTempoMultiplier(e->tempoMultiplier());
        else
            p.setFrequency(e->frequency());
        p.setPhase(e->phase());
    };
    // One signal stands for the value and both ends; which of them is meant depends on the
    // animation mode at that moment.
    connect(e, &W::valuesChanged, this, [this, e, param, k, setValue] {
        write([&](GroupEffectsBackend& b) {
            // Any mode but 0 animates the parameter between two ends, so the handles and not the
            // still value are written.
            if (e->parameterAnimationMode() != 0) {
                // The handles can be dragged past each other. With a step of 0.01, left at 80 and
                // right at 20 still give a minimum of 0.2 and a maximum of 0.8.
                const float l = e->leftValue() * k, r = e->rightValue() * k;
                param(b).setMinValue(AnyValue(std::min(l, r)));
                param(b).setMaxValue(AnyValue(std::max(l, r)));
            } else {
                (b.*setValue)(e->value() * k);
            }
        });
    });
    connect(e, &W::parameterAnimationModeChanged, this, [this, param, timing](int mode) {
        write([&](GroupEffectsBackend& b) {
            AnimableEffectParameter& p = param(b);
            // The bounds come from the parameter itself here, unlike in wireColor(), where the
            // editor's two colours are taken.
            p.setMinValue(AnyValue(floatOf(p.minValue())));
            p.setMaxValue(AnyValue(floatOf(p.maxValue())));
            // Before the mode, so that the animation starts with the timing the editor shows.
            timing(b);
            // Given the group's objects, since the mode has to reach what each of them is playing.
            p.setAnimationMode(mode, b.groupObjects(), 0);
        });
    });
    connect(e, &W::invertAudioInterpolatorChanged, this,
            [this, e, param] { write([&](GroupEffectsBackend& b) { param(b).setInvert(e->invertAudioInterpolator()); }); });
    connect(e, &W::frequencyChanged, this, [this, timing](float) { write(timing); });
    // Goes through the named slot when editorSlots() has a row for it and connects directly
    // otherwise.
    routeOrConnect(e, &W::tempoMultiplierChanged, SlotKind::Tempo,
                   std::function<void(float)>([this, timing](float) { write(timing); }));
    // The LFO phase is written as it changes, not with the next timing edit.
    connect(e, &W::phaseChanged, this,
            [this, e, param](float) { write([&](GroupEffectsBackend& b) { param(b).setPhase(e->phase()); }); });

    // One undo step per user edit.
    auto record = [this, guarded](auto applyValue, auto showValue) {
        // Makes a handler out of two functions: applyValue puts a value into the group, showValue
        // puts it on the editor when a step is undone or redone. The guarded pointer is used
        // because a recorded step can be run after the editor is gone.
        return [this, guarded, applyValue, showValue](auto before, auto after) {
            using V = decltype(after);
            // The value type is spelled out because the two functions are lambdas, from which a
            // template cannot deduce it.
            OV2::recordEffectEdit<W, V>(guarded.data(), &refreshing, OV2::EffectSetter<V>(applyValue),
                                        std::function<void(W&, V)>(showValue), before, after);
        };
    };
    // The step keeps editor units and scales them when applied, so undo shows the very number the
    // editor had.
    connect(e, &W::valueEdited, this,
            record([setValue, k](GroupEffectsBackend& b, float v) { (b.*setValue)(v * k); },
                   [](W& w, float v) { w.setValue(v); }));
    // The bounds stay sorted on the undo path too.
    auto bound = [param, k](bool isMin) {
        // isMin tells which handle was moved; the other end is read from the group when the step
        // is applied.
        return [param, k, isMin](GroupEffectsBackend& b, float v) {
            AnimableEffectParameter& p = param(b);
            const float mine = v * k;
            // With a maximum of 0.6, moving the minimum handle to 90 at a step of 0.01 stores 0.6
            // and 0.9: the moved end becomes the maximum.
            const float other = floatOf(isMin ? p.maxValue() : p.minValue());
            p.setMinValue(AnyValue(std::min(mine, other)));
            p.setMaxValue(AnyValue(std::max(mine, other)));
        };
    };
    connect(e, &W::lfoMinEdited, this, record(bound(true), [](W& w, float v) { w.setLeftValue(v); }));
    connect(e, &W::lfoMaxEdited, this, record(bound(false), [](W& w, float v) { w.setRightValue(v); }));
    // Records the mode alone; the bounds and timing are those the parameter has when the step is
    // run.
    connect(e, &W::parameterAnimationModeEdited, this,
            record([param](GroupEffectsBackend& b, int m) { param(b).setAnimationMode(m, b.groupObjects(), 0); },
                   [](W& w, int m) { w.setParameterAnimationMode(m); }));
    connect(e, &W::tempoMultiplierEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setTempoMultiplier(v); },
                   [](W& w, float v) { w.setTempoMultiplier(v); }));
    connect(e, &W::frequencyEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setFrequency(v); },
                   [](W& w, float v) { w.setFrequency(v); }));
    // The phase has its own helper, shared with the colour editors.
    connectPhaseEdit(e, param);
    // The signal says "speed" where the editor's setter asks for tempo, hence the negation when
    // the step is shown.
    auto speedMode = record([param](GroupEffectsBackend& b, bool speed) {
        param(b).setTimeMode(speed ? OV2::SpeedMode : OV2::TempoMode);
    }, [](W& w, bool speed) { w.setTempoMode(!speed); });
    // The signal carries the new state alone; for a switch with two states the one before is its
    // opposite.
    connect(e, &W::speedOrTempoModeEdited, this, [speedMode](bool speed) { speedMode(!speed, speed); });
    auto invert = record([param](GroupEffectsBackend& b, bool on) { param(b).setInvert(on); },
                         [](W& w, bool on) { w.setInvertAudioInterpolator(on); });
    // As with the speed switch, the state before is the opposite of the one reported.
    connect(e, &W::invertAudioInterpolatorEdited, this, [invert](bool on) { invert(!on, on); });
}

// The colour editor's version of wireSlider(): the same two layers and the same timing, but
// without a scale, without sorted bounds and with the value, mode and tempo signals going through
// named slots where they are listed.
void OV_EffectGroup_Filling::wireColor(const ColorBinding& binding)
{
    using W = OV_Widget_Color;
    W* e = binding.editor;
    const auto param = binding.parameter;
    const auto set = binding.set;
    // Writes mode, matching rate and phase together, as the sliders' version does.
    auto timing = [e, param](GroupEffectsBackend& b) {
        AnimableEffectParameter& p = param(b);
        const bool tempo = e->isTempoMode();
        p.setTimeMode(tempo ? OV2::TempoMode : OV2::SpeedMode);
        if (tempo)
            p.setTempoMultiplier(e->tempoMultiplier());
        else
            p.setFrequency(e->frequency());
        p.setPhase(e->phase());
    };
    routeOrConnect(e, &OV_EffectSubGroupProperties::valueChanged, SlotKind::Value, std::function<void()>([this, e, param, set] {
        write([&](GroupEffectsBackend& b) {
            // Left and right become minimum and maximum as they stand: colours have no order to
            // sort them by.
            if (e->parameterAnimationMode() != 0) {
                param(b).setMinValue(AnyValue(e->leftValue()));
                param(b).setMaxValue(AnyValue(e->rightValue()));
            } else {
                (b.*set)(e->value());
            }
        });
    }));
    routeOrConnect(e, &W::parameterAnimationModeChanged, SlotKind::Mode, std::function<void(int)>([this, e, param, set, timing](int mode) {
        write([&](GroupEffectsBackend& b) {
            AnimableEffectParameter& p = param(b);
            // The two ends come from the editor, so the animation starts between the colours the
            // user sees.
            p.setMinValue(AnyValue(e->leftValue()));
            p.setMaxValue(AnyValue(e->rightValue()));
            // Timing before mode, so that the animation starts at the rate shown; the still colour
            // is written after both.
            timing(b);
            p.setAnimationMode(mode, b.groupObjects(), 0);
            (b.*set)(e->value());
        });
    }));
    connect(e, &W::frequencyChanged, this, [this, timing](float) { write(timing); });
    routeOrConnect(e, &W::tempoMultiplierChanged, SlotKind::Tempo,
                   std::function<void(float)>([this, timing](float) { write(timing); }));
    // Written by itself, not through timing(), so a phase change leaves the time mode and the rate
    // alone.
    connect(e, &W::phaseChanged, this,
            [this, e, param](float) { write([&](GroupEffectsBackend& b) { param(b).setPhase(e->phase()); }); });

    auto record = [this, e](auto applyValue, auto showValue) {
        return [this, e, applyValue, showValue](auto before, auto after) {
            using V = decltype(after);
            // The editor pointer also tells which widget to update when the step is undone or
            // redone.
            OV2::recordEffectEdit<W, V>(e, &refreshing, OV2::EffectSetter<V>(applyValue),
                                        std::function<void(W&, V)>(showValue), before, after);
        };
    };
    connect(e, &W::colorEdited, this,
            record([set](GroupEffectsBackend& b, glm::vec4 c) { (b.*set)(c); }, [](W& w, glm::vec4 c) { w.setValue(c); }));
    // One end per step; the other end is left as the group has it.
    connect(e, &W::leftColorEdited, this,
            record([param](GroupEffectsBackend& b, glm::vec4 c) { param(b).setMinValue(AnyValue(c)); },
                   [](W& w, glm::vec4 c) { w.setLeftValue(c); }));
    connect(e, &W::rightColorEdited, this,
            record([param](GroupEffectsBackend& b, glm::vec4 c) { param(b).setMaxValue(AnyValue(c)); },
                   [](W& w, glm::vec4 c) { w.setRightValue(c); }));
    connect(e, &W::parameterAnimationModeEdited, this,
            record([param](GroupEffectsBackend& b, int m) { param(b).setAnimationMode(m, b.groupObjects(), 0); },
                   [](W& w, int m) { w.setParameterAnimationMode(m); }));
    connect(e, &W::tempoMultiplierEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setTempoMultiplier(v); },
                   [](W& w, float v) { w.setTempoMultiplier(v); }));
    connect(e, &W::frequencyEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setFrequency(v); },
                   [](W& w, float v) { w.setFrequency(v); }));
    // Negated when shown, since the editor is asked for tempo mode and the step holds speed mode.
    auto speedMode = record([param](GroupEffectsBackend& b, bool speed) {
        param(b).setTimeMode(speed ? OV2::SpeedMode : OV2::TempoMode);
    }, [](W& w, bool speed) { w.setTempoMode(!speed); });
    connect(e, &W::speedOrTempoModeEdited, this, [speedMode](bool speed) { speedMode(!speed, speed); });
    // Records the edits of the phase; the live write is the phaseChanged handler above.
    connectPhaseEdit(e, param);
}

// Shows the group's colour parameter on its editor. The setters may signal, so callers raise the
// refreshing flag first.
void OV_EffectGroup_Filling::readColor(const ColorBinding& binding, GroupEffectsBackend& b)
{
    const AnimableEffectParameter& p = binding.parameter(b);
    OV_Widget_Color* e = binding.editor;
    e->setValue(OV2::anyCast<glm::vec4>(p.value()));
    e->setLeftValue(OV2::anyCast<glm::vec4>(p.minValue()));
    e->setRightValue(OV2::anyCast<glm::vec4>(p.maxValue()));
    e->setParameterAnimationMode(p.animationMode());
    // Anything but speed mode is shown as tempo.
    e->setTempoMode(p.timeMode() != OV2::SpeedMode);
    // Both rates are shown, whichever is in use, so that switching the mode on the editor starts
    // from the group's value.
    e->setTempoMultiplier(p.tempoMultiplier());
    e->setFrequency(p.frequency());
    e->setPhase(p.phase());
}

void OV_EffectGroup_Filling::wirePhase(const PhaseBinding& binding)
{
    OV_Widget_Phase* e = binding.editor;
    const auto set = binding.set;
    routeOrConnect(e, &OV_EffectSubGroupProperties::valueChanged, SlotKind::Value, std::function<void()>([this, e, set] {
        // Whole percent on the editor, a share in the group: 25 is written as 0.25.
        write([&](GroupEffectsBackend& b) { (b.*set)(float(e->sliderPositionFromSpinBox()) * 0.01f); });
    }));
    // The editor reports floats but its values are whole, so the step rounds them and applies and
    // shows the same number.
    connect(e, &OV_Widget_Phase::valueEdited, this, [this, e, set](float before, float after) {
        OV2::recordEffectEdit<OV_Widget_Phase, int>(
            e, &refreshing, [set](GroupEffectsBackend& b, int v) { (b.*set)(float(v) * 0.01f); },
            [](OV_Widget_Phase& w, int v) { w.setValue(v); }, roundToInt(before), roundToInt(after));
    });
}

void OV_EffectGroup_Filling::wireCenter(const CenterBinding& binding)
{
    OV_Widget_Center* e = binding.editor;
    const auto set = binding.set;
    routeOrConnect(e, &OV_EffectSubGroupProperties::valueChanged, SlotKind::Value, std::function<void()>([this, e, set] {
        // Asks the editor for its state, as the signal has no argument.
        write([&](GroupEffectsBackend& b) { (b.*set)(e->isCustomCenter()); });
    }));
    connect(e, &OV_Widget_Center::valueEdited, this, [this, e, set](bool before, bool after) {
        // The switch is put into the group and onto the editor as it is, without any conversion.
        OV2::recordEffectEdit<OV_Widget_Center, bool>(
            e, &refreshing, [set](GroupEffectsBackend& b, bool v) { (b.*set)(v); },
            [](OV_Widget_Center& w, bool v) { w.setCustomCenter(v); }, before, after);
    });
}

// Ties the editor's first angle to the group's single direction. The live write and the undo step
// both use whole degrees and convert them with the same factor, so redo gives the same float as
// the edit did.
void OV_EffectGroup_Filling::wireDirection(const DirectionBinding& binding)
{
    using W = OV_Widget_FillDirection;
    W* e = binding.editor;
    const auto set = binding.set;
    routeOrConnect(e, &OV_EffectSubGroupProperties::valueChanged, SlotKind::Value, std::function<void()>([this, e, set] {
        // 90 degrees are written as about 1.5708.
        write([&](B& b) { (b.*set)(float(e->angle1()) * kDegreesToRadians); });
    }));
    // The first angle is the direction; the second is the editor's own.
    connect(e, &W::anglesEdited, this, [this, e, set](int before, int after, int, int) {
        // The step holds the first angle in degrees. Showing it leaves the editor's second angle
        // as it is at that time.
        OV2::recordEffectEdit<W, int>(
            e, &refreshing, [set](B& b, int degrees) { (b.*set)(float(degrees) * kDegreesToRadians); },
            [](W& w, int degrees) { w.setAngles(degrees, w.angle2()); }, before, after);
    });
}

void OV_EffectGroup_Filling::readDirection(const DirectionBinding& binding, GroupEffectsBackend& b)
{
    // Rounded, since 90 degrees kept as a float in radians may come back as 89.99999. The second
    // angle has no place in the group and goes back to 0.
    binding.editor->setAngles(roundToInt(binding.read(b) * kRadiansToDegrees), 0);
}

// Wires the gradient editor by hand, as it bundles many values in one widget: again a live write
// for the Changed signals and an undo step for the Edited ones. Its proportion slider needs an
// extra path, because it shows whole percent while the group may hold a finer value.
void OV_EffectGroup_Filling::wireGradient()
{
    using W = OV_Widget_Gradient;
    W* e = gradientEditor;
    // Speed and phase both belong to the gradient's animated angle; the other settings have
    // setters of their own on the backend.
    auto angle = [](B& b) -> AnimableEffectParameter& { return b.plainColorGradient().angle; };
    route(e, &W::leftColorChanged, &Self::onGradientColorLeftColorChanged,
          std::function<void(QColor)>([this](QColor c) { write([&](B& b) { b.setGradientColor1(vecOf(c)); }); }));
    route(e, &W::rightColorChanged, &Self::onGradientColorRightColorChanged,
          std::function<void(QColor)>([this](QColor c) { write([&](B& b) { b.setGradientColor2(vecOf(c)); }); }));
    route(e, &W::speedValueChanged, &Self::onGradientColorSpeedValueChanged, std::function<void(int)>([this, angle](int speed) {
        // The slider counts in steps of 0.04 Hz, so 25 is one turn of the animation per second.
        // updateGradientPage() multiplies by 25 to get back.
        write([&](B& b) { angle(b).setFrequency(float(speed) * 0.04f); });
    }));
    route(e, &W::phaseValueChanged, &Self::onGradientColorPhaseValueChanged, std::function<void(int)>([this, angle](int phase) {
        // Spreads the animation over the group's objects, so it needs them; 100 on the editor is a
        // factor of 1.
        write([&](B& b) { angle(b).setInterSetPhaseFactor(float(phase) * 0.01f, b.groupObjects(), 0); });
    }));
    route(e, &W::motionModeChanged, &Self::onGradientColorMotionModeChanged, std::function<void(OV2::MotionMode)>([this](OV2::MotionMode mode) {
        // The backend takes the modes and directions as numbers, hence the casts here and in the
        // steps below.
        write([&](B& b) { b.setGradientMotionMode(int(mode)); });
    }));
    route(e, &W::noneAngleValueChanged, &Self::onGradientColorNoneAngleValueChanged,
          std::function<void(float)>([this](float turns) { write([&](B& b) { b.setGradientAngle(turns); }); }));
    route(e, &W::rotateOrientationChanged, &Self::onGradientColorRotateOrientationChanged, std::function<void(OV2::Direction)>([this](OV2::Direction d) {
        write([&](B& b) { b.setGradientRotateDirection(int(d)); });
    }));
    // The proportion is written in whole percent.
    route(e, &W::colorsGradientProportionChanged, &Self::onGradientColorColorsProportionChanged, std::function<void(int)>([this](int proportion) {
        write([&](B& b) { b.setGradientColorsProportion(float(proportion) * 0.01f); });
    }));
    route(e, &W::minMaxAnglesChanged, &Self::onGradientColorMinMaxAnglesChanged,
          std::function<void(float, float)>([this](float a, float c) { write([&](B& b) { b.setGradientAngleRange(a, c); }); }));
    route(e, &W::gradientBlendModeRequested, &Self::onGradientBlendModeRequested, std::function<void(OV2::GradientBlendMode)>([this](OV2::GradientBlendMode mode) {
        write([&](B& b) { b.setGradientBlendMode(int(mode)); });
    }));

    // One undo step per user edit.
    auto record = [this, e](auto apply, auto show) {
        // The same kind of handler maker as in wireSlider(): one function for the group, one for
        // the editor.
        return [this, e, apply, show](auto before, auto after) {
            using V = decltype(after);
            OV2::recordEffectEdit<W, V>(e, &refreshing, OV2::EffectSetter<V>(apply), std::function<void(W&, V)>(show),
                                        before, after);
        };
    };
    connect(e, &W::leftColorEdited, this,
            record([](B& b, QColor c) { b.setGradientColor1(vecOf(c)); }, [](W& w, QColor c) { w.setLeftColor(c); }));
    connect(e, &W::rightColorEdited, this,
            record([](B& b, QColor c) { b.setGradientColor2(vecOf(c)); }, [](W& w, QColor c) { w.setRightColor(c); }));
    // Uses the factor of the live write, so a redo sets exactly the frequency the edit had set.
    connect(e, &W::speedValueEdited, this,
            record([angle](B& b, int speed) { angle(b).setFrequency(float(speed) * 0.04f); },
                   [](W& w, int speed) { w.setSpeedValue(speed); }));
    connect(e, &W::phaseValueEdited, this,
            record([angle](B& b, float phase) {
                // Rounded before scaling, because the live write works with the whole number the
                // editor shows.
                angle(b).setInterSetPhaseFactor(float(roundToInt(phase)) * 0.01f, b.groupObjects(), 0);
            }, [](W& w, float phase) { w.setPhaseValue(roundToInt(phase)); }));
    // Records plain numbers; the lambda below turns the editor's enum values into them.
    auto motion = record([](B& b, int mode) { b.setGradientMotionMode(mode); }, [](W& w, int mode) { w.setMotionMode(mode); });
    connect(e, &W::motionModeEdited, this,
            [motion](OV2::MotionMode before, OV2::MotionMode after) { motion(int(before), int(after)); });
    // Still, the edited angle is the gradient's own; moving, the two ends.
    auto still = record([](B& b, float turns) { b.setGradientAngle(turns); }, [](W& w, float t) { w.setNoneAngle(t); });
    auto ends = record([](B& b, std::pair<float, float> a) { b.setGradientAngleRange(a.first, a.second); },
                       [](W& w, std::pair<float, float> a) { w.setMinMaxAngles(a.first, a.second); });
    connect(e, &W::anglesEdited, this, [this, still, ends](float old1, float new1, float old2, float new2) {
        // Stays 0, a still gradient, when no group is selected.
        int motionMode = 0;
        // Read at the time of the edit: the one signal stands for the gradient's angle or for the
        // ends of its movement, depending on the mode the group has now.
        onSelected([&](B& b) { motionMode = b.plainColorGradient().motionMode; });
        // Still, the first pair holds the old and new angle and the second is unused. Moving, the
        // pairs are sorted anew into both old ends and both new ends, so that one step restores
        // the two together.
        if (motionMode == 0)
            still(old1, new1);
        else
            ends(std::make_pair(old1, old2), std::make_pair(new1, new2));
    });
    auto orientation = record([](B& b, int d) { b.setGradientRotateDirection(d); },
                              [](W& w, int d) { w.setRotateOrientation(d); });
    connect(e, &W::rotateOrientationEdited, this,
            [orientation](OV2::Direction before, OV2::Direction after) { orientation(int(before), int(after)); });
    // The drag's step holds the group's own proportion from before the
    // press, not the whole percent the slider showed, so that its undo
    // restores the value exactly; after it, the whole percent the drag wrote.
    auto proportion = record([](B& b, float p) { b.setGradientColorsProportion(p); },
                             [](W& w, float p) { w.setColorsProportion(roundToInt(p * 100.0f)); });
    ::priv::SliderConnector::connect(
        e->gradientSlider(),
        [this] {
            // Emptied first, so that without a selected group no value is left over from an
            // earlier drag.
            m_gradientProportionAtPress.reset();
            // The exact share, for example 0.333, of which the slider shows 33.
            onSelected([&](B& b) { m_gradientProportionAtPress = b.plainColorGradient().colorsProportion; });
        },
        [this] {
            // After the editor's own release (its Edited signal) and the
            // drag's last queued write: a drag that ends on the percent it
            // started from is no edit, and the group gets its own value back.
            QTimer::singleShot(0, this, [this] {
                // Takes the value and empties it. If the Edited handler ran first it has taken it
                // already, and nothing is left to do here.
                const std::optional<float> atPress = std::exchange(m_gradientProportionAtPress, std::nullopt);
                if (atPress)
                    write([&](B& b) {
                        // The drag's live writes may have put the rounded share into the group:
                        // 0.333 with a drag from 33 to 33 would stay at 0.33. Comparing first
                        // spares a group that still has its own value a needless write.
                        if (b.plainColorGradient().colorsProportion != *atPress)
                            b.setGradientColorsProportion(*atPress);
                    });
            });
        });
    connect(e, &W::colorsGradientProportionEdited, this, [this, proportion](float before, float after) {
        // Also keeps the release handler from acting: for a real edit it has to leave the new
        // value alone.
        const std::optional<float> atPress = std::exchange(m_gradientProportionAtPress, std::nullopt);
        // From 0.333 and a drag to 50 the step goes from 0.333 to 0.5. An edit without a press,
        // and so without a kept value, falls back on the rounded percent from before.
        proportion(atPress.value_or(float(roundToInt(before)) * 0.01f), float(roundToInt(after)) * 0.01f);
    });
    auto blend = record([](B& b, int mode) { b.setGradientBlendMode(mode); }, [](W& w, int mode) { w.setBlendMode(mode); });
    connect(e, &W::gradientBlendModeEdited, this,
            [blend](OV2::GradientBlendMode before, OV2::GradientBlendMode after) { blend(int(before), int(after)); });
}

// Shows the gradient's stored values on its editor, with the factors of wireGradient() turned
// round. It is run with the refreshing flag up, so the rounding done for display does not find its
// way back into the group.
void OV_EffectGroup_Filling::updateGradientPage(GroupEffectsBackend& b)
{
    const OV2::PlainColorGradientEffectParameters& g = b.plainColorGradient();
    OV_Widget_Gradient* e = gradientEditor;
    e->setMotionMode(g.motionMode);
    e->setLeftColor(colorOf(g.color1));
    e->setRightColor(colorOf(g.color2));
    e->setMinMaxAngles(g.minAngle, g.maxAngle);
    e->setPhaseValue(roundToInt(g.angle.interSetPhaseFactor() * 100.0f));
    // The inverse of the 0.04 per step used when writing: 1 Hz is shown as 25.
    e->setSpeedValue(roundToInt(g.angle.frequency() * 25.0f));
    e->setRotateOrientation(g.rotateDirection);
    e->setNoneAngle(g.angle.floatValue());
    // A share of 0.333 shows as 33 while the group keeps 0.333.
    e->setColorsProportion(roundToInt(g.colorsProportion * 100.0f));
    e->setBlendMode(g.blendMode);
}

void OV_EffectGroup_Filling::onSpeedOrTempoShown(OV_Widget_Phase* speed, OV_widget_speedtempo* tempo, bool tempoMode)
{
    // Exactly one of the two is shown, so the box has room for one rate editor at a time.
    speed->setVisible(!tempoMode);
    tempo->setVisible(tempoMode);
}

// Wires the random colours: the pool list first, then the shuffle's rate and transition. Adding
// and removing build their undo steps here by hand, since they change the length of the pool;
// changing a colour or a weight uses the ordinary recorded edit.
void OV_EffectGroup_Filling::wireRandom()
{
    using W = OV_Widget_RandomColor;
    // Undo steps are kept with the group and can outlive the page, so they reach it through a
    // guarded pointer.
    QPointer<Self> self(this);
    // The list is rebuilt from the pool after an undo or redo changed it.
    auto refreshLater = [self] {
        // With the page gone the step still changes the group; there is just no list to rebuild.
        if (self)
            self->deferredRandomPageUpdate();
    };
    auto pool = [](B& b) -> OV2::PlainColorRandomEffectParameters& { return b.plainColorRandom(); };
    route(randomColors, &W::onColorAdd, &Self::onRandomColorAdd, std::function<void(glm::fvec4)>([this, refreshLater, pool](glm::fvec4 colour) {
        // Tested by hand because this handler goes to the group directly and not through write().
        if (refreshing)
            return;
        // The group itself is needed, not just its effects: the undo step is pushed on it.
        onSelectedGroup([&](OV_GroupContent& group) {
            B* b = group.groupEffectsBackend();
            if (!b)
                return;
            // Added now; the step pushed below is for later redos.
            b->addRandomPoolColor(colour);
            // Counted after the colour was added, so it is the new colour's place at the end of
            // the pool.
            const int index = int(pool(*b).pool().size()) - 1;
            auto redo = [colour, refreshLater](OV_GroupContent& g, std::function<void()> done) {
                if (B* fx = g.groupEffectsBackend())
                    fx->addRandomPoolColor(colour);
                // Rebuilds the list in a later turn of the event loop, after the step is through.
                refreshLater();
                // Called even when the group has no effects any more, since the undo chain waits
                // for it.
                done();
            };
            auto undo = [index, refreshLater](OV_GroupContent& g, std::function<void()> done) {
                // Removing by place is enough: steps are undone in reverse order, so the added
                // colour is the last one again.
                if (B* fx = g.groupEffectsBackend())
                    fx->removeRandomPoolColor(index);
                refreshLater();
                done();
            };
            group.pushEffectsUndoAction(redo, undo, true);
        });
    }));
    route(randomColors, &W::onColorRemove, &Self::onRandomColorRemove, std::function<void(size_t)>([this, refreshLater, pool](size_t removed) {
        if (refreshing)
            return;
        onSelectedGroup([&](OV_GroupContent& group) {
            B* b = group.groupEffectsBackend();
            // The index comes from the list's buttons; one that the group's pool does not have is
            // ignored, as the entry is read from the pool next.
            if (!b || removed >= pool(*b).pool().size())
                return;
            const int index = int(removed);
            // A copy made before the removal; afterwards the colour and its weight could not be
            // had from the pool.
            const OV2::WeightedColor entry = pool(*b).pool()[removed];
            b->removeRandomPoolColor(index);
            auto redo = [index, refreshLater](OV_GroupContent& g, std::function<void()> done) {
                if (B* fx = g.groupEffectsBackend())
                    fx->removeRandomPoolColor(index);
                refreshLater();
                done();
            };
            // The colour comes back where it was, with its weight.
            auto undo = [index, entry, refreshLater, pool](OV_GroupContent& g, std::function<void()> done) {
                if (B* fx = g.groupEffectsBackend()) {
                    // The pool is copied, changed and set as a whole, because the entry has to go
                    // into the middle while addRandomPoolColor() takes no place.
                    std::vector<OV2::WeightedColor> entries = pool(*fx).pool();
                    // Held to the end of the pool, should it be shorter than at the time of the
                    // removal.
                    entries.insert(entries.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(entries.size())),
                                   entry);
                    pool(*fx).setColorsPool(entries);
                }
                refreshLater();
                done();
            };
            group.pushEffectsUndoAction(redo, undo, true);
        });
    }));
    route(randomColors, &W::onColorChanged, &Self::onRandomColorChanged, std::function<void(size_t, glm::fvec4)>([this](size_t index, glm::fvec4 c) {
        // The live write while a colour is being changed; the undo step comes with colorEdited.
        write([&](B& b) { b.setRandomPoolColor(int(index), c); });
    }));
    route(randomColors, &W::onColorWeightChanged, &Self::onRandomColorWeightChanged, std::function<void(size_t, int)>([this](size_t index, int weight) {
        write([&](B& b) { b.setRandomPoolWeight(int(index), weight); });
    }));
    connect(randomColors, &W::colorEdited, this, [this, refreshLater](size_t index, glm::fvec4 before, glm::fvec4 after) {
        // Showing the step means rebuilding the list and not setting one button, since the buttons
        // may have been replaced since. The place in the pool is kept in the step instead.
        OV2::recordEffectEdit<W, glm::vec4>(
            randomColors, &refreshing, [index](B& b, glm::vec4 c) { b.setRandomPoolColor(int(index), c); },
            [refreshLater](W&, glm::vec4) { refreshLater(); }, before, after);
    });
    connect(randomColors, &W::colorWeightEdited, this, [this, refreshLater](size_t index, int before, int after) {
        // Like the colour's step, with the weight at the same place in the pool.
        OV2::recordEffectEdit<W, int>(
            randomColors, &refreshing, [index](B& b, int weight) { b.setRandomPoolWeight(int(index), weight); },
            [refreshLater](W&, int) { refreshLater(); }, before, after);
    });

    // Shuffle: a speed in tenths of hertz or a tempo multiplier, by the
    // box's switch; a smooth or abrupt transition.
    auto rate = [this] {
        write([&](B& b) {
            // The box tells which rate is in use; the other editor is hidden and its value must
            // not be written. A speed of 20 is written as 2 Hz.
            if (randomShuffleBox->usesSpeed())
                b.setRandomFrequency(float(randomShuffleSpeed->sliderPositionFromSpinBox()) * 0.1f);
            else
                b.setRandomTempoMultiplier(randomSpeedTempo->tempoMultiplier());
        });
    };
    route(randomShuffleSpeed, &OV_EffectSubGroupProperties::valueChanged, &Self::onRandomColorFrequencyChanged,
          std::function<void()>(rate));
    // The tempo editor uses the same slot as the speed editor: the handler behind it asks the box
    // which of the two counts.
    connect(randomSpeedTempo, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onRandomColorFrequencyChanged);
    route(randomTransition, &OV_Widget_textToggle::valueChanged, &Self::onRandomFadeChanged, std::function<void()>([this] {
        // The right text is "None", written as a fade of 0; the left one, "Smooth", as 1.
        write([&](B& b) { b.setRandomFade(randomTransition->isRightChecked() ? 0.0f : 1.0f); });
    }));
    route(randomShuffleBox, &OV_Widget_SimpleWidget_Toggle::tempoMode, &Self::onRandomSpeedOrTempoChanged, std::function<void(bool)>([this](bool tempo) {
        // Outside write(), so the right editor is also shown when the switch is set while a group
        // is being read.
        onSpeedOrTempoShown(randomShuffleSpeed, randomSpeedTempo, tempo);
        write([&](B& b) { b.setRandomTempoMode(tempo); });
    }));
    connect(randomShuffleSpeed, &OV_Widget_Phase::valueEdited, this, [this](float before, float after) {
        // Whole tenths of hertz, rounded like the phase edits, so the editor and the group agree
        // after an undo.
        OV2::recordEffectEdit<OV_Widget_Phase, int>(
            randomShuffleSpeed, &refreshing, [](B& b, int v) { b.setRandomFrequency(float(v) * 0.1f); },
            [](OV_Widget_Phase& w, int v) { w.setValue(v); }, roundToInt(before), roundToInt(after));
    });
    connect(randomSpeedTempo, &OV_widget_speedtempo::valueEdited, this, [this](float before, float after) {
        OV2::recordEffectEdit<OV_widget_speedtempo, float>(
            randomSpeedTempo, &refreshing, [](B& b, float m) { b.setRandomTempoMultiplier(m); },
            [](OV_widget_speedtempo& w, float m) { w.setTempoMultiplier(m); }, before, after);
    });
    connect(randomTransition, &OV_Widget_textToggle::valueEdited, this, [this](int before, int after) {
        // Left is the smooth transition here too, so the step and the live write give the same
        // fade.
        OV2::recordEffectEdit<OV_Widget_textToggle, int>(
            randomTransition, &refreshing, [](B& b, int d) { b.setRandomFade(d == OV2::LEFT ? 1.0f : 0.0f); },
            [](OV_Widget_textToggle& w, int d) { w.setChecked(d == OV2::LEFT); }, before, after);
    });
    connect(randomShuffleBox, &OV_Widget_SimpleWidget_Toggle::tempoModeEdited, this, [this](bool before, bool after) {
        // The box's setter takes the opposite of tempo as its first argument, as it does in
        // updateRandomPage().
        OV2::recordEffectEdit<OV_Widget_SimpleWidget_Toggle, bool>(
            randomShuffleBox, &refreshing, [](B& b, bool tempo) { b.setRandomTempoMode(tempo); },
            [](OV_Widget_SimpleWidget_Toggle& w, bool tempo) { w.setTempoMode(!tempo, true); }, before, after);
    });
}

void OV_EffectGroup_Filling::updateRandomPage(GroupEffectsBackend& b)
{
    const OV2::PlainColorRandomEffectParameters& p = b.plainColorRandom();
    // The list is built anew from the pool; its buttons carry no state that the pool does not
    // have.
    randomColors->clearColors();
    for (const OV2::WeightedColor& entry : p.pool()) {
        const QColor c = colorOf(entry.color);
        // The alpha is handed over separately, next to the colour and the weight.
        randomColors->addColorButton(c, false, entry.weight, c.alpha());
    }
    // The inverse of the 0.1 used when writing: 2 Hz shows as 20.
    randomShuffleSpeed->setValue(roundToInt(p.frequency * 10.0f));
    randomSpeedTempo->setTempoMultiplier(p.tempoMultiplier);
    randomShuffleBox->setTempoMode(!p.tempoMode, true);
    // Called directly so that the visible editor is right even if the box did not signal a change.
    onSpeedOrTempoShown(randomShuffleSpeed, randomSpeedTempo, p.tempoMode);
    // The fade is a float but the editor has two positions; 0.5 and above counts as smooth.
    randomTransition->setCheckedInverted(p.fade < 0.5f);
}

void OV_EffectGroup_Filling::deferredRandomPageUpdate()
{
    // Several steps in one turn rebuild the list once.
    if (m_randomUpdatePending)
        return;
    m_randomUpdatePending = true;
    // Bound to the page, so the call is dropped when the page is destroyed before its turn.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the read, so that a change arriving during it can ask for another
        // rebuild.
        m_randomUpdatePending = false;
        runRefresh([this] { onSelected([this](B& b) { updateRandomPage(b); }); });
    });
}

// ---- modes -------------------------------------------------------------------

void OV_EffectGroup_Filling::setSpecialMode(int mode)
{
    // Looked up first, so that an unknown number changes nothing: neither the mode kept here nor
    // the selector or the stack.
    const int page = specialPageOfEffect(mode);
    if (page < 0) {
        qDebug().noquote() << QStringLiteral("Special effect not handled : ") << mode;
        return;
    }
    // Set before the stack moves. The page change reads the new page at once, and
    // syncSpecialModeFromGroup() then finds the mode already in place and leaves it.
    m_specialMode = mode;
    m_specialSelector->setFillSpecialMode(OV2::toEffect(mode));
    // Reads the page through onSpecialPageChanged(), but only when the index really changes.
    m_specialStack->setCurrentIndex(page);
}

void OV_EffectGroup_Filling::setColorMode(Effect effect, std::optional<int> gradientMode)
{
    int page = -1;
    for (int i = 0; i < 3; ++i)
        if (kColorPages[i].effect == effect)
            page = i;
    // A filling without a page, such as a special one, leaves the mode as it is.
    if (page < 0) {
        qDebug().noquote() << QStringLiteral("Color mode not handled : ") << toInt(effect);
        return;
    }
    // The constructor evens the value out: a gradient without a shape becomes linear, and a shape
    // given to another filling is dropped. Comparing after that avoids false differences.
    const OV2::FillingEffect next(effect, gradientMode);
    if (next == m_colorMode)
        return;
    // Going from a linear to a radial gradient changes the mode but not the page.
    const bool changed = effect != m_colorMode.effect;
    m_colorMode = next;
    m_colorSelector->setFillingMode(next);
    if (changed) {
        // Kept from reading the page: onColorModeChosen() reads it afterwards, and
        // updateColorPage(), which comes here through the sync, is about to.
        const QSignalBlocker block(m_colorStack);
        m_colorStack->setCurrentIndex(page);
    }
}

OV2::Effect OV_EffectGroup_Filling::effectOf(EffectType type) const
{
    // Colour and special answer with the mode chosen here, even when the category is off; that is
    // the fill that switching it on would start.
    switch (type) {
    case EffectType::Color: return m_colorMode.effect;
    case EffectType::Special: return OV2::toEffect(m_specialMode);
    case EffectType::Snake: return Effect::Snake;
    // For the categories this page does not handle.
    default: return Effect::Border;
    }
}

// Handles a click on the special selector: shows the mode, switches the fills of the selected
// group and pushes an undo step between the old and the new mode. The switch itself is done
// directly; the fuller sequence over every fill is kept for the steps.
void OV_EffectGroup_Filling::onSpecialModeChosen(int mode)
{
    // Taken first, as setSpecialMode() overwrites it.
    const int old = m_specialMode;
    setSpecialMode(mode);
    // The same mode again, or a change caused by reading the group, is no edit and makes no step.
    if (refreshing || mode == old)
        return;
    onSelected([&](GroupEffectsBackend& b) {
        // Asked before the old fill goes off, since switching it off may leave the category
        // without an active fill.
        const bool categoryOn = b.isCategoryActive(EffectType::Special);
        if (b.hasEffect(OV2::toEffect(old)))
            b.toggleEffect(OV2::toEffect(old), false, [](bool) {});
        // With the category off the choice is remembered on the page and the group stays without a
        // special fill.
        if (categoryOn)
            b.toggleEffect(OV2::toEffect(mode), true, [](bool) {});
    });
    // The undo step: every other fill off, then the recorded one on.
    QPointer<OV_EffectGroup_Filling> self(this);
    // Makes the action for either direction: with the new mode it is the redo, with the old one
    // the undo.
    auto step = [self](int target) {
        return [self, target](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* b = group.groupEffectsBackend();
            if (!b) {
                // The chain goes on even without effects to change.
                done();
                return;
            }
            // The switches may end later, when the group could be gone, so it is held by a guard
            // and asked for again in the callback.
            OV2::ObjectGuard<OV_GroupContent> guard = group.guard();
            // Connects the general switching order to this group: one function to ask for the
            // category, one to switch a fill and go on when that is finished.
            OV2::SpecialFillSwitcher switcher{
                [b] { return b->isCategoryActive(EffectType::Special); },
                [b](int effect, bool on, std::function<void()> next) {
                    b->toggleEffect(OV2::toEffect(effect), on, [next](bool) { next(); });
                }};
            OV2::switchSpecialFillTo(switcher, target, [self, guard, target, done] {
                OV_GroupContent* still = guard.get();
                // The page follows only if it still exists and still shows this group; otherwise
                // the mode of another group would be changed on screen.
                if (self && still && still->isSelectedInEditedSequence())
                    self->setSpecialMode(target);
                // After the page has been updated, so that whoever waits for the step finds both
                // in place.
                done();
            });
        };
    };
    // The change is made already; the pushed actions serve later redos and undos.
    onSelectedGroup([&](OV_GroupContent& group) { group.pushEffectsUndoAction(step(mode), step(old), true); });
}

// Handles a click on the colour selector. Unlike the special mode, the switch and the redo are the
// same action: it is built once, run now and pushed together with its counterpart for the old
// filling.
void OV_EffectGroup_Filling::onColorModeChosen(const OV2::FillingEffect& chosen)
{
    const OV2::FillingEffect old = m_colorMode;
    // Moves the page first without reading it; the loop below does the reading.
    setColorMode(chosen.effect, chosen.gradientMode);
    if (refreshing || chosen == old)
        return;
    // The page now shown reads the group's stored values of its filling.
    for (int page = 0; page < 3; ++page)
        if (kColorPages[page].effect == chosen.effect)
            runRefresh([this, page] { updateColorPage(page); });
    // Every other colour filling off, the gradient's shape written, then the
    // target on; with the Color category off only the shape is written.
    auto switchTo = [](OV2::FillingEffect target) {
        // Builds the switch for one target. It works on the group it is given and not on the
        // selected one, so that a later undo reaches the right group.
        return [target](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* b = group.groupEffectsBackend();
            if (!b) {
                done();
                return;
            }
            // Before the filling is switched on, so that the gradient appears in its shape at
            // once. Plain and random colours carry no shape.
            if (target.gradientMode)
                b->setGradientMode(*target.gradientMode);
            // The shape is kept for later, but no filling comes on in a category that is off.
            if (!b->isCategoryActive(EffectType::Color)) {
                done();
                return;
            }
            // Three calls are awaited, one for each colour filling: two from finished switches and
            // one made directly for the target. The target is switched on after the others are
            // off.
            std::function<void()> all = OV2::metaCallback(3, [b, target, done] {
                b->toggleEffect(target.effect, true, [done](bool) { done(); });
            });
            for (Effect e : {Effect::PlainColorNormal, Effect::PlainColorGradient, Effect::PlainColorRandom})
                if (e == target.effect)
                    all();
                else
                    b->toggleEffect(e, false, [all](bool) { all(); });
        };
    };
    QPointer<OV_EffectGroup_Filling> self(this);
    auto step = [self, switchTo](OV2::FillingEffect target) {
        return [self, switchTo, target](OV_GroupContent& group, std::function<void()> done) {
            // As with the special modes, the group may be gone when the switching ends.
            OV2::ObjectGuard<OV_GroupContent> guard = group.guard();
            switchTo(target)(group, [self, guard, target, done] {
                OV_GroupContent* still = guard.get();
                // Another group's mode must not change when the user has moved on in the meantime.
                if (self && still && still->isSelectedInEditedSequence())
                    self->setColorMode(target.effect, target.gradientMode);
                // Runs in every case, also when there is nothing left to show.
                done();
            });
        };
    };
    onSelectedGroup([&](OV_GroupContent& group) {
        // The switch itself is the redo step, run now.
        step(chosen)(group, [] {});
        // A change of shape alone is a step as well, as the shape is part of the filling compared
        // above.
        group.pushEffectsUndoAction(step(chosen), step(old), true);
    });
}

// ---- category switches -------------------------------------------------------

void OV_EffectGroup_Filling::setTabIcon(int tab, bool on)
{
    // Lights the tab and, for the two tabs with a selector, its chosen button. The snake tab has
    // no selector.
    m_tabs->setTabIcon(tab, tabIcon(tab, on));
    // The tab's selector shows its chosen mode lit only while its category
    // is on.
    if (tab == 0)
        m_colorSelector->setCssButtonChecked(on);
    else if (tab == 1)
        m_specialSelector->setCssButtonChecked(on);
}

// The keys used on this page are 2 for Color, 3 for Special and 4 for Snake.
void OV_EffectGroup_Filling::countCategorySwitch(int key)
{
    // Tools and tests may run without statistics.
    if (OV_Stats* run = OV_Stats::current())
        run->countEffectSwitch(key);
}

// Returns true only when the effect was off and this call switched it on. Switching off, finding
// it in the wanted state, having no group or being in a refresh give false.
bool OV_EffectGroup_Filling::switchCategoryEffect(Effect effect, bool on)
{
    // A switch that finds the group already so (the panel mirroring the
    // group's state) changes nothing and is not counted.
    bool switchedOn = false;
    write([&](GroupEffectsBackend& b) {
        // Also keeps the effect from being started anew when the panel just repeats what the group
        // has.
        if (b.hasEffect(effect) == on)
            return;
        b.toggleEffect(effect, on, [](bool) {});
        // Set inside the write, which may not run at all.
        switchedOn = on;
    });
    return switchedOn;
}

void OV_EffectGroup_Filling::onColorToggled(bool on)
{
    // The tab is lit in any case, also when the group needs no change.
    setTabIcon(0, on);
    // Switches the filling chosen on the page, not whichever one the group last had; reading a
    // group brings the two together.
    if (switchCategoryEffect(m_colorMode.effect, on))
        countCategorySwitch(2);
}

void OV_EffectGroup_Filling::onSpecialToggled(bool on)
{
    setTabIcon(1, on);
    // Takes the mode shown on the selector as the fill to switch.
    if (switchCategoryEffect(OV2::toEffect(m_specialMode), on))
        countCategorySwitch(3);
}

void OV_EffectGroup_Filling::onSnakeToggled(bool on)
{
    setTabIcon(2, on);
    // The snake category has a single effect, so no mode is kept for it.
    if (switchCategoryEffect(Effect::Snake, on))
        countCategorySwitch(4);
}

// Choosing another tab makes onTabChanged() read it. Categories of other pages are ignored.
void OV_EffectGroup_Filling::showCategory(EffectType type)
{
    switch (type) {
    case EffectType::Color: m_tabs->setCurrentIndex(0); break;
    case EffectType::Special: m_tabs->setCurrentIndex(1); break;
    case EffectType::Snake: m_tabs->setCurrentIndex(2); break;
    default: break;
    }
}

// ---- refresh -----------------------------------------------------------------

void OV_EffectGroup_Filling::runRefresh(const std::function<void()>& read)
{
    // Raised before the read and put back on every way out, an exception included.
    RefreshingGuard reading(refreshing);
    // A read goes through stored values of varying type, and a cast of one that does not fit may
    // throw. It is called from slots and timers, where an exception must not pass on into Qt's
    // event loop.
    try {
        read();
    } catch (const std::exception& error) {
        // The editors read before the failure keep the new values, the others their old ones.
        qWarning().noquote() << QStringLiteral("OV_EffectGroup_Filling: reading the group failed:") << error.what();
    }
}

// Reads the three tabs anew from the selected group, not just the one in view, so that changing
// tabs shows no values of the group before.
void OV_EffectGroup_Filling::updateFromSelectedGroup()
{
    // A hidden page reads nothing and leaves needsRefresh as it is; showEvent() makes up for it.
    if (!isVisible())
        return;
    runRefresh([this] {
        // The group is not used itself: the tabs are read only if there is one.
        onSelectedGroup([this](OV_GroupContent&) {
            updateColorTab();
            updateSpecialTab();
            updateSnakeTab();
        });
    });
    // Lowered also when no group was selected, as there is nothing to catch up on.
    needsRefresh = false;
}

void OV_EffectGroup_Filling::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The work put off while the page was hidden; without the flag, showing it costs no read.
    if (needsRefresh && isVisible())
        updateFromSelectedGroup();
}

void OV_EffectGroup_Filling::onTabChanged(int index)
{
    // An index outside the three tabs, such as the -1 of an empty tab widget, is reported and left
    // alone.
    if (!ov_assert(index >= 0 && index <= 2, OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid tab index")))
        return;
    // The tab is read when it is opened, so it shows changes made to the group from elsewhere
    // since the last read.
    runRefresh([this, index] {
        if (index == 0)
            updateColorTab();
        else if (index == 1)
            updateSpecialTab();
        else
            updateSnakeTab();
    });
}

void OV_EffectGroup_Filling::onColorPageChanged(int index)
{
    if (!ov_assert(index >= 0 && index <= 2,
                   OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid Color FX index")))
        return;
    // Reads the one page that came up; its mode is synchronised on the way.
    runRefresh([this, index] { updateColorPage(index); });
}

void OV_EffectGroup_Filling::onSpecialPageChanged(int index)
{
    // A page past the last look has no effect and comes back as -1.
    const int effect = specialEffectOfPage(index);
    if (!ov_assert(effect >= 0, OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid Special FX index")))
        return;
    // The effect of the page on view, which may differ from the mode of the group.
    m_shownSpecialMode = effect;
    runRefresh([this, effect] { updateSpecialPage(effect); });
}

// Takes the filling over as the page's mode if the group has it on. If not, the mode stays, so
// that with the category off the user's last choice remains.
void OV_EffectGroup_Filling::syncColorModeFromGroup(Effect effect)
{
    onSelected([&](GroupEffectsBackend& b) {
        if (!b.hasEffect(effect))
            return;
        std::optional<int> shape;
        // The shape is taken along, otherwise setColorMode() would make the gradient linear.
        if (effect == Effect::PlainColorGradient)
            shape = b.plainColorGradient().gradientMode;
        setColorMode(effect, shape);
    });
}

void OV_EffectGroup_Filling::updateColorTab()
{
    // Raised here as well, so the method can be called outside runRefresh() too.
    RefreshingGuard reading(refreshing);
    onSelected([&](GroupEffectsBackend& b) {
        const bool categoryOn = b.isCategoryActive(EffectType::Color);
        setTabIcon(0, categoryOn);
        // Reads the page of the filling that is on. With the category off there is none, so the
        // page on view is read instead and shows the group's stored values.
        for (int i = 0; i < 3; ++i)
            if (b.hasEffect(kColorPages[i].effect) || (!categoryOn && m_colorStack->currentIndex() == i))
                updateColorPage(i);
    });
}

void OV_EffectGroup_Filling::updateColorPage(int page)
{
    // Before the values, so that the selector and the stack already show the filling being read.
    syncColorModeFromGroup(kColorPages[page].effect);
    onSelected([&](GroupEffectsBackend& b) {
        // front() is the plain colour, whose binding buildColorPages() adds before any special
        // page.
        if (page == 0)
            readColor(m_colors.front(), b);
        else if (page == 1)
            updateGradientPage(b);
        else
            updateRandomPage(b);
    });
}

void OV_EffectGroup_Filling::syncSpecialModeFromGroup(int effect)
{
    onSelected([&](GroupEffectsBackend& b) {
        // Nothing to do if the mode is right already; a fill that is off must not take over the
        // selector.
        if (effect == m_specialMode || !b.hasEffect(OV2::toEffect(effect)))
            return;
        m_specialMode = effect;
        m_specialSelector->setFillSpecialMode(OV2::toEffect(effect));
        // The caller reads the page: showing it reads nothing more.
        const QSignalBlocker block(m_specialStack);
        // The effect has a page: it comes from the list of special fills or from a page index.
        m_specialStack->setCurrentIndex(specialPageOfEffect(effect));
        // Set by hand, because the blocked signal would have done it.
        m_shownSpecialMode = effect;
    });
}

void OV_EffectGroup_Filling::updateSpecialTab()
{
    RefreshingGuard reading(refreshing);
    onSelected([&](GroupEffectsBackend& b) {
        const bool categoryOn = b.isCategoryActive(EffectType::Special);
        setTabIcon(1, categoryOn);
        // Read once before the loop: reading a page may move the stack, and the comparison should
        // go by the page that was in view at the start.
        const int shown = specialEffectOfPage(m_specialStack->currentIndex());
        // Built-in fills and looks alike. Those that are off are skipped, so their pages keep old
        // values until they are opened.
        for (int effect : specialEffects())
            if (b.hasEffect(OV2::toEffect(effect)) || (!categoryOn && effect == shown))
                updateSpecialPage(effect);
    });
}

void OV_EffectGroup_Filling::updateSpecialPage(int effect)
{
    // May move the stack to this page without a second read, as its signal is blocked there.
    syncSpecialModeFromGroup(effect);
    onSelected([&](GroupEffectsBackend& b) {
        // The bindings of all pages share these lists; the effect number picks out those of the
        // page being read.
        for (const ColorBinding& binding : m_colors)
            if (binding.effect == effect)
                readColor(binding, b);
        for (const SliderBinding& binding : m_sliders)
            if (binding.effect == effect)
                readSlider(binding, b);
        for (const PhaseBinding& binding : m_phases)
            if (binding.effect == effect)
                readPhase(binding, b);
        for (const CenterBinding& binding : m_centers)
            if (binding.effect == effect)
                readCenter(binding, b);
        for (const DirectionBinding& binding : m_directions)
            if (binding.effect == effect)
                readDirection(binding, b);
        // A built-in fill has no section. For a look the set is checked for its type before it is
        // shown, so a missing or different set leaves the section unchanged.
        if (OV2::ShaderLookSection* section = shaderLookSection(OV2::toEffect(effect)))
            if (const auto* set = dynamic_cast<const OV2::ShaderLookParameters*>(b.effectParameters(effect)))
                section->showValues(*set);
    });
}

void OV_EffectGroup_Filling::readSlider(const SliderBinding& binding, GroupEffectsBackend& b)
{
    const AnimableEffectParameter& p = binding.parameter(b);
    // The inverse of the scale used when writing: at a step of 0.005 it is 200, and a stored 0.025
    // shows as 5.
    const float s = 1.0f / binding.scale;
    OV_Widget_SlidersMode* e = binding.editor;
    // The value and both ends are set in one call, in editor units.
    e->setValues(floatOf(p.value()) * s, floatOf(p.minValue()) * s, floatOf(p.maxValue()) * s);
    e->setParameterAnimationMode(p.animationMode());
    e->setTempoMultiplier(p.tempoMultiplier());
    e->setFrequency(p.frequency());
    // The same rule as for colours: whatever is not speed mode is shown as tempo.
    e->setTempoMode(p.timeMode() != OV2::SpeedMode);
    e->setPhase(p.phase());
    e->setInvertAudioInterpolator(p.invert());
}

void OV_EffectGroup_Filling::readPhase(const PhaseBinding& binding, GroupEffectsBackend& b)
{
    // Back to whole percent, rounded: a stored 0.29 may be a little less as a float and would
    // otherwise show as 28.
    binding.editor->setValue(roundToInt(binding.read(b) * 100.0f));
}

void OV_EffectGroup_Filling::readCenter(const CenterBinding& binding, GroupEffectsBackend& b)
{
    // Needs the refreshing flag up like the other read methods, since setting the editor may
    // signal a change.
    binding.editor->setCustomCenter(binding.read(b));
}
