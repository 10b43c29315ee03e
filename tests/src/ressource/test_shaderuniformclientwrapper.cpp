// The animable parameter of one ISF input: seeded from the input's client,
// a fixed value set through the set function, an animation bound once it is
// made, saved inputs applied and read back, random settings in range.

#include "src/ressource/lfo.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/shaderuniformclientwrapper.h"
#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"
#include "src/tools/isfparser.h"

#include "support/isfinputclient.h"
#include "support/testsupport.h"
#include "support_animationhost.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_shaderuniformclientwrapper {

using namespace OV2;

namespace {

// Keeps what the wrapper hands out, in call order: set takes a name with a fixed value, bound a
// name with the id of the resource that drives it. A test can then tell a value pushed directly
// from an animation that was attached.
struct Input : test::IsfInputClient
{
    // Both callbacks capture this, so the object has to stay at the address where it was built.
    // They ignore their GLManager pointer and therefore record without a graphics context.
    Input(ISFInputType type, AnyValue value, AnyValue low, AnyValue high)
        : IsfInputClient(type, std::move(value), std::move(low), std::move(high))
    {
        wrapper = std::make_unique<ShaderUniformClientWrapper>(
            nullptr, [this](GLManager*, const std::string& n, const AnyValue& v) { set.push_back({n, v}); },
            [this](GLManager*, RessourceID r, const std::string& n) { bound.push_back({n, r}); }, isf,
            client.get());
    }
    std::vector<std::pair<std::string, AnyValue>> set;
    std::vector<std::pair<std::string, RessourceID>> bound;
    // Declared last, so it is destroyed first, while the two vectors its callbacks write to and
    // the base's client, which it was given as a raw pointer, still exist.
    std::unique_ptr<ShaderUniformClientWrapper> wrapper;
};

class ShaderUniformWrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The animation host and the tempo are process-wide, so both are set again before a test
        // body runs. The fixture keeps its own reference to the host so that tests can look up
        // resources by id and read how many were added.
        host = std::make_shared<ManagerHost>();
        setAnimationHost(host);
        Tempo::instance().setBpm(120);
    }
    // Runs after the test body's locals are gone, so the wrappers are destroyed while the host is
    // still installed. Clearing it keeps one test's host from reaching the next.
    void TearDown() override { setAnimationHost(nullptr); }

    // Switches and waits for the completion.
    void switchTo(Input& in, int mode)
    {
        bool done = false;
        // The completion may come only after this call has returned, hence the polling below. A
        // failed ASSERT leaves just this helper, and the callers check the vector sizes themselves
        // before they index.
        in.wrapper->setAnimationModeAndBind(mode, [&done] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; })) << mode;
    }

    std::shared_ptr<ManagerHost> host;
};

// Returned as a temporary, so the Input is built directly in the caller's variable and the this
// captured by its callbacks stays right.
Input floatInput()
{
    return Input(ISFInputType::FLOAT, 0.3f, 0.0f, 1.0f);
}

} // namespace

TEST_F(ShaderUniformWrapper, TheClientSeedsTheParameter)
{
    Input f(ISFInputType::FLOAT, 0.3f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(f.wrapper->value()), 0.3f);
    // A float's animated range starts inside its limits: 0 + 0.2 * (1 - 0) = 0.2 on the left and
    // 0.8 on the right. The colour below takes its low and high values without that inset.
    EXPECT_FLOAT_EQ(f.wrapper->leftValue<float>(), 0.2f) << "20 % of the way in";
    EXPECT_FLOAT_EQ(f.wrapper->rightValue<float>(), 0.8f);
    EXPECT_EQ(f.wrapper->valueType(), 0);
    Input c(ISFInputType::COLOR, glm::vec4(0.5f), glm::vec4(0.1f), glm::vec4(0.9f, 0.8f, 0.7f, 1));
    EXPECT_EQ(c.wrapper->leftValue<glm::vec4>(), glm::vec4(0.1f)) << "a colour range is kept";
    EXPECT_EQ(c.wrapper->rightValue<glm::vec4>(), glm::vec4(0.9f, 0.8f, 0.7f, 1));
    struct Case
    {
        int isfType;
        int valueType;
    };
    // Pairs of an ISF type number and the value type it maps to. Two ISF types share value type 2,
    // and -1 marks those that have no animable value.
    for (const Case& k : {Case{0, 2}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 1}, {6, 4}, {7, -1}, {8, -1}, {9, -1}, {10, -1}})
        EXPECT_EQ(ShaderUniformClientWrapper::valueTypeForIsfType(k.isfType), k.valueType) << k.isfType;
}

TEST_F(ShaderUniformWrapper, AnAnimationIsBoundOnceMadeAndAFixedFloatIsSetBack)
{
    Input f = floatInput();
    // Mode 1 makes an LFO first and binds once it exists, so the id in bound has to resolve to an
    // LFO in the host. Nothing goes through set, because the value now comes from the animation.
    switchTo(f, 1);
    ASSERT_EQ(f.bound.size(), 1u);
    EXPECT_EQ(f.bound[0].first, "amount");
    EXPECT_EQ(f.bound[0].second, f.wrapper->lfoRessourceId()) << "a float driven by an LFO listens to it";
    EXPECT_NE(dynamic_cast<LFO*>(host->manager.ressource(f.bound[0].second)), nullptr);
    EXPECT_TRUE(f.set.empty());
    // Going back to mode 0 pushes the fixed value the wrapper still holds, the seeded 0.3, and
    // makes no second bind.
    switchTo(f, 0);
    ASSERT_EQ(f.set.size(), 1u);
    EXPECT_FLOAT_EQ(anyCast<float>(f.set[0].second), 0.3f);
    EXPECT_EQ(f.bound.size(), 1u);

    Input c(ISFInputType::COLOR, glm::vec4(0.5f), glm::vec4(0), glm::vec4(1));
    switchTo(c, 2);
    ASSERT_EQ(c.bound.size(), 1u);
    EXPECT_EQ(c.bound[0].second, c.wrapper->interpolatorRessourceId()) << "a colour goes through its interpolator";
    switchTo(c, 0);
    EXPECT_TRUE(c.set.empty()) << "a colour switched to fixed receives nothing";

    // An input that cannot be animated completes at once, unchanged.
    Input b(ISFInputType::BOOL, true, false, true);
    // The flag is checked without waiting: for a type that cannot be animated the completion runs
    // inside the call itself, and the mode stays 0.
    bool done = false;
    b.wrapper->setAnimationModeAndBind(1, [&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(b.wrapper->animationMode(), 0);
    // The host is shared by the three inputs, so the count is a sum: 1 for the float, 2 for the
    // colour, 0 for the boolean. The switches back to fixed add nothing.
    EXPECT_EQ(host->added, 3) << "an LFO for the float; an LFO and an interpolator for the colour";
}

TEST_F(ShaderUniformWrapper, SavedInputsAreAppliedByNameAndType)
{
    Input f = floatInput();
    auto saved = std::make_shared<ShaderUniformBlueprint>();
    saved->name = QStringLiteral("amount");
    saved->type = int(ISFInputType::FLOAT);
    // Starts from a live wrapper's settings so that the value type is right. The fields changed
    // below, such as 0.6 for the seeded 0.3 and 0.1 to 0.4 for 0.2 to 0.8, show whether they were
    // really applied.
    saved->animableParameters = f.wrapper->blueprint();
    saved->animableParameters.value = 0.6f;
    saved->animableParameters.min = 0.1f;
    saved->animableParameters.max = 0.4f;
    saved->animableParameters.frequency = 2.0f;
    saved->animableParameters.speedOrTempo = 1;
    saved->animableParameters.phase = 0.25f;
    saved->animableParameters.animType = 1;
    // Copied after the fields are filled in, so it differs from saved in its name alone, as
    // retyped below differs in its type alone. A refusal can then have one cause only.
    auto other = std::make_shared<ShaderUniformBlueprint>(*saved);
    other->name = QStringLiteral("other");

    struct Case
    {
        const char* what;
        std::vector<SharedShaderUniformBlueprint> blueprints;
        bool applied;
        const char* message;
    };
    auto retyped = std::make_shared<ShaderUniformBlueprint>(*saved);
    retyped->type = int(ISFInputType::LONG);
    const Case cases[] = {
        {"no blueprint of this name", {other}, false, nullptr},
        {"the input changed its type", {retyped}, false, "Should have same ISF type"},
        {"its own", {other, saved}, true, nullptr},
    };
    for (const Case& c : cases) {
        Input in = floatInput();
        test::MessageCapture capture;
        bool done = false;
        // The completion has to run even when no blueprint fits, otherwise a caller waiting on it
        // would hang. The message capture is created first because the type mismatch is reported
        // during this call.
        in.wrapper->applyBlueprints(c.blueprints, [&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; })) << c.what;
        if (c.message) {
            EXPECT_TRUE(capture.contains(QString::fromLatin1(c.message))) << c.what;
        }
        if (!c.applied) {
            EXPECT_TRUE(in.set.empty()) << c.what;
            EXPECT_EQ(in.wrapper->animationMode(), 0) << c.what;
            EXPECT_FLOAT_EQ(anyCast<float>(in.wrapper->value()), 0.3f) << c.what;
            continue;
        }
        // The fixed value is sent even though the saved mode is an animation. 0.6 lies outside the
        // saved range of 0.1 to 0.4 and still arrives unclamped: the range belongs to the
        // animation, not to the fixed value.
        ASSERT_FALSE(in.set.empty()) << c.what;
        EXPECT_FLOAT_EQ(anyCast<float>(in.set[0].second), 0.6f);
        EXPECT_FLOAT_EQ(in.wrapper->leftValue<float>(), 0.1f);
        EXPECT_FLOAT_EQ(in.wrapper->rightValue<float>(), 0.4f);
        EXPECT_EQ(in.wrapper->timeMode(), 1);
        EXPECT_FLOAT_EQ(in.wrapper->frequency(), 2.0f);
        EXPECT_FLOAT_EQ(in.wrapper->phase(), 0.25f);
        EXPECT_EQ(in.wrapper->animationMode(), 1);
        ASSERT_EQ(in.bound.size(), 1u) << "bound before the completion ran";
        auto* lfo = dynamic_cast<LFO*>(host->manager.ressource(in.bound[0].second));
        ASSERT_NE(lfo, nullptr);
        EXPECT_FLOAT_EQ(lfo->frequency(), 2.0f);
    }
}

TEST_F(ShaderUniformWrapper, TheSavedElementInBothForms)
{
    Input f = floatInput();
    // 0.1 has no exact binary form, and the check after reading uses plain equality. The written
    // text must therefore carry enough digits to give back the same float.
    f.wrapper->setFrequency(0.1f);
    f.wrapper->setTempoMultiplier(0.5f);
    const SharedShaderUniformBlueprint made = f.wrapper->makeBlueprint();
    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("uniforms"));
        ShaderUniformClientWrapper::writeBlueprint(*made, writer);
        writer.writeEndElement();
    }
    // Descends to the first uniform element and reads it. Its own failures are logic_error, which
    // is not a runtime_error, so a badly written test document cannot pass for the exception
    // expected of readBlueprint further down.
    auto read = [](const QByteArray& document) {
        XmlElement root;
        if (!XmlElement::parse(document, root))
            throw std::logic_error("not well-formed");
        QXmlGet cursor(root);
        if (!cursor.findAndDescend(QStringLiteral("uniform")))
            throw std::logic_error("no uniform");
        return ShaderUniformClientWrapper::readBlueprint(cursor);
    };
    const SharedShaderUniformBlueprint back = read(xml);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, QStringLiteral("amount"));
    EXPECT_EQ(back->type, int(ISFInputType::FLOAT));
    EXPECT_EQ(back->animableParameters.valueType, 0);
    EXPECT_EQ(back->animableParameters.frequency, 0.1f);
    EXPECT_EQ(back->animableParameters.tempoMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(anyCast<float>(back->animableParameters.max), 0.8f);

    // The flat form of older files: order free, multiplier optional.
    const QByteArray flat = "<uniforms><uniform><type>5</type><name>tint</name><speedOrTempo>1</speedOrTempo>"
                            "<animType>2</animType><phase>0.5</phase><frequency>3</frequency>"
                            "<max>1;1;1;1</max><min>0;0;0;0</min><value>1;0.5;0;1</value></uniform></uniforms>";
    const SharedShaderUniformBlueprint legacy = read(flat);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->name, QStringLiteral("tint"));
    EXPECT_EQ(anyCast<glm::vec4>(legacy->animableParameters.value), glm::vec4(1, 0.5f, 0, 1));
    // The flat document has no multiplier, phase factor or inversion, so these three take their
    // neutral values 1, 0 and false instead of failing the read.
    EXPECT_EQ(legacy->animableParameters.tempoMultiplier, 1.0f);
    EXPECT_EQ(legacy->animableParameters.interSetPhaseFactor, 0.0f);
    EXPECT_FALSE(legacy->animableParameters.invertAudioInterpolator);
    EXPECT_EQ(legacy->animableParameters.animType, 2);
    EXPECT_EQ(legacy->animableParameters.speedOrTempo, 1);

    struct Bad
    {
        const char* what;
        QByteArray document;
        const char* message;
    };
    // Two kinds of failure are kept apart. A required field that is absent throws, while a type
    // that is present but cannot be used gives a null blueprint and a message.
    const Bad bad[] = {
        {"no type", "<u><uniform><name>a</name></uniform></u>", nullptr},
        {"flat form without phase",
         "<u><uniform><name>a</name><type>3</type><value>1</value><min>0</min><max>1</max><frequency>1</frequency>"
         "<animType>0</animType><speedOrTempo>0</speedOrTempo></uniform></u>",
         nullptr},
        {"an audio input", "<u><uniform><name>a</name><type>8</type></uniform></u>", "Not supported yet"},
        {"an unknown type", "<u><uniform><name>a</name><type>42</type></uniform></u>", "Non-handled value"},
    };
    for (const Bad& b : bad) {
        test::MessageCapture capture;
        if (!b.message) {
            EXPECT_THROW(read(b.document), std::runtime_error) << b.what;
            continue;
        }
        EXPECT_EQ(read(b.document), nullptr) << b.what << ": never a blueprint to apply";
        EXPECT_TRUE(capture.contains(QString::fromLatin1(b.message))) << b.what;
    }
}

TEST_F(ShaderUniformWrapper, RandomSettingsStayInRangeAndLeaveImagesAlone)
{
    Input f = floatInput();
    Input c(ISFInputType::COLOR, glm::vec4(0.5f), glm::vec4(0), glm::vec4(1));
    Input image(ISFInputType::IMAGE, 5u, 0u, 1000000u);
    Input n(ISFInputType::LONG, 3, 2, 4);
    // Powers of two are exact as floats, so the drawn multiplier can be looked up with plain
    // equality.
    const float multipliers[] = {0.125f, 0.25f, 0.5f, 1.0f};
    // The draws are random, so the bounds are checked over 200 rounds. Min and max have to come
    // out ordered, the frequency stays below 2.5, and the integer may hit either end of 2 to 4.
    for (int k = 0; k < 200; ++k) {
        const SharedShaderUniformBlueprint fb = f.wrapper->randomBlueprint();
        const AnimableParameterBlueprint& p = fb->animableParameters;
        EXPECT_LE(anyCast<float>(p.min), anyCast<float>(p.max));
        EXPECT_GE(anyCast<float>(p.value), 0.0f);
        EXPECT_LE(anyCast<float>(p.value), 1.0f);
        EXPECT_GE(p.frequency, 0.0f);
        EXPECT_LT(p.frequency, 2.5f);
        EXPECT_NE(std::find(std::begin(multipliers), std::end(multipliers), p.tempoMultiplier), std::end(multipliers));
        EXPECT_LE(p.animType, 7) << "no audio band";
        EXPECT_EQ(p.speedOrTempo, 0);
        // Random settings leave a colour fixed: its animation type is 0 in every round, whereas
        // the float may get any type up to 7.
        EXPECT_EQ(c.wrapper->randomBlueprint()->animableParameters.animType, 0);
        const int i = anyCast<int>(n.wrapper->randomValue());
        EXPECT_GE(i, 2);
        EXPECT_LE(i, 4);
    }
    EXPECT_FALSE(image.wrapper->randomValue().has_value()) << "a texture name is never drawn";
}

} // namespace test_shaderuniformclientwrapper
