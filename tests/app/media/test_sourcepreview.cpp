// The tiles of a playlist page as the operator moves them: the selected
// tiles dragged onto a cell land there (a tile of the sources bin never
// drags, a short move is still a click), a drag taken out of the page moves
// nothing, files dropped on a cell go in at that cell; and a member's tile as
// a bindable trigger: its key plays the member, a double click too, its OSC
// binding hears (through oscdump) whether the member plays, and its command
// follows the playlist's and the member's names. A playlist's own tile shows
// its first members' pictures in a 3 x 2 mosaic. A picture or a new tile
// paints no other tile. A tile reaches its panel only through what the panel
// gave it: the players its attach button shows, the attach itself and the
// playlist mode.

#include "support_mediacontrollerfixture.h"

#include "app/Binding/support_bindingpeers.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "src/media/playlistmedia.h"
#include "src/ressource/keyboardmanager.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace OV2;
using namespace OV2::test;

namespace {

// How the window system delivers a drag over a page: where it enters,
// where it moves, and then a drop or its leaving.
enum class DragEnd
{
    Drop,
    Leave
};

class SourcePreviewTest : public MediaControllerTest
{
protected:
    void TearDown() override
    {
        OV_DragableButton::setDragRunner({});
        MediaControllerTest::TearDown();
    }
    // A playlist of five texts, A..E, its page open and shown.
    void makePlaylist()
    {
        list = addPlaylist();
        ASSERT_TRUE(list);
        for (int i = 0; i < 5; ++i)
            if (OV_Source* t = addText(list->mediaId()))
                members.push_back(t->mediaId());
        ASSERT_EQ(members.size(), 5u);
        page = panel->playlistBin(list->mediaId());
        ASSERT_TRUE(page);
        panel->resize(420, 300);
        panel->show();
        panel->openPlaylist(list->mediaId());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    }
    std::vector<MediaID> order() const
    {
        std::vector<MediaID> now;
        for (const OV_Source* m : list->members())
            now.push_back(m->mediaId());
        return now;
    }
    OV_SourcePreview* tile(std::size_t member) const { return page->bin().preview(members[member]); }
    // A point of the page on the left part of the member's tile: the drop
    // goes before it.
    QPoint before(std::size_t member) const { return tile(member)->mapTo(page, QPoint(3, 3)); }
    void deliver(const QMimeData* mime, QPoint at, DragEnd end)
    {
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
        if (end == DragEnd::Leave) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(page, &leave);
            return;
        }
        QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &drop);
    }
    // Left-button moves over the tile, as the window system sends them.
    static void moveHeld(QWidget* widget, QPoint from, QPoint by)
    {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, from + by, widget->mapToGlobal(from + by), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    MediaID currentMember()
    {
        MediaID id;
        withMedia(list->mediaId(), [&](Media* m) {
            if (auto* p = dynamic_cast<PlaylistMedia*>(m))
                id = p->currentMemberId();
        });
        return id;
    }

    OV_SourcePlaylist* list = nullptr;
    OV_PlaylistBin* page = nullptr;
    std::vector<MediaID> members;
};

} // namespace

TEST_P(SourcePreviewTest, SelectedTilesDraggedOntoACellLandThereAndALeavingDragMovesNothing)
{
    makePlaylist();
    const int far = 7 * QApplication::startDragDistance() + 1;
    int drags = 0;
    DragEnd end = DragEnd::Drop;
    QPoint target;
    OV_DragableButton::setDragRunner([&](QObject* source, QMimeData* mime) {
        ++drags;
        EXPECT_EQ(source, tile(1));
        EXPECT_EQ(mime->text(), QStringLiteral("sourcePreview"));
        deliver(mime, target, end);
    });

    // A and B selected; B moved far enough drags both before D.
    QTest::mouseClick(tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(tile(1), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    target = before(3);
    const std::vector<MediaID> start = order();
    moveHeld(tile(1), QPoint(5, 5), QPoint(far - 1, 0));
    EXPECT_EQ(drags, 0) << "seven start distances are still a click";
    EXPECT_EQ(page->bin().selection().size(), 2u) << "a plain press on a selected tile keeps the selection";
    QTest::mouseRelease(tile(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    moveHeld(tile(1), QPoint(5, 5), QPoint(far, 0));
    QTest::mouseRelease(tile(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(order(), (std::vector<MediaID>{members[2], members[0], members[1], members[3], members[4]}));
    // The page's tiles follow the new order.
    EXPECT_EQ(page->bin().indexOfSource(members[0]), 1);

    // Taken out of the page, the same drag changes nothing.
    end = DragEnd::Leave;
    target = before(4);
    const std::vector<MediaID> dropped = order();
    moveHeld(tile(1), QPoint(5, 5), QPoint(far, 0));
    QTest::mouseRelease(tile(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(drags, 2);
    EXPECT_EQ(order(), dropped);
    EXPECT_NE(order(), start);
}

TEST_P(SourcePreviewTest, TilesOfTheSourcesBinNeverDrag)
{
    makePlaylist();
    panel->openPlaylist(MediaID());
    OV_Source* loose = addText();
    ASSERT_TRUE(loose);
    OV_SourcePreview* binTile = panel->bin().preview(loose->mediaId());
    OV_SourcePreview* listTile = panel->bin().preview(list->mediaId());
    ASSERT_TRUE(binTile && listTile);
    EXPECT_FALSE(binTile->isDragEnabled());
    EXPECT_FALSE(listTile->isDragEnabled());
    EXPECT_TRUE(tile(0)->isDragEnabled());
    int drags = 0;
    OV_DragableButton::setDragRunner([&](QObject*, QMimeData*) { ++drags; });
    for (OV_SourcePreview* t : {binTile, listTile}) {
        moveHeld(t, QPoint(5, 5), QPoint(60, 40));
        QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    EXPECT_EQ(drags, 0);
}

TEST_P(SourcePreviewTest, FilesDroppedOnACellGoInAtThatCell)
{
    makePlaylist();
    QMimeData mime;
    const QString a = png(QStringLiteral("a.png")), b = png(QStringLiteral("b.png"));
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath(QStringLiteral("x.wav"))),
                  QUrl::fromLocalFile(b)});
    deliver(&mime, before(1), DragEnd::Drop);
    // The sound is no media of a playlist: the two pictures go in at the
    // cell, in the drop's order.
    ASSERT_TRUE(spinUntil([&] { return list->members().size() == 7; }));
    const auto& now = list->members();
    EXPECT_EQ(now[0]->mediaId(), members[0]);
    EXPECT_EQ(now[1]->filePath(), a);
    EXPECT_EQ(now[2]->filePath(), b);
    EXPECT_EQ(now[3]->mediaId(), members[1]);
}

TEST_P(SourcePreviewTest, AMembersTriggerPlaysItAndFollowsTheNames)
{
    GLManager* gl = manager.get();
    manager->useForControllerInputs();
    BindingController::instance().setGLManagerSource([gl] { return gl; });
    installLearnableHooks(gl);
    LearnableRegistration learnables;
    projectLoadingRegistry().clear();
    auto fabric = std::make_unique<ControllersFabric>();
    auto dialog = std::make_unique<BindingsDialog>();
    makePlaylist();
    // The third member's tile is its trigger; a binding kept by a loaded
    // project (the key T) reaches it once restored.
    OV_Source* third = list->members()[2];
    const QString command = QStringLiteral("Source / %1 / %2 / Trigger").arg(list->name(), third->name());
    EXPECT_EQ(OV_SourcePreview::triggerCommand(*third), command);
    EXPECT_EQ(tile(2)->command(), command);
    ASSERT_TRUE(LearnableBase::learnCommands().contains(command));
    EXPECT_TRUE(OV_SourcePreview::triggerCommand(*list).isEmpty()) << "a playlist's own tile is no trigger";

    QProcess dump;
    ASSERT_NE(startOscDump(dump, *manager), 0);
    Binding kept;
    kept.command = command;
    kept.key = binding::Key(Qt::Key_T);
    kept.osc = binding::OSC(QStringLiteral("/show/intro"));
    projectLoadingRegistry().addBindings({kept});
    LearnableBase::restorePendingBinding(command);
    ASSERT_TRUE(spinUntil([&] { return dialog->keyboardInterface().connections().connectionCount() == 1; }));
    installKeyFilters(*manager, panel.get());
    panel->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return panel->isActiveWindow(); }));
    ASSERT_NE(currentMember(), members[2]);
    QTest::keyClick(panel.get(), Qt::Key_T);
    EXPECT_TRUE(spinUntil([&] { return currentMember() == members[2]; }));

    // Its OSC binding hears the member start and stop playing.
    ASSERT_TRUE(spinUntil([&] { return tile(2)->learnable(LearnProtocol::OSC).bindingText() == QLatin1String("/show/intro"); }));
    QString heard;
    const auto dumped = [&](const char* line) {
        return spinUntil([&] {
            heard += QString::fromUtf8(dump.readAllStandardOutput());
            return heard.contains(QLatin1String(line));
        });
    };
    tile(2)->setPlaying(true);
    EXPECT_TRUE(dumped("/show/intro f 1.000000")) << heard.toStdString();
    tile(2)->setPlaying(false);
    EXPECT_TRUE(dumped("/show/intro f 0.000000")) << heard.toStdString();

    // A double click plays its member too.
    QTest::mouseDClick(tile(4), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(currentMember(), members[4]);

    // Renamed playlist, renamed member: one command, under the new names.
    list->setName(QStringLiteral("Show"));
    third->setName(QStringLiteral("Intro"));
    const QString renamed = QStringLiteral("Source / Show / Intro / Trigger");
    EXPECT_EQ(tile(2)->command(), renamed);
    EXPECT_TRUE(LearnableBase::learnCommands().contains(renamed));
    EXPECT_FALSE(LearnableBase::learnCommands().contains(command));
    QTest::mouseDClick(tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(currentMember(), members[0]);
    QTest::keyClick(panel.get(), Qt::Key_T);
    EXPECT_TRUE(spinUntil([&] { return currentMember() == members[2]; })) << "the key stays with the renamed tile";

    // A tile gone right after its feedback left: the sent task holds copies.
    dump.readAllStandardOutput();
    heard.clear();
    tile(2)->setPlaying(true);
    panel->clear();
    EXPECT_TRUE(dumped("/show/intro f 1.000000"));
    dump.kill();
    dump.waitForFinished();
    manager->setOSCEnabled(false);
    KeyboardManager::instance().setTextInputCheck({});
    manager->waitForPendingTasks();
    dialog.reset();
    fabric.reset();
    installLearnableHooks(nullptr);
    BindingController::instance().setGLManagerSource([] { return nullptr; });
}

TEST_P(SourcePreviewTest, APlaylistTileShowsItsFirstMembersInAMosaic)
{
    makePlaylist();
    OV_SourcePreview* own = panel->bin().preview(list->mediaId());
    ASSERT_TRUE(own);
    const auto cell = [&](int i) {
        return own->findChild<QLabel*>(QStringLiteral("frame_preview_%1").arg(i));
    };
    const auto filled = [&](int i) {
        return !cell(i)->pixmap(Qt::ReturnByValue).isNull();
    };
    ASSERT_TRUE(cell(1) && cell(6));
    // Five members fill five cells row by row; the sixth stays empty.
    EXPECT_TRUE(spinUntil([&] { return filled(1) && filled(2) && filled(3) && filled(4) && filled(5); }));
    EXPECT_FALSE(filled(6));
    // The fourth cell begins the second row.
    auto* cells = qobject_cast<QGridLayout*>(own->findChild<QWidget*>(QStringLiteral("playlist_preview"))->layout());
    ASSERT_TRUE(cells);
    int row = -1, column = -1, rows = 0, columns = 0;
    cells->getItemPosition(cells->indexOf(cell(4)), &row, &column, &rows, &columns);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 0));
    // Past six members the sixth cell is the "more" mark, asking nothing.
    ASSERT_TRUE(addText(list->mediaId()));
    ASSERT_TRUE(addText(list->mediaId()));
    EXPECT_TRUE(spinUntil([&] { return filled(6); }));
    EXPECT_EQ(cell(6)->styleSheet(), QStringLiteral("background : transparent ; padding: -1px;"));
    EXPECT_TRUE(spinUntil([&] { return filled(1) && filled(5); }));
}

// The tile asks what it is given, and nothing else: with no panel its attach
// button stays hidden and attaches nothing, and it never shows the playlist
// mode.
TEST_P(SourcePreviewTest, ATileAsksOnlyThePanelItIsGiven)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    std::vector<MediaID> attached;
    std::vector<ConnectedPlayer> players;
    const SourceTilePanel given{panel.get(), true,
                                [&](MediaID id, bool attach) {
                                    EXPECT_TRUE(attach) << "a source shown on none of the players attaches";
                                    attached.push_back(id);
                                },
                                [&] { return players; }};
    struct Case
    {
        const char* what;
        SourceTilePanel panel;
        bool follows;
    };
    for (const Case& c : {Case{"given a panel", given, true}, Case{"without a panel", SourceTilePanel{}, false}}) {
        SCOPED_TRACE(c.what);
        attached.clear();
        players.clear();
        OV_SourcePreview tile(text, nullptr, false, c.panel);
        auto* attach = tile.findChild<QPushButton*>(QStringLiteral("pb_attachToCurrentPlayer"));
        ASSERT_TRUE(attach);
        // The playlist mode as the panel was when the tile was made, then
        // as the panel switches its pages.
        EXPECT_EQ(tile.isInsidePlaylist(), c.follows);
        EXPECT_EQ(tile.property("isInsidePlaylist").toBool(), c.follows);
        emit panel->playlistDisplayModeChanged(false);
        EXPECT_FALSE(tile.isInsidePlaylist());
        emit panel->playlistDisplayModeChanged(true);
        EXPECT_EQ(tile.isInsidePlaylist(), c.follows);
        // No selected player: no attach button.
        tile.refreshAttached();
        EXPECT_TRUE(attach->isHidden());
        // A selected player the source is not on: the button, not attached.
        players = {ConnectedPlayer{SceneID(1), RenderGroupID(2), SceneObjectID(3)}};
        tile.refreshAttached();
        EXPECT_EQ(attach->isHidden(), !c.follows);
        EXPECT_FALSE(tile.property("attached").toBool());
        // The button attaches through the panel, the tile's own source.
        attach->click();
        EXPECT_EQ(attached, c.follows ? std::vector<MediaID>{text->mediaId()} : std::vector<MediaID>{});
    }
}

INSTANTIATE_TEST_SUITE_P(RenderThread, SourcePreviewTest, ::testing::Values(false));

namespace {
// Counts the paint events of each watched widget.
class PaintCounter : public QObject
{
public:
    std::map<QObject*, int> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};
} // namespace

// A picture that comes repaints its own tile, and a tile added on a new row
// paints itself: the tiles already shown are not painted again (each paint
// of what the window just showed waits on the display server).
TEST_P(SourcePreviewTest, APictureOrANewTilePaintsNoOtherTile)
{
    std::vector<OV_Source*> texts;
    for (int i = 0; i < 8; ++i) {
        texts.push_back(addText());
        ASSERT_TRUE(texts.back());
    }
    panel->resize(420, 500);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    std::vector<OV_SourcePreview*> tiles;
    for (OV_Source* t : texts)
        tiles.push_back(panel->bin().preview(t->mediaId()));
    // Every media's own picture in (not the placeholder), and painted: the
    // paints it asked for are done before the count starts.
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(tiles.begin(), tiles.end(),
                           [](OV_SourcePreview* t) { return !t->picture().isNull() && !t->awaitsPicture(); });
    }));
    QCoreApplication::processEvents();
    panel->repaint();
    PaintCounter counter;
    qApp->installEventFilter(&counter);

    tiles[5]->refresh();
    ASSERT_TRUE(spinUntil([&] { return counter.paints[tiles[5]] > 0; }));
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (i != 5)
            EXPECT_EQ(counter.paints[tiles[i]], 0) << "tile " << i;

    counter.paints.clear();
    OV_Source* ninth = addText();
    ASSERT_TRUE(ninth);
    OV_SourcePreview* added = panel->bin().preview(ninth->mediaId());
    ASSERT_TRUE(added);
    ASSERT_TRUE(spinUntil([&] { return counter.paints[added] > 0; }));
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(counter.paints[tiles[i]], 0) << "tile " << i;
    qApp->removeEventFilter(&counter);
}
