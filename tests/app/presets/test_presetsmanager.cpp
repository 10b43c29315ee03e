// The presets manager: one backend per kind over the user's library, the
// factory presets copied in without touching the user's files, and the QML
// callables that refuse a kind that does not exist.

#include "support_presetfiles.h"

#include "app/Actions/undoredostack.h"
#include "app/Help/ov_helperfunction.h"
#include "app/presets/presetsfolders.h"
#include "app/presets/presetsmanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iterator>

using namespace OV2;
using namespace OV2::test;

namespace {

// Relative to a library root and closed by a slash. The test puts it below the factory folder,
// while the user's side gets its path from libraryFolder.
const QString properties = QStringLiteral("GroupPresets/PropertiesPresets/");

TEST(PresetsManagerTest, TheFactoryCopyKeepsUserFilesAndMarksTheCopies)
{
    // These tests share one user library, and presets left by an earlier test would upset the
    // entry counts.
    clearUserLibrary();
    QTemporaryDir factory;
    // "Edited" exists on both sides, with 1 here and 9 in the user's folder, so its value tells
    // later which file survived. "New" exists only here and has to be copied along with its
    // sub-folder.
    ASSERT_TRUE(writePropertiesPreset(factory.path() + QLatin1Char('/') + properties, {}, QStringLiteral("Edited"), 1));
    ASSERT_TRUE(writePropertiesPreset(factory.path() + QLatin1Char('/') + properties, {QStringLiteral("Warm")},
                                      QStringLiteral("New"), 2));
    const QString user = PresetsManager::libraryFolder(PresetType::GroupPropertiesPreset);
    ASSERT_TRUE(writePropertiesPreset(user, {}, QStringLiteral("Edited"), 9));
    // A user file outside every kind's folder is never listed.
    ASSERT_TRUE(writePropertiesPreset(PresetsManager::libraryRootFolder(), {}, QStringLiteral("Stray")));

    // The copy has to run before a manager reads the library, or the copied presets would be
    // missing from its entries.
    preparePresetsLibrary(factory.path() + QLatin1Char('/'));
    // The loop runs up to the end marker, so kinds without a factory preset must get their folder
    // too.
    for (int type = 0; type < int(PresetType::Last); ++type)
        EXPECT_TRUE(QFileInfo(PresetsManager::libraryFolder(PresetType(type))).isDir()) << type;
    EXPECT_EQ(blendModeOfFile(user + QStringLiteral("Edited")), 9) << "never overwritten";

    PresetsManager manager;
    PresetsBackend* backend = manager.backend(PresetType::GroupPropertiesPreset);
    ASSERT_NE(backend, nullptr);
    // "Edited" counts once although both sides have it, "Warm / New" is the copy, and "Stray" is
    // left out because it lies in the library root.
    ASSERT_EQ(backend->entries().size(), 2u);
    // Entries are sorted by full name, so "Edited" comes before "Warm / New" and the two can be
    // picked by index.
    const Preset* edited = backend->entries()[0].preset.get();
    const Preset* copied = backend->entries()[1].preset.get();
    EXPECT_EQ(edited->name(), QStringLiteral("Edited"));
    EXPECT_FALSE(edited->isBuiltInPreset());
    EXPECT_EQ(copied->nameWithSubdirs(), QStringLiteral("Warm / New"));
    EXPECT_TRUE(copied->isBuiltInPreset());
    // Only "Edited" counts as the user's own, so the copied preset does not push up the numbers
    // given to new presets.
    EXPECT_EQ(backend->userPresetCount(), 1);
}

TEST(PresetsManagerTest, TheCallablesWarnOutsideTheKinds)
{
    PresetsManager manager;
    MessageCapture log;
    using Kind = PresetsManager::PresetType;
    // The kinds run from 0 to 10, so 11 is the first value past them and -1 the one just before.
    EXPECT_FALSE(manager.presetsBackend(Kind(11)).isValid());
    EXPECT_FALSE(manager.presetsBackend(Kind(-1)).isValid());
    manager.removePreset(Kind(42), PresetID(1));
    manager.renamePreset(Kind::Last, PresetID(1), QStringLiteral("x"));
    EXPECT_EQ(manager.backend(PresetType::Last), nullptr);
    // Each of the five calls above warns once: two for presetsBackend and one each for
    // removePreset, renamePreset and backend.
    EXPECT_EQ(log.count(QStringLiteral("no presets of type")), 5);
    EXPECT_TRUE(PresetsManager::typeDisplayName(PresetType::Last).isEmpty());
    EXPECT_TRUE(PresetsManager::libraryFolder(PresetType::Last).isEmpty());
    EXPECT_EQ(PresetsManager::typeDisplayName(PresetType::BorderEffectPreset), QStringLiteral("Border"));
    // The variant given to QML holds the same backend object that C++ callers get, so both sides
    // work on one list.
    EXPECT_EQ(manager.presetsBackend(Kind::BorderEffectPreset).value<PresetsBackend*>(), manager.backend(PresetType::BorderEffectPreset));
}

TEST(PresetsManagerTest, ARemovalThroughTheManagerIsUndoable)
{
    clearUserLibrary();
    // The stack must exist before the removal so that there is something to undo. Declared first,
    // it also outlives the manager whose removal it records.
    UndoRedoStack undo;
    const QString user = PresetsManager::libraryFolder(PresetType::GroupPropertiesPreset);
    ASSERT_TRUE(writePropertiesPreset(user, {}, QStringLiteral("Kept"), 5));
    PresetsManager manager;
    PresetsBackend* backend = manager.backend(PresetType::GroupPropertiesPreset);
    ASSERT_EQ(backend->entries().size(), 1u);
    const PresetID id = backend->entries().front().id;
    manager.removePreset(PresetsManager::PresetType::GroupPropertiesPreset, id);
    EXPECT_TRUE(backend->entries().empty());
    undo.undoLastDoneAction();
    // The preset returns under its old identifier, so an identifier held from before the removal
    // works again.
    ASSERT_NE(backend->preset(id), nullptr);
    EXPECT_EQ(blendModeOfFile(user + QStringLiteral("Kept")), 5);
}

// Each kind's backend is of the kind's own class, answers with the shared
// backend meta-object and reads its files into presets of the kind.
TEST(PresetsManagerTest, EachKindHasItsOwnBackendClass)
{
    using IsBackend = bool (*)(PresetsBackend*);
// Makes a lambda without captures, which converts to a plain function pointer and so fits the
// table. The check needs dynamic_cast because the class name from the meta-object is the same for
// all these backends.
#define OV_KIND(Class) [](PresetsBackend* b) { return dynamic_cast<Class*>(b) != nullptr; }
    // The position in this table is the number of the kind, as the loop below turns the index into
    // a PresetType. The entries must stay in the order of the enum, and a new kind needs its entry
    // at the matching place.
    const IsBackend kinds[] = {
        OV_KIND(GroupEffectsPresetsBackend), OV_KIND(BorderEffectPresetsBackend), OV_KIND(LinesEffectPresetsBackend),
        OV_KIND(ColorEffectPresetsBackend), OV_KIND(SpecialEffectPresetsBackend), OV_KIND(SnakeEffectPresetsBackend),
        OV_KIND(RotationEffectPresetsBackend), OV_KIND(StructureEffectPresetsBackend), OV_KIND(ShaderPresetsBackend),
        OV_KIND(GroupPresetsBackend), OV_KIND(GroupPropertiesPresetsBackend)};
#undef OV_KIND
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int type = 0; type < int(std::size(kinds)); ++type) {
        std::unique_ptr<PresetsBackend> backend = PresetsManager::createBackend(PresetType(type), dir.path());
        ASSERT_NE(backend, nullptr) << type;
        EXPECT_TRUE(kinds[type](backend.get())) << type;
        EXPECT_EQ(backend->presetType(), PresetType(type));
        EXPECT_STREQ(backend->metaObject()->className(), "OV2::PresetsBackend");
    }
    // The end marker is not a kind of its own, so it gets null and not a backend of the base
    // class.
    EXPECT_EQ(PresetsManager::createBackend(PresetType::Last, dir.path()), nullptr);
    // The temporary preset lives only until the end of the statement, so the pointer is compared
    // with null and not kept.
    EXPECT_NE(dynamic_cast<BorderEffectPreset*>(makeEmptyPreset(PresetType::BorderEffectPreset).get()), nullptr);
    EXPECT_NE(dynamic_cast<StructureEffectPreset*>(makeEmptyPreset(PresetType::StructureEffectPreset).get()), nullptr);
}

} // namespace
