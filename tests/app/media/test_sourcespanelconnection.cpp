// The sources panel joined to the media controller, with the layers panel's
// controller there: the attach buttons of the tiles and of the open playlist
// page follow the players selected on the canvas and the current group while
// the pointer stays away from the panel.

#include "app/media/sourcespanelconnection.h"
#include "app/media/support_sourcespanelscene.h"
#include "app/Groups/groupcontent.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace {

class SourcesPanelConnection : public SourcesPanelScene
{
protected:
    void SetUp() override
    {
        // Made first, as the main window makes it: the group announces its
        // objects to it, and it relays their selection from then on.
        layers = std::make_unique<SceneViewController>();
        startRendering();
        if (HasFatalFailure())
            return;
        makeSequenceWithPlayerAt({{-1.0f, 0.5f}, {-0.2f, 0.5f}, {-0.2f, -0.5f}, {-1.0f, -0.5f}}, P);
        if (HasFatalFailure())
            return;
        sequences->setEditedSequence(sceneId);
        ASSERT_EQ(sequences->editedSequence(), sequence);
        // The map side asks the sequences for the edited map, as in the
        // program.
        Mapping::EditorAccess access;
        SequenceManager::completeEditorAccess(access);
        Mapping::setEditorAccess(access);
        MappingManager::Services services;
        SequenceManager::completeMappingServices(services);
        MappingManager::setServices(services);
        layers->setActiveGroup(group->groupId);
        ASSERT_EQ(sequence->currentGroupContent(), group);

        MediaController::Services s;
        s.editedSequence = [this] { return sceneId; };
        startPanel(s);
        if (HasFatalFailure())
            return;
        // The pointer stays in the screen's corner, away from the panel.
        QCursor::setPos(0, 0);
        panel->move(400, 300);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        stopPanel();
        layers.reset();
    }

    OV_SourcePreview* addTextTile()
    {
        MediaID made;
        controller->addTextSource([&](MediaID id) { made = id; }, MediaID(), MediaID());
        EXPECT_TRUE(spinUntil([&] { return !made.isNull() && panel->bin().preview(made) != nullptr; }));
        return made.isNull() ? nullptr : panel->bin().preview(made);
    }
    static QPushButton* attachButton(OV_SourcePreview& tile)
    {
        return tile.findChild<QPushButton*>(QStringLiteral("pb_attachToCurrentPlayer"));
    }

    std::unique_ptr<SceneViewController> layers;
    MappingGeoObjectID P;
};

} // namespace

TEST_F(SourcesPanelConnection, ATilesAttachButtonFollowsThePlayerSelectedOnTheCanvas)
{
    OV_SourcePreview* tile = addTextTile();
    ASSERT_NE(tile, nullptr);
    QPushButton* attach = attachButton(*tile);
    ASSERT_NE(attach, nullptr);
    EXPECT_FALSE(attach->isVisible()) << "no player is selected";

    layers->setIsSelectedGroupObject(P.value(), true);
    ASSERT_TRUE(maps->mapping(mid)->mappingGeoObject(P)->selected());
    EXPECT_TRUE(spinUntil([&] { return attach->isVisible(); }));
    EXPECT_FALSE(tile->underMouse());

    // Another group made current: the selected player is not one of its own.
    OV_GroupContent* second = nullptr;
    sequence->createGroupContent(2, QColor(Qt::green), [&](OV_GroupContent* g) { second = g; });
    ASSERT_TRUE(spinUntil([&] { return second != nullptr; }));
    layers->setActiveGroup(second->groupId);
    EXPECT_TRUE(spinUntil([&] { return !attach->isVisible(); }));
    layers->setActiveGroup(group->groupId);
    EXPECT_TRUE(spinUntil([&] { return attach->isVisible(); }));

    layers->setIsSelectedGroupObject(P.value(), false);
    EXPECT_TRUE(spinUntil([&] { return !attach->isVisible(); }));
    EXPECT_FALSE(tile->underMouse());
}

TEST_F(SourcesPanelConnection, AnOpenPlaylistPagesAttachButtonFollowsTheSelectionToo)
{
    OV_SourcePlaylist* playlist = nullptr;
    controller->addPlaylistSource([&](OV_SourcePlaylist& p) { playlist = &p; }, MediaID());
    ASSERT_TRUE(spinUntil([&] { return playlist != nullptr && panel->playlistBin(playlist->mediaId()) != nullptr; }));
    panel->openPlaylist(playlist->mediaId());
    OV_PlaylistBin* page = panel->playlistBin(playlist->mediaId());
    ASSERT_NE(page, nullptr);
    auto* attach = page->findChild<QPushButton*>(QStringLiteral("pb_attachSource"));
    ASSERT_NE(attach, nullptr);
    EXPECT_FALSE(attach->isEnabled());

    layers->setIsSelectedGroupObject(P.value(), true);
    EXPECT_TRUE(spinUntil([&] { return attach->isEnabled(); }));
    layers->setIsSelectedGroupObject(P.value(), false);
    EXPECT_TRUE(spinUntil([&] { return !attach->isEnabled(); }));
}
