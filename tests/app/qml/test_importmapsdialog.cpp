// The import chooser through the real view and a person's clicks: the
// ticked rows come back in the list's order, Cancel and the close button
// give nothing, and each run starts with nothing ticked.

#include "app/qml/importmapsdialog.h"

#include "support/quickitems.h"
#include "support/realclick.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

namespace test_importmapsdialog {

using namespace OV2;
using namespace OV2::test;

// The tests run the chooser as its caller does, through a call that returns the chosen row indices
// only once the dialog is left. So ask queues a function first and then enters askMapsToImport;
// the queued function runs inside that call, waits for the rows and passes their tick boxes to the
// test's act. Each act clicks boxes and must end with a click that leaves the dialog, or the call
// would not return. Runs within one test share the same dialog object.
class ImportMapsDialogTest : public ::testing::Test
{
protected:
    QQuickItem* root() const { return dialog.qmlWidget()->root(); }
    QQuickWidget* view() const { return dialog.view(); }
    std::vector<QQuickItem*> boxes() const
    {
        std::vector<QQuickItem*> out;
        QQuickItem* list = findItem(root(), QStringLiteral("projectMapsList"));
        QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        // An empty result is normal while the view is still being built; ask polls until the count
        // matches the names.
        if (!content)
            return out;
        // A list's content item can hold other children than rows, so rows are picked by object
        // name.
        for (QQuickItem* row : content->childItems())
            if (row->objectName() == QLatin1String("projectMapRow"))
                out.push_back(findItem(row, QStringLiteral("mapCheckBox")));
        // The order of childItems need not be the order on screen, so the boxes are sorted by
        // their height in the scene; boxes[0] is then the top row.
        std::sort(out.begin(), out.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return out;
    }
    // Runs the dialog over names; act runs once it is shown and the rows
    // are laid out, with the ticks boxes top to bottom.
    std::vector<int> ask(const QStringList& names, const std::function<void(const std::vector<QQuickItem*>&)>& act)
    {
        // Queued before the blocking call below, with names and act copied into the lambda.
        QTimer::singleShot(0, &dialog, [this, names, act] {
            if (!spinUntil([&] { return dialog.isVisible() && int(boxes().size()) == names.size(); })) {
                ADD_FAILURE() << "the chooser did not show its rows";
                // Closing lets askMapsToImport return, so a failure ends the test instead of
                // hanging it.
                dialog.close();
                return;
            }
            if (!QTest::qWaitForWindowExposed(&dialog, 30000))
                ADD_FAILURE() << "the chooser was not exposed";
            act(boxes());
        });
        return dialog.askMapsToImport(QStringLiteral("Stage.ov"), names);
    }
    void click(QQuickItem* item)
    {
        if (!item || !clickItem(view(), item)) {
            ADD_FAILURE() << "no item, or no X server with xdotool";
            dialog.close();
        }
    }
    void clickNamed(const char* name) { click(findItem(root(), QString::fromLatin1(name))); }

    ImportMapsDialog dialog{nullptr};
};

TEST_F(ImportMapsDialogTest, ImportGivesTheTickedRowsInOrder)
{
    QSignalSpy imported(&dialog, &ImportMapsDialog::mapsImported);
    const std::vector<int> chosen =
        ask({QStringLiteral("Front"), QStringLiteral("Left"), QStringLiteral("Back")}, [this](auto boxes) {
            // Ticked from the bottom up, so that the expected 0, 2 shows the list's order and not
            // the order of the clicks.
            click(boxes[2]);
            // The click arrives later as a real input event, so the tick is awaited before the
            // next step.
            ASSERT_TRUE(spinUntil([&] { return boxes[2]->property("checked").toBool(); }));
            click(boxes[0]);
            ASSERT_TRUE(spinUntil([&] { return boxes[0]->property("checked").toBool(); }));
            EXPECT_EQ(findItem(root(), QStringLiteral("projectHeading"))->property("text").toString(),
                      QStringLiteral("Maps of Stage.ov:"));
            clickNamed("importButton");
        });
    EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(imported.count(), 1);
}

TEST_F(ImportMapsDialogTest, CancelOrCloseGivesNothingAndTheNextRunStartsUnticked)
{
    QSignalSpy imported(&dialog, &ImportMapsDialog::mapsImported);
    // The second pass reuses the dialog that was left with row 1 ticked, so its check for unticked
    // boxes proves that the ticks were reset.
    for (const char* leave : {"cancelButton", "closeButton"}) {
        SCOPED_TRACE(leave);
        const std::vector<int> chosen = ask({QStringLiteral("Front"), QStringLiteral("Left")}, [&](auto boxes) {
            for (QQuickItem* box : boxes)
                EXPECT_FALSE(box->property("checked").toBool());
            click(boxes[1]);
            ASSERT_TRUE(spinUntil([&] { return boxes[1]->property("checked").toBool(); }));
            clickNamed(leave);
        });
        EXPECT_TRUE(chosen.empty());
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(imported.count(), 0);
}

} // namespace test_importmapsdialog
