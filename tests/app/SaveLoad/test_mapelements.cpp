// The "mappings" block: the elements each shape kind reads, the optional
// fields present exactly when their element is, and the lists a damaged
// file may hold.
#include "app/SaveLoad/mapelements.h"

#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace OV2;

namespace {

// The content of one complete animable parameter with the value 0.5. The tests put it into both
// centre axes.
const char* const kCenter =
    "<frequency>1</frequency><tempoMultiplier>1</tempoMultiplier><phase>0</phase><animType>0</animType>"
    "<speedOrTempo>0</speedOrTempo><value>0.5</value><min>0</min><max>1</max><interSetPhaseFactor>0</interSetPhaseFactor>";

// mapTail follows the shapes inside the mapping; an empty string leaves the map without its id.
QByteArray project(const QString& shapes, const QString& mapTail = QStringLiteral("<id>7</id>"))
{
    return ("<Orvane2-project-file><mappings><mapping><name>Stage</name>" + shapes + mapTail
            + "</mapping></mappings></Orvane2-project-file>")
        .toUtf8();
}

QString shape(int type, const QString& points, const QString& extra = {})
{
    // The extra elements are inserted last, so a "%1" inside them survives and the caller can fill
    // it with an arg() of its own, as the warping test does. The flags are spelled "no" and "TRUE"
    // here and "yes" elsewhere, and the tests expect the reader to understand each spelling.
    return QStringLiteral("<mappingGeoObject><name>S</name><type>%1</type><pointsCoordinates>%2</pointsCoordinates>"
                          "%3<mask>no</mask><locked>TRUE</locked><id>5</id></mappingGeoObject>")
        .arg(type)
        .arg(points, extra);
}

std::vector<MappingBlueprint> read(const QByteArray& document, bool readIds = true)
{
    QXmlGet reader;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(reader.fromBytes(document));
    return readMappings(reader, readIds);
}

} // namespace

TEST(MapElements, EachKindReadsItsElements)
{
    const auto maps = read(project(
        shape(0, QStringLiteral("0;0;1;0;1;1"), QStringLiteral("<clipped>yes</clipped><usesFastRendering>no</usesFastRendering>"))
        + shape(2, QStringLiteral("0;0;1;1;2;2"), QStringLiteral("<requestedMpids></requestedMpids><tangentSymmetries>0;1;2</tangentSymmetries>"))
        + shape(3, QStringLiteral("0;0;1;0;1;1;0;1"))
        + shape(2, QStringLiteral("0;0;1;1;2;2"), QStringLiteral("<usesFastRendering>no</usesFastRendering><customCenter>0.5;0.25</customCenter>"
                                                                   "<customCenterXAnimableParameter>%1</customCenterXAnimableParameter>"
                                                                   "<customCenterYAnimableParameter>%1</customCenterYAnimableParameter>")
                                                        .arg(QLatin1String(kCenter)))));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].name, QStringLiteral("Stage"));
    EXPECT_EQ(maps[0].id.value(), 7u);
    // A reference into maps, as are the shapes taken from it below, so maps has to stay alive and
    // unchanged.
    const auto& shapes = maps[0].mappingGeoObjects;
    ASSERT_EQ(shapes.size(), 4u);

    // "0;0;1;0;1;1" is three points; the other kinds' flags stay unset.
    const MappingGeoObjectBlueprint& polygon = *shapes[0];
    ASSERT_EQ(polygon.pointsCoordinates.size(), 3u);
    EXPECT_EQ(polygon.pointsCoordinates[1], Coordinates(1.0f, 0.0f));
    EXPECT_EQ(polygon.pointsCoordinates[2], Coordinates(1.0f, 1.0f));
    // These are optionals, so EXPECT_FALSE asks whether a value is present, not whether it is
    // true. The document does give this polygon both elements; a present false would fail here.
    EXPECT_FALSE(polygon.clipped);
    EXPECT_FALSE(polygon.usesFastRendering);
    EXPECT_FALSE(polygon.mask);
    EXPECT_TRUE(polygon.locked);
    EXPECT_EQ(polygon.id.value(), 5u);
    EXPECT_FALSE(polygon.requestedMpids);
    EXPECT_FALSE(polygon.warping);

    // A curve without "usesFastRendering" reads it as a present true; an
    // empty list is present and empty.
    const MappingGeoObjectBlueprint& curve = *shapes[1];
    // Compared with a filled optional, so an unset member fails too.
    EXPECT_EQ(curve.usesFastRendering, std::optional<bool>(true));
    ASSERT_TRUE(curve.requestedMpids);
    EXPECT_TRUE(curve.requestedMpids->empty());
    EXPECT_EQ(curve.tangentSymmetries, (std::optional<std::vector<qint32>>{{0, 1, 2}}));
    EXPECT_FALSE(curve.customCenter);

    // A player without "clipped" reads it as a present false.
    EXPECT_EQ(shapes[2]->clipped, std::optional<bool>(false));
    EXPECT_FALSE(shapes[2]->usesFastRendering);

    const MappingGeoObjectBlueprint& centred = *shapes[3];
    EXPECT_EQ(centred.usesFastRendering, std::optional<bool>(false));
    EXPECT_EQ(centred.customCenter, std::optional<Coordinates>(Coordinates(0.5f, 0.25f)));
    ASSERT_TRUE(centred.customCenterXAnimableParameter);
    ASSERT_TRUE(centred.customCenterYAnimableParameter);
    // any_cast throws unless the stored type is exactly float, so this checks the type along with
    // the value.
    EXPECT_EQ(std::any_cast<float>(centred.customCenterXAnimableParameter->value), 0.5f);
}

TEST(MapElements, WarpingTakesItsDefaultsAndNeedsTheWholeArea)
{
    // The "%1" inside the warping element passes through shape() untouched and is filled for each
    // case below.
    const QString player = shape(3, QStringLiteral("0;0;1;0;1;1;0;1"),
                                 QStringLiteral("<warping><show>yes</show><coordinates>0;0;1;0;0;1;1;1</coordinates>%1</warping>"));
    struct Case
    {
        const char* extra;
        quint32 handlesX;
        QRectF area;
    };
    // The third case has a count that is no number and an area without its height. The count falls
    // back to 5, and the area falls back as a whole to the unit square instead of keeping the
    // three attributes it has.
    const Case cases[] = {
        {"", 5, QRectF(0, 0, 1, 1)},
        {"<nbHandlesX>2</nbHandlesX><displayedTextureArea left=\"0.1\" top=\"0.2\" width=\"0.5\" height=\"0.6\"/>", 2,
         QRectF(0.1, 0.2, 0.5, 0.6)},
        {"<nbHandlesX>x</nbHandlesX><displayedTextureArea left=\"0.1\" top=\"0.2\" width=\"0.5\"/>", 5, QRectF(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        const auto maps = read(project(player.arg(QLatin1String(c.extra))));
        const auto& w = maps.at(0).mappingGeoObjects.at(0)->warping;
        ASSERT_TRUE(w) << c.extra;
        EXPECT_TRUE(w->show);
        EXPECT_EQ(w->coordinates.size(), 4u);
        EXPECT_EQ(w->nbHandlesX, c.handlesX) << c.extra;
        EXPECT_EQ(w->nbHandlesY, 5u);
        EXPECT_EQ(w->displayedTextureArea, c.area) << c.extra;
        // Four points pass here with 5 by 5 and with 2 by 5 handles, so the check does not tie the
        // length of the list to the counts.
        EXPECT_TRUE(w->loadingError().isEmpty()) << c.extra;
    }
    // A huge count reads, and the record's check refuses it before any
    // player is built.
    const auto huge = read(project(player.arg(QStringLiteral("<nbHandlesX>2000000000</nbHandlesX>"))));
    EXPECT_FALSE(huge.at(0).mappingGeoObjects.at(0)->warping->loadingError().isEmpty());
    // A negative count does not make the reading throw either; the refusal comes from the record's
    // check.
    const auto negative = read(project(player.arg(QStringLiteral("<nbHandlesY>-3</nbHandlesY>"))));
    EXPECT_FALSE(negative.at(0).mappingGeoObjects.at(0)->warping->loadingError().isEmpty());
}

TEST(MapElements, DamagedOrIncompleteRecordsFailTheBlock)
{
    // Both axis parameters without the centre point itself, so that the point can be added in a
    // damaged form.
    const QString center = QStringLiteral("<customCenterXAnimableParameter>%1</customCenterXAnimableParameter>"
                                          "<customCenterYAnimableParameter>%1</customCenterYAnimableParameter>")
                               .arg(QLatin1String(kCenter));
    // The cases without a remark are a warping list of three numbers, a centre with a single
    // number, a centre without its two axis parameters, a shape that stops after its type, and a
    // document without the mappings element.
    const QByteArray cases[] = {
        project(shape(0, QStringLiteral("0;0;1;0;1"))),                       // odd point list
        project(shape(3, QStringLiteral("0;0;1;0;1;1;0;1"), QStringLiteral("<warping><show>no</show><coordinates>1;2;3</coordinates></warping>"))),
        project(shape(2, QStringLiteral("0;0;1;1;2;2"), QStringLiteral("<customCenter>0.5</customCenter>") + center)),
        project(shape(2, QStringLiteral("0;0;1;1;2;2"), QStringLiteral("<customCenter>0.5;0.5</customCenter>"))),
        project(shape(0, QStringLiteral("0;0;1;0;1;1")), QString()),            // no map id
        project(QStringLiteral("<mappingGeoObject><name>S</name><type>0</type></mappingGeoObject>")),
        QByteArray("<Orvane2-project-file/>"),
    };
    for (const QByteArray& document : cases)
        EXPECT_THROW(read(document), std::runtime_error) << document.constData();
    // The map import reads no identifier.
    const auto imported = read(project(shape(0, QStringLiteral("0;0;1;0;1;1")), QString()), false);
    ASSERT_EQ(imported.size(), 1u);
    // The same document is in the list above and is refused when identifiers are read. With
    // readIds false the missing id is no error and stays 0.
    EXPECT_EQ(imported[0].id.value(), 0u);
    // No map at all is an empty list.
    EXPECT_TRUE(read("<Orvane2-project-file><mappings/></Orvane2-project-file>").empty());
}
