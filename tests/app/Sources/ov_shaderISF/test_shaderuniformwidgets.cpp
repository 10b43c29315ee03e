// The rows of the shader-parameter panel whose one control a controller can
// drive (check box, trigger, choice) register it with the Controls window under the panel's prefix and
// the row's own suffix; a new prefix renames the command, a row gone takes
// its command with it.

#include "app/Binding/learnableregistration.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_pointselector.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "src/interface/learnablecontrols.h"

#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>
#include <memory>

using namespace OV2;

namespace {

class ShaderUniformRows : public test::GLManagerTest
{
protected:
    // The page's controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    void SetUp() override
    {
        GLManagerTest::SetUp();
        manager->useForControllerInputs();
        GLManager* gl = manager.get();
        BindingController::instance().setGLManagerSource([gl] { return gl; });
        dialog = std::make_unique<BindingsDialog>();
    }
    void TearDown() override
    {
        manager->post([] {}, true);
        dialog.reset();
        BindingController::instance().setGLManagerSource([] { return nullptr; });
        GLManagerTest::TearDown();
    }

    std::unique_ptr<BindingsDialog> dialog;
};

} // namespace

TEST_P(ShaderUniformRows, EachDrivableRowRegistersItsControlUnderPrefixAndSuffix)
{
    struct Case
    {
        std::function<OV_ShaderUniform*()> make;
        const char* suffix;
        std::function<QWidget*(OV_ShaderUniform*)> control;
    };
    const Case cases[] = {
        {[] { return new OV_ShaderUniformBool(nullptr); }, "Value",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformBool*>(r)->checkBox(); }},
        {[] { return new OV_ShaderUniformEvent(nullptr); }, "Set Uniform Event",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformEvent*>(r)->button(); }},
        {[] { return new OV_ShaderUniformLong(nullptr); }, "Choice",
         [](OV_ShaderUniform* r) { return static_cast<OV_ShaderUniformLong*>(r)->comboBox(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString prefix = QStringLiteral("Source / Shader %1 / level").arg(++n);
        const QString name = prefix + QStringLiteral(" / ") + QLatin1String(c.suffix);
        std::unique_ptr<OV_ShaderUniform> row(c.make());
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
        EXPECT_EQ(learnable->command(), renamed);
        EXPECT_TRUE(dialog->hasLearnableCommand(renamed)) << renamed.toStdString();
        EXPECT_FALSE(dialog->hasLearnableCommand(name)) << name.toStdString();

        row.reset();
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->hasLearnableCommand(renamed); })) << renamed.toStdString();
    }
}

TEST_P(ShaderUniformRows, RowsWithoutADrivableControlRegisterNothing)
{
    OV_ShaderUniformColor colour(nullptr);
    colour.setLearnableName(QStringLiteral("Source / Shader 9 / tint"));
    EXPECT_TRUE(colour.learnableName().isEmpty());
    OV_ShaderUniformPoint point(nullptr);
    point.setLearnableName(QStringLiteral("Source / Shader 9 / centre"));
    EXPECT_TRUE(point.learnableName().isEmpty());
    EXPECT_FALSE(dialog->hasLearnableCommand(QStringLiteral("Source / Shader 9 / tint")));
}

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
    const auto record = [&values](QString name, OV2::AnyValue value) { values.emplace_back(name, value); };
    OV_ShaderUniformColor colour(nullptr);
    colour.setUniformName(QStringLiteral("tint"));
    QObject::connect(&colour, &OV_ShaderUniform::valueHasChanged, record);
    QSignalSpy colourEnds(&colour, &OV_ShaderUniform::editFinished);
    colour.display()->setColor(QColor(255, 0, 0, 255));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, QStringLiteral("tint"));
    EXPECT_EQ(std::any_cast<glm::vec4>(values[0].second), glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(colourEnds.count(), 0) << "a step is no edit's end";
    emit colour.display()->editingFinished();
    EXPECT_TRUE(test::spinUntil([&] { return colourEnds.count() == 1; }));

    OV_ShaderUniformPoint point(nullptr);
    point.setUniformName(QStringLiteral("centre"));
    point.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&point));
    point.selector()->setRange({0.f, 0.f}, {1.f, 1.f});
    values.clear();
    QObject::connect(&point, &OV_ShaderUniform::valueHasChanged, record);
    QSignalSpy pointEnds(&point, &OV_ShaderUniform::editFinished);
    QWidget* pad = point.selector();
    QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, QPoint(pad->width() / 2, pad->height() / 2));
    ASSERT_GE(values.size(), 1u);
    const glm::vec2 middle = std::any_cast<glm::vec2>(values.back().second);
    EXPECT_NEAR(middle.x, 0.5f, 0.05f);
    EXPECT_NEAR(middle.y, 0.5f, 0.05f);
    QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, QPoint(pad->width() / 2, pad->height() / 2));
    EXPECT_TRUE(test::spinUntil([&] { return pointEnds.count() == 1; }));
    EXPECT_EQ(pointEnds[0][0].toString(), QStringLiteral("centre"));
    EXPECT_EQ(values.back().first, QStringLiteral("centre"));
}

} // namespace
