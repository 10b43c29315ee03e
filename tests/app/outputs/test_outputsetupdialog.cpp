// The output set-up's hosted dialog: its document gets the set-up and the
// test card; Cancel and Escape close at once when nothing changed, ask once
// when something did and then close putting the main backup back; the title
// bar's close goes through the same question; the Undo key undoes the last
// set-up step.

#include "support_outputsetupfixture.h"

#include "app/outputs/outputsetupdialog.h"
#include "app/qmlregistration.h"
#include "support/darkcontrols.h"
#include "support/quickitems.h"

#include <QAction>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

class SetupDialogTest : public OutputSetupTest
{
protected:
    void SetUp() override
    {
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        OutputSetupTest::SetUp();
        setup->saveCurrentStateAsMainBackup();
        ASSERT_TRUE(waitUntil([&] { return setup->hasMainBackup(); }));
        dialog = std::make_unique<OutputSetupDialog>(setup.get());
        ASSERT_NE(dialog->qmlWidget()->root(), nullptr) << "the document loads";
        prompts = std::make_unique<QSignalSpy>(setup.get(), &OutputSetupBackend::rejectOrPromptUserIfDirty);
    }
    void TearDown() override
    {
        prompts.reset();
        dialog.reset();
        OutputSetupTest::TearDown();
    }
    bool showDialog()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get());
    }
    void makeDirty()
    {
        setup->setCanvasResolution(1280, 720);
        ASSERT_TRUE(setup->isDirty());
    }
    QQuickItem* root() const { return dialog->qmlWidget()->root(); }

    std::unique_ptr<OutputSetupDialog> dialog;
    std::unique_ptr<QSignalSpy> prompts;
};

} // namespace

TEST_F(SetupDialogTest, TheDocumentGetsTheSetUpAndTheTestCard)
{
    EXPECT_EQ(root()->property("setupBackendInstance").value<QObject*>(), static_cast<QObject*>(setup.get()));
    EXPECT_EQ(dialog->backend(), setup.get());
    EXPECT_NE(dialog->qmlWidget()->engine()->imageProvider(QStringLiteral("testcard")), nullptr);
    EXPECT_EQ(root()->property("title").toString(), "Output Setup");
    EXPECT_EQ(dialog->size(), QSize(950, 650));
    EXPECT_FALSE(dialog->isModal());
}

TEST_F(SetupDialogTest, CancelAndEscapeCloseAtOnceUnlessChangedThenAskOnceAndRestore)
{
    struct Case
    {
        const char* name;
        bool dirty;
        bool escape;
    };
    for (const Case& c : {Case{"cancel, unchanged", false, false}, Case{"escape, unchanged", false, true},
                          Case{"cancel, changed", true, false}, Case{"escape, changed", true, true}}) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        ASSERT_TRUE(showDialog());
        if (c.dirty)
            makeDirty();
        const auto cancel = [&] {
            if (c.escape)
                QTest::keyClick(dialog->qmlWidget(), Qt::Key_Escape);
            else
                dialog->reject();
        };
        cancel();
        if (c.dirty) {
            EXPECT_TRUE(dialog->isVisible()) << "the operator is asked first";
            EXPECT_EQ(prompts->count(), 1);
            // Unanswered, a second cancel closes and puts the backup back.
            cancel();
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(prompts->count(), c.dirty ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint(); }));
        settle();
        EXPECT_FALSE(setup->isDirty());
        EXPECT_EQ(setup->canvasWidth(), 1920);
    }
}

TEST_F(SetupDialogTest, TheTitleBarsCloseAsksTheDocumentWhichClosesWhenNothingChanged)
{
    QSignalSpy closed(dialog.get(), &QmlDialog::closed);
    ASSERT_TRUE(showDialog());
    QMetaObject::invokeMethod(root(), "closeRequested");
    EXPECT_EQ(prompts->count(), 1);
    EXPECT_FALSE(dialog->isVisible()) << "nothing changed: the document answers at once";
    EXPECT_EQ(closed.count(), 1);

    ASSERT_TRUE(showDialog());
    makeDirty();
    QMetaObject::invokeMethod(root(), "closeRequested");
    EXPECT_TRUE(dialog->isVisible()) << "changed: the document asks";
    EXPECT_EQ(prompts->count(), 2);
}

TEST_F(SetupDialogTest, OkKeepsTheChanges)
{
    ASSERT_TRUE(showDialog());
    makeDirty();
    emit setup->acceptDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(setup->canvasWidth(), 1280);
    EXPECT_EQ(prompts->count(), 0);
}

TEST_F(SetupDialogTest, TheUndoKeyUndoesTheLastSetUpStepNotTheProjects)
{
    // The project's Undo, bound program-wide as the main menu binds it.
    QWidget menus;
    QAction projectUndo(&menus);
    projectUndo.setShortcut(QKeySequence::Undo);
    projectUndo.setShortcutContext(Qt::ApplicationShortcut);
    menus.addAction(&projectUndo);
    menus.show();
    QSignalSpy projectUndone(&projectUndo, &QAction::triggered);
    ASSERT_TRUE(showDialog());
    dialog->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    setup->setCanvasResolution(1280, 720);
    ASSERT_EQ(setup->undoStateCount(), 1u);
    QTest::keySequence(dialog->qmlWidget(), QKeySequence::Undo);
    settle();
    EXPECT_EQ(setup->undoStateCount(), 0u);
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(projectUndone.count(), 0);
}

// The set-up's controls and its two questions take the window's dark look,
// not Qt Quick's light default.
TEST_F(SetupDialogTest, TheSetUpAndItsQuestionsShowNoLightControl)
{
    ASSERT_TRUE(showDialog());
    QQuickWidget& view = *dialog->qmlWidget();
    ASSERT_TRUE(waitUntil([&] { return findItem(root(), QStringLiteral("canvasWidth")) != nullptr; }));
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
    ASSERT_TRUE(openAllPopups(view));
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
}
