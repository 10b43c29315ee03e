// Undo and redo over a whole session in the started main window, every edit
// made through the call its control makes: shapes, a look, a player, a
// source attached from the sources bin, files dropped on a player and on
// empty canvas, an Output Setup change and a sequence, undone back to the empty project and redone, the saved project
// compared at each end. A clip dropped on a player is one undo step and
// saves and reopens attached; the canvas header shows the size the Output
// Setup gives the canvas, after an undo and after reopening too.

#include "app/support_mainwindowfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_canvassizewidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Groups/playergroupobject.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/media/mediacontroller.h"
#include "app/outputs/outputsetupbackend.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/media/support_video.h"

#include <QDomDocument>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

using namespace OV2;
using namespace OV2::test;

namespace {

class UndoSession : public StartedMainWindowTest
{
protected:
    void SetUp() override
    {
        StartedMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
        setup = OutputSetupBackend::instance();
        media = window->mediaController();
        ASSERT_NE(media, nullptr);
    }

    OV_CanvasDrawWidget* canvas() const { return window->canvas(); }
    QPoint pixel(Coordinates at) const
    {
        const Coordinates w = canvas()->canvasToWidget(at);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    Mapping* map() const { return MappingManager::instance()->mapping(mapId()); }
    OV_GroupContent& currentGroup() const { return *edited().currentGroupContent(); }

    // Every queued reply has run and no set-up is being applied.
    bool quiet()
    {
        return spinUntil([&] { return settle() && !setup->isApplyingBlueprint() && !undo().isWaiting(); });
    }
    QByteArray project()
    {
        EXPECT_TRUE(quiet());
        return window->projectManager()->projectFileBytes();
    }
    QString header() const
    {
        auto* label = canvas()->findChild<OV_CanvasSizeWidget*>();
        return label ? label->text() : QString();
    }

    // A shape of the canvas's menu at a canvas position, as its entry makes
    // it; its id once the current group holds it.
    MappingGeoObjectID fromMenu(void (OV_ClicMenu::*entry)(), Coordinates at)
    {
        const std::size_t before = map()->mappingGeoObjects().size();
        canvas()->openContextMenu(pixel(at), canvas()->mapToGlobal(pixel(at)));
        auto* menu = qobject_cast<OV_ClicMenu*>(canvas()->contextMenu());
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        (menu->*entry)();
        menu->hide();
        MappingGeoObjectID made;
        EXPECT_TRUE(spinUntil([&] {
            if (map()->mappingGeoObjects().size() != before + 1)
                return false;
            made = map()->mappingGeoObjects().ids().back();
            return currentGroup().findGroupObject(made) != nullptr;
        }));
        return made;
    }
    ConnectedPlayer playerOf(MappingGeoObjectID shape) const
    {
        const GroupObject* object = currentGroup().findGroupObject(shape);
        return object ? MediaController::playerOf(*object) : ConnectedPlayer();
    }
    MediaID shownOn(const ConnectedPlayer& player) const
    {
        const OV_Source* source = media->sourceOfPlayer(player);
        return source ? source->mediaId() : MediaID();
    }
    // A source in the bin, imported as the bin's add menu does (one undo step).
    MediaID import(const QString& path)
    {
        const std::size_t before = media->sources().size();
        media->addFileSources({path}, MediaID());
        EXPECT_TRUE(spinUntil([&] { return media->sources().size() == before + 1; }));
        return media->sources().empty() ? MediaID() : media->sources().back()->mediaId();
    }
    QString picture(const QString& name, const QColor& colour)
    {
        QImage image(32, 18, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Enters, moves over and drops the file on the canvas, as a file
    // manager's drag does.
    void dropFile(const QString& path, Coordinates at)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint p = pixel(at);
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &enter);
        QDragMoveEvent over(p, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &over);
        QDropEvent drop(QPointF(p), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    bool replay(bool undoing)
    {
        if (undoing)
            undo().undoLastDoneAction();
        else
            undo().redoLastUndoneAction();
        return quiet();
    }
    // Opens the saved project in place of this one.
    bool reopen(const QString& path)
    {
        bool loaded = false;
        window->projectManager()->loadProject(path, false, [&] { loaded = true; });
        return spinUntil([&] { return loaded && !window->projectManager()->isLoading(); }, 30000) && quiet();
    }
    // The first player of the edited sequence's current group, none when
    // there is none.
    const AbstractGroupObject* firstPlayer() const
    {
        for (const AbstractGroupObject* object : currentGroup().allGroupObjects())
            if (object->kind() == 3)
                return object;
        return nullptr;
    }

    QTemporaryDir dir;
    OutputSetupBackend* setup = nullptr;
    MediaController* media = nullptr;
};

// The first lines that differ, for a failure's message.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    for (int i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return "line " + std::to_string(i + 1) + ": \"" + x.value(i).trimmed().toStdString() + "\" against \""
                   + y.value(i).trimmed().toStdString() + "\"";
    return "none";
}

} // namespace

TEST_F(UndoSession, AScriptedSessionUndoesToTheEmptyProjectAndRedoesToWhereItWas)
{
    ASSERT_FALSE(undo().canUndo()) << "the new project has nothing to undo";
    const QByteArray start = project();
    const QString blue = picture(QStringLiteral("blue.png"), QColor(0, 0, 255));

    struct Step
    {
        const char* name;
        std::function<void()> edit;
    };
    const QString green = picture(QStringLiteral("green.png"), QColor(0, 255, 0));
    const QString yellow = picture(QStringLiteral("yellow.png"), QColor(255, 255, 0));
    MediaID source;
    MappingGeoObjectID player;
    ConnectedPlayer shown;
    MappingGeoObjectID target;
    ConnectedPlayer onTarget;
    MediaID dropped;
    const std::vector<Step> session{
        // Importing media into the bin adds a source to the project.
        {"a source imported into the bin", [&] {
             source = import(blue);
             ASSERT_FALSE(source.isNull());
         }},
        {"a square", [&] { fromMenu(&OV_ClicMenu::createSquare, {-0.8f, 0.4f}); }},
        {"a triangle", [&] { fromMenu(&OV_ClicMenu::createTriangle, {-0.4f, 0.4f}); }},
        {"a look", [&] {
             // The Color row's checkbox of the Group Effects panel.
             EffectsPanel* panel = showEffectsPanel();
             ASSERT_NE(panel, nullptr);
             EffectToggleWidget* color = nullptr;
             for (EffectToggleWidget* row : panel->findChildren<EffectToggleWidget*>())
                 if (row->effectType() == EffectType::Color)
                     color = row;
             ASSERT_NE(color, nullptr);
             QTest::mouseClick(color->checkbox(), Qt::LeftButton);
             ASSERT_TRUE(spinUntil([&] { return color->isToggled(); }));
         }},
        {"a player", [&] { player = fromMenu(&OV_ClicMenu::createPlayer, {0.3f, -0.2f}); }},
        {"the source attached from the bin", [&] {
             // The new player is the selected one: the tile's Attach gives
             // it the source.
             OV_SourcePreview* tile = window->sourcesPanel()->bin().preview(source);
             ASSERT_NE(tile, nullptr);
             tile->attachButton()->click();
             shown = playerOf(player);
             ASSERT_TRUE(spinUntil([&] { return shownOn(shown) == source; }));
         }},
        {"a second player", [&] { target = fromMenu(&OV_ClicMenu::createPlayer, {-0.5f, -0.6f}); }},
        // A file dropped on a player is a source of its own that the player
        // shows; dropped on empty canvas, one with the player it makes.
        {"a picture dropped on the second player", [&] {
             onTarget = playerOf(target);
             dropFile(green, {-0.5f, -0.6f});
             ASSERT_TRUE(spinUntil([&] { return !shownOn(onTarget).isNull(); }));
             dropped = shownOn(onTarget);
         }},
        {"a picture dropped on empty canvas", [&] {
             const std::size_t before = media->sources().size();
             dropFile(yellow, {0.7f, 0.6f});
             ASSERT_TRUE(spinUntil([&] {
                 return media->sources().size() == before + 1 && !media->sources().back()->connectedPlayers().empty();
             }));
         }},
        {"the canvas size of the Output Setup", [&] { setup->setCanvasResolution(1280, 720); }},
        {"a sequence", [&] {
             // The sequencer's "+" of the second cell.
             SequenceManager* sequences = SequenceManager::instance();
             const auto count = [sequences] {
                 return sequences->property("sequencesList").value<QList<QObject*>>().size();
             };
             const int before = count();
             sequences->addSequenceAt(sequences->editedSequencesGrid()->id(), QPoint(1, 0), false);
             ASSERT_TRUE(spinUntil([&] { return count() == before + 1; }));
         }},
    };
    std::size_t steps = 0;
    for (const Step& step : session) {
        SCOPED_TRACE(step.name);
        const std::size_t done = undo().doneCount();
        step.edit();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(quiet());
        ASSERT_GT(undo().doneCount(), done) << "no undo step";
        ++steps;
    }
    EXPECT_EQ(header(), QStringLiteral("1280 x 720"));
    const QByteArray end = project();
    ASSERT_NE(end, start);

    // One undo per step of the session, no more: back to the start.
    std::size_t undone = 0;
    while (undo().canUndo() && undone <= steps + 5) {
        ASSERT_TRUE(replay(true));
        ++undone;
    }
    EXPECT_EQ(undone, steps) << "an edit took more than one undo, or several edits one";
    EXPECT_EQ(project(), start) << firstDifference(project(), start);
    EXPECT_EQ(header(), QStringLiteral("1920 x 1080"));
    EXPECT_EQ(shownOn(shown), MediaID());
    EXPECT_TRUE(media->sources().empty()) << "the dropped pictures' sources went with their steps";

    while (undo().canRedo())
        ASSERT_TRUE(replay(false));
    EXPECT_EQ(project(), end) << firstDifference(project(), end);
    EXPECT_EQ(shownOn(shown), source) << "the player came back with its source";
    EXPECT_EQ(shownOn(onTarget), dropped) << "the dropped picture's source came back on its player";
    EXPECT_EQ(header(), QStringLiteral("1280 x 720"));
}

// A clip dropped on a player plays there, as one undo step that leaves the
// player in place; saved, the player names the clip's source and the source
// the player, and the reopened project shows it on the player again.
TEST_F(UndoSession, AClipDroppedOnAPlayerSavesAndReopensAttached)
{
    const QString clip = makeClip(dir.path(), QStringLiteral("clip.mp4"),
                                  {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg made no clip";
    const MappingGeoObjectID shape = fromMenu(&OV_ClicMenu::createPlayer, {0.2f, 0.1f});
    ASSERT_FALSE(shape.isNull());
    ASSERT_TRUE(quiet());
    const ConnectedPlayer player = playerOf(shape);
    const std::size_t before = undo().doneCount();

    dropFile(clip, {0.2f, 0.1f});
    ASSERT_TRUE(spinUntil([&] { return !shownOn(player).isNull(); }));
    const MediaID dropped = shownOn(player);
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(undo().doneCount(), before) << "the drop is one step";
    EXPECT_EQ(shownOn(player), MediaID());
    EXPECT_NE(currentGroup().findGroupObject(shape), nullptr) << "the player stays";
    ASSERT_TRUE(replay(false));
    EXPECT_EQ(shownOn(player), dropped);

    const QString path = dir.filePath(QStringLiteral("show/show.ov"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("show"))));
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(window->projectManager()->writeProjectFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    // The group object of the player names the source's media...
    bool named = false;
    const QDomNodeList objects = document.elementsByTagName(QStringLiteral("sceneObjectID"));
    for (int i = 0; i < objects.size(); ++i) {
        const QDomElement id = objects.at(i).toElement();
        const QDomElement owner = id.parentNode().toElement();
        if (id.text().toUInt() != player.sceneObjectID.value() || owner.tagName() == QStringLiteral("connectedPlayer"))
            continue;
        const QDomElement mediaId = owner.firstChildElement(QStringLiteral("mediaID"));
        named = named || mediaId.text().toUInt() == dropped.value();
    }
    EXPECT_TRUE(named) << "the saved player has no mediaID " << dropped.value();
    // ...and the source lists the player.
    bool listed = false;
    const QDomNodeList sources = document.elementsByTagName(QStringLiteral("source"));
    for (int i = 0; i < sources.size(); ++i) {
        const QDomElement s = sources.at(i).toElement();
        if (s.firstChildElement(QStringLiteral("mediaID")).text().toUInt() != dropped.value())
            continue;
        const QDomElement p = s.firstChildElement(QStringLiteral("connectedPlayers")).firstChildElement();
        listed = !p.isNull() && p.firstChildElement(QStringLiteral("sceneObjectID")).text().toUInt()
                                    == player.sceneObjectID.value();
    }
    EXPECT_TRUE(listed) << "the saved source lists no player";
    file.close();

    ASSERT_TRUE(reopen(path));
    const AbstractGroupObject* reopened = firstPlayer();
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !shownOn(MediaController::playerOf(*reopened)).isNull(); }));
    const OV_Source* shownAgain = media->sourceOfPlayer(MediaController::playerOf(*reopened));
    EXPECT_EQ(shownAgain->filePath(), clip);
}

// Dropped on empty canvas, the file makes a source and a player that shows
// it: one undo takes them away, one redo brings the player back showing the
// same source.
TEST_F(UndoSession, AFileDroppedOnEmptyCanvasIsOnePlayerStep)
{
    const QString red = picture(QStringLiteral("red.png"), QColor(255, 0, 0));
    ASSERT_FALSE(undo().canUndo());
    dropFile(red, {-0.5f, -0.3f});
    const AbstractGroupObject* made = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        made = firstPlayer();
        return made && !shownOn(MediaController::playerOf(*made)).isNull();
    }));
    const ConnectedPlayer player = MediaController::playerOf(*made);
    const MediaID dropped = shownOn(player);
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(replay(true));
    EXPECT_FALSE(undo().canUndo()) << "the drop is one step";
    EXPECT_EQ(firstPlayer(), nullptr);
    EXPECT_TRUE(media->sources().empty()) << "the source the drop made goes with it";
    ASSERT_TRUE(replay(false));
    ASSERT_NE(firstPlayer(), nullptr);
    EXPECT_EQ(MediaController::playerOf(*firstPlayer()), player) << "the player keeps its identifiers";
    EXPECT_TRUE(spinUntil([&] { return shownOn(player) == dropped; }));
}

// The header over the canvas shows the canvas size the Output Setup gives,
// after an undo, and after the project is saved and opened again.
TEST_F(UndoSession, TheCanvasHeaderShowsTheOutputSetUpSize)
{
    EXPECT_EQ(header(), QStringLiteral("1920 x 1080"));
    setup->setCanvasResolution(1280, 720);
    EXPECT_EQ(header(), QStringLiteral("1280 x 720"));
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(header(), QStringLiteral("1920 x 1080"));
    ASSERT_TRUE(replay(false));
    EXPECT_EQ(header(), QStringLiteral("1280 x 720"));

    const QString path = dir.filePath(QStringLiteral("sized/sized.ov"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sized"))));
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(window->projectManager()->writeProjectFile(path));
    // Another size meanwhile: the reopened project brings its own back.
    setup->setCanvasResolution(1024, 768);
    EXPECT_EQ(header(), QStringLiteral("1024 x 768"));
    ASSERT_TRUE(reopen(path));
    EXPECT_EQ(setup->canvasWidth(), 1280);
    EXPECT_EQ(header(), QStringLiteral("1280 x 720"));
}

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}
