// The presets of one kind: the scan of the library folder, names of new and
// renamed presets (case ignored), the overwrite question, undoable removal
// under the same identifier, and the refusals that keep files safe.

#include "support_idlepresettarget.h"
#include "support_presetfiles.h"

#include "app/Actions/undoredostack.h"
#include "app/Help/ov_helperfunction.h"
#include "app/presets/presetsbackend.h"
#include "app/presets/presettargetgroup.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

// A group-properties target that captures without a group: the backend
// saves what createPresetFrom gives.
class CapturingBackend : public PresetsBackend
{
public:
    using PresetsBackend::PresetsBackend;
    // Every captured preset gets this value. It also differs from the 1, 2, 3 and 6 that the tests
    // here write into files themselves.
    int blendMode = 4;

protected:
    std::unique_ptr<Preset> createPresetFrom(PresetTarget* target) const override
    {
        // Without a target there is nothing to capture, and null says so. A target that is given
        // is not read at all: it only has to be non-null, which is why an idle one is enough for
        // saving.
        if (!target)
            return nullptr;
        auto blueprint = std::make_shared<GroupPropertiesBlueprint>();
        blueprint->blendMode = blendMode;
        return std::make_unique<GroupPropertiesPreset>(blueprint);
    }
};

// Each test gets its own folder and its own undo stack. The stack is not passed to the backend,
// yet the undo calls below reach the backend's removals, so a stack has to exist before a test
// removes anything.
class PresetsBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test writes presets below
        // an invalid path.
        ASSERT_TRUE(dir.isValid());
        undo = std::make_unique<UndoRedoStack>();
        // The settings outlive a single test. The conflict tests count on the overwrite question
        // being asked, so its "don't show again" flag is cleared before each one.
        currentSettings().setDontShowAgain(Settings::PresetsOverwriteWarning, false);
    }
    // The asker is static and the tests install lambdas that capture their locals by reference.
    // Left installed, such a lambda would reach a later test with its references dangling.
    void TearDown() override { PresetsBackend::setOverwriteAsker({}); }
    // The path ends in a slash because the tests append file names and sub-folders to it directly.
    QString folder() const { return dir.path() + QStringLiteral("/PropertiesPresets/"); }
    // The folder is read once, in loadPresets, so a test writes its files first and then calls
    // this. Files added later by hand show up in the next backend made here, not in this one.
    std::unique_ptr<CapturingBackend> loaded()
    {
        auto backend = std::make_unique<CapturingBackend>(PresetType::GroupPropertiesPreset, folder());
        backend->loadPresets();
        return backend;
    }
    // Keeps the order of the entries, so a comparison with an expected list checks the sorting as
    // well as the contents.
    static QStringList names(const PresetsBackend& backend)
    {
        QStringList out;
        for (const auto& entry : backend.entries())
            out << entry.preset->nameWithSubdirs();
        return out;
    }
    // The name must match in case and use the display form with spaces around the slash, as in
    // "Warm / Gone". Without a match the result is a default-constructed identifier.
    static PresetID idOf(const PresetsBackend& backend, const QString& nameWithSubdirs)
    {
        for (const auto& entry : backend.entries())
            if (entry.preset->nameWithSubdirs() == nameWithSubdirs)
                return entry.id;
        return {};
    }

    // Members are destroyed in reverse order, so the folder goes last. The backends are locals of
    // the test bodies and are gone before TearDown runs.
    QTemporaryDir dir;
    std::unique_ptr<UndoRedoStack> undo;
    IdlePresetTarget target;
};

TEST_F(PresetsBackendTest, TheScanListsPresetsSortedAndSkipsForeignFiles)
{
    // The files are written out of order, so the sorted list below cannot come from the order of
    // creation.
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Zinc")));
    ASSERT_TRUE(writePropertiesPreset(folder(), {QStringLiteral("Warm")}, QStringLiteral("Pink")));
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Soft")));
    writeAll(folder() + QStringLiteral(".gitkeep"), "");
    // Well-formed XML whose root names another kind: it parses and is then refused, which gives
    // the first of the two messages checked below.
    writeAll(folder() + QStringLiteral("Foreign"),
             "<?xml version=\"1.0\"?><Orvane2-borderEffectPresetFile_xmlTagNameBuiltInSeparator_/>");
    // The tag is cut off, so this file already fails as XML and gives the second message.
    writeAll(folder() + QStringLiteral("Broken"), "<Orvane2-groupPropertiesPresetFile_x");
    MessageCapture log;
    auto backend = loaded();
    // Sorting goes by the full name with its sub-folders. By the bare name "Pink" would come
    // first; as "Warm / Pink" it stands between "Soft" and "Zinc".
    EXPECT_EQ(names(*backend), (QStringList{QStringLiteral("Soft"), QStringLiteral("Warm / Pink"), QStringLiteral("Zinc")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Preset::initFromFile failed : expected a preset file")));
    EXPECT_TRUE(log.contains(QStringLiteral("could not load xml file from path")));
    EXPECT_EQ(backend->presetsList().size(), 3);
    const QVariantMap first = backend->presetsList().front().toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).value<PresetID>(), backend->entries().front().id);
    // The list hands out a plain pointer to the object the entry holds, not a copy, so it is valid
    // only as long as the entry keeps that preset.
    EXPECT_EQ(first.value(QStringLiteral("preset")).value<Preset*>(), backend->entries().front().preset.get());
}

TEST_F(PresetsBackendTest, NewPresetsAreNumberedPastTheUserPresets)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Preset 1")));
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Preset 2")));
    // The "builtIn" after the separator in the root tag marks a factory preset. The scan lists it,
    // but userPresetCount leaves it out.
    writeAll(folder() + QStringLiteral("Factory"),
             "<?xml version=\"1.0\"?><Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_builtIn/>");
    auto backend = loaded();
    ASSERT_EQ(backend->userPresetCount(), 2);
    // The proposed number is the count of user presets plus one: 2 + 1 gives "Preset 3". Counting
    // the factory preset as well would give 4.
    const PresetID third = backend->saveNewPreset(&target);
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(backend->preset(third)->name(), QStringLiteral("Preset 3"));
    // "Preset 4" is proposed next; it is free. Then a taken "Preset 5".
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("preset 5")));
    // The folder now holds the user presets 1, 2, 3 and "preset 5", so the count of 4 proposes
    // "Preset 5". That collides with "preset 5" once case is ignored, and a number in brackets is
    // added.
    auto again = loaded();
    const PresetID next = again->saveNewPreset(&target);
    EXPECT_EQ(again->preset(next)->name(), QStringLiteral("Preset 5 (1)")) << "case is ignored";
    // A name that already ends in a bracketed number has that number raised; it does not become
    // "Preset 5 (1) (1)".
    EXPECT_EQ(again->uniqueNewPresetName(QStringLiteral("Preset 5 (1)"), nullptr),
              QStringLiteral("Preset 5 (2)"));
    // A preset in a sub-folder does not take a name at the top.
    ASSERT_TRUE(writePropertiesPreset(folder(), {QStringLiteral("Warm")}, QStringLiteral("Top")));
    auto third2 = loaded();
    // "Warm / Top" and "Top" are different paths, so the name comes back unchanged.
    EXPECT_EQ(third2->uniqueNewPresetName(QStringLiteral("Top"), nullptr), QStringLiteral("Top"));
}

TEST_F(PresetsBackendTest, AFailedWriteListsNothing)
{
    auto backend = loaded();
    // A file where the folder should be: nothing can be written below it.
    QDir().rmdir(folder());
    QDir(dir.path()).removeRecursively();
    // This path is folder() without its closing slash, so the library folder's own name is now
    // taken by a plain file. The backend was loaded before the swap and still points there.
    writeAll(dir.path() + QStringLiteral("/PropertiesPresets"), "not a folder");
    // The spy starts after loading, so it counts only signals sent by the failed save.
    QSignalSpy changed(backend.get(), &PresetsBackend::presetsChanged);
    MessageCapture log;
    // The failure has to show in every result: a null identifier, no entry and no signal. An entry
    // listed before its file was written would be left without one.
    EXPECT_TRUE(backend->saveNewPreset(&target).isNull());
    EXPECT_TRUE(backend->entries().empty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("could not be saved")));
}

TEST_F(PresetsBackendTest, RenamesNormaliseSlashesAndRefuseNamesLeavingTheFolder)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Pink")));
    auto backend = loaded();
    const PresetID pink = idOf(*backend, QStringLiteral("Pink"));
    // The slash moves the file into a sub-folder that does not exist yet, so the rename has to
    // create "Warm". The identifier stays the same while name and path change.
    backend->renamePreset(pink, QStringLiteral("Warm/Pink"));
    EXPECT_EQ(backend->preset(pink)->nameWithSubdirs(), QStringLiteral("Warm / Pink"));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("Warm/Pink")));

    MessageCapture log;
    // The names cover a leading parent step, a backslash, an absolute path, parent steps in the
    // display form and a bare parent step. In the fourth, "Warm" followed by two steps up ends one
    // level above the library folder, so checking only the start of a name would miss it.
    for (const QString& bad : {QStringLiteral("../Escaped"), QStringLiteral("a\\b"), QStringLiteral("/abs"),
                               QStringLiteral("Warm / .. / .. / Out"), QStringLiteral("..")}) {
        backend->renamePreset(pink, bad);
        EXPECT_EQ(backend->preset(pink)->nameWithSubdirs(), QStringLiteral("Warm / Pink")) << bad.toStdString();
    }
    // One message for each of the five names: none is refused silently or twice.
    EXPECT_EQ(log.count(QStringLiteral("Preset renaming refused")), 5);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Escaped")));
    // A refusal must also close the rename it began, because a rename counted as in progress makes
    // later ones be ignored.
    EXPECT_FALSE(backend->renameInProgress());
}

TEST_F(PresetsBackendTest, AConflictIgnoresCaseAndKeepBothNumbers)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Soft"), 1));
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Other"), 2));
    auto backend = loaded();
    int asked = 0;
    std::function<void(PresetsBackend::OverwriteAnswer)> answer;
    // The asker only stores the callback, as a dialog that stays open would. renamePreset
    // therefore returns with the question unanswered, and the test picks the moment of the answer.
    PresetsBackend::setOverwriteAsker([&](const QString& text, std::function<void(PresetsBackend::OverwriteAnswer)> a) {
        ++asked;
        // The question names the kind of preset in its display form, in bold.
        EXPECT_TRUE(text.contains(QStringLiteral("<b>Group Properties</b>")));
        answer = std::move(a);
    });
    const PresetID other = idOf(*backend, QStringLiteral("Other"));
    backend->renamePreset(other, QStringLiteral("soft"));
    EXPECT_EQ(asked, 1);
    // A second rename while the question is open is ignored.
    backend->renamePreset(other, QStringLiteral("Else"));
    EXPECT_EQ(backend->preset(other)->name(), QStringLiteral("Other"));
    // Keeping both leaves "Soft" alone and numbers the renamed preset. The new name keeps the case
    // that was typed, hence "soft (1)" and not "Soft (1)".
    answer(PresetsBackend::OverwriteAnswer::KeepBoth);
    EXPECT_EQ(backend->preset(other)->name(), QStringLiteral("soft (1)"));
    // Keeping both must not be remembered as a choice to overwrite by default.
    EXPECT_FALSE(currentSettings().store().value(QStringLiteral("overwritePresetPerDefault")).toBool());

    // Its own name in another case is no conflict.
    const PresetID soft = idOf(*backend, QStringLiteral("Soft"));
    backend->renamePreset(soft, QStringLiteral("SOFT"));
    // The count is still 1: a preset is not compared with itself, so the change of case goes
    // through without a question.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(backend->preset(soft)->name(), QStringLiteral("SOFT"));

    // Closed without an answer: renames work again.
    backend->renamePreset(other, QStringLiteral("Soft"));
    // "Soft" collides with the preset that is now called "SOFT", so the question comes up a second
    // time.
    EXPECT_EQ(asked, 2);
    answer(PresetsBackend::OverwriteAnswer::Closed);
    EXPECT_FALSE(backend->renameInProgress());
}

TEST_F(PresetsBackendTest, RemovalAndItsUndoKeepTheIdentifier)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {QStringLiteral("Warm")}, QStringLiteral("Gone"), 6));
    auto backend = loaded();
    const PresetID gone = idOf(*backend, QStringLiteral("Warm / Gone"));
    backend->removePreset(gone);
    EXPECT_EQ(backend->preset(gone), nullptr);
    // The preset was the only file in "Warm", and the emptied sub-folder goes with it.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("Warm")));
    const PresetID fresh = backend->saveNewPreset(&target);
    EXPECT_NE(fresh, gone) << "a removed preset's identifier stays reserved";
    undo->undoLastDoneAction();  // the save is no undo step: this undoes the removal
    ASSERT_NE(backend->preset(gone), nullptr);
    EXPECT_EQ(backend->preset(gone)->nameWithSubdirs(), QStringLiteral("Warm / Gone"));
    // The undo has to create "Warm" again and write the old contents back; the value 6 shows that
    // it is the same preset and not a new capture, which would hold 4.
    EXPECT_EQ(blendModeOfFile(folder() + QStringLiteral("Warm/Gone")), 6);
    undo->redoLastUndoneAction();
    // The redo finds the preset by its identifier, which works because the undo restored it under
    // the old one.
    EXPECT_EQ(backend->preset(gone), nullptr);
}

TEST_F(PresetsBackendTest, UndoingAnOverwriteNeverReplacesTheRenamedPreset)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Soft"), 1));
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Other"), 2));
    auto backend = loaded();
    // This asker answers within the call, so the whole overwrite is finished when renamePreset
    // returns.
    PresetsBackend::setOverwriteAsker(
        [](const QString&, std::function<void(PresetsBackend::OverwriteAnswer)> a) { a(PresetsBackend::OverwriteAnswer::Overwrite); });
    const PresetID soft = idOf(*backend, QStringLiteral("Soft"));
    const PresetID other = idOf(*backend, QStringLiteral("Other"));
    backend->renamePreset(other, QStringLiteral("Soft"));
    // The overwritten preset leaves the list, while the renamed one keeps its identifier and its
    // contents, here the value 2.
    EXPECT_EQ(backend->preset(soft), nullptr);
    EXPECT_EQ(backend->preset(other)->name(), QStringLiteral("Soft"));
    EXPECT_EQ(blendModeOfFile(folder() + QStringLiteral("Soft")), 2);

    // The undo brings back the overwritten preset but does not reverse the rename. Both now want
    // the name "Soft", and the preset being restored is the one that gives way.
    undo->undoLastDoneAction();
    ASSERT_NE(backend->preset(soft), nullptr);
    EXPECT_EQ(blendModeOfFile(folder() + QStringLiteral("Soft")), 2) << "the renamed preset keeps its file";
    EXPECT_EQ(backend->preset(soft)->name(), QStringLiteral("Soft (1)"));
    // The restored preset has a file of its own under the new name, with its original value 1.
    EXPECT_EQ(blendModeOfFile(backend->preset(soft)->filePath()), 1);
}

TEST_F(PresetsBackendTest, ARemovalWhoseFileCannotBeReadDeletesNothing)
{
    ASSERT_TRUE(writePropertiesPreset(folder(), {}, QStringLiteral("Locked"), 3));
    auto backend = loaded();
    const PresetID locked = idOf(*backend, QStringLiteral("Locked"));
    const QString path = folder() + QStringLiteral("Locked");
    // Something that cannot be read as a file stands in its place.
    ASSERT_TRUE(QFile::remove(path));
    // A folder with something inside now has the preset's name. A removal that went ahead
    // regardless could delete contents that no undo could put back.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    MessageCapture log;
    backend->removePreset(locked);
    // The removal needs the file's contents for its undo. As they cannot be read, it stops before
    // changing anything and the entry stays listed.
    EXPECT_NE(backend->preset(locked), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/inside")));
    EXPECT_TRUE(log.contains(QStringLiteral("Preset removal refused")));
    undo->undoLastDoneAction();
    EXPECT_TRUE(QFileInfo(path).isDir()) << "its undo puts nothing back";
}

} // namespace
