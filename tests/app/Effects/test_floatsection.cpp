// Every animable float an effect page shows, walked from its row: the
// editor on the page starts at the row's value, LFO ends and range in the
// row's steps, sits in the section the row's label titles and learns under
// the row's learn word; the row's uniform is one its look's descriptor
// declares, over a range holding the row's. And every float editor of the
// three pages is one of the walked ones (but the gradient editor's own).

#include "app/Effects/support_effectpages.h"
#include "app/Effects/support_lookdescriptor.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Interface/ov_widgets/ov_widget_gradient.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"

#include <QSlider>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

// Rows and parameter sets both hold their numbers as AnyValue. Both sides go through this one
// cast, so the comparisons below are plain float against float.
float floatOf(const AnyValue& v) { return anyCast<float>(v); }

using FloatSectionTest = EffectPagesTest;

// One shown row: the editors that show it, each with the learn name its
// page gives before the row's word, the row, and the value of a fresh set
// (which names the uniform the value goes to) with its effect.
struct Shown
{
    // Goes into the trace, so a failed expectation names the entry it came from.
    std::string what;
    // A list, because one row can be shown by several editors, and each of them is checked against
    // that same row. The string is the learn name without its last word: for the inside fill it
    // ends in "Special / Inside", and the row's own word is joined on when the names are compared.
    std::vector<std::pair<OV_Widget_SlidersMode*, QString>> editors;
    FloatSection row;
    // Points into one of the parameter sets made at the top of the test and owns nothing, so those
    // sets have to outlive the table.
    const AnimableEffectParameter* fresh;
    // Picks the appearance whose descriptor has to declare the fresh value's uniform.
    Effect effect;
};

// Works in two directions. The table is walked from row to editor, to fresh value and to
// descriptor; then the pages are searched for float editors and each must have been met on that
// walk. A new editor on a page therefore fails the test until it has an entry here.
TEST_F(FloatSectionTest, EveryFloatAPageShowsAgreesWithItsRowAndItsLooksDescriptor)
{
    // Owns the pages, and through them the editors. The table and the walked set keep raw pointers
    // to those editors, so this object has to live until the last loop is done.
    const EffectPages pages;
    const auto& filling = pages.filling;
    const auto& transformation = pages.transformation;

    // Newly made sets that no group has touched, so their values are the defaults. They are locals
    // of the test because the table keeps pointers to their members.
    const BorderEffectParameters border;
    const LineEffectParameters line;
    const FillInsideEffectParameters inside;
    const FillOutsideEffectParameters outside;
    const FillCornerEffectParameters corner;
    const FillSwipeSoloEffectParameters swipeSolo;
    const FillSwipeGlobalEffectParameters swipeGlobal;
    const FillStairsEffectParameters stairs;
    const FillHypnoEffectParameters hypno;
    const FillStripesEffectParameters stripes;
    const FillDoubleStripesEffectParameters doubleStripes;
    const FillMosaicEffectParameters mosaic;

    using Page = OV_EffectGroup_Outline;
    using BP = Page::BorderPage;
    using LP = Page::LinePage;
    using BE = BorderEffectParameters;
    using LE = LineEffectParameters;
    // The two wrappers bind the pages, so an entry has to name just the editor's member and a page
    // index. They return the same list type as one(), which lets every entry of the table have the
    // same form.
    auto onBorder = [&](OV_Widget_SlidersMode* BP::*editor, int first) { return pages.onBorder(editor, first); };
    auto onLine = [&](OV_Widget_SlidersMode* LP::*editor, int last) { return pages.onLine(editor, last); };

    // The base is spelled out per entry because the learn names do not follow one pattern:
    // Outside, Hypnotic and Stripes sit directly under Filling, while Inside, Corner, Stairs and
    // others have "Special" in between.
    const QString f = QStringLiteral("SelectedSeq / SelectedGroup / Filling / ");
    const QString special = f + QStringLiteral("Special / ");
    // Wraps a single editor in the list form the table needs, for a parameter that has just one
    // editor.
    auto one = [](OV_Widget_SlidersMode* editor, const QString& base) {
        return std::vector<std::pair<OV_Widget_SlidersMode*, QString>>{{editor, base}};
    };
    using FI = FillInsideEffectParameters;
    using FC = FillCornerEffectParameters;
    using FS = FillSwipeSoloEffectParameters;
    using FT = FillStairsEffectParameters;
    using FH = FillHypnoEffectParameters;
    using FP = FillStripesEffectParameters;
    using FD = FillDoubleStripesEffectParameters;
    using FM = FillMosaicEffectParameters;
    const OV_EffectGroup_Filling& p = *filling;

    // Outside takes its rows through the Inside set and Swipe Global through the Swipe Solo set,
    // but the fresh value comes from the look's own set. So a default that differs between the two
    // sets fails in the fresh-set checks below.
    std::vector<Shown> shown{
        {"border thickness", onBorder(&BP::thickness, Page::Basic), FloatSection::of<BE>(&BE::thickness), &border.thickness, Effect::Border},
        {"border speed", onBorder(&BP::speed, Page::Blinking), FloatSection::of<BE>(&BE::speed), &border.speed, Effect::Border},
        {"border depth", onBorder(&BP::depth, Page::Basic), FloatSection::of<BE>(&BE::depth), &border.depth, Effect::Border},
        {"line thickness", onLine(&LP::thickness, Page::Yoyo), FloatSection::of<LE>(&LE::thickness), &line.thickness, Effect::Line},
        {"line fade", onLine(&LP::fade, Page::Yoyo), FloatSection::of<LE>(&LE::fade), &line.fade, Effect::Line},
        {"line length", onLine(&LP::length, Page::Boomerang), FloatSection::of<LE>(&LE::length), &line.length, Effect::Line},
        {"line speed", onLine(&LP::speed, Page::Yoyo), FloatSection::of<LE>(&LE::speed), &line.speed, Effect::Line},
        {"line depth", onLine(&LP::depth, Page::Yoyo), FloatSection::of<LE>(&LE::depth), &line.depth, Effect::Line},
        {"inside fill", one(p.insideFill, special + "Inside"), FloatSection::of<FI>(&FI::fillPercentage), &inside.fillPercentage, Effect::FillInside},
        {"inside fade", one(p.insideFade, special + "Inside"), FloatSection::of<FI>(&FI::fade), &inside.fade, Effect::FillInside},
        {"outside fill", one(p.outsideFill, f + "Outside"), FloatSection::of<FI>(&FI::fillPercentage), &outside.fillPercentage, Effect::FillOutside},
        {"outside fade", one(p.outsideFade, f + "Outside"), FloatSection::of<FI>(&FI::fade), &outside.fade, Effect::FillOutside},
        {"corner fill", one(p.cornerFill, special + "Corner"), FloatSection::of<FC>(&FC::fillPercentage), &corner.fillPercentage, Effect::FillCorner},
        {"swipe solo fill", one(p.swipeSoloFill, special + "Swipe Solo"), FloatSection::of<FS>(&FS::fillPercentage), &swipeSolo.fillPercentage, Effect::FillSwipeSolo},
        {"swipe solo fade", one(p.swipeSoloFade, special + "Swipe Solo"), FloatSection::of<FS>(&FS::fade), &swipeSolo.fade, Effect::FillSwipeSolo},
        {"swipe global fill", one(p.swipeGlobalFill, special + "Swipe Global"), FloatSection::of<FS>(&FS::fillPercentage), &swipeGlobal.fillPercentage, Effect::FillSwipeGlobal},
        {"swipe global fade", one(p.swipeGlobalFade, special + "Swipe Global"), FloatSection::of<FS>(&FS::fade), &swipeGlobal.fade, Effect::FillSwipeGlobal},
        {"stairs fill", one(p.stairsFill, special + "Stairs"), FloatSection::of<FT>(&FT::fillPercentage), &stairs.fillPercentage, Effect::FillStairs},
        {"stairs fade", one(p.stairsFade, special + "Stairs"), FloatSection::of<FT>(&FT::fade), &stairs.fade, Effect::FillStairs},
        {"hypnotic speed", one(p.hypnoticSpeed, f + "Hypnotic"), FloatSection::of<FH>(&FH::frequency), &hypno.frequency, Effect::FillHypno},
        {"stripes speed", one(p.stripesSpeed, f + "Stripes"), FloatSection::of<FP>(&FP::speed), &stripes.speed, Effect::FillStripes},
        {"stripes width", one(p.stripesWidth, f + "Stripes"), FloatSection::of<FP>(&FP::width), &stripes.width, Effect::FillStripes},
        {"stripes spacing", one(p.stripesSpacing, f + "Stripes"), FloatSection::of<FP>(&FP::spacing), &stripes.spacing, Effect::FillStripes},
        {"double stripes speed 1", one(p.doubleStripesSpeed1, special + "Double Stripes"), FloatSection::of<FD>(&FD::speed1), &doubleStripes.speed1, Effect::FillDoubleStripes},
        {"double stripes speed 2", one(p.doubleStripesSpeed2, special + "Double Stripes"), FloatSection::of<FD>(&FD::speed2), &doubleStripes.speed2, Effect::FillDoubleStripes},
        {"double stripes width 1", one(p.doubleStripesWidth1, special + "Double Stripes"), FloatSection::of<FD>(&FD::width1), &doubleStripes.width1, Effect::FillDoubleStripes},
        {"double stripes width 2", one(p.doubleStripesWidth2, special + "Double Stripes"), FloatSection::of<FD>(&FD::width2), &doubleStripes.width2, Effect::FillDoubleStripes},
        {"double stripes spacing 1", one(p.doubleStripesSpacing1, special + "Double Stripes"), FloatSection::of<FD>(&FD::spacing1), &doubleStripes.spacing1, Effect::FillDoubleStripes},
        {"double stripes spacing 2", one(p.doubleStripesSpacing2, special + "Double Stripes"), FloatSection::of<FD>(&FD::spacing2), &doubleStripes.spacing2, Effect::FillDoubleStripes},
        {"mosaic speed", one(p.mosaicSpeed, special + "Mosaic"), FloatSection::of<FM>(&FM::frequency), &mosaic.frequency, Effect::FillMosaic},
    };

    // The six structure looks, in the page's stack order.
    const StructRadialGlowEffectParameters radialGlow;
    const StructWireFrameEffectParameters wireFrame;
    const StructRoundTripEffectParameters roundTrip;
    const StructStrokesEffectParameters strokes;
    const StructOrigamiEffectParameters origami;
    const StructElasticEffectParameters elastic;
    // The structure pages hang under Transformation, not under Filling, so they need a base of
    // their own.
    const QString s = QStringLiteral("SelectedSeq / SelectedGroup / Transformation / Structure / ");
    // One structure look with its two shared rows. The loop below turns each of these into two
    // entries of the main table, one for the thickness and one for the speed.
    struct Structure
    {
        // Serves as the entry's name and as the last part of the learn base, so its spelling has
        // to match the page's commands exactly: "Radial Glow" has a space, "WireFrame" has none.
        const char* learnWord;
        // A reference to the common base, which is enough to reach the thickness and speed of any
        // of the six. The object itself is one of the sets above.
        const StructEffectParameters& fresh;
        FloatSection thickness;
        FloatSection speed;
        Effect effect;
    };
    // The position in this list is the index given to structureEditors(). Moving an entry would
    // compare its rows with another look's editors.
    const std::vector<Structure> structures{
        {"Radial Glow", radialGlow, FloatSection::of<StructRadialGlowEffectParameters>(&StructRadialGlowEffectParameters::thickness),
         FloatSection::of<StructRadialGlowEffectParameters>(&StructRadialGlowEffectParameters::speed), Effect::StructRadialGlow},
        {"WireFrame", wireFrame, FloatSection::of<StructWireFrameEffectParameters>(&StructWireFrameEffectParameters::thickness),
         FloatSection::of<StructWireFrameEffectParameters>(&StructWireFrameEffectParameters::speed), Effect::StructWireFrame},
        {"RoundTrip", roundTrip, FloatSection::of<StructRoundTripEffectParameters>(&StructRoundTripEffectParameters::thickness),
         FloatSection::of<StructRoundTripEffectParameters>(&StructRoundTripEffectParameters::speed), Effect::StructRoundTrip},
        {"Strokes", strokes, FloatSection::of<StructStrokesEffectParameters>(&StructStrokesEffectParameters::thickness),
         FloatSection::of<StructStrokesEffectParameters>(&StructStrokesEffectParameters::speed), Effect::StructStrokes},
        {"Origami", origami, FloatSection::of<StructOrigamiEffectParameters>(&StructOrigamiEffectParameters::thickness),
         FloatSection::of<StructOrigamiEffectParameters>(&StructOrigamiEffectParameters::speed), Effect::StructOrigami},
        {"Elastic", elastic, FloatSection::of<StructElasticEffectParameters>(&StructElasticEffectParameters::thickness),
         FloatSection::of<StructElasticEffectParameters>(&StructElasticEffectParameters::speed), Effect::StructElastic},
    };
    for (std::size_t i = 0; i < structures.size(); ++i) {
        const Structure& st = structures[i];
        const auto& editors = transformation->structureEditors(int(i));
        // The learn word is a plain character pointer, so it needs a std::string before "
        // thickness" can be appended to it.
        const std::string name = st.learnWord;
        shown.push_back({name + " thickness", one(editors.thickness, s + st.learnWord), st.thickness,
                         &st.fresh.thickness, st.effect});
        shown.push_back({name + " speed", one(editors.speed, s + st.learnWord), st.speed, &st.fresh.speed, st.effect});
    }
    // Index 2 is RoundTrip, the third entry of the list above. Its depth has no place in the
    // Structure type, so this entry is added by hand.
    shown.push_back({"round trip depth", one(transformation->structureEditors(2).depth, s + "RoundTrip"),
                     FloatSection::of<StructRoundTripEffectParameters>(&StructRoundTripEffectParameters::depth), &roundTrip.depth,
                     Effect::StructRoundTrip});

    // Leaves room for float rounding in the products of position and step, yet stays far below a
    // step such as 0.01, so an editor that is off by one step still fails.
    constexpr float Tolerance = 1e-4f;
    // Collects the editors met on the walk. It is a set, so at the end a count of 1 means met and
    // 0 means missed.
    std::set<const OV_Widget_SlidersMode*> walked;
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.what);
        const AnimableStart& row = *c.row.start;
        // What one unit on the editor is worth in the parameter. The editor's numbers are
        // multiplied by it before they are compared with the row's.
        const float step = c.row.step();
        for (const auto& [editor, base] : c.editors) {
            // Ends the test on a missing editor, since the lines below dereference it.
            ASSERT_NE(editor, nullptr);
            SCOPED_TRACE(base.toStdString());
            walked.insert(editor);
            // A row that starts at 0.5 with a step of 0.01 must therefore show 50.
            EXPECT_NEAR(editor->value() * step, floatOf(row.value), Tolerance) << "value";
            EXPECT_NEAR(editor->leftValue() * step, floatOf(row.minimum), Tolerance) << "LFO minimum";
            EXPECT_NEAR(editor->rightValue() * step, floatOf(row.maximum), Tolerance) << "LFO maximum";
            // The slider's own ends carry the absolute range, which is how far the value may go at
            // all. The LFO ends checked before lie on the same scale but come from different
            // fields of the row.
            EXPECT_NEAR(editor->slider()->minimum() * step, floatOf(row.absoluteMinimum), Tolerance) << "minimum";
            EXPECT_NEAR(editor->slider()->maximum() * step, floatOf(row.absoluteMaximum), Tolerance) << "maximum";
            EXPECT_EQ(sectionTitle(editor).toStdString(), c.row.label);
            // The full prefix is base, " / " and the row's learn word, compared as text so that a
            // failure prints both names readably.
            EXPECT_EQ(editor->commandPrefix().toStdString(), (base + QStringLiteral(" / ") + c.row.learn).toStdString());
        }

        // A fresh set starts the value as its row does.
        const AnimableEffectParameter& fresh = *c.fresh;
        // Checked apart from the editors: a page could agree with the row while a new parameter
        // set still started somewhere else.
        EXPECT_NEAR(floatOf(fresh.value()), floatOf(row.value), Tolerance);
        EXPECT_NEAR(floatOf(fresh.absoluteMin()), floatOf(row.absoluteMinimum), Tolerance);
        EXPECT_NEAR(floatOf(fresh.absoluteMax()), floatOf(row.absoluteMaximum), Tolerance);

        // The look takes what the row may send.
        std::unique_ptr<GLAppearance> look(createEffectAppearance(toInt(c.effect)));
        // Stops here if the effect code gives no appearance, because its descriptor path is read
        // next.
        ASSERT_NE(look, nullptr);
        const std::map<QString, DescriptorRange> uniforms = readDescriptor(look->descriptorPath());
        // The lookup goes by the uniform name that the fresh value carries, so a misspelt uniform
        // in a parameter set shows up as missing from the descriptor.
        const auto found = uniforms.find(QString::fromStdString(fresh.uniform()));
        ASSERT_NE(found, uniforms.end()) << fresh.uniform() << " not in " << look->descriptorPath();
        const DescriptorRange& range = found->second;
        // A float uniform has one component. The sizes are asserted before element 0 is read.
        ASSERT_EQ(range.minimum.size(), 1u) << fresh.uniform();
        ASSERT_EQ(range.maximum.size(), 1u) << fresh.uniform();
        // The descriptor may be wider than the row but not narrower: a row that goes up to 1
        // passes with a descriptor maximum of 1 or 2 and fails with 0.9. The 1e-6 keeps equal ends
        // from failing on rounding.
        EXPECT_LE(range.minimum[0], floatOf(row.absoluteMinimum) + 1e-6) << fresh.uniform();
        EXPECT_GE(range.maximum[0], floatOf(row.absoluteMaximum) - 1e-6) << fresh.uniform();
    }

    // The gradient editor's own motion speeds time the gradient's angle;
    // no row of a set gives them.
    const auto* gradient = filling->findChild<OV_Widget_Gradient*>();
    ASSERT_NE(gradient, nullptr);
    // Counted as met by hand. Without this line the search below would report the three gradient
    // speeds as editors that no row covers.
    walked.insert({gradient->rotateSpeed(), gradient->swingSpeed(), gradient->blinkSpeed()});
    // The casts give the braced list a single element type. findChildren() searches all levels
    // below a page, so editors on hidden tabs and stack pages are found as well.
    for (QWidget* page : {static_cast<QWidget*>(pages.outline.get()), static_cast<QWidget*>(filling.get()),
                          static_cast<QWidget*>(transformation.get())})
        for (const OV_Widget_SlidersMode* editor : page->findChildren<OV_Widget_SlidersMode*>())
            EXPECT_EQ(walked.count(editor), 1u)
                << "a float editor of " << page->metaObject()->className() << " in \""
                << sectionTitle(const_cast<OV_Widget_SlidersMode*>(editor)).toStdString() << "\" is walked by no row";
}

} // namespace
