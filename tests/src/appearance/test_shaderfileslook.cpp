// A look made only of shader files and a uniform descriptor: the effect
// factory makes it for the number it was given, it draws what its shaders
// say with the descriptor's defaults, a value set through its clients
// changes the frame, and a number a built-in look has is refused. A
// structure's shaders draw the ring band along the outline; a shape draws
// a filling of shader files over its colour filling and a structure over
// its fillings, under its outline. A structure whose shaders declare
// "strokes" and "waves" is drawn in strokes times waves copies.

#include "lookframe.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/shaderfileslook.h"

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;
using OV2::test::Rgba;

namespace {

constexpr int kSize = 16;
// Numbers no built-in look has.
constexpr int kFixtureEffect = 40;
constexpr int kBandEffect = 41;
constexpr int kRingsEffect = 42;

ShaderLookFiles checkerFiles()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    return {folder + QStringLiteral("checker.vert"), folder + QStringLiteral("checker.frag"),
            (folder + QStringLiteral("checker.xml")).toStdString()};
}

// A band "thickness" wide inside the outline, in "color".
ShaderLookFiles ribbonFiles()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    return {folder + QStringLiteral("ribbon.vert"), folder + QStringLiteral("ribbon.frag"),
            (folder + QStringLiteral("ribbon.xml")).toStdString(), ShaderLookMesh::OutlineBand};
}

// Copy n a band 0.1 wide laid 0.25 n inside the outline, in "color".
ShaderLookFiles ringsFiles()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    return {folder + QStringLiteral("rings.vert"), folder + QStringLiteral("rings.frag"),
            (folder + QStringLiteral("rings.xml")).toStdString(), ShaderLookMesh::OutlineBand};
}

class ShaderFilesLooks : public OV2::test::LookFrame
{
protected:
    ShaderFilesLooks() : LookFrame(kSize) {}
    void TearDown() override
    {
        removeShaderFilesLook(kFixtureEffect);
        removeShaderFilesLook(kBandEffect);
        removeShaderFilesLook(kRingsEffect);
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
    EXPECT_EQ(look->typeId(), ShaderFilesLook::kFillOrder);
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

TEST_F(ShaderFilesLooks, AStructuresShadersDrawTheBandAlongTheOutline)
{
    ASSERT_TRUE(addShaderFilesLook(kBandEffect, ribbonFiles()));
    GLAppearance* look = addLook(square(false, 1.0f), createEffectAppearance(kBandEffect));
    ASSERT_TRUE(look->isInitialized());
    ASSERT_NE(look->program(), nullptr);
    ASSERT_NE(look->backend(), nullptr);
    EXPECT_EQ(look->backend()->typeId(), ShaderFilesLook::kBandTypeId);

    // Pixel columns 1, 3 and 8 lie 0.19, 0.44 and 1 inside the left edge
    // (the row, 8, is far from the others).
    struct Case
    {
        float thickness;
        bool at1, at3, at8;
    };
    const Case cases[] = {{0.3f, true, false, false}, {0.6f, true, true, false}};
    for (const Case& c : cases) {
        look->clients().setValue("thickness", AnyValue(c.thickness));
        const std::vector<Rgba> frame = draw(look, 0.0f);
        const Rgba red{1, 0, 0, 1}, clear{0, 0, 0, 0};
        expectColour(at(frame, 1, 8), c.at1 ? red : clear, "0.19 inside");
        expectColour(at(frame, 3, 8), c.at3 ? red : clear, "0.44 inside");
        expectColour(at(frame, 8, 8), c.at8 ? red : clear, "the centre");
        expectColour(at(frame, 14, 8), c.at1 ? red : clear, "0.19 inside the right edge");
    }
}

TEST_F(ShaderFilesLooks, AStructureWhoseShadersDeclareStrokesAndWavesIsDrawnInCopies)
{
    ASSERT_TRUE(addShaderFilesLook(kRingsEffect, ringsFiles()));
    GLAppearance* look = addLook(square(false, 1.0f), createEffectAppearance(kRingsEffect));
    ASSERT_TRUE(look->isInitialized());
    ASSERT_TRUE(look->clients().hasClient("strokes"));
    ASSERT_TRUE(look->clients().hasClient("waves"));
    EXPECT_EQ(look->instancesNumber(), 1) << "the descriptor's counts";

    // Pixel columns 0, 2, 4 and 6 lie in copies 0 to 3 (0.06, 0.31, 0.56
    // and 0.81 inside the left edge), columns 1 and 3 between them. A count
    // is truncated toward zero and kept to 1..50; the copies are strokes
    // times waves.
    struct Case
    {
        AnyValue strokes, waves;
        int copies;
    };
    const Case cases[] = {
        {AnyValue(2.0f), AnyValue(1.0f), 2},
        {AnyValue(2.0f), AnyValue(2.0f), 4},
        {AnyValue(3.9f), AnyValue(1.0f), 3},
        {AnyValue(1), AnyValue(3), 3},
        {AnyValue(0.0f), AnyValue(-2.0f), 1},
        {AnyValue(80.0f), AnyValue(1.0f), 50},
    };
    const Rgba red{1, 0, 0, 1}, clear{0, 0, 0, 0};
    for (const Case& c : cases) {
        look->clients().setValue("strokes", c.strokes);
        look->clients().setValue("waves", c.waves);
        SCOPED_TRACE(c.copies);
        EXPECT_EQ(look->instancesNumber(), c.copies);
        // Copies past the fourth cross the centre: only the count is read.
        if (c.copies > 4)
            continue;
        const std::vector<Rgba> frame = draw(look, 0.0f);
        for (int copy = 0; copy < 4; ++copy)
            expectColour(at(frame, 2 * copy, 8), copy < c.copies ? red : clear, "a copy's column");
        expectColour(at(frame, 1, 8), clear, "between the first two copies");
        expectColour(at(frame, 3, 8), clear, "between the second and the third");
    }
}

TEST_F(ShaderFilesLooks, AShapeDrawsTheLooksWhereTheirNamedKindsDraw)
{
    ASSERT_TRUE(addShaderFilesLook(kFixtureEffect, checkerFiles()));
    ASSERT_TRUE(addShaderFilesLook(kBandEffect, ribbonFiles()));
    // Put on in the reverse of the drawing order: the shape sorts them.
    SceneGLObject object(square(false, 1.0f));
    GLAppearance* border = new BorderAppearance();
    GLAppearance* band = createEffectAppearance(kBandEffect);
    GLAppearance* fill = createEffectAppearance(kFixtureEffect);
    GLAppearance* colour = new PlainColorAppearance();
    for (GLAppearance* look : {border, band, fill, colour})
        object.addAppearance(look);
    std::vector<const SceneLook*> order;
    for (const SceneLook* look : object.appearances())
        order.push_back(look);
    EXPECT_EQ(order, (std::vector<const SceneLook*>{colour, fill, band, border}))
        << "colour filling, special filling, structure, outline";
}
