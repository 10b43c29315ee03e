// The grid, sequence and master-shader blocks: the default grid of older
// files and the cells it hands out, the draft and colour rules, and where
// "masterShadersClipped" is looked for.
#include "app/SaveLoad/sequenceelements.h"

#include "app/sequences/sequencesettingsblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <stdexcept>

using namespace OV2;

namespace {

// The scene number fills both %1 places and names the sequence, so sequence(3) is S3 with scene 3.
// The extra markup replaces %2 last, between the name and the mapping, and its text is not
// searched for markers again.
QString sequence(int scene, const QString& extra = {})
{
    return QStringLiteral("<sequence><name>S%1</name>%2<mappingID>1</mappingID><sceneID>%1</sceneID>"
                          "<sequenceSettings><transitionDuration>0</transitionDuration><postshaders/></sequenceSettings>"
                          "</sequence>")
        .arg(scene)
        .arg(extra);
}

// The blocks go straight under the root element in the order given, which matters to the tests on
// order. An exception from readSequences passes through to the caller, and the failure test relies
// on that.
SequencesLoadRecord read(const QString& blocks)
{
    QXmlGet reader;
    EXPECT_TRUE(reader.fromString(QStringLiteral("<Orvane2-project-file>") + blocks + QStringLiteral("</Orvane2-project-file>")));
    return readSequences(reader);
}

} // namespace

TEST(SequenceElements, WithoutGridsOneDefaultGridIsFilledRowByRow)
{
    QString sequences;
    // Twelve sequences are two more than a row of ten holds, so the filling has to wrap. The third
    // brings its own cell, (4, 6) in grid 1.
    for (int k = 1; k <= 12; ++k)
        sequences += sequence(k, k == 3 ? QStringLiteral("<sequencePosition><gridID>1</gridID><coordinates x=\"4\" y=\"6\"/></sequencePosition>")
                                        : QString());
    const SequencesLoadRecord r = read(QStringLiteral("<sequences>") + sequences + QStringLiteral("</sequences>"));
    ASSERT_EQ(r.grids.size(), 1u);
    EXPECT_EQ(r.grids[0].id.value(), 1u);
    EXPECT_EQ(r.grids[0].name, QStringLiteral("Sequences"));
    EXPECT_EQ(r.grids[0].size, QSize(10, 10));
    ASSERT_EQ(r.sequences.size(), 12u);
    // Only the sequences without a position are counted.
    const QPoint expected[] = {{0, 0}, {1, 0}, {4, 6}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {0, 1}};
    // Sequence 3 (index 2) keeps (4, 6) and uses up no cell, so sequence 4 gets (2, 0) and not (3,
    // 0). Sequence 12 is the eleventh without a position: ten cells precede it, which fill row 0,
    // so it lands on (0, 1).
    for (int k = 0; k < 12; ++k) {
        ASSERT_TRUE(r.sequences[std::size_t(k)]->position) << k;
        EXPECT_EQ(r.sequences[std::size_t(k)]->position->coordinates, expected[k]) << k;
        EXPECT_EQ(r.sequences[std::size_t(k)]->position->gridId.value(), 1u);
    }
    EXPECT_TRUE(r.masterPostShaders.empty());

    // An empty "grids" gives no grid at all.
    EXPECT_TRUE(read(QStringLiteral("<grids/><sequences/>")).grids.empty());
}

TEST(SequenceElements, DraftsColoursAndTheirDefaults)
{
    // Index i holds scene i + 1. Each sequence varies one thing against the first, which has
    // neither draft nor colour elements.
    const SequencesLoadRecord r = read(QStringLiteral("<sequences>") + sequence(1)
                                       + sequence(2, QStringLiteral("<activated>false</activated>"))
                                       + sequence(3, QStringLiteral("<activated>no</activated><markedAsDraft>no</markedAsDraft>"))
                                       + sequence(4, QStringLiteral("<color>#102030</color><comment>c</comment>"))
                                       + sequence(5, QStringLiteral("<color>not a colour</color>"))
                                       + QStringLiteral("</sequences>"));
    ASSERT_EQ(r.sequences.size(), 5u);
    EXPECT_FALSE(r.sequences[0]->draft);
    EXPECT_TRUE(r.sequences[1]->draft);
    // This sequence has both elements, and they disagree: "activated" at no would make it a draft,
    // as it does for the one before.
    EXPECT_FALSE(r.sequences[2]->draft) << "markedAsDraft decides";
    EXPECT_EQ(r.sequences[0]->color, QColor(QStringLiteral("#707070")));
    EXPECT_EQ(r.sequences[3]->color, QColor(QStringLiteral("#102030")));
    EXPECT_EQ(r.sequences[3]->comment, QStringLiteral("c"));
    // A missing colour gives the grey checked above, but a colour that is present and unreadable
    // stays an invalid QColor and is not replaced by that grey.
    EXPECT_FALSE(r.sequences[4]->color.isValid());
    EXPECT_EQ(r.sequences[3]->sceneId.value(), 4u);
    EXPECT_EQ(r.sequences[3]->mappingId.value(), 1u);
    ASSERT_TRUE(r.sequences[3]->settings);
}

TEST(SequenceElements, MasterShadersAndTheirClippingAfterThem)
{
    QSettings settings;
    // QSettings outlives the test, so the value found here is put back at the end. It is set to
    // false meanwhile, so that a true read below can come from the document alone.
    const QVariant before = settings.value(QStringLiteral("defaultSequenceShadersClippping"));
    settings.setValue(QStringLiteral("defaultSequenceShadersClippping"), false);
    // The second shader leaves out "enabled" and "id", and it must still be read and counted.
    const QString shaders = QStringLiteral("<masterShaders><postshader><enabled>no</enabled><id>3</id><path>/a.fs</path><uniforms/></postshader>"
                                           "<postshader><path>/b.fs</path><uniforms/></postshader></masterShaders>");
    const SequencesLoadRecord after = read(QStringLiteral("<sequences/>") + shaders + QStringLiteral("<masterShadersClipped>yes</masterShadersClipped>"));
    ASSERT_EQ(after.masterPostShaders.size(), 2u);
    EXPECT_FALSE(after.masterPostShaders[0]->enabled);
    EXPECT_EQ(after.masterPostShaders[0]->shader->id, 3);
    EXPECT_EQ(after.masterPostShaders[1]->shader->path, QStringLiteral("/b.fs"));
    EXPECT_TRUE(after.masterShadersClipped);
    // Without master shaders it follows "sequences"; before it, it is not found.
    EXPECT_TRUE(read(QStringLiteral("<sequences/><masterShadersClipped>yes</masterShadersClipped>")).masterShadersClipped);
    EXPECT_FALSE(read(QStringLiteral("<masterShadersClipped>yes</masterShadersClipped><sequences/>")).masterShadersClipped);
    // An invalid QVariant means that the key did not exist. It is then removed again, not written
    // back as an empty value.
    if (before.isValid())
        settings.setValue(QStringLiteral("defaultSequenceShadersClippping"), before);
    else
        settings.remove(QStringLiteral("defaultSequenceShadersClippping"));
}

TEST(SequenceElements, ASequenceWithNowhereToGoOrAMissingElementFailsTheBlock)
{
    // In order: no grid to place the sequence in, a grid without width, a size lacking its width,
    // a grid lacking its size even with no sequence to place, a sequence without a mapping, one
    // without settings, and no "sequences" at all.
    const QString cases[] = {
        QStringLiteral("<grids/><sequences>") + sequence(1) + QStringLiteral("</sequences>"),
        QStringLiteral("<grids><grid><id>1</id><name>G</name><size width=\"0\" height=\"3\"/></grid></grids><sequences>") + sequence(1)
            + QStringLiteral("</sequences>"),
        QStringLiteral("<grids><grid><id>1</id><name>G</name><size height=\"3\"/></grid></grids><sequences>") + sequence(1)
            + QStringLiteral("</sequences>"),
        QStringLiteral("<grids><grid><id>1</id><name>G</name></grid></grids><sequences/>"),
        QStringLiteral("<sequences><sequence><name>A</name><sceneID>1</sceneID></sequence></sequences>"),
        QStringLiteral("<sequences><sequence><name>A</name><mappingID>1</mappingID><sceneID>1</sceneID></sequence></sequences>"),
        QStringLiteral("<grids/>"),
    };
    for (const QString& blocks : cases)
        EXPECT_THROW(read(blocks), std::runtime_error) << blocks.toStdString();
}
