// The rows of the shader-parameter panel whose one control a controller can
// drive (check box, trigger, choice) register it with the Controls window under the panel's prefix and
// the row's own suffix; a new prefix renames the command, a row gone takes
// its command with it.

#include "app/Binding/learnableregistration.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_pointselector.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "src/interface/learnablecontrols.h"

#include "app/Binding/support_bindingfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>
#include <memory>

using namespace OV2;

namespace {

// Runs on the Controls window of the base fixture and keeps a registration object alive for the
// whole test, so that a row's control can enter itself there as soon as it is named.
class ShaderUniformRows : public test::BindingsDialogFixture
{
protected:
    // The page's controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
};

} // namespace

TEST_P(ShaderUniformRows, EachDrivableRowRegistersItsControlUnderPrefixAndSuffix)
{
    // One kind of row: how to build it, the suffix it adds to the prefix, and how to reach its
    // control.
    struct Case
    {
        std::function<OV_ShaderUniform*()> make;
        const char* suffix;
        std::function<QWidget*(OV_ShaderUniform*)> control;
    };
    // The static casts hold because each control function is given only the row that the make
    // function of the same entry has built.
    const Case cases[] = {
        {[] { return new OV_ShaderUniformBool(nullptr); }, "Value",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformBool*>(r)->checkBox(); }},
        {[] { return new OV_ShaderUniformEvent(nullptr); }, "Set Uniform Event",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformEvent*>(r)->button(); }},
        {[] { return new OV_ShaderUniformLong(nullptr); }, "Choice",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformLong*>(r)->comboBox(); }},
    };
    // Numbers the prefixes, so each row has names of its own, such as "Source / Shader 1 / level /
    // Value", and a command left by one row cannot satisfy the check for the next.
    int n = 0;
    for (const Case& c : cases) {
        const QString prefix = QStringLiteral("Source / Shader %1 / level").arg(++n);
        const QString name = prefix + QStringLiteral(" / ") + QLatin1String(c.suffix);
        std::unique_ptr<OV_ShaderUniform> row(c.make());
        // Building a row registers nothing; the command appears only when the row is given its
        // prefix.
        EXPECT_FALSE(dialog->hasLearnableCommand(name));
        row->setLearnableName(prefix);
        EXPECT_EQ(row->learnableName(), name);
        EXPECT_TRUE(dialog->hasLearnableCommand(name)) << name.toStdString();
        // The control is a learnable one, named so.
        auto* learnable = dynamic_cast<LearnableControl*>(c.control(row.get()));
        ASSERT_NE(learnable, nullptr) << name.toStdString();
        EXPECT_EQ(learnable->command(), name);

        // A new prefix moves the command; its old name is free again.
        const QString renamed = QStringLiteral("Source / Moved %1 / level / ").arg(n) + QLatin1String(c.suffix);
        row->renameLearnable(QStringLiteral("Source / Moved %1 / level").arg(n));
        // The control itself must carry the new name too, not only the Controls window, or the two
        // would no longer refer to the same command.
        EXPECT_EQ(learnable->command(), renamed);
        EXPECT_TRUE(dialog->hasLearnableCommand(renamed)) << renamed.toStdString();
        EXPECT_FALSE(dialog->hasLearnableCommand(name)) << name.toStdString();

        // Destroys the control along with the row, so learnable must not be used after this line;
        // the check goes by the saved name.
        row.reset();
        // The command may leave the window only after events have been handled, hence the wait
        // instead of an immediate check.
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->hasLearnableCommand(renamed); })) << renamed.toStdString();
    }
}

TEST_P(ShaderUniformRows, RowsWithoutADrivableControlRegisterNothing)
{
    // Colour and point rows accept a prefix like the others but keep an empty learnable name,
    // which shows that nothing was registered for them.
    OV_ShaderUniformColor colour(nullptr);
    colour.setLearnableName(QStringLiteral("Source / Shader 9 / tint"));
    EXPECT_TRUE(colour.learnableName().isEmpty());
    OV_ShaderUniformPoint point(nullptr);
    point.setLearnableName(QStringLiteral("Source / Shader 9 / centre"));
    EXPECT_TRUE(point.learnableName().isEmpty());
    EXPECT_FALSE(dialog->hasLearnableCommand(QStringLiteral("Source / Shader 9 / tint")));
}

// Runs each test of the fixture twice, once for each value, and names the runs by their threading
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Threads, ShaderUniformRows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

namespace {

// The colour and point rows report every step of their editor as the
// input's value and end the edit when the picker closes or the pad is let
// go.
TEST(ShaderUniformValueRows, ColourAndPointStepsAreValuesAndTheEndIsOneEdit)
{
    // The values are std::any, which has no metatype: a connection keeps them.
    std::vector<std::pair<QString, OV2::AnyValue>> values;
    // One recorder serves both rows, which is why the list is emptied before the point row is
    // connected.
    const auto record = [&values](QString name, OV2::AnyValue value) { values.emplace_back(name, value); };
    OV_ShaderUniformColor colour(nullptr);
    colour.setUniformName(QStringLiteral("tint"));
    QObject::connect(&colour, &OV_ShaderUniform::valueHasChanged, record);
    QStringList colourEnds;
    colour.setEditFinishedHandler([&colourEnds](const QString& name) { colourEnds << name; });
    colour.display()->setColor(QColor(255, 0, 0, 255));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, QStringLiteral("tint"));
    // The colour's channels of 0 to 255 arrive as floats from 0 to 1, so (255, 0, 0, 255) becomes
    // (1, 0, 0, 1).
    EXPECT_EQ(std::any_cast<glm::vec4>(values[0].second), glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(colourEnds.count(), 0) << "a step is no edit's end";
    // Emitted by hand in place of closing the picker. The handler is waited for because the end of
    // the edit need not arrive within the call.
    emit colour.display()->editingFinished();
    EXPECT_TRUE(test::spinUntil([&] { return colourEnds.count() == 1; }));

    OV_ShaderUniformPoint point(nullptr);
    point.setUniformName(QStringLiteral("centre"));
    point.show();
    // The press below is aimed at the pad's middle, so the row has to be on screen and laid out
    // with its final size first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&point, 30000));
    point.selector()->setRange({0.f, 0.f}, {1.f, 1.f});
    // Drops the colour's value and anything that setting the range may have reported, so that what
    // follows comes from the press.
    values.clear();
    QObject::connect(&point, &OV_ShaderUniform::valueHasChanged, record);
    QStringList pointEnds;
    point.setEditFinishedHandler([&pointEnds](const QString& name) { pointEnds << name; });
    QWidget* pad = point.selector();
    QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, QPoint(pad->width() / 2, pad->height() / 2));
    ASSERT_GE(values.size(), 1u);
    // The last value counts, as a press may report more than one.
    const glm::vec2 middle = std::any_cast<glm::vec2>(values.back().second);
    // The pixel position is a whole number: on a pad 101 pixels wide the middle is 50, about 0.495
    // of the width. The tolerance covers this rounding and a narrow margin.
    EXPECT_NEAR(middle.x, 0.5f, 0.05f);
    EXPECT_NEAR(middle.y, 0.5f, 0.05f);
    QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, QPoint(pad->width() / 2, pad->height() / 2));
    // The release ends the edit; as with the colour, the end may come a little later.
    EXPECT_TRUE(test::spinUntil([&] { return pointEnds.count() == 1; }));
    EXPECT_EQ(pointEnds[0], QStringLiteral("centre"));
    EXPECT_EQ(values.back().first, QStringLiteral("centre"));
}

} // namespace

namespace {

// The image row: a file from the prompt (cancelling reports nothing), a
// camera or a sender from the owner's lists; the lists are asked for before
// they pop up under the choose button.
class ShaderUniformImageRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        row.setUniformName(QStringLiteral("inputImage"));
        // The connection refers to the fixture, which owns the row and therefore lasts as long as
        // the connection does.
        QObject::connect(&row, &OV_ShaderUniform::valueHasChanged,
                         [this](const QString& name, const OV2::AnyValue& value) { values.emplace_back(name, value); });
    }
    // The prompt is static and would otherwise keep references to the local variables of a
    // finished test.
    void TearDown() override { OV_ShaderUniformImage::setFilePrompt({}); }

    // Built without a parent and held as a member, so the fixture alone destroys it.
    OV_ShaderUniformImage row{nullptr};
    std::vector<std::pair<QString, OV2::AnyValue>> values;
};

TEST_F(ShaderUniformImageRow, AFileIsAskedForInTheLastFolderAndCancellingReportsNothing)
{
    // What one call of the prompt was given, kept for checking the start folder and the filter.
    struct Asked
    {
        QString folder;
        QString filter;
    };
    std::vector<Asked> asked;
    QString answer;
    // Takes the place of the file dialog. The answer is captured by reference: empty at first,
    // which means cancelled, and a path once the test sets one.
    OV_ShaderUniformImage::setFilePrompt([&](QWidget*, const QString& folder, const QString& filter) {
        asked.push_back({folder, filter});
        return answer;
    });
    const QString first = row.startFolder();
    EXPECT_FALSE(first.isEmpty());

    // Called without an argument, this asks for a file; an index would choose from the camera list
    // instead.
    row.chooseImgUniform();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folder, first);
    EXPECT_EQ(asked[0].filter, QStringLiteral("Media(*.mp4 *.mov *.jpg *.png *.jpeg);"));
    EXPECT_TRUE(values.empty()) << "cancelled";

    // The test does not create this file: the row takes the value, the name and the folder from
    // the path's text.
    answer = QStringLiteral("/tmp/clips/loop.mov");
    // By name without an argument: the default -1 asks for a file.
    ASSERT_TRUE(QMetaObject::invokeMethod(&row, "chooseImgUniform"));
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, QStringLiteral("inputImage"));
    // The value is the full path, while the row shows only the file name, "loop.mov".
    EXPECT_EQ(std::any_cast<QString>(values[0].second), answer);
    EXPECT_EQ(row.imageName(), QStringLiteral("loop.mov"));
    EXPECT_EQ(row.startFolder(), QStringLiteral("/tmp/clips"));

    row.chooseImgUniform();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].folder, QStringLiteral("/tmp/clips")) << "the next start folder is the file's";
}

TEST_F(ShaderUniformImageRow, CamerasAndSendersComeFromTheOwnersListsAskedBeforeTheyPopUp)
{
    int cameraAsks = 0;
    int senderAsks = 0;
    // The row emits this signal and the owner fills in the list while it is being handled. Row and
    // owner share a thread, so the list is there when the emit returns and the menu can be built
    // from it.
    QObject::connect(&row, &OV_ShaderUniformImage::askLiveCamList, [&] {
        ++cameraAsks;
        row.setLiveCamList({QStringLiteral("Front camera"), QStringLiteral("Capture card")});
    });
    QObject::connect(&row, &OV_ShaderUniformImage::askSpoutSyphonList, [&] {
        ++senderAsks;
        // The first entry is the placeholder for no sender, so "Resolume" has index 1.
        row.setSpoutSenderList({QStringLiteral(" - "), QStringLiteral("Resolume")});
    });
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row, 30000));

    row.getLiveCamList();
    EXPECT_EQ(cameraAsks, 1);
    // The menu is non-blocking: the call returns and the test waits until it is on screen.
    ASSERT_TRUE(test::spinUntil([&] { return row.listMenu()->isVisible(); }));
    ASSERT_EQ(row.listMenu()->actions().size(), 2);
    EXPECT_EQ(row.listMenu()->actions().at(1)->text(), QStringLiteral("Capture card"));
    row.listMenu()->actions().at(1)->trigger();
    // Triggering an action from code does not close the menu as a click would, so it is hidden by
    // hand before the next list is shown.
    row.listMenu()->hide();
    ASSERT_EQ(values.size(), 1u);
    // A camera is reported by its index as an int, a sender further down by its name as a string;
    // reading the wrong type would throw.
    EXPECT_EQ(std::any_cast<int>(values[0].second), 1);
    EXPECT_EQ(row.imageName(), QStringLiteral("Capture card"));

    row.getSpoutSenderList();
    EXPECT_EQ(senderAsks, 1);
    // Both lists use the same menu. Had the sender entries been added to the camera entries, there
    // would be four.
    ASSERT_EQ(row.listMenu()->actions().size(), 2) << "the camera entries are gone";
    row.listMenu()->hide();
    // The empty sender " - " is reported but not shown.
    row.chooseSpoutSyphon(0);
    ASSERT_EQ(values.size(), 2u);
    // The earlier camera name stays visible although a new value has been reported.
    EXPECT_EQ(row.imageName(), QStringLiteral("Capture card"));
    row.chooseSpoutSyphon(1);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(std::any_cast<QString>(values[2].second), QStringLiteral("Resolume"));
    EXPECT_EQ(row.imageName(), QStringLiteral("Resolume"));

    // Out of range: reported, the shown name kept.
    row.chooseImgUniform(5);
    // The camera list has two entries, so 5 matches none of them.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(row.imageName(), QStringLiteral("Resolume"));

    // The choose button pops the menu of the three kinds up beneath it.
    row.chooseButton()->click();
    ASSERT_TRUE(test::spinUntil([&] { return row.inputMenu()->isVisible(); }));
    EXPECT_EQ(row.inputMenu()->actions().size(), 3);
    // Both heights are in screen coordinates. The button's upper edge is the limit, so the check
    // excludes a menu above the button without demanding an exact distance.
    EXPECT_GE(row.inputMenu()->pos().y(), row.chooseButton()->mapToGlobal(QPoint(0, 0)).y());
    row.inputMenu()->hide();
}

} // namespace

namespace {

// Each of the float row's editor signals reaches the operator's signal of
// the row with the input's name and the editor's argument; the value and
// the animated range travel in the input's units.
TEST(ShaderUniformFloatRow, EditorChangesAreReportedUnderTheInputsName)
{
    // The input runs from 2 to 12 and starts at 7, so a value in the input's units cannot be
    // mistaken for a fraction or a percentage.
    OV_ShaderUniformFloat row(nullptr, 2.f, 12.f, 7.f);
    row.setUniformName(QStringLiteral("speed"));
    // The editor belongs to the row. The test emits its signals directly, which checks the row's
    // forwarding without moving any slider.
    OV_Widget_SlidersMode* editor = row.editor();
    std::vector<std::pair<QString, QString>> reports;
    // Turns each report into a text such as "tempo 0.5" beside the input's name, so that signals
    // with different argument types can be compared in one list.
    const auto report = [&reports](const char* what, const QString& name, auto value) {
        reports.emplace_back(name, QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value));
    };
    QObject::connect(&row, &OV_ShaderUniform::lfoAnimTypeHasChanged,
                     [&](const QString& n, OV2::ParameterAnimationType v) { report("mode", n, v); });
    QObject::connect(&row, &OV_ShaderUniform::lfoTempoMultiplierHasChanged,
                     [&](const QString& n, float v) { report("tempo", n, v); });
    QObject::connect(&row, &OV_ShaderUniform::lfoFrequencyHasChanged,
                     [&](const QString& n, float v) { report("frequency", n, v); });
    QObject::connect(&row, &OV_ShaderUniform::lfoPhaseHasChanged, [&](const QString& n, float v) { report("phase", n, v); });
    // The flag is turned into an int so that it is written as 0 or 1.
    QObject::connect(&row, &OV_ShaderUniform::lfoSpeedOrTempoModeHasChanged,
                     [&](const QString& n, bool v) { report("speedMode", n, int(v)); });
    QObject::connect(&row, &OV_ShaderUniform::invertAudioInterpolatorChanged,
                     [&](const QString& n, bool v) { report("invert", n, int(v)); });
    QObject::connect(&row, &OV_ShaderUniform::valueHasChanged,
                     [&](const QString& n, const linb::any& v) { report("value", n, std::any_cast<float>(v)); });
    // Both ends come in one signal and are joined into one text, such as "4..10".
    QObject::connect(&row, &OV_ShaderUniform::lfoRangeHasChanged, [&](const QString& n, const linb::any& lo, const linb::any& hi) {
        report("range", n, QStringLiteral("%1..%2").arg(std::any_cast<float>(lo)).arg(std::any_cast<float>(hi)));
    });

    // One change made on the editor and the text that the row should report for it.
    struct Case
    {
        std::function<void()> change;
        QString expected;
    };
    const Case cases[] = {
        {[&] { emit editor->parameterAnimationModeChanged(3); }, QStringLiteral("mode 3")},
        {[&] { emit editor->tempoMultiplierChanged(0.5f); }, QStringLiteral("tempo 0.5")},
        {[&] { emit editor->frequencyChanged(2.5f); }, QStringLiteral("frequency 2.5")},
        {[&] { emit editor->phaseChanged(0.25f); }, QStringLiteral("phase 0.25")},
        {[&] { emit editor->speedOrTempoModeChanged(true); }, QStringLiteral("speedMode 1")},
        {[&] {
             // The signal has no argument, so the row reads the state from the editor; the state
             // must be set before the signal is emitted.
             editor->setInvertAudioInterpolator(true);
             emit editor->invertAudioInterpolatorChanged();
         },
         QStringLiteral("invert 1")},
    };
    for (const Case& c : cases) {
        reports.clear();
        c.change();
        ASSERT_FALSE(reports.empty()) << c.expected.toStdString();
        // Only the last report is compared, because setting a state may already have caused one
        // before the signal emitted by hand.
        EXPECT_EQ(reports.back(), std::make_pair(QStringLiteral("speed"), c.expected));
    }

    // A fixed value in the input's units: 50 % of 2..12 is 7.
    editor->setParameterAnimationMode(0);
    // 7 lies at (7 - 2) / (12 - 2) = 0.5 of the range, and must come back from the editor as 7.
    row.setValue(7.f);
    // The setters may have reported as well; emptied here, the list holds only what the next
    // signal causes.
    reports.clear();
    // valueChanged carries no argument. The row looks at the editor's mode: 0 reports a single
    // value, while the animated mode below reports a range.
    emit editor->valueChanged();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, QStringLiteral("value 7"));
    // Animated: the range's ends, in the input's units.
    editor->setParameterAnimationMode(1);
    // 4 and 10 lie at 20 % and 80 % of 2 to 12, so ends swapped or left unconverted would show in
    // the text.
    row.setLfoMin(4.f);
    row.setLfoMax(10.f);
    reports.clear();
    emit editor->valueChanged();
    // One report in all: while animated, the same signal yields the range and no single value
    // beside it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, QStringLiteral("range 4..10"));
}

} // namespace
