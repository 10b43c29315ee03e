// In the real main window every key that reaches the canvas is bound once:
// the canvas menu's shortcuts, the actions on the canvas, the window's own
// shortcuts and the menu bar's entries.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Help/ov_helperfunction.h"
#include "app/support_mainwindowfixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <map>

namespace OV2::test {
namespace {

// Gathers the bindings into one map, from a key's portable text to the list of places that bind
// it, and then requires each list to have one entry. This matters because Qt treats a key bound
// twice in the same context as ambiguous and triggers neither action normally. The fixture adds
// nothing to its base but the suite's name.
class CanvasShortcutsTest : public MainWindowTest
{
};

// Walks submenus recursively. An action that opens a submenu counts only through its entries, and
// an action with several shortcuts adds one entry under each key.
void countMenu(const QMenu* menu, std::map<QString, QStringList>& bound)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            countMenu(a->menu(), bound);
        else
            for (const QKeySequence& k : a->shortcuts())
                bound[k.toString(QKeySequence::PortableText)] << a->text();
    }
}

TEST_F(CanvasShortcutsTest, EveryKeyIsBoundOnceInTheMainWindow)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    std::map<QString, QStringList> bound;
    // The search covers all descendants, at any depth. Disabled shortcuts are passed over, since
    // they cannot compete for a key.
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        if (s->isEnabled())
            bound[s->key().toString(QKeySequence::PortableText)] << QStringLiteral("shortcut of ")
                                                                         + s->parent()->objectName();
    for (const QWidget* w : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(window->canvas())})
        for (QAction* a : w->actions())
            for (const QKeySequence& k : a->shortcuts())
                bound[k.toString(QKeySequence::PortableText)] << a->text();
    for (QAction* a : window->menuBar()->actions())
        if (a->menu())
            countMenu(a->menu(), bound);
    for (const auto& [key, where] : bound)
        EXPECT_EQ(where.size(), 1) << key.toStdString() << ": " << where.join(QStringLiteral(", ")).toStdString();
    // Keeps the test from passing on nothing: with an empty map the loop above would check no key
    // at all.
    EXPECT_EQ(bound.count(QStringLiteral("Ctrl+D")), 1u);
    EXPECT_EQ(bound.count(QStringLiteral("Del")), 1u);
}

} // namespace
} // namespace OV2::test
