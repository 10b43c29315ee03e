// The rows of the shader-parameter panel whose one control a controller can
// drive (check box, trigger, choice) register it with the Controls window under the panel's prefix and
// the row's own suffix; a new prefix renames the command, a row gone takes
// its command with it.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "src/interface/learnablecontrols.h"

#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace OV2;

namespace {

class ShaderUniformRows : public test::GLManagerTest
{
protected:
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
