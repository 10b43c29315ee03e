// New point identifiers for copied shapes: one translator map per copy gives
// a point shared by several copied shapes one new identifier.

#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/pointidtranslator.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

using namespace OV2;

namespace {

class PointIdTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The map's point list hands out 100, 101, ... and records who asked.
        PointIdTranslator::setHandleIdGenerator([this](const MappingGeoObject* shape) {
            askedFor.push_back(shape);
            return HandleID(next++);
        });
    }
    void TearDown() override { PointIdTranslator::setHandleIdGenerator({}); }

    static std::unique_ptr<MappingPoint> point(quint32 id)
    {
        auto p = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Vertex);
        p->handleId = HandleID(id);
        return p;
    }

    quint32 next = 100;
    std::vector<const MappingGeoObject*> askedFor;
};

// Stand-ins for two shapes; the translator only passes them on.
const auto* shapeA = reinterpret_cast<const MappingGeoObject*>(0x1000);
const auto* shapeB = reinterpret_cast<const MappingGeoObject*>(0x2000);

} // namespace

TEST_F(PointIdTranslatorTest, ASharedPointGetsOneNewIdentifierInEveryCopiedShape)
{
    auto p1 = point(1), p2 = point(2), shared = point(3), p4 = point(4);
    std::unordered_map<HandleID, HandleID> idMap;
    const PointIdTranslator first(shapeA, &idMap);
    const PointIdTranslator second(shapeB, &idMap);

    const std::vector<HandleID> a = {first.translate(*p1), first.translate(*shared), first.translate(*p2)};
    const std::vector<HandleID> b = {second.translate(*shared), second.translate(*p4)};
    EXPECT_EQ(a, (std::vector<HandleID>{HandleID(100), HandleID(101), HandleID(102)}));
    EXPECT_EQ(b, (std::vector<HandleID>{HandleID(101), HandleID(103)}));
    EXPECT_EQ(idMap.size(), 4u);
    EXPECT_EQ(idMap.at(HandleID(3)), HandleID(101));
    // Each new identifier came from the map of the shape being copied.
    EXPECT_EQ(askedFor, (std::vector<const MappingGeoObject*>{shapeA, shapeA, shapeA, shapeB}));
}

TEST_F(PointIdTranslatorTest, WithoutAMapEveryCallAsksForANewIdentifier)
{
    auto shared = point(3);
    const PointIdTranslator translator(shapeA, nullptr);
    EXPECT_EQ(translator.translate(*shared), HandleID(100));
    EXPECT_EQ(translator.translate(*shared), HandleID(101));
    EXPECT_EQ(askedFor.size(), 2u);
}

TEST_F(PointIdTranslatorTest, WithoutAGeneratorTheMapChooses)
{
    PointIdTranslator::setHandleIdGenerator({});
    auto p = point(3);
    std::unordered_map<HandleID, HandleID> idMap;
    test::MessageCapture capture;
    EXPECT_TRUE(PointIdTranslator(shapeA, &idMap).translate(*p).isNull());
    EXPECT_TRUE(capture.contains(QStringLiteral("No point identifier generator")));
    // Nothing recorded, so a later translation with a generator still gets a real one.
    EXPECT_TRUE(idMap.empty());
}
