// The saved forms of the output set-up: the "outputDisplayBackend" and
// "outputSetupBackend" elements, their equality and what a bad file gives.

#include "app/outputs/outputsetupblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <QXmlStreamWriter>

#include <stdexcept>

using namespace OV2;

namespace {

// The parts of a display element that the tests vary. Left as they are they make an element that
// reads without an error, so a test changes one field and knows what caused the result.
struct DisplayTexts
{
    QString geometry = "100;200;1920;1080";
    QString softEdge = "true";
    QString blending = "<top>false</top><bottom>true</bottom><left>false</left><right>true</right>";
    // Four x;y pairs in the order of the corner handles: top left, top right, bottom right, bottom
    // left, with y pointing up.
    QString corners = "-1;1;1;1;1;-1;-1;-1";
    QString warping = "0;0;0.5;0.5";
    // Lists by side run clockwise from the top: top, right, bottom, left. Here the right side
    // alone overlaps, by 100 pixels.
    QString overlaps = "0;100;0;0";
    QString curves = "0.1;0.2;0.3;0.4";
};

// Builds the element with its children in the order the reader asks for them. The reader only
// moves forward, so a child put elsewhere in this text would break the tests that use it.
QString displayElement(const DisplayTexts& t = {})
{
    return "<outputDisplayBackend><projectionID>7</projectionID><geometry>" + t.geometry
           + "</geometry><name>Left wall</name><destinationType>0</destinationType>"
             "<destinationUniqueName>ACME\\X1\\42</destinationUniqueName><warpingColumnsNumber>4</warpingColumnsNumber>"
             "<warpingRowsNumber>3</warpingRowsNumber><softEdgeToggled>"
           + t.softEdge + "</softEdgeToggled><overlappingAlongDirs>" + t.overlaps
           + "</overlappingAlongDirs><blendingEnabledAlongDirs>" + t.blending
           + "</blendingEnabledAlongDirs><blendingCurvesAlongDirs>" + t.curves
           + "</blendingCurvesAlongDirs><orientationAngle>90</orientationAngle><testGridColor>#7030a2</testGridColor>"
             "<gammaCorrection>1.5</gammaCorrection><cornerHandles>"
           + t.corners + "</cornerHandles><warpingHandles>" + t.warping + "</warpingHandles></outputDisplayBackend>";
}

// The display element is the root itself here, so the cursor starts on it. A failed parse is an
// EXPECT because an ASSERT cannot be used in a function that returns a value; what readXml throws
// goes on to the test.
OutputDisplayBlueprint readDisplay(const QString& xml)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(xml.toUtf8(), root));
    QXmlGet cursor(root);
    return OutputDisplayBlueprint::readXml(cursor);
}

// Unlike readDisplay, this wraps the text in a parent, because the set-up's reader looks for its
// element among the children of the cursor's element and has to cope with not finding it.
OutputSetupBlueprint readSetup(const QString& settingsInner)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(("<settings>" + settingsInner + "</settings>").toUtf8(), root));
    QXmlGet cursor(root);
    return OutputSetupBlueprint::readXml(cursor);
}

// The canvas sizes are texts, not numbers, so that a test can put in words or nothing at all.
// Displays follow the plain settings.
QString setupElement(const QString& width, const QString& height, const QString& displays = {})
{
    return "<outputSetupBackend><showTestCard>YES</showTestCard><canvasWidth>" + width + "</canvasWidth><canvasHeight>"
           + height
           + "</canvasHeight><canvasKeepRatio>false</canvasKeepRatio><screenRows>1</screenRows>"
             "<screenColumns>2</screenColumns>"
           + displays + "</outputSetupBackend>";
}

// Gives the set-up inside a settings element, with no XML declaration and no added white space, so
// the text begins with exactly that start tag. The round trip test cuts the tag off by its length.
QString written(const OutputSetupBlueprint& b)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement("settings");
    b.writeXml(writer);
    writer.writeEndElement();
    return text;
}

} // namespace

TEST(OutputDisplayBlueprintXml, ReadsEveryChild)
{
    const OutputDisplayBlueprint b = readDisplay(displayElement());
    EXPECT_EQ(b.projectionID, 7u);
    EXPECT_EQ(b.geometry, QRect(100, 200, 1920, 1080));
    EXPECT_EQ(b.name, "Left wall");
    EXPECT_EQ(b.destinationUniqueName, "ACME\\X1\\42");
    EXPECT_EQ(b.warpingColumnsNumber, 4);
    EXPECT_EQ(b.warpingRowsNumber, 3);
    EXPECT_TRUE(b.softEdgeToggled);
    // The second entry of "0;100;0;0" is the right side; in the same way the third and fourth
    // curves, 0.3 and 0.4, are bottom and left.
    EXPECT_EQ(b.overlappingAlongDirs.at(EdgeSide::Right), 100);
    EXPECT_FLOAT_EQ(b.blendingCurvesAlongDirs.at(EdgeSide::Bottom), 0.3f);
    EXPECT_FLOAT_EQ(b.blendingCurvesAlongDirs.at(EdgeSide::Left), 0.4f);
    EXPECT_FALSE(b.blendingEnabledAlongDirs.at(EdgeSide::Top));
    EXPECT_TRUE(b.blendingEnabledAlongDirs.at(EdgeSide::Right));
    EXPECT_EQ(b.orientationAngle, 90);
    EXPECT_EQ(b.testGridColor, QColor("#7030a2"));
    EXPECT_FLOAT_EQ(b.gammaCorrection, 1.5f);
    EXPECT_EQ(b.cornerHandles[2], glm::vec2(1.0f, -1.0f));
    // Four numbers make two points. The number of points is not held against the 4 by 3 grid of
    // the same element.
    ASSERT_EQ(b.warpingHandles.size(), 2u);
    EXPECT_EQ(b.warpingHandles[1], glm::vec2(0.5f, 0.5f));
}

TEST(OutputDisplayBlueprintXml, BooleansAndBlendingChildren)
{
    struct Case
    {
        QString softEdge;
        QString blending;
        bool soft, top, bottom, left, right;
    };
    // The words "YES", "True", "yes" and "1" are true; "on" and "maybe" are not, and count as
    // false without an error. A side with no child is enabled. In the second row bottom stands
    // before top: finding top moves the reader past bottom, which then counts as absent and stays
    // true although its text says false.
    const Case cases[] = {
        {"YES", "<left>false</left>", true, true, true, false, true},
        {"on", "<bottom>false</bottom><top>false</top>", false, false, true, true, true},
        {"0", "", false, true, true, true, true},
        {"True", "<top>1</top><bottom>no</bottom><left>yes</left><right>maybe</right>", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        DisplayTexts t;
        t.softEdge = c.softEdge;
        t.blending = c.blending;
        const OutputDisplayBlueprint b = readDisplay(displayElement(t));
        SCOPED_TRACE(c.softEdge.toStdString() + " " + c.blending.toStdString());
        EXPECT_EQ(b.softEdgeToggled, c.soft);
        EXPECT_EQ(b.blendingEnabledAlongDirs.at(EdgeSide::Top), c.top);
        EXPECT_EQ(b.blendingEnabledAlongDirs.at(EdgeSide::Bottom), c.bottom);
        EXPECT_EQ(b.blendingEnabledAlongDirs.at(EdgeSide::Left), c.left);
        EXPECT_EQ(b.blendingEnabledAlongDirs.at(EdgeSide::Right), c.right);
    }
}

TEST(OutputDisplayBlueprintXml, ChildrenOutOfOrderFailToFind)
{
    QString xml = displayElement();
    // The swapped text must match what displayElement writes to the letter, since replace does
    // nothing when it finds no match. Geometry is then found behind the name, and the name, asked
    // for next, already lies behind the cursor.
    xml.replace("<geometry>100;200;1920;1080</geometry><name>Left wall</name>",
                "<name>Left wall</name><geometry>100;200;1920;1080</geometry>");
    try {
        readDisplay(xml);
        FAIL() << "a child before the one read last must not be found";
    } catch (const std::runtime_error& e) {
        // The message is compared as a whole, so its wording cannot change without this test.
        EXPECT_STREQ(e.what(), "failed to find");
    }
}

TEST(OutputDisplayBlueprintXml, ListsOfTheWrongLengthAreALoadingError)
{
    struct Case
    {
        const char* what;
        DisplayTexts texts;
    };
    // Each case spoils one list and keeps the valid defaults elsewhere, so the exception can come
    // from that list alone. Three warping numbers leave an x without its y; four corner numbers
    // are half of the eight needed.
    std::vector<Case> cases(5);
    cases[0] = {"geometry", {}};
    cases[0].texts.geometry = "100;200;1920";
    cases[1] = {"geometry not a number", {}};
    cases[1].texts.geometry = "100;200;wide;1080";
    cases[2] = {"corners", {}};
    cases[2].texts.corners = "-1;1;1;1";
    cases[3] = {"warping odd", {}};
    cases[3].texts.warping = "0;0;0.5";
    cases[4] = {"overlaps", {}};
    cases[4].texts.overlaps = "0;100";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(readDisplay(displayElement(c.texts)), std::runtime_error);
    }
}

TEST(OutputDisplayBlueprintEquality, HandlesWithinATenThousandth)
{
    OutputDisplayBlueprint a = readDisplay(displayElement());
    OutputDisplayBlueprint b = a;
    // Half of the tolerance of 0.0001 still compares equal. The next addition comes on top of this
    // one, which makes 0.0002 in all and is a difference.
    b.cornerHandles[0].x += 0.00005f;
    EXPECT_TRUE(a == b);
    b.cornerHandles[0].x += 0.00015f;
    EXPECT_FALSE(a == b);
    b = a;
    // A missing handle is a difference even though the remaining ones agree.
    b.warpingHandles.pop_back();
    EXPECT_FALSE(a == b);
}

TEST(OutputDisplayBlueprintEquality, DestinationNameTakesPart)
{
    OutputDisplayBlueprint a = readDisplay(displayElement());
    OutputDisplayBlueprint b = a;
    b.destinationUniqueName = "ACME\\X1\\43";
    EXPECT_FALSE(a == b);
}

TEST(OutputDisplayBlueprintEquality, DefaultRecordsCompareWithoutSides)
{
    // No side has been read into a default record. The comparison has to manage that for both
    // operands, and for one of them against a record that was read.
    EXPECT_TRUE(OutputDisplayBlueprint() == OutputDisplayBlueprint());
    EXPECT_FALSE(OutputDisplayBlueprint() == readDisplay(displayElement()));
}

TEST(OutputSetupBlueprintXml, WithoutTheElementTheDefaults)
{
    // A project without the element is not an error and gives the defaults; a child missing inside
    // the element is one, as MissingChildFailsTheLoad shows.
    const OutputSetupBlueprint b = readSetup("<other/>");
    EXPECT_EQ(b, OutputSetupBlueprint());
    EXPECT_EQ(b.canvasWidth, 1920);
    EXPECT_EQ(b.canvasHeight, 1080);
}

TEST(OutputSetupBlueprintXml, ReadsTheSettingsAndDisplaysInOrder)
{
    // The unknown element between the two displays is passed over and does not end the list.
    const OutputSetupBlueprint b =
        readSetup(setupElement("3840", "1080", displayElement() + "<note/>" + displayElement()));
    EXPECT_TRUE(b.showTestCard);
    EXPECT_EQ(b.canvasWidth, 3840);
    EXPECT_EQ(b.screenColumns, 2);
    ASSERT_EQ(b.displays.size(), 2u);
    EXPECT_EQ(b.displays[1].name, "Left wall");
}

TEST(OutputSetupBlueprintXml, MissingChildFailsTheLoad)
{
    QString xml = setupElement("1920", "1080");
    xml.replace("<canvasKeepRatio>false</canvasKeepRatio>", "");
    EXPECT_THROW(readSetup(xml), std::runtime_error);
}

TEST(OutputSetupBlueprintXml, ABadCanvasSizeIsRefused)
{
    // A word, zero, a negative number and an empty text each lead to the default canvas. Nothing
    // is thrown, whereas a bad number in a display's geometry fails the load.
    const std::pair<const char*, const char*> cases[] = {{"wide", "1080"}, {"0", "1080"}, {"1920", "-5"}, {"", ""}};
    for (const auto& [width, height] : cases) {
        SCOPED_TRACE(std::string(width) + "x" + height);
        const OutputSetupBlueprint b = readSetup(setupElement(width, height));
        EXPECT_EQ(b.canvasWidth, 1920);
        EXPECT_EQ(b.canvasHeight, 1080);
        // The settings after the canvas are still read: 2 is what setupElement wrote.
        EXPECT_EQ(b.screenColumns, 2);
    }
}

TEST(OutputSetupBlueprintXml, WriteThenReadComparesEqual)
{
    OutputSetupBlueprint b = readSetup(setupElement("3840", "1080", displayElement() + displayElement()));
    // Values that a careless format would lose: a colour that is not opaque, a gamma with no exact
    // binary form and handles with six decimals.
    b.displays[1].testGridColor = QColor(1, 2, 3, 128);
    b.displays[1].gammaCorrection = 0.37f;
    b.displays[1].cornerHandles[3] = glm::vec2(-0.123456f, 0.987654f);
    const QString text = written(b);
    // Takes off the 10 characters of the start tag and the 11 of the end tag, because readSetup
    // puts its own pair around the text.
    const OutputSetupBlueprint again = readSetup(text.mid(QString("<settings>").size(),
                                                          text.size() - QString("<settings></settings>").size()));
    EXPECT_EQ(again, b);
    EXPECT_EQ(again.displays[1].testGridColor.alpha(), 128);
    // Stricter than the comparison above, which lets handles drift by less than a ten thousandth:
    // saving a loaded set-up again must give the same text.
    EXPECT_EQ(written(again), text);
}

TEST(OutputSetupDiffers, GridAndDestinationsCount)
{
    const OutputSetupBlueprint backup = readSetup(setupElement("1920", "1080", displayElement()));
    OutputSetupBlueprint now = backup;
    EXPECT_FALSE(outputSetupDiffers(backup, now));
    now.screenRows = 2;
    EXPECT_TRUE(outputSetupDiffers(backup, now));
    // Going back to the backup before each change leaves a single difference for each check.
    now = backup;
    now.displays[0].destinationUniqueName = "another screen";
    EXPECT_TRUE(outputSetupDiffers(backup, now));
    now = backup;
    now.displays.push_back(backup.displays[0]);
    EXPECT_TRUE(outputSetupDiffers(backup, now));
}
