// A player on the running render pipeline: a group's warp-grid shape shows
// an image source through its texture look, cropped as asked, and keeps
// showing it when its grid gets more subdivisions.

#include "app/support_playerscene.h"
#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/effect.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/renderpipeline.h"
#include "src/core/scenemanager.h"
#include "src/core/glworker.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

class PlayerRender : public PlayerScene
{
protected:
    void SetUp() override
    {
        startRendering();
        if (HasFatalFailure())
            return;
        // The player covers the left half of the output (y up, one unit is
        // half the output's height).
        MappingGeoObjectBlueprint player;
        player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
        player.pointsCoordinates = {{-1.7f, 0.95f}, {-0.1f, 0.95f}, {-0.1f, -0.95f}, {-1.7f, -0.95f}};
        // A face in the upper right, in no group at first.
        MappingGeoObjectBlueprint face;
        face.type = MappingGeoObjectBlueprint::CurveFromVertices;
        face.pointsCoordinates = {{0.3f, 0.9f}, {1.5f, 0.9f}, {1.5f, 0.4f}, {0.3f, 0.4f}};
        const SharedMGOIDVec ids = addShapes({&player, &face});
        ASSERT_TRUE(ids && ids->size() == 2);
        P = ids->at(0);
        F = ids->at(1);
        makeSequenceWithPlayer(P);
        if (HasFatalFailure())
            return;

        // The image's left half is red, its right half blue.
        ASSERT_TRUE(dir.isValid());
        QImage image(8, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixelColor(x, y, x < 4 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        const QString path = dir.filePath(QStringLiteral("halves.png"));
        ASSERT_TRUE(image.save(path));
        std::atomic<quint64> created{0};
        gl->addImageMedia([&](OpaqueMediaID id) { created = id; }, path.toStdString());
        ASSERT_TRUE(spinUntil([&] { return created.load() != 0; }));
        media = created.load();
        gl->startMediaDisplay(mediaIdOf(media));

        // The source attaches itself to the player's texture look.
        PlayerGroupObject::Sources sources;
        const OpaqueMediaID opaque = media;
        GLManager* manager = gl.get();
        sources.sourceMediaOf = [opaque](const PlayerGroupObject*) { return mediaIdOf(opaque); };
        sources.attachPlayerToSource = [opaque, manager](MediaID, PlayerGroupObject* p, std::function<void()> done) {
            manager->bindAppearanceParameterToRessource(ressourceIdOf(opaque), p->sceneID, p->renderGroupID,
                                                        p->sceneObjectID, p->textureAppearanceID(), "processedImage",
                                                        [done] { GuiThreadPoster::post(done); }, false);
            return true;
        };
        PlayerGroupObject::setSources(sources);
        std::shared_ptr<GroupObjectBlueprint> record(playerObject->blueprint());
        int attached = 0;
        playerObject->initFromBlueprint(record, [&] { ++attached; });
        ASSERT_TRUE(spinUntil([&] { return attached == 1; }));

        showSequence();
    }
    void TearDown() override
    {
        PlayerGroupObject::setSources({});
        stopRendering();
    }
    // Waits until the output shows the colour inside the player and
    // nothing right of it.
    bool showsInPlayer(const QColor& expected, QString& seen)
    {
        return spinUntil([&] {
            const QImage image = output();
            if (image.isNull())
                return false;
            // A quarter of the player's width in from its left edge.
            const QColor inside = image.pixelColor(kWidth / 2 - int(1.3f * kHeight / 2), kHeight / 2);
            const QColor outside = image.pixelColor(kWidth * 7 / 8, kHeight / 2);
            seen = inside.name(QColor::HexArgb) + QStringLiteral(" / ") + outside.name(QColor::HexArgb);
            auto near = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
                       && std::abs(a.blue() - b.blue()) <= 8;
            };
            return near(inside, expected) && outside.red() < 16 && outside.blue() < 16;
        });
    }

    QTemporaryDir dir;
    MappingGeoObjectID P;
    MappingGeoObjectID F;
    OpaqueMediaID media = 0;
};

TEST_F(PlayerRender, ThePlayerShowsItsSourceCroppedAndWarped)
{
    QString seen;

    // Uncropped, the player's left quarter shows the image's left half.
    ASSERT_TRUE(showsInPlayer(QColor(255, 0, 0), seen)) << seen.toStdString();
    // Cropped to the image's right half, the whole player is blue.
    playerObject->backend()->setCropArea(QRectF(0.5, 0.0, 0.5, 1.0));
    ASSERT_TRUE(showsInPlayer(QColor(0, 0, 255), seen)) << seen.toStdString();
    // More subdivisions: the grid is rebuilt and still shows the media.
    const int columns = playerObject->backend()->warpingColumnSubDiv();
    playerObject->backend()->setWarpingColumnSubDiv(columns + 3);
    EXPECT_EQ(playerObject->backend()->warpingColumnSubDiv(), columns + 3);
    EXPECT_TRUE(showsInPlayer(QColor(0, 0, 255), seen)) << seen.toStdString();
}

TEST_F(PlayerRender, AGroupBuiltFromARecordRendersWithItsEffects)
{
    // The face's centre, in output pixels (y down).
    const int x = kWidth / 2 + int(0.9f * kHeight / 2);
    const int y = kHeight / 2 - int(0.65f * kHeight / 2);
    auto faceColour = [&] { return output().pixelColor(x, y); };
    ASSERT_TRUE(spinUntil([&] { return !output().isNull(); }));
    EXPECT_EQ(faceColour().alpha() == 0 || (faceColour().red() < 16 && faceColour().blue() < 16), true)
        << "not drawn before it is in a group";

    auto record = std::make_shared<GroupContentBlueprint>();
    record->name = QStringLiteral("Built");
    record->properties = std::make_shared<GroupPropertiesBlueprint>();
    record->groupEffects = GroupEffectsBlueprint::makeDefault({Effect::PlainColorNormal});
    auto object = std::make_shared<GroupObjectBlueprint>();
    object->mappingGeoObjectID = F;
    object->visible = true;
    record->groupObjects.push_back(object);

    OV_GroupContent* built = nullptr;
    bool made = false;
    sequence->createGroupContent(2, QColor(Qt::white), [&](OV_GroupContent* g) {
        built = g;
        made = true;
    });
    ASSERT_TRUE(spinUntil([&] { return made; }));
    ASSERT_NE(built, nullptr);
    int calls = 0;
    built->restoreFromBlueprint(record, [&] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(built->name, QStringLiteral("Built"));
    GroupObject* face = built->findGroupObject(F);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->hasEffect(Effect::PlainColorNormal));
    EXPECT_FALSE(face->hasEffect(Effect::Border)) << "the record's effects replace the new group's border";
    // The plain colour fills the face with its default sky blue.
    QColor seen;

    EXPECT_TRUE(spinUntil([&] {
        seen = faceColour();
        return seen.blue() > 200 && seen.red() < 40 && std::abs(seen.green() - 153) < 25;
    })) << seen.name(QColor::HexArgb).toStdString();
}

} // namespace
