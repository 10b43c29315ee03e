// The widget panel of a shader's parameters: which inputs get a row, the
// rows' ranges, values and learnable names (the input's name, when built
// and when renamed), what the float row reports in fixed and LFO modes, and
// the refresh from the parameters.

#include "app/Interface/ov_widgets/shaderparameterswidget.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "src/ressource/animableparameterbase.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QSignalSpy>
#include <QSlider>

#include <map>
#include <memory>

namespace test_shaderparameterswidget {

using namespace OV2;

namespace {

// Drives the shader parameters panel with parameters held in memory and records what it reports. A
// test fills the fixture's setup with inputs, hands it to setShader, then fetches rows by input
// name and works their controls. Values are read through the setup's wrapper callback, and edits
// come back through two other callbacks into the values and ranges lists. Nothing writes a
// reported value back to its parameter, so a test that needs this does it itself.
class Parameter : public AnimableParameterBase
{
public:
    Parameter(int type, AnyValue v, AnyValue low, AnyValue high)
        : AnimableParameterBase("p", type, std::move(v), std::move(low), std::move(high))
    {
    }
    // Writes the stored value directly, without a push or a word to the panel. A row that shows
    // the new value must therefore have read the parameter again.
    void set(AnyValue v) { m_value = std::move(v); }

protected:
    void pushValue(const AnyValue&) override {}
    void pushRessource(RessourceID) override {}
};

// The bounds are left untouched here, so a test that wants its own range sets min and max on the
// returned input.
ISFInput input(const char* name, ISFInputType type, const char* label = "")
{
    ISFInput i;
    i.name = name;
    i.type = type;
    i.label = label;
    return i;
}

// isSet goes with the number to mark the bound as given. The gain input sets neither bound and
// gets the range 0 to 1.
ISFInputValue number(float f)
{
    ISFInputValue v;
    v.isSet = true;
    v.floatValue = f;
    return v;
}

// The callbacks capture this, so a Panel must stay where it was built and cannot be copied or
// moved. The parameters and the setup are declared before the widget and so outlive it.
struct Panel
{
    Panel()
    {
        params["speed"] = std::make_unique<Parameter>(0, AnyValue(1.f), AnyValue(0.f), AnyValue(2.f));
        params["gain"] = std::make_unique<Parameter>(0, AnyValue(0.5f), AnyValue(0.f), AnyValue(1.f));
        params["on"] = std::make_unique<Parameter>(2, AnyValue(false), AnyValue(false), AnyValue(true));
        setup.credits = "Someone";
        setup.description = "Does things";
        setup.isInputActive = [](const ISFInput& i) { return i.name != "unused"; };
        // The wrapper hands out a reference to a parameter owned by the map. at() throws for an
        // unknown name, so an input that gets a parameter row needs its entry in params before
        // setShader, as "count" has below.
        setup.uniformWrapper = [this](const QByteArray& name) -> const AnimableParameterBase& {
            return *params.at(name.toStdString());
        };
        // Reports are kept in the order they arrive, so the list sizes tell how many edits were
        // made. For a range only the input's name is kept.
        setup.onValueChanged = [this](QString name, AnyValue v) { values.push_back({name, v}); };
        setup.onLfoRangeChanged = [this](QString name, AnyValue, AnyValue) { ranges.push_back(name); };
    }
    // Searches by the input's name, not by the label the user sees, and gives nullptr when no row
    // has it. Callers cast the result with static_cast, which checks nothing, so the row type must
    // match the input type they declared.
    OV_ShaderUniform* row(const QString& name) const
    {
        for (OV_ShaderUniform* r : widget.rows())
            if (r->uniformName() == name)
                return r;
        return nullptr;
    }
    std::map<std::string, std::unique_ptr<Parameter>> params;
    ShaderParametersSetup setup;
    ShaderParametersWidget widget;
    std::vector<std::pair<QString, AnyValue>> values;
    std::vector<QString> ranges;
};

} // namespace

TEST(ShaderParametersWidget, RowsForActiveInputsWithTheirRangesAndNames)
{
    Panel p;
    ISFInput speed = input("speed", ISFInputType::FLOAT, "Speed");
    speed.min = number(-1.f);
    speed.max = number(3.f);
    // Seven inputs go in and three get a row: the image and the two audio kinds drop out by type,
    // and "unused" by isInputActive. With Credits and Description that makes five.
    p.setup.inputs = {input("inputImage", ISFInputType::IMAGE), speed, input("gain", ISFInputType::FLOAT),
                      input("unused", ISFInputType::FLOAT), input("on", ISFInputType::BOOL),
                      input("sound", ISFInputType::AUDIO), input("spectrum", ISFInputType::AUDIOFFT)};
    p.widget.setShader(p.setup, QStringLiteral("Source / S"));
    const std::vector<OV_ShaderUniform*> rows = p.widget.rows();
    ASSERT_EQ(rows.size(), 5u) << "Credits, Description, two floats and the check box: images and audio get none";
    EXPECT_EQ(rows[0]->label(), QStringLiteral("Credits"));
    EXPECT_EQ(static_cast<OV_ShaderUniformInfo*>(rows[0])->text(), QStringLiteral("Someone"));
    EXPECT_EQ(rows[1]->label(), QStringLiteral("Description"));
    EXPECT_EQ(p.row(QStringLiteral("unused")), nullptr) << "an input the program does not use has no row";

    // MIN -1, MAX 3, value 1: the middle.
    auto* s = static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("speed")));
    EXPECT_EQ(s->valuePosition(), 50);
    EXPECT_EQ(s->learnableName(), QStringLiteral("Source / S / speed / Value"));
    EXPECT_EQ(s->label(), QStringLiteral("Speed"));
    auto* g = static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("gain")));
    EXPECT_EQ(g->valuePosition(), 50) << "without MIN and MAX the range is 0 to 1";
    EXPECT_TRUE(p.values.empty()) << "loading a float row reports nothing";

    // A rename keeps the input's name, label or not.
    p.widget.setLearnPrefix(QStringLiteral("Source / T"));
    EXPECT_EQ(g->learnableName(), QStringLiteral("Source / T / gain / Value"));
    EXPECT_EQ(p.row(QStringLiteral("on"))->learnableName(), QStringLiteral("Source / T / on / Value"));

    // An empty prefix takes its separator with it: the name starts at "gain", not at " / gain".
    Panel bare;
    bare.setup.inputs = {input("gain", ISFInputType::FLOAT)};
    bare.widget.setShader(bare.setup, QString());
    EXPECT_EQ(bare.row(QStringLiteral("gain"))->learnableName(), QStringLiteral("gain / Value"));
}

TEST(ShaderParametersWidget, TheFloatRowReportsValuesOrTheLfoRange)
{
    Panel p;
    ISFInput speed = input("speed", ISFInputType::FLOAT);
    speed.min = number(-1.f);
    speed.max = number(3.f);
    p.setup.inputs = {speed};
    p.widget.setShader(p.setup, QString());
    auto* s = static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("speed")));
    // The number box follows the slider on the next pass of the event loop.
    s->valueSlider()->setValue(75);
    ASSERT_TRUE(test::spinUntil([&] { return p.values.size() == 1u; }));
    EXPECT_FLOAT_EQ(anyCast<float>(p.values[0].second), 2.f);
    // From here on the same slider must report through the range callback, and the count of values
    // has to stay at one.
    s->modeBox()->setCurrentIndex(1);
    s->valueSlider()->setValue(20);
    ASSERT_TRUE(test::spinUntil([&] { return p.ranges.size() == 1u; }));
    EXPECT_EQ(p.values.size(), 1u) << "in an LFO mode only the range is reported";
    s->editor()->setLeftValue(50.f);
    EXPECT_GE(p.ranges.size(), 2u) << "a new end of the range is reported";
}

// The number boxes show the input's own numbers, not the editor's share of
// the range: 4 on 1 .. 30 reads "4" (not "10"), what is typed is what the
// input gets, and the LFO's ends read the same way.
TEST(ShaderParametersWidget, TheNumberBoxesShowTheValueInTheInputsUnits)
{
    Panel p;
    // The parameter's low end, 2.5, differs on purpose from the input's MIN of 1. The slider
    // follows the input: (4 - 1) / 29 is about 10 percent, where 2.5 .. 30 would give about 5.
    p.params["count"] = std::make_unique<Parameter>(0, AnyValue(4.f), AnyValue(2.5f), AnyValue(30.f));
    ISFInput count = input("count", ISFInputType::FLOAT, "Count");
    count.min = number(1.f);
    count.max = number(30.f);
    p.setup.inputs = {count};
    p.widget.setShader(p.setup, QString());
    p.widget.show();
    auto* row = static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("count")));
    ASSERT_NE(row, nullptr);
    LearnableDoubleSpinBox* box = row->editor()->numberBox();
    EXPECT_EQ(box->text(), QStringLiteral("4"));
    EXPECT_EQ(row->valuePosition(), 10) << "the slider still runs over the range";
    EXPECT_TRUE(p.values.empty());

    // Key presses need a box that has the focus, and the window system grants activation in its
    // own time, so the test waits for exposure and then for focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.widget, 30000));
    p.widget.activateWindow();
    box->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return box->hasFocus(); }));
    // With the old text selected, typing replaces the "4" instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(p.values.size(), 1u);
    EXPECT_EQ(p.values[0].first, QStringLiteral("count"));
    EXPECT_NEAR(anyCast<float>(p.values[0].second), 12.f, 1e-4f);
    // The callback only records, so the test plays the part of the parameter and hands the
    // reported value back to the row.
    row->setValue(anyCast<float>(p.values[0].second));
    EXPECT_EQ(box->text(), QStringLiteral("12")) << "the input's value, given back, reads as typed";
    // Losing the focus also finishes editing in a Qt spin box, which could report the same number
    // a second time.
    box->clearFocus();
    EXPECT_EQ(p.values.size(), 1u) << "leaving the box unchanged edits nothing";

    // In this mode the two end boxes show the parameter's low and high, 2.5 and 30, and not the
    // input's MIN of 1.
    row->editor()->setParameterAnimationMode(1);
    EXPECT_EQ(row->editor()->leftBox()->text(), QStringLiteral("2.50"));
    EXPECT_EQ(row->editor()->rightBox()->text(), QStringLiteral("30"));
}

TEST(ShaderParametersWidget, ShowingAgainRefreshesFromTheParameters)
{
    Panel p;
    p.setup.inputs = {input("gain", ISFInputType::FLOAT), input("on", ISFInputType::BOOL)};
    p.widget.setShader(p.setup, QString());
    // Both values change after setShader, so the rows still hold 0.5 and false until show() makes
    // them read again. On 0 to 1, 0.25 is position 25.
    p.params["gain"]->set(AnyValue(0.25f));
    p.params["on"]->set(AnyValue(true));
    p.widget.show();
    EXPECT_EQ(static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("gain")))->valuePosition(), 25);
    EXPECT_TRUE(static_cast<OV_ShaderUniformBool*>(p.row(QStringLiteral("on")))->checkBox()->isChecked());
    // The float row refreshes silently, so the single report comes from the check box.
    ASSERT_EQ(p.values.size(), 1u) << "a check box that changes reports it, as a click does";
    EXPECT_EQ(p.values[0].first, QStringLiteral("on"));
}

} // namespace test_shaderparameterswidget

namespace test_shaderparameterswidget {

TEST(ShaderParametersWidget, InANarrowDockEveryRowEndStaysInView)
{
    Panel p;
    p.setup.credits = "Someone";
    p.setup.inputs = {input("speed", ISFInputType::FLOAT, "A rather long label"), input("on", ISFInputType::BOOL)};
    p.widget.setShader(p.setup, QString());
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Sources"), &window);
    dock->setWidget(&p.widget);
    // The panel belongs to the fixture: out of the dock before the window goes.
    struct Release
    {
        QWidget* widget;
        // Runs before the window's destructor, even when an ASSERT returns early. Left in the
        // dock, the panel would be deleted as a child widget although it is a member of the
        // fixture.
        ~Release() { widget->setParent(nullptr); }
    } release {&p.widget};
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.setCentralWidget(new QWidget);
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // Qt keeps a dock at or above its minimum size, so 120 is only a request. What the panel gives
    // as its minimum width decides whether the row ends still fit.
    window.resizeDocks({dock}, {120}, Qt::Horizontal);
    QCoreApplication::processEvents();
    auto* scroll = p.widget.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto* row = static_cast<OV_ShaderUniformFloat*>(p.row(QStringLiteral("speed")));
    auto* presets = static_cast<OV_ShaderUniformInfo*>(p.widget.rows()[0])->presetsButton();
    // Each control's rectangle is mapped to the viewport and must lie wholly inside it. Hidden
    // controls are passed over, so one that belongs to a single mode counts only while it is
    // shown.
    const auto endsInView = [&] {
        const QRect visible = scroll->viewport()->rect();
        for (QWidget* end : {static_cast<QWidget*>(row->editor()->numberBox()),
                             static_cast<QWidget*>(row->editor()->rightBox()),
                             static_cast<QWidget*>(row->editor()->tempoBox()), static_cast<QWidget*>(presets)}) {
            const QRect inViewport(end->mapTo(scroll->viewport(), QPoint(0, 0)), end->size());
            if (end->isVisible() && !visible.contains(inViewport))
                return false;
        }
        return true;
    };
    // Layouts settle over several passes of the event loop, hence the wait rather than one check.
    EXPECT_TRUE(test::spinUntil(endsInView)) << "fixed value";
    // The controls of an animation make the row wider: the dock follows.
    row->editor()->setParameterAnimationMode(1);
    EXPECT_TRUE(test::spinUntil(endsInView)) << "LFO";
    // A hidden presets button would have been skipped by the check above, so its visibility is
    // asserted apart.
    EXPECT_TRUE(presets->isVisible());
}

} // namespace test_shaderparameterswidget
