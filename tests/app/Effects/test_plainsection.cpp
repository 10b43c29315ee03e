// Every colour and plain value an effect page shows, walked from its row:
// the row carries the section title and the editor's start (label, range,
// value, choices) the pages' tables give, and every editor on the page sits
// in the section the row titles and starts as the row says. A count whose
// editor starts at the value of a fresh set shows that value. And every
// such editor of the outline and transformation pages, of the special
// pages' paths and of the snake tab is one of the walked ones.

#include "app/Effects/support_effectpages.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plainsection.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "src/interface/learnablecontrols.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

// Searches all descendants of the editor, since findChildren is recursive by default, and wants an
// exact match, case and punctuation included. One matching label is enough, so this shows that the
// text is present but not which label carries it.
bool showsLabel(const QWidget* editor, const QString& text)
{
    for (const QLabel* label : editor->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

// Constructing a std::string from a null pointer is undefined, so null becomes the empty string
// first. As a result an absent label and an empty one compare as equal in every check that goes
// through here.
std::string text(const char* t) { return t ? t : ""; }

// What the pages' tables give a shown value: its section's title and how
// its editor starts.
struct Expected
{
    // Compared with the row's own label, while the title found on the page is compared with what
    // the row's title() returns.
    const char* title;
    EditorStart editor;
};

// One shown row: the editors that show it, the row, what the row must give
// and, for a count whose editor starts at the value of a fresh set, that
// value in the editor's numbers; for the Instances editor of a look that
// counts waves times strokes, the multiplier's row.
struct Shown
{
    // Names the row in the trace of each failure, so it should be unique among the rows.
    std::string what;
    // Holds more than one widget where several places show the same row, such as the inside and
    // outside colours. The walk refuses an empty list, because a row without editors would
    // otherwise pass without testing anything.
    std::vector<QWidget*> editors;
    PlainSection row;
    Expected expected;
    // Left empty, it skips the comparison with a fresh set. The number must already be converted
    // to the editor's units, as the duplications and the snake's times are.
    std::optional<int> fresh;
    // Its presence also decides whether the editor's multiplier must be enabled, so a row that is
    // given one wrongly fails, as does a row that lacks one.
    std::optional<PlainSection> multiplier;
};

// Compares field by field with EXPECT checks, so one run reports every field that differs, each
// under its own name.
void expectStart(const EditorStart& row, const EditorStart& expected)
{
    EXPECT_EQ(text(row.label), text(expected.label)) << "label";
    EXPECT_EQ(row.minimum, expected.minimum) << "minimum";
    EXPECT_EQ(row.maximum, expected.maximum) << "maximum";
    // Both sides may be without a value: two empty ones are equal, but an empty one differs from a
    // value of 0.
    EXPECT_EQ(row.value, expected.value) << "value";
    EXPECT_EQ(row.scale, expected.scale) << "scale";
    // Unused choices are compared too. A row that gives a third choice where the table names two
    // fails on "choice 2".
    for (std::size_t i = 0; i < row.choices.size(); ++i)
        EXPECT_EQ(text(row.choices[i]), text(expected.choices[i])) << "choice " << i;
}

// The editor starts as its row says.
void expectEditor(QWidget* editor, const PlainSection& row, const std::optional<PlainSection>& multiplier)
{
    // The row's editor start is dereferenced unconditionally here and in the walk, so only rows
    // that have one may be listed.
    const EditorStart& e = *row.editor;
    const QString label = row.editorLabel();
    // The widget's real type selects the checks, as qobject_cast gives null for any other type. An
    // editor that matches none of the branches has nothing of its start compared here; for it the
    // walk still checks the row and the section title.
    if (auto* number = qobject_cast<OV_Widget_Number*>(editor)) {
        EXPECT_TRUE(showsLabel(number, label)) << label.toStdString();
        EXPECT_EQ(number->numberBox()->minimum(), e.minimum);
        EXPECT_EQ(number->numberBox()->maximum(), e.maximum);
        // Wrapping the number in an optional makes a row without a value fail here instead of
        // passing as 0. The duplications row, for instance, needs a box from 0 to 30 that stands
        // at 0.
        EXPECT_EQ(std::optional<int>(number->value()), e.value);
        EXPECT_EQ(number->isMultiplierEnabled(), multiplier.has_value());
        // Without a multiplier row, the multiplier box must still be pinned to 1, with both ends
        // of its range at 1. With one, the strokes row applies, which the test expects to run from
        // 1 to 5 and start at 1.
        const EditorStart one{nullptr, 1, 1, 1};
        const EditorStart& m = multiplier ? *multiplier->editor : one;
        EXPECT_EQ(number->multiplierBox()->minimum(), m.minimum) << "multiplier";
        EXPECT_EQ(number->multiplierBox()->maximum(), m.maximum) << "multiplier";
        EXPECT_EQ(std::optional<int>(number->multiplier()), m.value) << "multiplier";
    } else if (auto* phase = qobject_cast<OV_Widget_Phase*>(editor)) {
        // A row without a label stands for the widget's usual "Phase Offset" caption. Rows that
        // rename the editor, such as "Inner Offset", must show their own label instead.
        EXPECT_TRUE(showsLabel(phase, e.label ? label : QStringLiteral("Phase Offset"))) << label.toStdString();
        // The scale's numeric value is the index: 0 gives -50 to 50, 1 gives 0 to 100 and 2 gives
        // 0 to 200. The order must therefore follow the enumerators in EditorStart, and a new
        // scale used by a phase editor needs its own pair here, or the lookup runs past the array.
        const std::pair<int, int> ranges[] = {{-50, 50}, {0, 100}, {0, 200}};
        const std::pair<int, int> range = ranges[e.scale];
        EXPECT_EQ(phase->slider()->minimum(), range.first);
        EXPECT_EQ(phase->slider()->maximum(), range.second);
        // A row that gives no value means a slider at 0, whereas the snake's sustain row with 25
        // means a slider at 25.
        EXPECT_EQ(phase->slider()->value(), e.value.value_or(0));
    } else if (auto* toggle = qobject_cast<OV_Widget_textToggle*>(editor)) {
        // For both kinds of toggle only the caption and the button texts are compared, with choice
        // 0 on the left. Which button is pressed at the start is not looked at.
        EXPECT_TRUE(showsLabel(toggle, label)) << label.toStdString();
        EXPECT_EQ(toggle->leftButton()->text().toStdString(), row.choice(0).toStdString());
        EXPECT_EQ(toggle->rightButton()->text().toStdString(), row.choice(1).toStdString());
    } else if (auto* choices = qobject_cast<OV_Widget_ToggleThreeChoices*>(editor)) {
        EXPECT_TRUE(showsLabel(choices, label)) << label.toStdString();
        EXPECT_EQ(choices->button(Left)->text().toStdString(), row.choice(0).toStdString());
        EXPECT_EQ(choices->button(Middle)->text().toStdString(), row.choice(1).toStdString());
        EXPECT_EQ(choices->button(Right)->text().toStdString(), row.choice(2).toStdString());
    } else if (auto* direction = qobject_cast<OV_Widget_FillDirection*>(editor)) {
        // The title label is read directly, so here the text must stand in that one label. The
        // angle must equal the row's value, as with 45 for the second direction of the double
        // stripes.
        EXPECT_EQ(direction->titleLabel()->text().toStdString(), label.toStdString());
        EXPECT_EQ(std::optional<int>(direction->angle1()), e.value);
    }
}

using PlainSectionTest = EffectPagesTest;

// Builds one list of rows from the outline, rotation, structure, fill and snake tables, walks it
// while noting each widget it meets, and finally searches the pages for widgets the walk did not
// meet. The last step relies on the walk having run to its end.
TEST_F(PlainSectionTest, EveryPlainValueAPageShowsAgreesWithItsRowAndThePagesTables)
{
    // Must live as long as the lists below, which keep bare pointers to widgets of these pages.
    const EffectPages pages;
    const auto& outline = pages.outline;
    const auto& filling = pages.filling;
    const auto& transformation = pages.transformation;

    using Page = OV_EffectGroup_Outline;
    using BP = Page::BorderPage;
    using LP = Page::LinePage;
    using BE = BorderEffectParameters;
    using LE = LineEffectParameters;
    // The default-constructed sets serve only as the source of the fresh counts.
    const BE border;
    const LE line;
    // The type of the member pointer is deduced, so the same lambda serves colour, phase, number
    // and every other kind of editor on the pages. The result is the list of widgets that one row
    // has to match.
    auto onBorder = [&](auto BP::*editor, int first) { return editorsOf(pages.onBorder(editor, first)); };
    auto onLine = [&](auto LP::*editor, int last) { return editorsOf(pages.onLine(editor, last)); };
    // Expects a start equal to a default-constructed one, so a row that gains a label, value or
    // choice of its own fails until its table entry is changed here as well.
    const EditorStart none{};
    const EditorStart innerOffset{"Inner Offset"};
    const EditorStart perspective{"Perspective", 0, 0, {}, EditorStart::OwnScale, {"Scale stroke", "None"}};
    // The editor's number is one less than the set's nbRepeats, which is why the rows below
    // subtract 1: a fresh nbRepeats of 1 matches the start value 0. The cast to int comes before
    // the subtraction, so the result is signed.
    const EditorStart duplications{"Number", 0, 30, 0};

    // Each entry gives name, editors, row, expected title and start, fresh value and multiplier
    // row, in the order of Shown. The empty braces at the end are empty optionals, not zeros, so
    // they switch their checks off.
    std::vector<Shown> shown{
        {"border colour", onBorder(&BP::color, Page::Basic), PlainSection::of<BE>(&BE::color), {"Color", none}, {}, {}},
        {"border phase offset", onBorder(&BP::phase, Page::Blinking), PlainSection::of<BE>(&BE::phaseOffset), {"Speed", none}, {}, {}},
        {"border duplications", onBorder(&BP::duplication, Page::Basic), PlainSection::of<BE>(&BE::nbRepeats), {"Duplications", duplications}, int(border.nbRepeats) - 1, {}},
        {"border inner offset", onBorder(&BP::innerOffset, Page::Blinking), PlainSection::of<BE>(&BE::innerOffset), {"Duplications", innerOffset}, {}, {}},
        {"border perspective", onBorder(&BP::perspective, Page::Basic), PlainSection::of<BE>(&BE::scaleMode), {"Depth", perspective}, {}, {}},
        {"border centre", onBorder(&BP::center, Page::Basic), PlainSection::of<BE>(&BE::usesCustomCenter), {"Path", none}, {}, {}},
        {"line colour", onLine(&LP::color, Page::Yoyo), PlainSection::of<LE>(&LE::color), {"Color", none}, {}, {}},
        {"line dashes", {outline->linePage(Page::Normal).dashes}, PlainSection::of<LE>(&LE::linesNumber), {"Length", {"Dashes", 1, 10, 1}}, int(line.linesNumber), {}},
        {"line phase offset", onLine(&LP::phase, Page::Yoyo), PlainSection::of<LE>(&LE::phaseOffset), {"Speed", none}, {}, {}},
        {"line duplications", onLine(&LP::duplication, Page::Yoyo), PlainSection::of<LE>(&LE::nbRepeats), {"Duplications", duplications}, int(line.nbRepeats) - 1, {}},
        {"line inner offset", onLine(&LP::innerOffset, Page::Yoyo), PlainSection::of<LE>(&LE::innerOffset), {"Duplications", innerOffset}, {}, {}},
        {"line perspective", onLine(&LP::perspective, Page::Yoyo), PlainSection::of<LE>(&LE::scaleMode), {"Depth", perspective}, {}, {}},
        {"line direction", onLine(&LP::direction, Page::Yoyo), PlainSection::of<LE>(&LE::direction), {"Path", none}, {}, {}},
        {"line centre", onLine(&LP::center, Page::Yoyo), PlainSection::of<LE>(&LE::usesCustomCenter), {"Path", none}, {}, {}},
    };

    // The rotation tab.
    using R = RotationEffectParameters;
    const auto& rotation = transformation->rotationEditors();
    // One widget edits the axes, and its row is looked up through applyOnX alone.
    shown.push_back({"rotation axes", {rotation.axes}, PlainSection::of<R>(&R::applyOnX), {"Path", none}, {}, {}});
    shown.push_back({"rotation direction", {rotation.direction}, PlainSection::of<R>(&R::direction), {"Path", none}, {}, {}});
    shown.push_back({"rotation centre", {rotation.center}, PlainSection::of<R>(&R::usesCustomCenter), {"Path", none}, {}, {}});
    // The expected start has no value, so a row that gave one, even 0, would fail.
    shown.push_back({"rotation speed", {rotation.speed}, PlainSection::of<R>(&R::frequency), {"Speed", {"Speed", 0, 0, {}, EditorStart::Percent}}, {}, {}});
    shown.push_back({"rotation phase offset", {rotation.phaseOffset}, PlainSection::of<R>(&R::phaseOffset), {"Speed", none}, {}, {}});

    // The six structure looks, in the page's stack order.
    auto structure = [&](auto fresh, int index, std::string name, bool waves, bool direction, bool centre, bool elastic) {
        using Set = decltype(fresh);
        // The index must belong to the set passed as fresh. A mismatch would compare one look's
        // widgets with another look's rows.
        const auto& editors = transformation->structureEditors(index);
        shown.push_back({name + " colour", {editors.color}, PlainSection::of<Set>(&Set::color), {"Color", none}, {}, {}});
        shown.push_back({name + " phase offset", {editors.phaseOffset}, PlainSection::of<Set>(&Set::phaseOffset), {"Speed", none}, {}, {}});
        shown.push_back({name + " inner offset", {editors.innerOffset}, PlainSection::of<Set>(&Set::innerPhase), {"Instances", innerOffset}, {}, {}});
        // These are ordinary run-time ifs inside a generic lambda, so every branch is compiled for
        // every set. Each set must therefore have waves, direction, usesCustomCenter, type and
        // stringToggled, even where its flag is false.
        if (waves) {
            const PlainSection strokes = PlainSection::of<Set>(&Set::strokes);
            // The multiplier's row as the pages' tables give it.
            expectStart(*strokes.editor, {nullptr, 1, 5, 1});
            // The number box shows the waves and starts at 15, and the strokes row goes along as
            // the multiplier. No fresh value is given, so the start is not compared with the set.
            shown.push_back({name + " instances", {editors.instances}, PlainSection::of<Set>(&Set::waves), {"Instances", {"Number", 1, 50, 15}}, {}, strokes});
        } else {
            // Both members belong to the base StructEffectParameters, so one pointer type can hold
            // either. The strokes look counts its strokes; the other looks without waves, origami
            // and elastic, count instances.
            quint32 StructEffectParameters::*count =
                std::is_same_v<Set, StructStrokesEffectParameters> ? &Set::strokes : &Set::instances;
            // Reads the chosen count from the default-constructed set. As the row must start at 1,
            // that count must be 1 too.
            shown.push_back({name + " instances", {editors.instances}, PlainSection::of<Set>(count), {"Instances", {"Number", 1, 50, 1}}, int(fresh.*count), {}});
        }
        if (direction)
            shown.push_back({name + " direction", {editors.direction}, PlainSection::of<Set>(&Set::direction), {"Path", none}, {}, {}});
        if (centre)
            shown.push_back({name + " centre", {editors.center}, PlainSection::of<Set>(&Set::usesCustomCenter), {"Path", none}, {}, {}});
        if (elastic) {
            // The three texts are the left, middle and right buttons, in that order.
            shown.push_back({name + " motion", {editors.motion}, PlainSection::of<Set>(&Set::type), {"Type", {"Motion", 0, 0, {}, EditorStart::OwnScale, {"Rotate", "Swing", "Scale"}}}, {}, {}});
            // The middle choice is null on purpose in this table: the link has texts for the left
            // and right buttons only, so "None" has to stay third.
            shown.push_back({name + " link", {editors.link}, PlainSection::of<Set>(&Set::stringToggled), {"Type", {"Link", 0, 0, {}, EditorStart::OwnScale, {"Line", nullptr, "None"}}}, {}, {}});
        }
    };
    // The flags are waves, direction, centre and elastic, in that order. A flag left false for an
    // editor that the look does have is noticed by the search at the end, as no row would have
    // walked that widget.
    structure(StructRadialGlowEffectParameters(), 0, "radial glow", true, false, true, false);
    structure(StructWireFrameEffectParameters(), 1, "wire frame", true, true, false, false);
    structure(StructRoundTripEffectParameters(), 2, "round trip", true, true, true, false);
    structure(StructStrokesEffectParameters(), 3, "strokes", false, true, false, false);
    structure(StructOrigamiEffectParameters(), 4, "origami", false, false, false, false);
    structure(StructElasticEffectParameters(), 5, "elastic", false, false, true, true);

    // The special fills and the snake tab.
    using FI = FillInsideEffectParameters;
    using FC = FillCornerEffectParameters;
    using FS = FillSwipeSoloEffectParameters;
    using FT = FillStairsEffectParameters;
    using FH = FillHypnoEffectParameters;
    using FP = FillStripesEffectParameters;
    using FD = FillDoubleStripesEffectParameters;
    using FM = FillMosaicEffectParameters;
    using S = SnakeEffectParameters;
    const OV_EffectGroup_Filling& p = *filling;
    // Gives the fresh sustain and release. Dividing by 10 turns milliseconds into the slider's
    // hundredths of a second, so 250 ms becomes the expected 25; being integer division, it drops
    // any remainder.
    const SnakeEffectParameters snake;
    // Directions differ only in caption and starting angle, so the angle goes into the value and
    // the range stays at 0 to 0, which the editor check does not use for this widget.
    auto direction = [](const char* label, int angle) { return Expected{"Path", {label, 0, 0, angle}}; };
    // Widgets that edit the same kind of set share one entry, such as the solo and global swipe,
    // so both must agree with the same row.
    const std::vector<Shown> fills{
        {"fill colours", {p.insideColor, p.outsideColor}, PlainSection::of<FI>(&FI::color), {"Color", none}, {}, {}},
        {"corner colour", {p.cornerColor}, PlainSection::of<FC>(&FC::color), {"Color", none}, {}, {}},
        {"swipe colours", {p.swipeSoloColor, p.swipeGlobalColor}, PlainSection::of<FS>(&FS::color), {"Color", none}, {}, {}},
        {"stairs colour", {p.stairsColor}, PlainSection::of<FT>(&FT::color), {"Color", none}, {}, {}},
        {"hypnotic colour", {p.hypnoticColor}, PlainSection::of<FH>(&FH::color), {"Color", none}, {}, {}},
        {"stripes colour", {p.stripesColor}, PlainSection::of<FP>(&FP::color), {"Color", none}, {}, {}},
        {"double stripes colour", {p.doubleStripesColor}, PlainSection::of<FD>(&FD::color), {"Color", none}, {}, {}},
        {"mosaic colour", {p.mosaicColor}, PlainSection::of<FM>(&FM::color), {"Color", none}, {}, {}},
        {"fill centres", {p.insideCenter, p.outsideCenter}, PlainSection::of<FI>(&FI::usesCustomCenter), {"Path", none}, {}, {}},
        {"hypnotic centre", {p.hypnoticCenter}, PlainSection::of<FH>(&FH::usesCustomCenter), {"Path", none}, {}, {}},
        {"mosaic centre", {p.mosaicCenter}, PlainSection::of<FM>(&FM::usesCustomCenter), {"Path", none}, {}, {}},
        {"swipe directions", {p.swipeSoloDirection, p.swipeGlobalDirection}, PlainSection::of<FS>(&FS::angle), direction("Direction", 0), {}, {}},
        {"stairs direction", {p.stairsDirection}, PlainSection::of<FT>(&FT::angle), direction("Direction", 0), {}, {}},
        {"stripes direction", {p.stripesDirection}, PlainSection::of<FP>(&FP::angle), direction("Direction", 0), {}, {}},
        {"double stripes direction 1", {p.doubleStripesDirection1}, PlainSection::of<FD>(&FD::angle1), direction("Direction 1", 0), {}, {}},
        {"double stripes direction 2", {p.doubleStripesDirection2}, PlainSection::of<FD>(&FD::angle2), direction("Direction 2", 45), {}, {}},
        {"snake direction", {p.snakeDirection}, PlainSection::of<S>(&S::direction), {"Path", none}, {}, {}},
        // Sustain and release in hundredths of a second, the set's in ms.
        {"snake sustain", {p.snakeSustain}, PlainSection::of<S>(&S::sustain), {"Step", {"Sustain (s)", 0, 0, 25, EditorStart::Seconds}}, snake.sustain / 10, {}},
        {"snake release", {p.snakeRelease}, PlainSection::of<S>(&S::releaseMs), {"Step", {"Release (s)", 0, 0, 25, EditorStart::Seconds}}, snake.releaseMs / 10, {}},
        {"snake speed", {p.snakeSpeed}, PlainSection::of<S>(&S::frequency), {"Speed", {"Speed", 0, 0, 50, EditorStart::Percent}}, {}, {}},
    };
    // Joins the lists so that a single walk fills the set of walked widgets. The order of the rows
    // has no effect on the result.
    shown.insert(shown.end(), fills.begin(), fills.end());

    // Holds widget addresses, so a widget listed twice counts once and a lookup gives either 0 or
    // 1.
    std::set<const QWidget*> walked;
    for (const Shown& c : shown) {
        // Stays active for the whole pass, so failures inside expectStart and expectEditor also
        // carry the row's name.
        SCOPED_TRACE(c.what);
        // The row gives what the pages' tables do.
        EXPECT_EQ(text(c.row.label), text(c.expected.title)) << "title";
        // Checks the row against the table before any widget is looked at, which tells a wrong row
        // apart from a page that does not follow its row.
        expectStart(*c.row.editor, c.expected.editor);
        if (c.fresh)
            EXPECT_EQ(c.row.editor->value, c.fresh) << "a fresh set's value";
        // Every editor of the row starts as the row says.
        ASSERT_FALSE(c.editors.empty());
        for (QWidget* editor : c.editors) {
            // A failed ASSERT leaves the test at once, before the null pointer can be used below.
            // The remaining rows and the final search are then not run.
            ASSERT_NE(editor, nullptr);
            // Noted before the checks, so a widget that fails them is not reported a second time
            // as unwalked.
            walked.insert(editor);
            // Ties the widget's place on the page to the row: an editor moved to another section
            // fails here even if its own start is still right.
            EXPECT_EQ(sectionTitle(editor).toStdString(), c.row.title().toStdString());
            expectEditor(editor, c.row, c.multiplier);
        }
    }

    // Every such editor is walked: all of the outline and transformation
    // pages, the special pages' paths and the snake tab's.
    auto expectWalked = [&](QWidget* page, auto* kind) {
        using W = std::remove_pointer_t<decltype(kind)>;
        // Finds widgets at any depth, including subclasses of the kind. An editor newly added to a
        // page fails here until a row lists it; the message names its class, page and section.
        for (const W* editor : page->findChildren<W*>())
            EXPECT_EQ(walked.count(editor), 1u)
                << "a " << W::staticMetaObject.className() << " of " << page->metaObject()->className() << " in \""
                << sectionTitle(const_cast<W*>(editor)).toStdString() << "\" is walked by no row";
    };
    // Only these two pages are searched for every kind of editor. The filling page is left out
    // here, because just its paths and the snake tab are meant to be complete.
    for (QWidget* page : {static_cast<QWidget*>(outline.get()), static_cast<QWidget*>(transformation.get())}) {
        // The null pointer only carries the type to search for and is never dereferenced.
        expectWalked(page, static_cast<OV_Widget_Color*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_Number*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_Phase*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_textToggle*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_ToggleThreeChoices*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_Center*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_SensRotation*>(nullptr));
        expectWalked(page, static_cast<OV_Widget_3dRotation*>(nullptr));
    }
    // Covers the direction and centre widgets of the whole filling page, whichever tab they are
    // on.
    expectWalked(filling.get(), static_cast<OV_Widget_FillDirection*>(nullptr));
    expectWalked(filling.get(), static_cast<OV_Widget_Center*>(nullptr));
    // The gradient editor's own orientation switch comes from no row: the
    // snake tab's direction is the page's only other one.
    QWidget* snakeTab = filling->findChild<QWidget*>(QStringLiteral("widget_snakeContent"));
    // The tab is found by its object name, so renaming the widget stops the test here instead of
    // passing a null page to the search.
    ASSERT_NE(snakeTab, nullptr);
    expectWalked(snakeTab, static_cast<OV_Widget_SensRotation*>(nullptr));
    // Limited to the snake tab, where the phase editors must all be listed, as sustain, release
    // and speed are above. Phase editors elsewhere on the filling page are not required to have a
    // row in this test.
    expectWalked(snakeTab, static_cast<OV_Widget_Phase*>(nullptr));
}

} // namespace
