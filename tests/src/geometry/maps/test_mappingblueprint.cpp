// Records of maps and shapes: defaults, deep copies that own their group
// objects while sharing post shaders, and the checks that turn malformed
// records from a file into a loading error instead of a broken invariant.

#include "app/Groups/postshaderblueprint.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace OV2;

namespace {

// A group-object record of its own kind that counts its live instances.
struct CountedGroupObject : GroupObjectBlueprint
{
    // Both constructors add one and the destructor takes one away, so the number behind the
    // pointer is the count of records alive at that moment, clones included.
    explicit CountedGroupObject(int* live) : live(live) { ++*live; }
    // Needed because the implicit copy constructor would copy the pointer without counting, and
    // the destructor would then bring the count below the true number.
    CountedGroupObject(const CountedGroupObject& other) : GroupObjectBlueprint(other), live(other.live) { ++*live; }
    ~CountedGroupObject() override { --*live; }
    std::unique_ptr<GroupObjectBlueprint> clone() const override
    {
        // Builds the derived type, so copying through a base pointer keeps the kind. A clone
        // sliced to the base would fail the dynamic_cast in the copy test and leave the count
        // unchanged.
        return std::make_unique<CountedGroupObject>(*this);
    }
    // Belongs to the test, which declares it before any record so that it is still there when the
    // last destructor writes to it.
    int* live;
};

// Makes three raw points for each anchor, the layout a Bézier curve record needs. For 3 anchors
// that is 9 points with x from 0 to about 0.8 and y cycling through 0, 0.2 and 0.4, so all
// positions differ.
std::vector<Coordinates> bezier(int anchors)
{
    std::vector<Coordinates> raw;
    for (int i = 0; i < anchors * 3; ++i)
        raw.emplace_back(float(i) * 0.1f, float(i % 3) * 0.2f);
    return raw;
}

std::vector<HandleID> ids(std::initializer_list<quint32> values)
{
    std::vector<HandleID> out;
    for (quint32 v : values)
        out.emplace_back(v);
    return out;
}

// A record with every field set to something other than its default.
MappingGeoObjectBlueprint filledCurve()
{
    MappingGeoObjectBlueprint b;
    b.name = QStringLiteral("Face 3");
    b.type = MappingGeoObjectBlueprint::CurveFromBezierPoints;
    // Nine raw points fix the lengths of the lists below: nine tangent symmetries, one per raw
    // point, and ten identifiers in both lists, the tenth being for the centre.
    b.pointsCoordinates = bezier(3);
    b.mask = true;
    b.locked = true;
    b.selected = true;
    b.id = MappingGeoObjectID(12);
    b.usesFastRendering = true;
    // The field is optional and empty by default, so a stored false is still a value other than
    // the default and a copy must carry it.
    b.clipped = false;
    b.customCenter = Coordinates(0.25f, -0.5f);
    AnimableParameterBlueprint x;
    x.value = 960.0f;
    x.min = 860.0f;
    x.max = 1060.0f;
    x.frequency = 2.0f;
    x.phase = 0.25f;
    x.animType = 3;
    b.customCenterXAnimableParameter = x;
    b.customCenterYAnimableParameter = AnimableParameterBlueprint();
    // These values overlap with the handle identifiers on the next line (4 to 10 are in both). The
    // record still loads, since repeats are looked for within one list and not across the two.
    b.requestedMpids = ids({4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    b.requestedHandleIds = ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    b.tangentSymmetries = std::vector<qint32>{1, 1, 1, 0, 0, 0, 2, 2, 2};
    return b;
}

// Compares the plain fields by value, but the warp state just by presence and the group objects
// just by number. Callers that care about the contents of those check them separately.
void expectSameFields(const MappingGeoObjectBlueprint& a, const MappingGeoObjectBlueprint& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.pointsCoordinates, b.pointsCoordinates);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.usesFastRendering, b.usesFastRendering);
    EXPECT_EQ(a.clipped, b.clipped);
    EXPECT_EQ(a.customCenter, b.customCenter);
    // This assertion leaves the helper, not the calling test. It has to precede the block below,
    // which dereferences both optionals after testing one of them.
    ASSERT_EQ(a.customCenterXAnimableParameter.has_value(), b.customCenterXAnimableParameter.has_value());
    if (a.customCenterXAnimableParameter) {
        // The limits are held type-erased, so they are compared after casting back to float, the
        // type filledCurve stored in them.
        EXPECT_EQ(anyCast<float>(a.customCenterXAnimableParameter->min),
                  anyCast<float>(b.customCenterXAnimableParameter->min));
        EXPECT_EQ(a.customCenterXAnimableParameter->animType, b.customCenterXAnimableParameter->animType);
        EXPECT_EQ(a.customCenterXAnimableParameter->phase, b.customCenterXAnimableParameter->phase);
    }
    EXPECT_EQ(a.customCenterYAnimableParameter.has_value(), b.customCenterYAnimableParameter.has_value());
    EXPECT_EQ(a.warping.has_value(), b.warping.has_value());
    EXPECT_EQ(a.requestedMpids, b.requestedMpids);
    EXPECT_EQ(a.requestedHandleIds, b.requestedHandleIds);
    EXPECT_EQ(a.tangentSymmetries, b.tangentSymmetries);
    EXPECT_EQ(a.groupObjects.size(), b.groupObjects.size());
}

} // namespace

TEST(MappingGeoObjectBlueprint, DefaultRecordIsAnEmptyCurveWithNothingOptional)
{
    const MappingGeoObjectBlueprint b;
    EXPECT_EQ(b.type, 2);
    EXPECT_TRUE(b.name.isEmpty());
    EXPECT_TRUE(b.pointsCoordinates.empty());
    EXPECT_TRUE(b.id.isNull());
    EXPECT_FALSE(b.mask || b.locked || b.selected);
    EXPECT_FALSE(b.usesFastRendering || b.clipped || b.customCenter || b.customCenterXAnimableParameter
                 || b.customCenterYAnimableParameter || b.warping || b.requestedMpids || b.requestedHandleIds
                 || b.tangentSymmetries);
    EXPECT_TRUE(b.groupObjects.empty());

    const PlayerWarpBlueprint w;
    EXPECT_FALSE(w.show);
    EXPECT_EQ(w.nbHandlesX, 5u);
    EXPECT_EQ(w.nbHandlesY, 5u);
    EXPECT_EQ(w.displayedTextureArea, QRectF(0, 0, 1, 1));
    EXPECT_FALSE(w.requestedMpids);

    const MappingBlueprint m;
    EXPECT_TRUE(m.name.isEmpty() && m.mappingGeoObjects.empty() && m.id.isNull());
}

// Follows two counts at once: live group objects, which must double with a copy, and owners of the
// one shader, which must grow without a second shader being made.
TEST(MappingGeoObjectBlueprint, CopyOwnsNewGroupObjectsAndSharesPostShaders)
{
    int live = 0;
    auto shader = std::make_shared<PostShaderBlueprint>();
    MappingGeoObjectBlueprint original = filledCurve();
    for (int i = 0; i < 2; ++i) {
        auto g = std::make_unique<CountedGroupObject>(&live);
        g->groupID = quint32(i + 1);
        g->postShaders = std::vector<std::shared_ptr<PostShaderBlueprint>>{shader};
        g->mediaID = MediaID(7);
        original.groupObjects.push_back(std::move(g));
    }
    ASSERT_EQ(live, 2);
    {
        const MappingGeoObjectBlueprint copy(original);
        expectSameFields(original, copy);
        EXPECT_EQ(live, 4);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(copy.groupObjects[i].get(), original.groupObjects[i].get());
            // The copy keeps the record's own kind.
            EXPECT_NE(dynamic_cast<CountedGroupObject*>(copy.groupObjects[i].get()), nullptr);
            EXPECT_EQ(copy.groupObjects[i]->groupID, i + 1);
            EXPECT_EQ(copy.groupObjects[i]->postShaders->front().get(), shader.get());
        }
        // One owner is the local variable, two are the original's group objects and two are the
        // copy's. Had the copy cloned the shader, the count would have stayed at 3.
        EXPECT_EQ(shader.use_count(), 5);
    }
    // Deleting the copy left the first record's group objects alone.
    EXPECT_EQ(live, 2);
    EXPECT_EQ(original.groupObjects[1]->groupID, 2u);
    EXPECT_EQ(shader.use_count(), 3);

    // Assignment over a record replaces its group objects.
    MappingGeoObjectBlueprint other;
    // With this object the live count is 3. The assignment frees it and makes two clones, which
    // gives the 4 expected below; a leaked old object would give 5.
    other.groupObjects.push_back(std::make_unique<CountedGroupObject>(&live));
    other = original;
    EXPECT_EQ(live, 4);
    expectSameFields(original, other);
}

// The shapes are held by unique pointers, so assignment has to destroy the target's three and
// clone the source's two rather than copy pointers.
TEST(MappingBlueprint, CopyAssignmentReplacesTheShapesWithCopiesOfTheOthers)
{
    int live = 0;
    MappingBlueprint target;
    target.name = QStringLiteral("Old");
    target.id = MappingID(9);
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<MappingGeoObjectBlueprint>();
        shape->groupObjects.push_back(std::make_unique<CountedGroupObject>(&live));
        target.mappingGeoObjects.push_back(std::move(shape));
    }
    MappingBlueprint source;
    source.name = QStringLiteral("Map 2");
    source.id = MappingID(2);
    source.mappingGeoObjects.push_back(std::make_unique<MappingGeoObjectBlueprint>(filledCurve()));
    auto player = std::make_unique<MappingGeoObjectBlueprint>();
    player->type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player->pointsCoordinates = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // One warp position and no identifiers: the loading check at the end accepts this, so the rule
    // that both numbers match applies when identifiers are given.
    player->warping = PlayerWarpBlueprint();
    player->warping->coordinates = {{0, 0}};
    source.mappingGeoObjects.push_back(std::move(player));
    // All three belong to the target. The source's shapes carry no counted objects, so a 0 after
    // the assignment can mean nothing but that the old shapes were freed.
    ASSERT_EQ(live, 3);

    target = source;
    EXPECT_EQ(live, 0); // the three old shapes and their group objects are gone
    EXPECT_EQ(target.name, QStringLiteral("Map 2"));
    EXPECT_EQ(target.id, MappingID(2));
    ASSERT_EQ(target.mappingGeoObjects.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(target.mappingGeoObjects[i].get(), source.mappingGeoObjects[i].get());
        expectSameFields(*source.mappingGeoObjects[i], *target.mappingGeoObjects[i]);
    }
    ASSERT_TRUE(target.mappingGeoObjects[1]->warping);
    // expectSameFields sees just that both records have a warp state, so its positions are
    // compared here.
    EXPECT_EQ(target.mappingGeoObjects[1]->warping->coordinates, source.mappingGeoObjects[1]->warping->coordinates);

    // A copy stays valid after its source has gone.
    const MappingBlueprint kept = [&] {
        // The inner record is copied from and then destroyed when the lambda returns, and the
        // source is emptied below, so the kept copy can't lean on either.
        MappingBlueprint temporary(source);
        return MappingBlueprint(temporary);
    }();
    source.mappingGeoObjects.clear();
    EXPECT_EQ(kept.mappingGeoObjects.size(), 2u);
    EXPECT_TRUE(kept.loadingError().isEmpty()) << kept.loadingError().toStdString();
}

// A change to make to a complete curve record and the answer loadingError must then give.
struct ShapeCase
{
    const char* what;
    std::function<void(MappingGeoObjectBlueprint&)> change;
    // Empty when the record must load; otherwise a part of the message.
    const char* error;
};

// Each row starts from a new filledCurve with 9 raw points and 10 identifiers per list and breaks
// one thing, so the message asked for can be tied to that change.
TEST(MappingGeoObjectBlueprint, MalformedRecordsFromAFileGiveALoadingError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ShapeCase> cases = {
        {"complete curve", [](auto&) {}, ""},
        {"raw points not a multiple of 3", [](auto& b) { b.pointsCoordinates.pop_back(); }, "multiple of 3"},
        {"curve without points", [](auto& b) {
             // Zero is itself a multiple of 3, so an empty curve needs its own refusal. The
             // symmetries are dropped as well, so their length can't be what gets reported.
             b.pointsCoordinates.clear();
             b.tangentSymmetries.reset();
         }, "multiple of 3"},
        {"tangent symmetries too short", [](auto& b) { b.tangentSymmetries->pop_back(); }, "tangent symmetries"},
        {"tangent symmetries too long", [](auto& b) { b.tangentSymmetries->push_back(1); }, "tangent symmetries"},
        {"unknown tangent symmetry", [](auto& b) { (*b.tangentSymmetries)[0] = 7; }, "unknown tangent symmetry"},
        {"point identifiers: shorter list loads", [](auto& b) { b.requestedMpids->resize(4); }, ""},
        {"point identifiers: one too many", [](auto& b) { b.requestedMpids->push_back(HandleID(99)); },
         "11 point identifiers for a shape of 10 points"},
        {"point identifier 0", [](auto& b) { (*b.requestedMpids)[2] = HandleID(0); }, "is 0"},
        {"point identifier twice in one shape", [](auto& b) { (*b.requestedMpids)[3] = (*b.requestedMpids)[0]; },
         "twice"},
        {"handle identifier twice", [](auto& b) { (*b.requestedHandleIds)[1] = (*b.requestedHandleIds)[0]; },
         "twice"},
        {"handle identifiers: one too many", [](auto& b) { b.requestedHandleIds->push_back(HandleID(99)); },
         "handle identifiers for a shape of 10 points"},
        {"position not a number", [nan](auto& b) { b.pointsCoordinates[4].y = nan; }, "not a number"},
        {"centre not a number", [nan](auto& b) { b.customCenter = Coordinates(nan, 0); }, "centre"},
        {"unknown type", [](auto& b) { b.type = 9; }, "unknown shape type"},
        {"ellipse of 4 points", [](auto& b) {
             // The ten identifiers of the starting record stay in place and the record must still
             // load: the limit on identifiers isn't the number of positions given, here 4.
             b.type = MappingGeoObjectBlueprint::EllipseFromPoints;
             b.pointsCoordinates.resize(4);
             b.tangentSymmetries.reset();
         }, ""},
        {"ellipse of 3 points", [](auto& b) {
             b.type = MappingGeoObjectBlueprint::EllipseFromPoints;
             b.pointsCoordinates.resize(3);
             b.tangentSymmetries.reset();
         }, "ellipse"},
        {"polygon of 5 vertices", [](auto& b) {
             b.type = MappingGeoObjectBlueprint::CurveFromVertices;
             b.pointsCoordinates.resize(5);
             b.tangentSymmetries.reset();
         }, ""},
        {"player of 3 corners", [](auto& b) {
             // Both identifier lists are dropped along with the symmetries, which leaves the
             // missing fourth corner as the thing to report.
             b.type = MappingGeoObjectBlueprint::PlayerFromCorners;
             b.pointsCoordinates.resize(3);
             b.tangentSymmetries.reset();
             b.requestedMpids.reset();
             b.requestedHandleIds.reset();
         }, "4 corners"},
    };
    for (const ShapeCase& c : cases) {
        MappingGeoObjectBlueprint b = filledCurve();
        c.change(b);
        const QString error = b.loadingError();
        // An empty expectation needs its own branch: every string contains the empty string, so
        // the contains check below would pass whatever the error was.
        if (*c.error == '\0') {
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        }
        else {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": got \"" << error.toStdString() << '"';
        }
    }
}

TEST(PlayerWarpBlueprint, MalformedWarpStatesGiveALoadingError)
{
    const std::vector<std::pair<const char*, std::function<void(PlayerWarpBlueprint&)>>> bad = {
        {"grid of 1 column", [](auto& w) { w.nbHandlesX = 1; }},
        {"grid of 17 rows", [](auto& w) { w.nbHandlesY = 17; }},
        {"more positions than a patch has control points", [](auto& w) {
             // Both lists grow to 257, one more than a patch's 256 control points. Resizing just
             // one of them would be refused for the mismatch and prove nothing about the limit.
             w.coordinates.resize(257);
             w.requestedMpids->resize(257);
         }},
        {"identifiers and positions differ in number", [](auto& w) { w.requestedMpids->pop_back(); }},
        {"empty crop area", [](auto& w) { w.displayedTextureArea = QRectF(0, 0, 0, 1); }},
    };
    // The smallest valid state for these cases: two positions with two identifiers. A partial list
    // is accepted, though the grid has 25 places.
    auto make = [] {
        PlayerWarpBlueprint w;
        w.coordinates = {{0, 0}, {0.5f, 0}};
        w.requestedMpids = ids({20, 21});
        return w;
    };
    EXPECT_TRUE(make().loadingError().isEmpty());
    // A player's own record: a position for each of the patch's 256 control
    // points, the inactive ones past its 5 x 5 grid included.
    PlayerWarpBlueprint own = make();
    // A 5 x 5 grid uses 25 control points, so 231 of the 256 stored positions are inactive. The
    // check must measure the lists against the patch and not against the grid.
    own.nbHandlesX = own.nbHandlesY = 5;
    own.coordinates.assign(256, Coordinates(0.25f, 0.5f));
    own.requestedMpids->clear();
    for (quint32 k = 0; k < 256; ++k)
        own.requestedMpids->push_back(HandleID(100 + k));
    EXPECT_TRUE(own.loadingError().isEmpty()) << own.loadingError().toStdString();
    for (const auto& [what, change] : bad) {
        PlayerWarpBlueprint w = make();
        change(w);
        EXPECT_FALSE(w.loadingError().isEmpty()) << what;
    }
    // A player record reports its warp state's error.
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    player.warping = make();
    EXPECT_TRUE(player.loadingError().isEmpty());
    player.warping->nbHandlesX = 0;
    EXPECT_TRUE(player.loadingError().contains(QLatin1String("warp grid")));
}

// Identifiers are checked at two levels: maps against the whole set, shapes against their own map.
// The flag decides whether a map may come without one.
TEST(MappingBlueprint, MapSetsWithMissingOrRepeatedIdentifiersAreRefused)
{
    auto map = [](quint32 id, std::vector<quint32> shapeIds) {
        auto m = std::make_unique<MappingBlueprint>();
        m->name = QStringLiteral("Map %1").arg(id);
        m->id = MappingID(id);
        for (quint32 s : shapeIds) {
            auto shape = std::make_unique<MappingGeoObjectBlueprint>(filledCurve());
            shape->id = MappingGeoObjectID(s);
            m->mappingGeoObjects.push_back(std::move(shape));
        }
        return m;
    };
    struct SetCase
    {
        const char* what;
        std::vector<std::pair<quint32, std::vector<quint32>>> maps;
        // True stands for the maps of a project, where identifier 0 is an error. On import it is
        // false, and 0 is accepted, even for several maps.
        bool idsRequired;
        const char* error;
    };
    // In the first row shape 1 exists in both maps and is accepted, since shapes have to differ
    // just within their map. In the last row shape identifier 0 may repeat, because the map then
    // chooses.
    const std::vector<SetCase> cases = {
        {"distinct identifiers", {{1, {1, 2}}, {2, {1}}}, true, ""},
        {"same map identifier twice", {{1, {}}, {1, {}}}, true, "map identifier 1 is given twice"},
        {"map identifier 0 in a project", {{1, {}}, {0, {}}}, true, "has no identifier"},
        {"maps without identifiers on import", {{0, {}}, {0, {}}}, false, ""},
        {"same shape identifier twice in a map", {{1, {3, 3}}}, true, "shape identifier 3"},
        {"shapes left to the map", {{1, {0, 0}}}, true, ""},
    };
    for (const SetCase& c : cases) {
        // The function takes raw pointers, so this list keeps the records alive until the error
        // has been read.
        std::vector<std::unique_ptr<MappingBlueprint>> owned;
        std::vector<const MappingBlueprint*> maps;
        for (const auto& [id, shapes] : c.maps) {
            owned.push_back(map(id, shapes));
            maps.push_back(owned.back().get());
        }
        const QString error = mappingBlueprintsLoadingError(maps, c.idsRequired);
        if (*c.error == '\0') {
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        }
        else {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": got \"" << error.toStdString() << '"';
        }
    }
    // A malformed shape names its map and its place.
    auto broken = map(4, {1, 2});
    // Eight raw points are left in the second shape. The message counts from one, so index 1
    // appears as "shape 2".
    broken->mappingGeoObjects[1]->pointsCoordinates.pop_back();
    const QString error = mappingBlueprintsLoadingError({broken.get()}, true);
    EXPECT_TRUE(error.contains(QLatin1String("Map 4")) && error.contains(QLatin1String("shape 2"))) << error.toStdString();
}
