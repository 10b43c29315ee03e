// The left panel in the real main window: first in the central layout,
// 263 pixels wide whatever the window's width, its document's two areas
// split in half, and its keys reaching the canvas unless a QML text field
// has the focus.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/qml/leftpanel.h"
#include "app/support_mainwindowfixture.h"
#include "support/quickitems.h"

#include <QHBoxLayout>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace OV2::test {
namespace {

// Counts the keys the canvas receives.
class KeyCounter : public QObject
{
public:
    int presses = 0;
    int releases = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        else if (event->type() == QEvent::KeyRelease)
            ++releases;
        return false;
    }
};

class LeftPanelTest : public MainWindowTest
{
protected:
    // An item of the given QML text put into the panel's layers area.
    QQuickItem* addItem(LeftPanel& panel, const QByteArray& qml)
    {
        QQuickItem* area = findItem(panel.rootObject(), QStringLiteral("layersArea"));
        EXPECT_TRUE(area);
        if (!area)
            return nullptr;
        QQmlComponent component(panel.engine());
        component.setData(qml, QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create(panel.engine()->rootContext()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        // Owned by the area too: a visual parent leaves its children behind
        // when it goes, and a leftover item would keep the engine's data.
        if (item) {
            item->setParent(area);
            item->setParentItem(area);
        }
        return item;
    }

    // The real window, active, its canvas's keys counted, and in the
    // panel's layers area a text field and a focusable item that edits no
    // text; false when any of it is missing.
    bool showWithFieldAndList()
    {
        window = makeWindow();
        if (!showAndInitialize(*window) || !(panel = window->leftPanel()))
            return false;
        window->canvas()->installEventFilter(&canvasKeys);
        field = addItem(*panel, "import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                                "TextField { objectName: \"nameField\"; width: 200 }\n");
        list = addItem(*panel, "import QtQuick 2.15\nFocusScope { y: 60; width: 200; height: 40 }\n");
        window->activateWindow();
        return field && list && QTest::qWaitForWindowActive(window.get(), 30000);
    }

    // The panel has the keyboard, and inside it the item.
    bool focusOn(QQuickItem* item)
    {
        panel->setFocus();
        item->forceActiveFocus();
        return spinUntil([&] { return item->hasActiveFocus(); });
    }

    void TearDown() override
    {
        if (window)
            window->canvas()->removeEventFilter(&canvasKeys);
        window.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<MainWindow> window;
    LeftPanel* panel = nullptr;
    QQuickItem* field = nullptr;
    QQuickItem* list = nullptr;
    KeyCounter canvasKeys;
};

TEST_F(LeftPanelTest, FirstInTheCentralLayoutAndAlways263Wide)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    LeftPanel* panel = window->leftPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(window->horizontalCentralLayout());
    EXPECT_EQ(window->horizontalCentralLayout()->objectName(), QStringLiteral("horizontalCentralLayout"));
    EXPECT_EQ(window->horizontalCentralLayout()->indexOf(panel), 0);
    EXPECT_EQ(window->horizontalCentralLayout()->indexOf(window->canvas()), 1);
    ASSERT_TRUE(panel->rootObject()) << "the document loaded";

    // The canvas takes whatever the window gains; the panel keeps its width.
    int canvasAt900 = 0;
    for (const int width : {900, 1500}) {
        window->resize(width, 700);
        ASSERT_TRUE(spinUntil([&] { return window->width() == width; }));
        EXPECT_TRUE(spinUntil([&] { return panel->width() == LeftPanel::panelWidth; })) << width;
        EXPECT_LT(panel->geometry().right(), window->canvas()->geometry().left());
        if (width == 900)
            canvasAt900 = window->canvas()->width();
        else
            EXPECT_TRUE(spinUntil([&] { return window->canvas()->width() == canvasAt900 + 600; }))
                << window->canvas()->width();
    }

    // The layers area above the properties area, each about half.
    QQuickItem* layers = findItem(panel->rootObject(), QStringLiteral("layersArea"));
    QQuickItem* properties = findItem(panel->rootObject(), QStringLiteral("propertiesArea"));
    ASSERT_TRUE(layers && properties);
    EXPECT_TRUE(spinUntil([&] { return qAbs(properties->height() - panel->height() / 2.0) <= 1.0; }))
        << properties->height() << " of " << panel->height();
    EXPECT_NEAR(layers->height() + 2 + properties->height(), panel->height(), 1.0);
    EXPECT_LT(layers->y(), properties->y());
}

TEST_F(LeftPanelTest, KeysGoToTheCanvasUnlessATextFieldHasTheFocus)
{
    ASSERT_TRUE(showWithFieldAndList());

    // A text field with the focus: the letter edits it, the canvas sees nothing.
    ASSERT_TRUE(focusOn(field));
    EXPECT_TRUE(panel->textInputHasFocus());
    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_TRUE(spinUntil([&] { return field->property("text").toString() == QLatin1String("a"); }));
    EXPECT_EQ(canvasKeys.presses, 0);
    EXPECT_EQ(canvasKeys.releases, 0);

    // Any other item: the key and its release reach the canvas, which takes
    // the focus; the field is left as it was.
    ASSERT_TRUE(focusOn(list));
    EXPECT_FALSE(panel->textInputHasFocus());
    QTest::keyClick(panel, Qt::Key_B);
    EXPECT_TRUE(spinUntil([&] { return canvasKeys.presses == 1 && canvasKeys.releases == 1; }));
    EXPECT_TRUE(window->canvas()->hasFocus());
    EXPECT_EQ(field->property("text").toString(), QLatin1String("a"));
}

// The layers view's own keys: with no text field focused, Ctrl+Right shows
// the groups' sub-lists and Ctrl+Left hides them, and neither reaches the
// canvas, where Ctrl and an arrow move the selection; in a text field they
// are the field's.
TEST_F(LeftPanelTest, CtrlRightAndCtrlLeftShowAndHideTheSubListsAndStayOffTheCanvas)
{
    ASSERT_TRUE(showWithFieldAndList());
    ASSERT_TRUE(SceneViewController::exists());
    SceneViewController* layers = SceneViewController::instance();
    layers->setShowSubLists(false);
    ASSERT_TRUE(focusOn(list));
    // As typed: Ctrl goes down first (the canvas is told of it, and keeps
    // its hands off the focus), then the arrow.
    QTest::keyClick(panel, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(layers->showSubLists());
    QTest::keyClick(panel, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(layers->showSubLists());
    EXPECT_FALSE(window->canvas()->hasFocus());
    EXPECT_EQ(canvasKeys.presses, 2) << "the two Ctrl presses, not the arrows";
    EXPECT_EQ(canvasKeys.releases, 2);
    // A plain arrow is still the canvas's, which takes the focus with it.
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_TRUE(spinUntil([&] { return canvasKeys.presses == 3; }));
    EXPECT_TRUE(window->canvas()->hasFocus());

    ASSERT_TRUE(focusOn(field));
    QTest::keyClick(panel, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(layers->showSubLists());
}

} // namespace
} // namespace OV2::test
