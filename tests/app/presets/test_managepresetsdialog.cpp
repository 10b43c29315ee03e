// The manage presets dialog: its title, the user presets the target
// accepts, an undoable delete and renames into sub-folders, all through the
// real QML view.

#include "app/Actions/undoredostack.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/presets/managepresetsdialog.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presettarget.h"
#include "app/qmlregistration.h"
#include "support/darkcontrols.h"
#include "support_idlepresettarget.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>

using namespace OV2;
using namespace OV2::test;

namespace {

// Accepts every preset whose name does not start with "x".
class PickyTarget : public IdlePresetTarget
{
public:
    // Decides by the name alone and minds the case: "xHidden" is refused, "Thin" accepted. This
    // lets a test hide a preset of the right kind.
    bool isCompatibleWithPreset(const Preset& preset) const override
    {
        return !preset.name().startsWith(QLatin1Char('x'));
    }
};

// Saves straight into the library folder of the border kind, without going through a manager. The
// result is the success of the save, so callers can assert on it.
bool writeBorderPreset(const QString& name, const QStringList& subdirs = {})
{
    EffectPreset preset(PresetType::BorderEffectPreset, makeDefaultGroupEffectsBlueprint());
    return preset.saveToFile(PresetsManager::libraryFolder(PresetType::BorderEffectPreset), subdirs, name);
}

// Sets up a small library on disk with a manager over it. The dialog itself is not a member: it is
// reached through ManagePresetsDialog::existing(), so every helper copes with there being none.
class ManagePresetsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerMetaTypes();
        registerQmlTypes();
        // Whatever an earlier test left in the library would appear as extra rows, so each test
        // begins with an empty one.
        QDir(PresetsManager::libraryRootFolder()).removeRecursively();
        ASSERT_TRUE(writeBorderPreset(QStringLiteral("Thin")));
        ASSERT_TRUE(writeBorderPreset(QStringLiteral("xHidden")));
        ASSERT_TRUE(writeBorderPreset(QStringLiteral("Factory")));
        // Of the three presets just one should be listed: "Factory" drops out as built-in and
        // "xHidden" because the target refuses it, which leaves "Thin".
        ASSERT_TRUE(Preset::markFileAsBuiltIn(PresetsManager::libraryFolder(PresetType::BorderEffectPreset)
                                              + QStringLiteral("Factory")));
        undo = std::make_unique<UndoRedoStack>();
        // Made after the files are written and marked, so the manager never sees a half-prepared
        // library.
        manager = std::make_unique<PresetsManager>();
    }
    void TearDown() override
    {
        // The dialog goes before the manager because its view calls the manager. Deleting null is
        // harmless, so a test may end with no dialog open.
        delete ManagePresetsDialog::existing();
        manager.reset();
    }
    // Looked up afresh each time, since a test can close the dialog and open another; null while
    // there is none.
    QQuickItem* root() const
    {
        ManagePresetsDialog* dialog = ManagePresetsDialog::existing();
        return dialog ? qobject_cast<QQuickWidget*>(dialog->view())->rootObject() : nullptr;
    }
    // The list's rows as the view shows them (delegates are items of the
    // list's content, not QObject children of the root).
    std::vector<QQuickItem*> rows() const
    {
        std::vector<QQuickItem*> out;
        auto* list = root() ? root()->findChild<QQuickItem*>(QStringLiteral("presetsList")) : nullptr;
        auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        // An incomplete view gives no rows instead of a failure, so the waits can simply ask
        // again.
        if (!content)
            return out;
        for (QQuickItem* item : content->childItems())
            if (item->objectName() == QLatin1String("presetRow"))
                out.push_back(item);
        return out;
    }
    // Searches the row at any depth and gives null if nothing has that name. shownNames() uses the
    // result unchecked, so each row must hold a "presetName".
    QObject* inRow(QQuickItem* row, const char* name) const
    {
        return row->findChild<QObject*>(QLatin1String(name));
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (QQuickItem* row : rows())
            names << inRow(row, "presetName")->property("text").toString();
        // Sorted so that the comparisons do not depend on the order of the rows.
        names.sort();
        return names;
    }
    // Looks through the rows for a name field that is showing, and gives null while none is being
    // edited.
    QObject* visibleEditor() const
    {
        for (QQuickItem* row : rows())
            if (QObject* editor = inRow(row, "nameEditor"); editor && editor->property("visible").toBool())
                return editor;
        return nullptr;
    }

    // Declared before the manager and therefore destroyed after it.
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<PresetsManager> manager;
    PickyTarget target;
};

// The title is there as soon as the dialog opens, while the rows are waited for.
TEST_F(ManagePresetsDialogTest, ListsTheUserPresetsTheTargetAccepts)
{
    ManagePresetsDialog::openFor(PresetType::BorderEffectPreset, &target);
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->property("title").toString(), QStringLiteral("Manage Border Effect Presets"));
    ASSERT_TRUE(spinUntil([&] { return shownNames() == QStringList{QStringLiteral("Thin")}; }))
        << shownNames().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(ManagePresetsDialog::existing()->isVisible());
}

// Follows the explanation text as the list empties, then brings the preset back through the undo
// stack.
TEST_F(ManagePresetsDialogTest, ADeleteIsUndoneAndTheEmptyListExplains)
{
    ManagePresetsDialog::openFor(PresetType::BorderEffectPreset, &target);
    ASSERT_TRUE(spinUntil([&] { return rows().size() == 1; }));
    QObject* explanation = root()->findChild<QObject*>(QStringLiteral("emptyExplanation"), Qt::FindChildrenRecursively);
    ASSERT_NE(explanation, nullptr);
    EXPECT_FALSE(explanation->property("visible").toBool());
    // The view calls the manager as its remove button does: the kind as a
    // number and the identifier from the list, through QML's conversions.
    QQmlExpression remove(qmlContext(root()), root(),
                          QStringLiteral("PresetsManager.removePreset(presetType, presets[0].id)"));
    remove.evaluate();
    // An error in a QML expression is kept in the object and not thrown, so it has to be asked
    // for; otherwise the wait below would merely time out without a reason.
    ASSERT_FALSE(remove.hasError()) << remove.error().toString().toStdString();
    ASSERT_TRUE(spinUntil([&] { return explanation->property("visible").toBool(); }));
    // The manager's removal was recorded on the stack made in SetUp, so undoing there puts the
    // file's row back.
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return shownNames() == QStringList{QStringLiteral("Thin")}; }));
}

// A rename request opens the dialog by itself, with the name field of the wanted row already in
// edit.
TEST_F(ManagePresetsDialogTest, ARenameRequestEditsTheNameAndSlashesMakeFolders)
{
    const PresetsBackend* backend = manager->backend(PresetType::BorderEffectPreset);
    PresetID thin;
    // The request takes an identifier, which is found here through the name.
    for (const auto& entry : backend->entries())
        if (entry.preset->name() == QStringLiteral("Thin"))
            thin = entry.id;
    ManagePresetsDialog::requestRenaming(PresetType::BorderEffectPreset, &target, thin);
    QObject* editor = nullptr;
    // The condition also stores the editor it finds, so the lines below work on the same field
    // that ended the wait.
    ASSERT_TRUE(spinUntil([&] { return (editor = visibleEditor()) != nullptr; }));
    // The whole name is selected, so typing replaces it.
    EXPECT_EQ(editor->property("selectedText").toString(), QStringLiteral("Thin"));
    // The list and its name field in the window's dark look.
    auto* view = qobject_cast<QQuickWidget*>(ManagePresetsDialog::existing()->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(lightControls(*view).join(QStringLiteral(", ")).toStdString(), "");
    // Setting the text and raising the signal stand in for typing and leaving the field.
    editor->setProperty("text", QStringLiteral("Warm/Cosy"));
    QMetaObject::invokeMethod(editor, "editingFinished");
    // The slash splits the name: the file becomes "Cosy" in the folder "Warm", and the row shows
    // the path with blanks around the slash.
    ASSERT_TRUE(spinUntil([&] { return shownNames() == QStringList{QStringLiteral("Warm / Cosy")}; }));
    EXPECT_TRUE(QFileInfo::exists(PresetsManager::libraryFolder(PresetType::BorderEffectPreset)
                                  + QStringLiteral("Warm/Cosy")));
}

TEST_F(ManagePresetsDialogTest, AClosedDialogIsMadeAfreshNextTime)
{
    ManagePresetsDialog::openFor(PresetType::BorderEffectPreset, &target);
    // A guarded pointer turns null when the dialog is destroyed, which is how the test sees that
    // closing deletes the dialog and does not just hide it.
    QPointer<ManagePresetsDialog> first = ManagePresetsDialog::existing();
    QMetaObject::invokeMethod(root(), "closeRequested");
    ASSERT_TRUE(spinUntil([&] { return first.isNull(); }));
    EXPECT_EQ(ManagePresetsDialog::existing(), nullptr);
    // Opened for another kind, so the new title proves that nothing was carried over from the
    // first dialog.
    ManagePresetsDialog::openFor(PresetType::GroupPropertiesPreset, &target);
    EXPECT_EQ(root()->property("title").toString(), QStringLiteral("Manage Group Properties Presets"));
}

} // namespace
