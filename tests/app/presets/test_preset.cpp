// Preset files: the built-in mark, the kind check, names with sub-folders
// (the file moves, emptied folders go), removal and the factory mark.

#include "support_presetfiles.h"

#include "app/Groups/groupeffectsbackend.h"
#include "app/presets/preset.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

// Gives each test its own temporary folder, which is deleted together with the fixture.
class PresetFileTest : public ::testing::Test
{
protected:
    // Ends in a slash because the tests append names directly. The folder is not created here; the
    // first save has to make it.
    QString base() const { return dir.path() + QStringLiteral("/kind/"); }
    QTemporaryDir dir;
};

// A built-in properties file written by hand, with the mark after the separator in both the
// opening and the closing tag. It gives the reader something the program's own save does not
// produce.
const char* const propertiesBuiltIn =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE SMData>\n"
    "<Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_builtIn>\n  <blendMode>3</blendMode>\n"
    "</Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_builtIn>\n";

// Loads one marked file as its own kind and as another, then goes through the ways in which a load
// can fail.
TEST_F(PresetFileTest, ABuiltInFileLoadsAsItsOwnKindOnly)
{
    EffectPreset written(PresetType::BorderEffectPreset, makeDefaultGroupEffectsBlueprint());
    ASSERT_TRUE(written.saveToFile(base(), {}, QStringLiteral("Factory")));
    ASSERT_TRUE(Preset::markFileAsBuiltIn(base() + QStringLiteral("Factory")));
    EffectPreset border(PresetType::BorderEffectPreset);
    EXPECT_TRUE(border.initFromFile(base(), {}, QStringLiteral("Factory")));
    EXPECT_TRUE(border.isBuiltInPreset());
    ASSERT_NE(border.blueprint(), nullptr);

    MessageCapture log;
    // Both kinds use the same class and the same sort of contents, so the kind recorded in the
    // file is all that can tell them apart.
    EffectPreset colour(PresetType::ColorEffectPreset);
    EXPECT_FALSE(colour.initFromFile(base(), {}, QStringLiteral("Factory")));
    EXPECT_TRUE(log.contains(QStringLiteral("Preset::initFromFile failed : expected a preset file")));
    // The location is kept even after a failed load.
    EXPECT_EQ(colour.filePath(), base() + QStringLiteral("Factory"));
    // A file that is gone says so, a folder in its place says it cannot load.
    EXPECT_FALSE(border.initFromFile(base(), {}, QStringLiteral("Gone")));
    EXPECT_TRUE(log.contains(QStringLiteral("Preset::initFromFile failed : no such file ") + base() +
                             QStringLiteral("Gone")));
    // A folder exists under that name, so the check for a missing file passes and the failure
    // comes from the reading.
    ASSERT_TRUE(QDir().mkpath(base() + QStringLiteral("Folder")));
    EXPECT_FALSE(border.initFromFile(base(), {}, QStringLiteral("Folder")));
    EXPECT_TRUE(log.contains(QStringLiteral("could not load xml file from path ") + base() + QStringLiteral("Folder")));

    writeAll(base() + QStringLiteral("Old"), propertiesBuiltIn);
    GroupPropertiesPreset properties;
    EXPECT_TRUE(properties.initFromFile(base(), {}, QStringLiteral("Old")));
    // The 3 comes from the hand-written text, so the built-in form is read for its values and not
    // just recognized.
    EXPECT_EQ(properties.blueprint()->blendMode, 3);

    ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Mine"), 5));
    GroupPropertiesPreset saved;
    ASSERT_TRUE(saved.initFromFile(base(), {}, QStringLiteral("Mine")));
    EXPECT_FALSE(saved.isBuiltInPreset()) << "the program writes only the user form";
}

// Takes a good file and spoils its numbers, so that the values are the one thing wrong with it.
TEST_F(PresetFileTest, AFileOfNumbersPastEveryRangeIsRefusedWithOneLine)
{
    EffectPreset written(PresetType::BorderEffectPreset, makeDefaultGroupEffectsBlueprint());
    ASSERT_TRUE(written.saveToFile(base(), {}, QStringLiteral("Huge")));
    const QString path = base() + QStringLiteral("Huge");
    QString text = QString::fromUtf8(readAll(path));
    // Replaces each element text made up of digits, dots, semicolons and minus signs. A list such
    // as "1;0.5" becomes the single number 1e30 too, while texts with letters stay as they are.
    text.replace(QRegularExpression(QStringLiteral(">[0-9.;-]+<")), QStringLiteral(">1e30<"));
    writeAll(path, text.toUtf8());

    // Capturing starts after the file is prepared, so the count below covers the load alone.
    MessageCapture log;
    EffectPreset border(PresetType::BorderEffectPreset);
    EXPECT_FALSE(border.initFromFile(base(), {}, QStringLiteral("Huge")));
    EXPECT_EQ(border.blueprint(), nullptr);
    // One line that names the file and its first fault; no check of the
    // program fails (each would leave a crash dump).
    ASSERT_EQ(log.messages().size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    // Only the beginning is compared, because the rest of the line depends on which value is met
    // first.
    EXPECT_TRUE(log.messages()[0].startsWith(QStringLiteral("Preset::initFromFile failed : wrong preset file ") + path))
        << log.messages()[0].toStdString();
}

// Moves one preset into a folder and back for three spellings of the same path. "Warm//Pink" has
// an empty part in the middle, which is dropped, so all three end as "Warm/Pink".
TEST_F(PresetFileTest, SlashesInANameMoveTheFileIntoSubfoldersAndBack)
{
    for (const QString& value : {QStringLiteral("Warm//Pink"), QStringLiteral("Warm/Pink"), QStringLiteral("Warm / Pink")}) {
        SCOPED_TRACE(value.toStdString());
        // Written again in every round, since the round before ended by removing the file.
        ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Pink")));
        GroupPropertiesPreset preset;
        ASSERT_TRUE(preset.initFromFile(base(), {}, QStringLiteral("Pink")));
        EXPECT_TRUE(preset.rename(value));
        EXPECT_EQ(preset.subdirs(), QStringList{QStringLiteral("Warm")});
        EXPECT_EQ(preset.name(), QStringLiteral("Pink"));
        EXPECT_EQ(preset.nameWithSubdirs(), QStringLiteral("Warm / Pink"));
        EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("Warm/Pink")));

        // A name counts from the base folder, not from the folder the file is in, so a plain
        // "Pink" takes the file out of "Warm".
        EXPECT_TRUE(preset.rename(QStringLiteral("Pink")));
        EXPECT_TRUE(preset.subdirs().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("Pink")));
        EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("Warm"))) << "the emptied folder goes";
        ASSERT_TRUE(preset.removeFile());
    }
}

// Separates names that ask for nothing from a name that is refused because another file has it.
TEST_F(PresetFileTest, NamesThatSayNothingChangeNothing)
{
    ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Pink")));
    GroupPropertiesPreset preset;
    ASSERT_TRUE(preset.initFromFile(base(), {}, QStringLiteral("Pink")));
    // An empty name, the present name and one made of slashes and blanks: none leaves a new name
    // to move to, so the result is false and the file stays.
    for (const QString& value : {QString(), QStringLiteral("Pink"), QStringLiteral(" / /  /")})
        EXPECT_FALSE(preset.rename(value)) << value.toStdString();
    EXPECT_EQ(preset.filePath(), base() + QStringLiteral("Pink"));
    // A blank part is dropped; a leading blank of the first part stays.
    EXPECT_TRUE(preset.rename(QStringLiteral(" Warm /  / Pink")));
    // " Warm /  / Pink" splits into " Warm", an empty part and "Pink". The blanks beside the
    // slashes go with them, but the one at the very start has no slash next to it.
    EXPECT_EQ(preset.subdirs(), QStringList{QStringLiteral(" Warm")});

    ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Taken")));
    MessageCapture log;
    // The name has no slash, so it points at the file just written in the base folder. The rename
    // must not overwrite it, and the preset must keep its own file.
    EXPECT_FALSE(preset.rename(QStringLiteral("Taken")));
    EXPECT_TRUE(log.contains(QStringLiteral("Preset renaming failed")));
    EXPECT_EQ(blendModeOfFile(base() + QStringLiteral("Taken")), 0);
    EXPECT_TRUE(QFileInfo::exists(preset.filePath()));
}

// Two presets share the folder "A", with one of them a level deeper, to show where the clearing of
// folders stops.
TEST_F(PresetFileTest, RemovingDeletesTheFoldersItEmptiesOnly)
{
    ASSERT_TRUE(writePropertiesPreset(base(), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("One")));
    ASSERT_TRUE(writePropertiesPreset(base(), {QStringLiteral("A")}, QStringLiteral("Two")));
    GroupPropertiesPreset one;
    ASSERT_TRUE(one.initFromFile(base(), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("One")));
    EXPECT_EQ(one.nameWithSubdirs(), QStringLiteral("A / B / One"));
    EXPECT_TRUE(one.removeFile());
    // "B" held nothing but the removed file and goes; "A" still holds "Two" and stays.
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("A/B")));
    EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("A/Two")));
    EXPECT_TRUE(one.name().isEmpty()) << "no file, no name";

    // An empty folder bearing the name gives way to the file.
    QDir().mkpath(base() + QStringLiteral("Folder"));
    // Reading blend 2 back shows that a file now stands where the folder was.
    ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Folder"), 2));
    EXPECT_EQ(blendModeOfFile(base() + QStringLiteral("Folder")), 2);
}

// Marking a file that already has the mark has to succeed and leave it byte for byte the same.
TEST_F(PresetFileTest, TheFactoryMarkIsAddedOnce)
{
    ASSERT_TRUE(writePropertiesPreset(base(), {}, QStringLiteral("Copied")));
    const QString path = base() + QStringLiteral("Copied");
    EXPECT_TRUE(Preset::markFileAsBuiltIn(path));
    const QByteArray once = readAll(path);
    EXPECT_TRUE(Preset::markFileAsBuiltIn(path));
    EXPECT_EQ(readAll(path), once);
    // One mark in each of the two tags. If the closing tag were left unmarked, the tags would no
    // longer match and the file would not parse.
    EXPECT_EQ(once.count("_xmlTagNameBuiltInSeparator_builtIn"), 2) << "opening and closing tag";
    GroupPropertiesPreset preset;
    ASSERT_TRUE(preset.initFromFile(path));
    EXPECT_TRUE(preset.isBuiltInPreset());
    // Without a file there is nothing to mark, which is reported as false.
    EXPECT_FALSE(Preset::markFileAsBuiltIn(base() + QStringLiteral("missing")));
}

} // namespace

// The separator takes the blanks beside each slash and leaves those at the
// ends; a leading or trailing slash leaves an empty part.
TEST(PresetPathSeparator, SplitsOnSlashesWithTheirBlanks)
{
    const QRegularExpression& separator = Preset::pathSeparatorRegularExpression();
    EXPECT_EQ(separator.pattern(), QStringLiteral("\\s*\\/\\s*"));
    // The blanks around the inner slashes vanish with the separator, while the two at each end
    // belong to the first and last part.
    EXPECT_EQ(QStringLiteral("  a / b /c  ").split(separator, Qt::KeepEmptyParts),
              (QStringList{QStringLiteral("  a"), QStringLiteral("b"), QStringLiteral("c  ")}));
    // The expression itself does not drop empty parts, so code that splits a name with it has to
    // deal with them.
    EXPECT_EQ(QStringLiteral("/a/").split(separator, Qt::KeepEmptyParts),
              (QStringList{QString(), QStringLiteral("a"), QString()}));
}
