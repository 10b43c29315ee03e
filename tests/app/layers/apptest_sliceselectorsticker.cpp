// The slice selector on a real main window: Cancel and the title bar's cross
// give the player back the crop of the opening, Create and Escape keep the
// new one, and the unit the project keeps; the edited-sequence sticker's
// width and the renames it follows; the crop controls in the dark look.

#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/layers/editedsequencesticker.h"
#include "app/layers/sliceselector.h"
#include "app/layers/support_layersfixture.h"
#include "app/qml/qmldialog.h"
#include "src/ressource/qxmlputget.h"
#include "support/darkcontrols.h"

#include <QLabel>
#include <QQuickItem>
#include <QTest>

namespace OV2::test {
namespace {

// Drives the selector's dialog as a user would, finding the QML items by object name and sending
// real mouse events. The selector is a single shared instance, so each test that opens it has to
// leave it closed.
class SliceSelectorTest : public LayersTest
{
protected:
    static SliceSelector& slices() { return *SliceSelector::instance(); }
    // Walks the visual children depth first, each item before its own children.
    static void collect(QQuickItem* from, std::vector<QQuickItem*>& out)
    {
        out.push_back(from);
        for (QQuickItem* child : from->childItems())
            collect(child, out);
    }
    QQuickItem* viewItem(const QString& name) const
    {
        std::vector<QQuickItem*> all;
        // The tree is gathered again on each call, so items that QML creates later are found too;
        // a caller can poll until one appears.
        collect(slices().dialog()->qmlWidget()->rootObject(), all);
        for (QQuickItem* i : all)
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    void click(const QString& name)
    {
        // A failed ASSERT ends only this helper. The test goes on and then fails at its wait for
        // the dialog to close.
        QQuickItem* i = viewItem(name);
        ASSERT_NE(i, nullptr) << name.toStdString();
        // The item's centre is mapped to scene coordinates, which are those of the widget that
        // receives the click, so the layout may change freely.
        const QPoint at = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(slices().dialog()->qmlWidget(), Qt::LeftButton, {}, at);
    }
    void openOn(PlayerBackend* player)
    {
        // The player is set before the dialog opens; afterwards savedCropArea() holds the crop
        // that Cancel gives back.
        slices().setAssociatedPlayer(player);
        slices().open();
        // Mouse and key events need a window that is really shown, hence the long wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slices().dialog(), 30000));
    }
};

TEST_F(SliceSelectorTest, CancelAndTheCrossRestoreCreateAndEscapeKeep)
{
    PlayerBackend* player = addPlayer(0.1f);
    ASSERT_NE(player, nullptr);
    const QRectF opening = player->cropArea();
    const QRectF edited(0.1, 0.2, 0.5, 0.4);
    struct Close
    {
        const char* how;
        std::function<void()> run;
        bool keeps;
    };
    // The four ways to close differ only in whether the edit stays. Escape sides with Create, not
    // with Cancel.
    const std::vector<Close> closes = {
        {"Cancel", [&] { click(QStringLiteral("cancelButton")); }, false},
        {"the title bar's cross", [&] { click(QStringLiteral("closeButton")); }, false},
        {"Create", [&] { click(QStringLiteral("createButton")); }, true},
        {"Escape", [&] { QTest::keyClick(slices().dialog(), Qt::Key_Escape); }, true},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.how);
        // The cases that keep the edit leave it on the player, so the opening crop is set again
        // before each one.
        player->setCropArea(opening);
        openOn(player);
        EXPECT_EQ(slices().savedCropArea(), opening);
        slices().editCropArea(edited);
        // If the edit had no effect, keeping and restoring would look the same.
        ASSERT_NE(player->cropArea(), opening);
        // The kept crop is compared with what the player really shows after the edit, so any
        // adjustment made on the way does not count as a difference.
        const QRectF shown = player->cropArea();
        // Made after the opening, so it hears only the player being let go at closing.
        QSignalSpy forgotten(&slices(), &SliceSelector::associatedPlayerChanged);
        close.run();
        ASSERT_TRUE(spinUntil([&] { return !slices().dialog()->isVisible(); }));
        EXPECT_EQ(player->cropArea(), close.keeps ? shown : opening);
        EXPECT_EQ(slices().associatedPlayer(), nullptr);
        EXPECT_GE(forgotten.size(), 1);
    }
}

// The view edits the player's crop itself, held inside the media, and
// shows the unit the selector holds (a scoped enum, as QML reads it).
TEST_F(SliceSelectorTest, TheViewsEditIsHeldInsideTheMediaAndItsUnitFollows)
{
    PlayerBackend* player = addPlayer(0.1f);
    ASSERT_NE(player, nullptr);
    openOn(player);
    QQuickItem* root = slices().dialog()->qmlWidget()->rootObject();
    ASSERT_NE(root, nullptr);
    struct Case
    {
        QRectF edit;
        QRectF expected;
    };
    // A negative origin is moved to 0 with the size kept, while a size past the far edge is cut.
    // In the second case 0.8 + 0.5 reaches 1.3, so the width becomes 0.2, and y goes from -0.2 to
    // 0 with its height of 0.5. In the third, 0.3 + 0.9 leaves a height of 0.7.
    for (const Case& c : {Case{QRectF(0.1, 0.2, 0.5, 0.4), QRectF(0.1, 0.2, 0.5, 0.4)},
                          Case{QRectF(0.8, -0.2, 0.5, 0.5), QRectF(0.8, 0.0, 0.2, 0.5)},
                          Case{QRectF(-0.2, 0.3, 0.5, 0.9), QRectF(0.0, 0.3, 0.5, 0.7)}}) {
        // invokeMethod finds the QML function by name and argument types and returns false when
        // none matches, so a renamed function fails here.
        ASSERT_TRUE(QMetaObject::invokeMethod(root, "edit", Q_ARG(QVariant, c.edit.x()), Q_ARG(QVariant, c.edit.y()),
                                              Q_ARG(QVariant, c.edit.width()), Q_ARG(QVariant, c.edit.height())));
        const QRectF crop = player->cropArea();
        EXPECT_NEAR(crop.x(), c.expected.x(), 1e-6);
        EXPECT_NEAR(crop.y(), c.expected.y(), 1e-6);
        EXPECT_NEAR(crop.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(crop.height(), c.expected.height(), 1e-6);
    }
    // Both units are set in turn, so the view has to follow a change in each direction.
    slices().setCropUnit(SliceSelector::CropUnit::Percentage);
    EXPECT_TRUE(spinUntil([&] { return !root->property("inPixels").toBool(); }));
    slices().setCropUnit(SliceSelector::CropUnit::Pixel);
    EXPECT_TRUE(spinUntil([&] { return root->property("inPixels").toBool(); }));
    // The unit list writes the unit back by its index.
    QQuickItem* units = viewItem(QStringLiteral("cropUnit"));
    ASSERT_NE(units, nullptr);
    // Emits the list's own signal as a choice would. The unit is Pixel at this point, so index 0
    // is a real change to Percentage.
    ASSERT_TRUE(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 0)));
    EXPECT_EQ(slices().cropUnit(), SliceSelector::CropUnit::Percentage);
    QTest::keyClick(slices().dialog(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !slices().dialog()->isVisible(); }));
}

// The crop's fields, ratio lock and unit list in the window's dark look,
// the unit list open too.
TEST_F(SliceSelectorTest, TheCropControlsShowNoLightFace)
{
    PlayerBackend* player = addPlayer(0.1f);
    ASSERT_NE(player, nullptr);
    openOn(player);
    QQuickWidget& view = *slices().dialog()->qmlWidget();
    // Without this wait the scan could run before the controls exist and find nothing to object
    // to.
    ASSERT_TRUE(spinUntil([&] { return viewItem(QStringLiteral("crop_x")) && viewItem(QStringLiteral("cropUnit")); }));
    // The names are joined into one string so that a failure prints the controls at fault.
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
    ASSERT_TRUE(openAllPopups(view));
    // Scanned again because the open list's content was not on show the first time.
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
    QTest::keyClick(slices().dialog(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !slices().dialog()->isVisible(); }));
}

TEST_F(SliceSelectorTest, OnlyTheFollowedPlayersDeletionIsWatched)
{
    PlayerBackend* first = addPlayer(-0.6f);
    PlayerBackend* second = addPlayer(0.3f);
    ASSERT_TRUE(first && second);
    slices().setAssociatedPlayer(first);
    slices().setAssociatedPlayer(second);
    // The first player goes: the second stays followed.
    emit first->aboutToBeDeleted();
    // Were the first player's signal still connected after the switch, this would have let go of
    // the second. The signals are emitted by hand, so both players stay alive.
    EXPECT_EQ(slices().associatedPlayer(), second);
    emit second->aboutToBeDeleted();
    EXPECT_EQ(slices().associatedPlayer(), nullptr);
}

TEST_F(SliceSelectorTest, TheCropUnitComesWithTheProject)
{
    QSignalSpy changed(&slices(), &SliceSelector::cropUnitChanged);
    slices().setCropUnit(SliceSelector::CropUnit::Percentage);
    slices().setCropUnit(SliceSelector::CropUnit::Percentage);
    // The second identical call is silent; the reset below, from Percentage back to Pixel, brings
    // the count to two.
    EXPECT_EQ(changed.size(), 1);
    slices().reset();
    EXPECT_EQ(slices().cropUnit(), SliceSelector::CropUnit::Pixel);
    EXPECT_EQ(changed.size(), 2);
    struct Case
    {
        const char* xml;
        SliceSelector::CropUnit unit;
    };
    // Percentage is stored as 0 and Pixel as 1. Text that is no number reads like 0, while a
    // missing element gives Pixel, the value after a reset, and not the Percentage left by the
    // case before.
    for (const Case& c : {Case{"<p><sliceSelector><cropUnit>abc</cropUnit></sliceSelector></p>", SliceSelector::CropUnit::Percentage},
                          Case{"<p><sliceSelector><cropUnit>1</cropUnit></sliceSelector></p>", SliceSelector::CropUnit::Pixel},
                          Case{"<p><sliceSelector><cropUnit>0</cropUnit></sliceSelector></p>", SliceSelector::CropUnit::Percentage},
                          Case{"<p/>", SliceSelector::CropUnit::Pixel}}) {
        QXmlGet xml;
        ASSERT_TRUE(xml.fromString(QString::fromLatin1(c.xml)));
        slices().readFromXml(xml);
        EXPECT_EQ(slices().cropUnit(), c.unit) << c.xml;
    }
}

TEST_F(SliceSelectorTest, TheStickerTakesItsShareOfTheWidthAndFollowsTheEditedSequence)
{
    auto* sticker = window->findChild<EditedSequenceSticker*>();
    ASSERT_NE(sticker, nullptr);
    // Both expected widths fit a share of 0.15625: 1366 gives 213.4, a width of 213, and 2560
    // gives exactly 400.
    window->resize(1366, 768);
    EXPECT_TRUE(spinUntil([&] { return sticker->width() == 213; }));
    window->resize(2560, 1000);
    EXPECT_TRUE(spinUntil([&] { return sticker->width() == 400; }));

    // A name is text, never markup.
    edited().setName(QStringLiteral("<i>Stage</i>"));
    EXPECT_TRUE(spinUntil([&] { return sticker->text() == QStringLiteral("Editing <b>&lt;i&gt;Stage&lt;/i&gt;</b>"); }))
        << sticker->text().toStdString();
    // Another sequence's rename does not reach it.
    SequenceBackend* other = nullptr;
    // The new sequence goes one cell to the right of the edited one in the same grid, so the
    // edited cell must be known first.
    const std::optional<SequenceManager::Cell> cell = SequenceManager::instance()->cellOfSequence(edited().id());
    ASSERT_TRUE(cell.has_value());
    SequenceManager::instance()->createSequence([&](SequenceBackend* s) { other = s; },
                                                SequenceManager::Cell{cell->grid, cell->coordinates + QPoint(1, 0)},
                                                true, nullptr);
    // The sequence is handed over through the callback, possibly in a later turn, so the pointer
    // stays null until then.
    ASSERT_TRUE(spinUntil([&] { return other != nullptr; }));
    other->setName(QStringLiteral("Elsewhere"));
    // There is no condition to wait for when nothing should happen; turning the event loop once
    // lets a wrong update arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sticker->text().contains(QStringLiteral("Elsewhere")));
    // Shows that the sticker still follows its own sequence after the other one was created and
    // renamed.
    edited().setName(QStringLiteral("Main"));
    EXPECT_TRUE(spinUntil([&] { return sticker->text() == QStringLiteral("Editing <b>Main</b>"); }));
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
