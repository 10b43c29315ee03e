// A look made only of shader files and a uniform descriptor: the effect
// factory makes it for the number it was given, it draws what its shaders
// say with the descriptor's defaults, a value set through its clients
// changes the frame, and a number a built-in look has is refused.

#include "lookframe.h"

#include "src/appearance/effectappearance.h"
#include "src/appearance/shaderfileslook.h"

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;
using OV2::test::Rgba;

namespace {

constexpr int kSize = 16;
// A number no built-in look has.
constexpr int kFixtureEffect = 40;

ShaderLookFiles checkerFiles()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    return {folder + QStringLiteral("checker.vert"), folder + QStringLiteral("checker.frag"),
            (folder + QStringLiteral("checker.xml")).toStdString()};
}

class ShaderFilesLooks : public OV2::test::LookFrame
{
protected:
    ShaderFilesLooks() : LookFrame(kSize) {}
    void TearDown() override
    {
        removeShaderFilesLook(kFixtureEffect);
        LookFrame::TearDown();
    }

    // The pixel at column x, row y from the bottom.
    static Rgba at(const std::vector<Rgba>& frame, int x, int y) { return frame[std::size_t(y * kSize + x)]; }
};

void expectColour(const Rgba& got, const Rgba& expected, const char* where)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[std::size_t(c)], expected[std::size_t(c)], 0.02f) << where << ", channel " << c;
}

} // namespace

TEST_F(ShaderFilesLooks, TheFactoryMakesTheLookOfItsNumberAndRefusesBuiltInNumbers)
{
    EXPECT_EQ(std::unique_ptr<GLAppearance>(createEffectAppearance(kFixtureEffect)), nullptr);
    EXPECT_FALSE(addShaderFilesLook(21, checkerFiles())) << "the elastic look's number";
    EXPECT_FALSE(addShaderFilesLook(0, checkerFiles())) << "the border's number";
    EXPECT_FALSE(addShaderFilesLook(-1, checkerFiles()));
    ASSERT_TRUE(addShaderFilesLook(kFixtureEffect, checkerFiles()));

    std::unique_ptr<GLAppearance> look(createEffectAppearance(kFixtureEffect));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->typeId(), ShaderFilesLook::kTypeId);
    EXPECT_EQ(look->descriptorPath(), checkerFiles().descriptor);
    std::unique_ptr<GLAppearance> elastic(createEffectAppearance(21));
    ASSERT_NE(elastic, nullptr);
    EXPECT_EQ(elastic->typeId(), GLAppearanceBackend::Elastic) << "built-in looks stay";

    removeShaderFilesLook(kFixtureEffect);
    EXPECT_EQ(std::unique_ptr<GLAppearance>(createEffectAppearance(kFixtureEffect)), nullptr);
}

TEST_F(ShaderFilesLooks, TheLookDrawsItsShadersWithTheDescriptorsValues)
{
    ASSERT_TRUE(addShaderFilesLook(kFixtureEffect, checkerFiles()));
    GLAppearance* look = addLook(square(false, 1.0f), createEffectAppearance(kFixtureEffect));
    ASSERT_TRUE(look->isInitialized());
    ASSERT_NE(look->program(), nullptr);
    ASSERT_TRUE(look->clients().hasClient("cells"));

    // The defaults: two cells a side, red and clear in turn.
    std::vector<Rgba> frame = draw(look, 0.0f);
    expectColour(at(frame, 3, 3), {1, 0, 0, 1}, "lower left");
    expectColour(at(frame, 12, 3), {0, 0, 0, 0}, "lower right");
    expectColour(at(frame, 12, 12), {1, 0, 0, 1}, "upper right");
    expectColour(at(frame, 3, 12), {0, 0, 0, 0}, "upper left");

    // Values set through the clients reach the shaders.
    look->clients().setValue("cells", AnyValue(1.0f));
    look->clients().setValue("color", AnyValue(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)));
    frame = draw(look, 0.0f);
    expectColour(at(frame, 12, 3), {0, 1, 0, 1}, "lower right, one cell");
    expectColour(at(frame, 3, 12), {0, 1, 0, 1}, "upper left, one cell");
}
