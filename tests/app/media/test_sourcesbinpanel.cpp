// The sources panel as the operator uses it: its context menu for each
// selection, file drops checked URL by URL, attaching to the selected
// players, tile looks, and the playlist page's reorder by drag, its
// transport and its footer timer.

#include "support_mediacontrollerfixture.h"
#include "support/realclick.h"

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_mediapanel/ov_mediainfo.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/media/addsourcemenu.h"
#include "app/media/sourcekind.h"
#include "src/interface/learnablecontrols.h"
#include "src/media/playlistmedia.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {
class SourcesBinPanelTest : public MediaControllerTest
{
protected:
    OV_Source* image(const char* name)
    {
        MediaID made;
        controller->addImageSource(png(QLatin1String(name)), [&](MediaID id) { made = id; }, MediaID(), MediaID());
        EXPECT_TRUE(spinUntil([&] { return !made.isNull(); }));
        return made.isNull() ? nullptr : controller->sourceById(made);
    }
    // Text sources added to the playlist one after another; the ids of
    // those made.
    std::vector<MediaID> addTexts(MediaID playlist, int count)
    {
        std::vector<MediaID> made;
        for (int i = 0; i < count; ++i)
            if (OV_Source* t = addText(playlist))
                made.push_back(t->mediaId());
        return made;
    }
    QStringList visibleEntries()
    {
        panel->prepareContextMenu();
        QStringList out;
        for (QAction* a : panel->contextMenu()->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->text();
        return out;
    }
    void select(const std::vector<MediaID>& ids)
    {
        panel->bin().clearSelection();
        for (MediaID id : ids)
            panel->bin().select(id, true, Qt::ControlModifier);
    }
    bool acceptsDrop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(panel.get(), &enter);
        return enter.isAccepted();
    }
};
} // namespace

TEST_P(SourcesBinPanelTest, ContextMenuOffersWhatTheSelectionAllows)
{
    OV_Source* a = image("a.png");
    OV_Source* b = image("b.png");
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(a && b && list);
    SourceBlueprint gone;
    gone.mediaID = MediaID(5151);
    gone.type = int(SourceKind::Image);
    gone.filePath = dir.filePath(QStringLiteral("gone.png"));
    ASSERT_TRUE(restore(gone));

    struct Row
    {
        std::vector<MediaID> selection;
        QStringList entries;
    };
    const QString del = QStringLiteral("Delete"), create = QStringLiteral("Create playlist from selection"),
                  attach = QStringLiteral("Attach source to selected player(s)"),
                  settings = QStringLiteral("Open settings"), open = QStringLiteral("Open playlist");
    const std::vector<Row> rows = {
        {{a->mediaId()}, {del, create, attach, settings}},
        {{list->mediaId()}, {del, attach, open}},
        {{a->mediaId(), b->mediaId()}, {del, create}},
        {{a->mediaId(), list->mediaId()}, {del}},
        {{MediaID(5151)}, {del, settings}},
        {{a->mediaId(), MediaID(5151)}, {del}},
    };
    for (const Row& row : rows) {
        select(row.selection);
        EXPECT_EQ(visibleEntries(), row.entries) << row.entries.join(", ").toStdString();
    }
}

TEST_P(SourcesBinPanelTest, TheAddMenuAndTheContextMenuAreDark)
{
    // Both open over the dark panel; the platform's light menu was hard to
    // read there. The area right of the entries is the menu's background.
    OV_Source* a = image("a.png");
    ASSERT_TRUE(a);
    select({a->mediaId()});
    panel->prepareContextMenu();
    auto* add = panel->findChild<AddSourceMenu*>();
    ASSERT_NE(add, nullptr);
    for (QMenu* menu : {static_cast<QMenu*>(add), panel->contextMenu()}) {
        menu->popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 30000));
        const QImage shown = menu->grab().toImage();
        EXPECT_LT(qGray(shown.pixel(shown.width() - 3, shown.height() / 2)), 0x50) << menu->actions().size();
        menu->hide();
    }
}

TEST_P(SourcesBinPanelTest, DropsTakeLocalMediaFilesOnly)
{
    const QString movie = dir.filePath(QStringLiteral("movie.MP4"));
    const QString sound = dir.filePath(QStringLiteral("sound.wav"));
    const QString shader = dir.filePath(QStringLiteral("noise.fs"));
    EXPECT_TRUE(acceptsDrop({QUrl::fromLocalFile(movie)}));
    EXPECT_FALSE(acceptsDrop({QUrl::fromLocalFile(sound)}));
    EXPECT_FALSE(acceptsDrop({QUrl::fromLocalFile(shader)}));
    EXPECT_FALSE(acceptsDrop({QUrl(QStringLiteral("https://example.org/clip.mp4"))}));
    // Each URL is checked: the others of a mixed drop are left out.
    EXPECT_EQ(droppedMediaFiles({QUrl(QStringLiteral("https://example.org/a.mp4")), QUrl::fromLocalFile(sound),
                                 QUrl::fromLocalFile(movie), QUrl::fromLocalFile(dir.filePath("b.JPG"))}),
              (QStringList{movie, dir.filePath("b.JPG")}));
    EXPECT_EQ(mediaFileDialogFilter(),
              QStringLiteral("Media (*.jpeg *.jpg *.png *.tif *.tiff *.gif *.gifv *.mp4 *.m4v *.mpg *.mpeg *.avi *.flv "
                             "*.mkv *.mov *.qt *.wmv *.ogv *.ogg)"));

    QSignalSpy requested(panel.get(), &OV_SourcesBinPanel::addFileBasedSourcesRequested);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(movie), QUrl::fromLocalFile(sound)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &drop);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toStringList(), QStringList{movie});
}

TEST_P(SourcesBinPanelTest, TheTileButtonsOpenTheSettingsAndAttach)
{
    OV_Source* a = image("a.png");
    ASSERT_TRUE(a);
    std::vector<MediaID> asked;
    std::vector<bool> attaches;
    const ConnectedPlayer player{SceneID(1), RenderGroupID(1), SceneObjectID(10)};
    sequences = {1};
    panel->setSelectedPlayersSource([&] { return std::vector<ConnectedPlayer>{player}; });
    panel->setCurrentGroupSource([] { return std::make_pair(SceneID(1), RenderGroupID(1)); });
    panel->setAttachHandler([&](MediaID id, bool attach, std::function<void()> done) {
        asked.push_back(id);
        attaches.push_back(attach);
        if (attach) {
            controller->attachSourceToPlayer(id, player, std::move(done));
            return;
        }
        controller->detachSourceFromPlayer(id, player);
        done();
    });
    OV_SourcePreview* tile = panel->bin().preview(a->mediaId());
    ASSERT_TRUE(tile);
    panel->show();
    tile->settingsButton()->click();
    OV_SourcesSettings* settings = a->settingsWidget();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->showButton(), tile->settingsButton());
    tile->settingsButton()->click();
    EXPECT_FALSE(settings->isVisible());

    EXPECT_FALSE(tile->isAttached());
    EXPECT_TRUE(tile->attachButton()->isCheckable());
    QTest::mouseClick(tile->attachButton(), Qt::LeftButton);
    ASSERT_EQ(asked, std::vector<MediaID>{a->mediaId()});
    EXPECT_TRUE(spinUntil([&] { return tile->isAttached(); }));
    EXPECT_TRUE(tile->attachButton()->isChecked());
    EXPECT_TRUE(a->isConnectedTo(player));
    EXPECT_EQ(tile->property("attached").toBool(), true);

    // The button toggles: a second click takes the source off the player.
    QTest::mouseClick(tile->attachButton(), Qt::LeftButton);
    ASSERT_EQ(attaches, (std::vector<bool>{true, false}));
    EXPECT_EQ(asked.back(), a->mediaId());
    EXPECT_TRUE(spinUntil([&] { return !tile->isAttached(); }));
    EXPECT_FALSE(tile->attachButton()->isChecked());
    EXPECT_FALSE(a->isConnectedTo(player));
    EXPECT_EQ(tile->property("attached").toBool(), false);

    // A playlist's tile attaches with its own button; the source's one is
    // hidden there.
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    panel->showSourcesPage();
    OV_SourcePreview* listTile = panel->bin().preview(list->mediaId());
    ASSERT_TRUE(listTile);
    EXPECT_EQ(listTile->attachButton()->objectName(), QStringLiteral("pb_linkPlaylistToCurrentPlayer"));
    EXPECT_TRUE(listTile->findChild<QPushButton*>(QStringLiteral("pb_attachToCurrentPlayer"))->isHidden());
    EXPECT_TRUE(tile->findChild<QPushButton*>(QStringLiteral("pb_linkPlaylistToCurrentPlayer"))->isHidden());
    QTest::mouseClick(listTile->attachButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back(), list->mediaId());
    EXPECT_TRUE(spinUntil([&] { return list->isConnectedTo(player); }));
}

// The tile's attach button acts on the selected players of the current group
// and shows only while there is one; "attached" is the source shown on one
// of them. The pointer entering the tile reads the canvas selection again.
TEST_P(SourcesBinPanelTest, TheAttachButtonShowsWhileAPlayerOfTheCurrentGroupIsSelected)
{
    OV_Source* a = image("a.png");
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(a && list);
    OV_Source* member = addText(list->mediaId());
    ASSERT_TRUE(member);
    sequences = {1};
    const ConnectedPlayer here{SceneID(1), RenderGroupID(1), SceneObjectID(10)};
    const ConnectedPlayer elsewhere{SceneID(1), RenderGroupID(2), SceneObjectID(20)};
    std::vector<ConnectedPlayer> selected;
    std::optional<std::pair<SceneID, RenderGroupID>> group = std::make_pair(SceneID(1), RenderGroupID(1));
    panel->setSelectedPlayersSource([&] { return selected; });
    panel->setCurrentGroupSource([&] { return group; });
    panel->setAttachHandler([&](MediaID id, bool attach, std::function<void()> done) {
        ASSERT_TRUE(attach);
        controller->attachSourceToPlayer(id, here, std::move(done));
    });
    panel->resize(300, 400);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // A new playlist opened its page: back to the tiles.
    panel->showSourcesPage();
    OV_SourcePreview* tile = panel->bin().preview(a->mediaId());
    OV_SourcePreview* listTile = panel->bin().preview(list->mediaId());
    ASSERT_TRUE(tile && listTile);
    const QPoint away = panel->mapToGlobal(QPoint(panel->width() - 5, panel->height() - 5));
    const auto hover = [&](OV_SourcePreview* t) {
        ASSERT_TRUE(OV2::test::xdotool({"mousemove", "--sync", QString::number(away.x()), QString::number(away.y())}));
        ASSERT_TRUE(spinUntil([&] { return !t->isHovered(); }));
        const QPoint on = t->mapToGlobal(QPoint(4, 4));
        ASSERT_TRUE(OV2::test::xdotool({"mousemove", "--sync", QString::number(on.x()), QString::number(on.y())}));
        ASSERT_TRUE(spinUntil([&] { return t->isHovered(); }));
    };

    // Nothing selected: neither tile offers its button.
    EXPECT_TRUE(tile->attachButton()->isHidden());
    EXPECT_TRUE(listTile->attachButton()->isHidden());
    const QPoint settingsPlace = tile->settingsButton()->mapTo(tile, QPoint(0, 0));

    // A player of the current group selected on the canvas: the pointer on
    // the tile shows the button, whose click attaches.
    selected = {here};
    hover(tile);
    ASSERT_TRUE(tile->attachButton()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(tile->settingsButton()->mapTo(tile, QPoint(0, 0)), settingsPlace)
        << "the settings button stays where it was when the attach button shows";
    EXPECT_FALSE(tile->isAttached());
    ASSERT_TRUE(OV2::test::clickWidget(tile->attachButton()));
    ASSERT_TRUE(spinUntil([&] { return tile->isAttached() && tile->attachButton()->isChecked(); }));
    EXPECT_TRUE(a->isConnectedTo(here));
    EXPECT_TRUE(tile->property("attached").toBool());
    hover(listTile);
    EXPECT_TRUE(listTile->attachButton()->isVisible());
    EXPECT_FALSE(listTile->isAttached());

    struct Row
    {
        const char* what;
        std::vector<ConnectedPlayer> selected;
        std::optional<std::pair<SceneID, RenderGroupID>> group;
        bool shown;
        bool attached;
    };
    const std::pair<SceneID, RenderGroupID> first(SceneID(1), RenderGroupID(1));
    const std::pair<SceneID, RenderGroupID> second(SceneID(1), RenderGroupID(2));
    const std::pair<SceneID, RenderGroupID> otherSequence(SceneID(2), RenderGroupID(1));
    const std::vector<Row> rows = {
        {"its player selected", {here}, first, true, true},
        {"only a player of another group", {elsewhere}, first, false, false},
        {"both, its player in the other group", {here, elsewhere}, second, true, false},
        {"the same group number in another sequence", {here}, otherSequence, false, false},
        {"no current group", {here}, std::nullopt, false, false},
        {"nothing selected", {}, first, false, false},
    };
    for (const Row& row : rows) {
        selected = row.selected;
        group = row.group;
        hover(tile);
        EXPECT_EQ(tile->attachButton()->isVisible(), row.shown) << row.what;
        EXPECT_EQ(tile->isAttached(), row.attached) << row.what;
        EXPECT_EQ(tile->attachButton()->isChecked(), row.attached) << row.what;
        EXPECT_EQ(tile->property("attached").toBool(), row.attached) << row.what;
        hover(listTile);
        EXPECT_EQ(listTile->attachButton()->isVisible(), row.shown) << row.what;
    }

    // The bin's refresh (the edited sequence changed) reads it again too,
    // without the pointer.
    selected = {here};
    group = first;
    panel->refreshPreviews();
    EXPECT_TRUE(tile->attachButton()->isVisible());
    EXPECT_TRUE(tile->isAttached());

    // A playlist's member never offers one, whatever is selected.
    panel->openPlaylist(list->mediaId());
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    OV_SourcePreview* memberTile = page->bin().preview(member->mediaId());
    ASSERT_TRUE(memberTile);
    hover(memberTile);
    EXPECT_TRUE(memberTile->attachButton()->isHidden());
}

TEST_P(SourcesBinPanelTest, BothPanelsAnswerAsTheirBinBase)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    ASSERT_TRUE(addText(list->mediaId()) && addText(list->mediaId()));
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    // The bin part of each object, not its start; the page's bin holds its
    // two members, the panel's the playlist.
    const std::pair<QWidget*, std::size_t> panels[] = {{panel.get(), 1u}, {page, 2u}};
    for (const auto& [widget, tiles] : panels) {
        void* cast = widget->qt_metacast("MediaDisplay");
        ASSERT_NE(cast, nullptr);
        EXPECT_NE(cast, static_cast<void*>(widget));
        EXPECT_EQ(static_cast<MediaDisplay*>(cast)->tileCount(), tiles);
    }
    EXPECT_EQ(panel->qt_metacast("MediaDisplay"), static_cast<void*>(&panel->bin()));
    EXPECT_EQ(page->qt_metacast("MediaDisplay"), static_cast<void*>(&page->bin()));
}

// The header's expand button lays five tiles in one row of eight columns,
// on the panel and on a playlist's page, the panel fixed wider; pressed
// again, back to four columns and the narrow width.
TEST_P(SourcesBinPanelTest, ExpandLaysEightColumnsAndWidensThePanel)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(addText(list->mediaId()));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(addText());
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    auto* expand = panel->findChild<QPushButton*>(QStringLiteral("pb_expand"));
    ASSERT_TRUE(expand);
    EXPECT_TRUE(expand->isCheckable());
    EXPECT_FALSE(expand->icon().isNull());
    QSignalSpy changed(panel.get(), &OV_SourcesBinPanel::expandChanged);
    // Each tile's row and column, in the grid's order.
    const auto cells = [](const MediaDisplay& bin) {
        std::vector<std::pair<int, int>> out;
        QGridLayout* grid = bin.gridLayout();
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            out.emplace_back(row, column);
        }
        return out;
    };
    const std::vector<std::pair<int, int>> oneRow = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    const std::vector<std::pair<int, int>> twoRows = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}};
    EXPECT_EQ(cells(panel->bin()), twoRows);
    EXPECT_EQ(cells(page->bin()), twoRows);

    expand->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.takeFirst().at(0).toBool());
    EXPECT_TRUE(panel->isExpanded());
    EXPECT_EQ(cells(panel->bin()), oneRow);
    EXPECT_EQ(cells(page->bin()), oneRow);
    const int wide = panel->maximumWidth();
    EXPECT_EQ(panel->minimumWidth(), wide);
    EXPECT_GE(wide, OV_SourcesBinPanel::expandedWidth);
    EXPECT_GE(wide, panel->widthForColumns(8));

    expand->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.takeFirst().at(0).toBool());
    EXPECT_EQ(cells(panel->bin()), twoRows);
    EXPECT_EQ(cells(page->bin()), twoRows);
    EXPECT_EQ(panel->minimumWidth(), panel->maximumWidth());
    EXPECT_GE(panel->maximumWidth(), OV_SourcesBinPanel::foldedWidth);
    EXPECT_LT(panel->maximumWidth(), wide);

    // A page made while the panel is wide lays its tiles out wide too.
    expand->click();
    OV_SourcePlaylist* later = addPlaylist();
    ASSERT_TRUE(later);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(addText(later->mediaId()));
    ASSERT_TRUE(panel->playlistBin(later->mediaId()));
    EXPECT_EQ(cells(panel->playlistBin(later->mediaId())->bin()), oneRow);
}

// "Add media" opens on a folder that exists with no file name typed in,
// also where the account has no videos folder (a fresh test home has none).
TEST(AddMediaDialog, OpensOnTheDocumentsWithNoNameTypedIn)
{
    QString folder;
    QString typed = QStringLiteral("(not seen)");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        typed = name ? name->text() : QStringLiteral("(no name field)");
        dialog->reject();
    });
    poll.start(20);
    EXPECT_TRUE(OV_SourcesBinPanel::askMediaFiles(nullptr, false).isEmpty());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(folder.toStdString(),
              (QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QStringLiteral("/")).toStdString());
    EXPECT_EQ(typed.toStdString(), "");
}

TEST(PlaylistDrag, DraggedTilesLandOneAfterAnother)
{
    const auto ids = [](std::initializer_list<quint32> v) {
        std::vector<MediaID> out;
        for (quint32 x : v)
            out.push_back(MediaID(x));
        return out;
    };
    using Move = OV_PlaylistBin::MemberMove;
    // A..E as 1..5.
    std::vector<MediaID> order = ids({1, 2, 3, 4, 5});
    const std::vector<Move> moves = OV_PlaylistBin::finishDrag(order, ids({1, 2}), 3);
    EXPECT_EQ(order, ids({3, 1, 2, 4, 5}));
    EXPECT_EQ(moves, (std::vector<Move>{{MediaID(1), 2}, {MediaID(2), 2}}));

    order = ids({1, 2, 3, 4, 5});
    EXPECT_TRUE(OV_PlaylistBin::finishDrag(order, ids({3}), 2).empty());
    EXPECT_EQ(order, ids({1, 2, 3, 4, 5}));

    order = ids({1, 2, 3, 4, 5});
    OV_PlaylistBin::finishDrag(order, ids({5, 1}), 0);
    EXPECT_EQ(order, ids({5, 1, 2, 3, 4}));

    order = ids({1, 2, 3, 4, 5});
    OV_PlaylistBin::finishDrag(order, ids({2}), 5);
    EXPECT_EQ(order, ids({1, 3, 4, 5, 2}));
}

TEST_P(SourcesBinPanelTest, PlaylistPageReordersAndStepsItsMembers)
{
    // The transport buttons register with the learn registration, as in the
    // main window.
    LearnableRegistration learnables;
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    const std::vector<MediaID> members = addTexts(list->mediaId(), 5);
    ASSERT_EQ(members.size(), 5u);
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    page->bin().clearSelection();
    page->bin().select(members[0], true, Qt::ControlModifier);
    page->bin().select(members[1], true, Qt::ControlModifier);
    page->dropSelectionAt(3);
    std::vector<MediaID> now;
    for (const OV_Source* m : list->members())
        now.push_back(m->mediaId());
    EXPECT_EQ(now, (std::vector<MediaID>{members[2], members[0], members[1], members[3], members[4]}));

    // Five texts of five seconds each; a day and more shows every hour.
    EXPECT_EQ(page->findChild<QTimeEdit*>(QStringLiteral("timer_totalDuration"))->text(), QStringLiteral("00:00:25"));
    // The total follows a member's duration by itself.
    list->members().front()->setDuration(90'000'000, true);
    EXPECT_EQ(page->findChild<QTimeEdit*>(QStringLiteral("timer_totalDuration"))->text(), QStringLiteral("25:00:20"));

    // The transport buttons are learnable triggers under the playlist's
    // name, renamed with it.
    const auto command = [&](const char* button) {
        return page->findChild<LearnablePushButton*>(QLatin1String(button))->command();
    };
    EXPECT_TRUE(list->name().startsWith(QStringLiteral("Playlist ")));
    const QString prefix = QStringLiteral("Source / %1 / ").arg(list->name());
    EXPECT_EQ(command("pb_next"), prefix + QStringLiteral("Next Media"));
    EXPECT_EQ(command("pb_previous"), prefix + QStringLiteral("Previous Media"));
    EXPECT_EQ(command("pb_rewind"), prefix + QStringLiteral("Rewind Playlist"));
    EXPECT_TRUE(LearnableBase::learnCommands().contains(prefix + QStringLiteral("Rewind Playlist")));
    list->setName(QString());
    EXPECT_EQ(command("pb_next"), QStringLiteral("Source / Next Media"));
    EXPECT_EQ(command("pb_rewind"), QStringLiteral("Source / Rewind Playlist"));
    EXPECT_FALSE(LearnableBase::learnCommands().contains(prefix + QStringLiteral("Rewind Playlist")));
    // Locked while computers play in step: neither the buttons nor their
    // bindings' learning.
    page->setTransportLocked(true);
    EXPECT_FALSE(page->findChild<LearnablePushButton*>(QStringLiteral("pb_next"))->isEnabled());
    EXPECT_FALSE(page->findChild<LearnablePushButton*>(QStringLiteral("pb_next"))->learnable(LearnProtocol::OSC).isLearnEnabled());
    page->setTransportLocked(false);

    const auto current = [&] {
        MediaID id;
        withMedia(list->mediaId(), [&](Media* m) {
            if (auto* p = dynamic_cast<PlaylistMedia*>(m))
                id = p->currentMemberId();
        });
        return id;
    };
    const MediaID first = current();
    page->findChild<QPushButton*>(QStringLiteral("pb_next"))->click();
    const MediaID second = current();
    EXPECT_NE(second, first);
    page->findChild<QPushButton*>(QStringLiteral("pb_previous"))->click();
    EXPECT_EQ(current(), first);
    page->findChild<QPushButton*>(QStringLiteral("pb_next"))->click();
    // Rewind plays the playlist's first member, the one dragged to the front.
    page->findChild<QPushButton*>(QStringLiteral("pb_rewind"))->click();
    EXPECT_EQ(current(), members[2]);
}

TEST_P(SourcesBinPanelTest, PlaylistFooterTimesThePlayingMember)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    OV_Source* first = addText(list->mediaId());
    ASSERT_TRUE(first);
    ASSERT_TRUE(addText(list->mediaId()));
    // Two hours: the time left tells itself from the time played.
    first->setDuration(7'200'000, true);
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    panel->show();
    panel->openPlaylist(list->mediaId());
    ASSERT_TRUE(spinUntil([&] { return page->isVisible(); }));
    page->rewind();
    auto* time = page->findChild<QTimeEdit*>(QStringLiteral("timer_playlist"));
    auto* minus = page->findChild<QPushButton*>(QStringLiteral("moins_timer"));
    auto* clickable = page->findChild<OV_ClickableTimeEdit*>(QStringLiteral("clickableTimeEdit"));
    ASSERT_TRUE(time && minus && clickable);
    EXPECT_EQ(time->displayFormat(), QStringLiteral("hh:mm:ss"));
    // The mode starts on the time played; each click switches it, the minus
    // sign showing while the time left is shown.
    EXPECT_FALSE(page->showsRemainingTime());
    EXPECT_FALSE(minus->isVisible());
    QTest::mouseClick(clickable, Qt::LeftButton);
    EXPECT_TRUE(page->showsRemainingTime());
    EXPECT_TRUE(minus->isVisible());
    EXPECT_TRUE(spinUntil([&] { return time->time() > QTime(1, 59); })) << time->time().toString().toStdString();
    QTest::mouseClick(clickable, Qt::LeftButton);
    EXPECT_FALSE(minus->isVisible());
    EXPECT_TRUE(spinUntil([&] { return time->time() < QTime(1, 0); })) << time->time().toString().toStdString();
}

// A playlist page is left by the header's way back, clicked as a person
// does: the header shows the playlist's name while its page is current and
// the sources' title again after; each switch is announced.
TEST_P(SourcesBinPanelTest, APlaylistPageLeadsBackToTheSources)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list && addText(list->mediaId()));
    list->setName(QStringLiteral("Intro"));
    panel->resize(300, 400);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    QSignalSpy switched(panel.get(), &OV_SourcesBinPanel::playlistDisplayModeChanged);
    auto* sourcesTab = panel->findChild<QWidget*>(QStringLiteral("widget_sourcesTab"));
    auto* playlistTab = panel->findChild<QWidget*>(QStringLiteral("widget_playlistTab"));
    auto* name = panel->findChild<QLabel*>(QStringLiteral("label_playlistName"));
    auto* back = panel->findChild<QPushButton*>(QStringLiteral("pb_returnToSources"));
    ASSERT_TRUE(sourcesTab && playlistTab && name && back);
    // A new playlist opens its page.
    ASSERT_TRUE(panel->isPlaylistDisplayed());
    EXPECT_TRUE(playlistTab->isVisible());
    ASSERT_TRUE(OV2::test::clickWidget(back));
    ASSERT_TRUE(spinUntil([&] { return !panel->isPlaylistDisplayed(); }));
    EXPECT_TRUE(sourcesTab->isVisible());
    EXPECT_FALSE(playlistTab->isVisible());

    OV_SourcePreview* tile = panel->bin().preview(list->mediaId());
    ASSERT_TRUE(tile);
    ASSERT_TRUE(OV2::test::doubleClickWidget(tile));
    ASSERT_TRUE(spinUntil([&] { return panel->isPlaylistDisplayed(); }));
    EXPECT_EQ(panel->openedPlaylist(), list->mediaId());
    EXPECT_TRUE(playlistTab->isVisible());
    // Each switch reaches the tiles too.
    EXPECT_TRUE(tile->isInsidePlaylist());
    EXPECT_TRUE(tile->property("isInsidePlaylist").toBool());
    EXPECT_FALSE(sourcesTab->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Intro"));
    list->setName(QStringLiteral("Finale"));
    EXPECT_EQ(name->text(), QStringLiteral("Finale"));

    ASSERT_TRUE(OV2::test::clickWidget(back));
    ASSERT_TRUE(spinUntil([&] { return !panel->isPlaylistDisplayed(); }))
        << OV2::test::describePoint(back->mapToGlobal(back->rect().center()));
    EXPECT_TRUE(sourcesTab->isVisible());
    EXPECT_FALSE(playlistTab->isVisible());
    EXPECT_TRUE(panel->bin().preview(list->mediaId())->isVisible());
    EXPECT_FALSE(tile->isInsidePlaylist());
    ASSERT_EQ(switched.count(), 3);
    EXPECT_EQ(switched.at(0).at(0).toBool(), false);
    EXPECT_EQ(switched.at(1).at(0).toBool(), true);
    EXPECT_EQ(switched.at(2).at(0).toBool(), false);

    // The pointer over the playlist's tile shows its open button, which
    // opens the page.
    QPushButton* open = tile->openPlaylistButton();
    ASSERT_TRUE(open);
    ASSERT_TRUE(OV2::test::hoverWidget(tile, QPoint(2, 2)));
    ASSERT_TRUE(spinUntil([&] { return open->isVisible(); }));
    ASSERT_TRUE(OV2::test::clickWidget(open));
    ASSERT_TRUE(spinUntil([&] { return panel->isPlaylistDisplayed(); }));
    EXPECT_EQ(panel->openedPlaylist(), list->mediaId());
    EXPECT_TRUE(tile->isInsidePlaylist());
}

// A member tile's right click on a playlist page: "Delete Cell" for one
// cell, with "Open settings"; "Delete Cells" alone for several; the entry
// clicked deletes the cells from the playlist.
TEST_P(SourcesBinPanelTest, APlaylistPagesMenuDeletesItsCells)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list);
    const std::vector<MediaID> members = addTexts(list->mediaId(), 3);
    ASSERT_EQ(members.size(), 3u);
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    panel->resize(300, 400);
    panel->show();
    panel->openPlaylist(list->mediaId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    const auto entries = [&] {
        page->prepareContextMenu();
        QStringList out;
        for (QAction* a : page->contextMenu()->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->text();
        return out;
    };
    page->bin().clearSelection();
    page->bin().select(members[0], true, Qt::ControlModifier);
    page->bin().select(members[2], true, Qt::ControlModifier);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Delete Cells")});

    // One cell, chosen and opened by the mouse.
    OV_SourcePreview* tile = page->bin().preview(members[1]);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(OV2::test::clickWidget(tile));
    ASSERT_TRUE(spinUntil([&] { return page->bin().selection() == std::list<MediaID>{members[1]}; }));
    ASSERT_TRUE(OV2::test::clickWidget(tile, 3));
    QMenu* menu = page->contextMenu();
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Delete Cell"), QStringLiteral("Open settings")}));
    QAction* remove = menu->actions().front();
    ASSERT_TRUE(OV2::test::clickAt(menu->mapToGlobal(menu->actionGeometry(remove).center())));
    ASSERT_TRUE(spinUntil([&] { return list->members().size() == 2u; }));
    std::vector<MediaID> left;
    for (const OV_Source* m : list->members())
        left.push_back(m->mediaId());
    EXPECT_EQ(left, (std::vector<MediaID>{members[0], members[2]}));
    EXPECT_TRUE(spinUntil([&] { return page->bin().preview(members[1]) == nullptr; }));
    EXPECT_TRUE(page->bin().selection().empty());
}

// The playlist's own buttons on its page, clicked as a person does: the gear
// opens and closes the playlist's settings panel; the target, disabled and
// off without a selected player, shows the playlist on the selected player
// and takes it off again.
TEST_P(SourcesBinPanelTest, APlaylistPagesOwnButtonsOpenItsSettingsAndAttachIt)
{
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(list && addText(list->mediaId()));
    const ConnectedPlayer player{SceneID(1), RenderGroupID(1), SceneObjectID(10)};
    sequences = {1};
    std::vector<ConnectedPlayer> selected;
    panel->setSelectedPlayersSource([&] { return selected; });
    panel->setAttachHandler([&](MediaID id, bool attach, std::function<void()> done) {
        ASSERT_TRUE(attach) << "the page takes its playlist off the players itself";
        controller->attachSourceToPlayer(id, player, std::move(done));
    });
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    panel->resize(300, 400);
    panel->show();
    panel->openPlaylist(list->mediaId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    QPushButton* gear = page->settingsButton();
    QPushButton* target = page->attachButton();
    ASSERT_TRUE(gear && target);

    ASSERT_TRUE(OV2::test::clickWidget(gear));
    OV_SourcesSettings* settings = list->settingsWidget();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(spinUntil([&] { return settings->isVisible(); }));
    EXPECT_EQ(settings->showButton(), gear);
    EXPECT_TRUE(gear->isChecked());
    // Left of the bin.
    EXPECT_LE(settings->mapToGlobal(QPoint(settings->width(), 0)).x(), panel->mapToGlobal(QPoint(0, 0)).x());
    ASSERT_TRUE(OV2::test::clickWidget(gear));
    ASSERT_TRUE(spinUntil([&] { return !settings->isVisible(); }));
    EXPECT_FALSE(gear->isChecked());

    EXPECT_FALSE(target->isEnabled());
    EXPECT_FALSE(target->isChecked());
    selected = {player};
    panel->refreshPreviews();
    ASSERT_TRUE(target->isEnabled());
    EXPECT_FALSE(target->isChecked());
    ASSERT_TRUE(OV2::test::clickWidget(target));
    ASSERT_TRUE(spinUntil([&] { return list->isConnectedTo(player) && target->isChecked(); }));
    ASSERT_TRUE(OV2::test::clickWidget(target));
    ASSERT_TRUE(spinUntil([&] { return !list->isConnectedTo(player) && !target->isChecked(); }));
    // No player selected any more: nothing to attach to.
    selected.clear();
    panel->refreshPreviews();
    EXPECT_FALSE(target->isEnabled());
}

// A playlist kept with empty cells: each is a tile of its own, in its place,
// with neither settings nor attach button, and outside the playlist's media;
// the playlist is written back with them; files dropped on one take its
// place, files dropped on a media go in before it.
TEST_P(SourcesBinPanelTest, APlaylistsEmptyCellsKeepTheirPlaceAndTakeDroppedFiles)
{
    UndoRedoStack stack;
    SourceBlueprint kept;
    kept.mediaID = MediaID(6100);
    kept.type = int(SourceKind::Playlist);
    kept.name = QStringLiteral("Cells");
    std::vector<SourceBlueprint> members;
    const std::vector<SourceKind> kinds = {SourceKind::Text, SourceKind::None, SourceKind::Text, SourceKind::None};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SourceBlueprint m;
        m.mediaID = MediaID(6101 + quint32(i));
        m.type = int(kinds[i]);
        members.push_back(m);
    }
    kept.playlistSources = members;
    ASSERT_TRUE(restore(kept));
    OV_SourcePlaylist* list = nullptr;
    for (OV_Source* s : controller->sources())
        if (auto* p = qobject_cast<OV_SourcePlaylist*>(s))
            list = p;
    ASSERT_TRUE(list);
    ASSERT_TRUE(spinUntil([&] { return list->members().size() == 4u; }));
    const auto memberKinds = [&] {
        std::vector<SourceKind> now;
        for (const OV_Source* m : list->members())
            now.push_back(m->kind());
        return now;
    };
    EXPECT_EQ(memberKinds(), kinds);
    OV_PlaylistBin* page = panel->playlistBin(list->mediaId());
    ASSERT_TRUE(page);
    int cells = 0;
    for (OV_Source* m : list->members()) {
        OV_SourcePreview* tile = page->bin().preview(m->mediaId());
        ASSERT_TRUE(tile);
        if (m->kind() != SourceKind::None)
            continue;
        ++cells;
        EXPECT_FALSE(m->isMissing());
        EXPECT_TRUE(tile->settingsButton()->isHidden());
        EXPECT_TRUE(tile->attachButton()->isHidden());
        EXPECT_EQ(m->settingsWidget(), nullptr);
    }
    EXPECT_EQ(cells, 2);
    const auto mediaMembers = [&] {
        std::vector<MediaID> ids;
        withMedia(list->mediaId(), [&](Media* m) {
            if (auto* p = dynamic_cast<PlaylistMedia*>(m))
                ids = p->memberIds();
        });
        return ids;
    };
    const MediaID firstText = list->members()[0]->mediaId();
    const MediaID secondText = list->members()[2]->mediaId();
    EXPECT_EQ(mediaMembers(), (std::vector<MediaID>{firstText, secondText}));
    const SourceBlueprint written = list->blueprint();
    ASSERT_TRUE(written.playlistSources);
    std::vector<SourceKind> writtenKinds;
    for (const SourceBlueprint& m : *written.playlistSources)
        writtenKinds.push_back(SourceKind(m.type));
    EXPECT_EQ(writtenKinds, kinds);

    // A member moved past a cell keeps its media in the same order as the
    // tiles (the playlist's media skips the cells).
    QSignalSpy moved(list, &OV_SourcePlaylist::mediaPositionChanged);
    list->moveMember(firstText, 3);
    EXPECT_EQ(mediaMembers(), (std::vector<MediaID>{secondText, firstText}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].value<MediaID>(), firstText);
    list->moveMember(firstText, 0);
    EXPECT_EQ(mediaMembers(), (std::vector<MediaID>{firstText, secondText}));

    panel->resize(420, 300);
    panel->show();
    panel->openPlaylist(list->mediaId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    const QString picture = dir.filePath(QStringLiteral("fill.png"));
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(picture));
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(picture)});
    OV_SourcePreview* lastCell = page->bin().preview(list->members()[3]->mediaId());
    ASSERT_TRUE(lastCell);
    // Over the cell's right half, where a drop on a media would go after it.
    const QPoint at = lastCell->mapTo(page, QPoint(lastCell->width() - 4, lastCell->height() / 2));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &move);
    EXPECT_TRUE(lastCell->isDropTarget());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    ASSERT_TRUE(spinUntil([&] { return list->members().size() == 4u && list->members()[3]->kind() == SourceKind::Image; }));
    EXPECT_EQ(memberKinds(),
              (std::vector<SourceKind>{SourceKind::Text, SourceKind::None, SourceKind::Text, SourceKind::Image}));
    EXPECT_EQ(list->members()[3]->filePath(), picture);
    ASSERT_TRUE(spinUntil([&] { return mediaMembers().size() == 3u; }));
    EXPECT_EQ(mediaMembers().back(), list->members()[3]->mediaId());

    // The fill is one undo step: the picture goes and the cell comes back
    // in its place; redo puts the picture there again.
    const auto settled = [&] { return spinUntil([&] { return !stack.isUndoingOrRedoing(); }); };
    ASSERT_TRUE(settled());
    const MediaID pictureId = list->members()[3]->mediaId();
    ASSERT_TRUE(stack.canUndo());
    stack.undoLastDoneAction();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(stack.canUndo()) << "the cell's deletion and the addition are one step";
    ASSERT_TRUE(spinUntil([&] { return memberKinds() == kinds; })) << "the cell is back in its place";
    ASSERT_TRUE(spinUntil([&] { return mediaMembers().size() == 2u; }));
    stack.redoLastUndoneAction();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(spinUntil([&] {
        return memberKinds() == std::vector<SourceKind> {SourceKind::Text, SourceKind::None, SourceKind::Text, SourceKind::Image};
    }));
    EXPECT_EQ(list->members()[3]->mediaId(), pictureId);
    EXPECT_EQ(list->members()[3]->filePath(), picture);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, SourcesBinPanelTest, ::testing::Values(false));
