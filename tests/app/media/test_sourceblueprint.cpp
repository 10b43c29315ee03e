// Reading one "source" element: required children, players, the optional
// fields and their element forms, nested playlist members.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace OV2;

namespace {
SourceBlueprint read(const char* xml)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(QByteArray(xml), root));
    QXmlGet reader(root);
    return SourceBlueprint::readXml(reader);
}
} // namespace

TEST(SourceBlueprint, ReadsEveryFieldItFindsAndLeavesTheOthersEmpty)
{
    const SourceBlueprint bp = read(
        "<source><mediaID>7</mediaID><type>6</type>"
        "<connectedPlayers><connectedPlayer><sceneID>2</sceneID><renderGroupID>3</renderGroupID>"
        "<sceneObjectID>4</sceneObjectID></connectedPlayer></connectedPlayers>"
        "<restartMode>1</restartMode><restartWithSeqToggled>yes</restartWithSeqToggled>"
        "<restartedSeqId>2</restartedSeqId><text>Hello</text><fontSize>32</fontSize>"
        "<beatDuration><beatsNominator>3</beatsNominator><beatsDenominator>2</beatsDenominator></beatDuration>"
        "<resolution width=\"640\" height=\"360\"/><name>Title</name></source>");
    EXPECT_EQ(bp.mediaID, MediaID(7));
    EXPECT_EQ(bp.type, 6);
    ASSERT_EQ(bp.connectedPlayers.size(), 1u);
    EXPECT_EQ(bp.connectedPlayers[0].sceneID, SceneID(2));
    EXPECT_EQ(bp.connectedPlayers[0].sceneObjectID, SceneObjectID(4));
    EXPECT_EQ(bp.restartMode, 1);
    EXPECT_EQ(bp.restartWithSeqToggled, true);
    EXPECT_EQ(bp.restartedSeqId, SceneID(2));
    EXPECT_EQ(bp.text, QStringLiteral("Hello"));
    EXPECT_EQ(bp.fontSize, 32);
    ASSERT_TRUE(bp.beatDuration);
    EXPECT_EQ(bp.beatDuration->numerator, 3);
    EXPECT_EQ(bp.beatDuration->denominator, 2);
    EXPECT_EQ(bp.resolution, QSize(640, 360));
    EXPECT_EQ(bp.name, QStringLiteral("Title"));
    EXPECT_FALSE(bp.filePath);
    EXPECT_FALSE(bp.volume);
    EXPECT_FALSE(bp.playlistID);
    EXPECT_FALSE(bp.playlistSources);
}

TEST(SourceBlueprint, CameraDevicesKeepTheirUsbIdentifier)
{
    EXPECT_EQ(read("<source><mediaID>1</mediaID><type>3</type>"
                   "<deviceName>\\\\?\\usb#VID_046D&amp;PID_0825&amp;MI_00#7</deviceName></source>")
                  .deviceName,
              QStringLiteral("VID_046D&PID_0825"));
    test::MessageCapture capture;
    EXPECT_FALSE(read("<source><mediaID>1</mediaID><type>3</type><deviceName>webcam</deviceName></source>").deviceName);
    EXPECT_TRUE(capture.contains(QStringLiteral("Impossible to retrieve usb camera uuid")));
}

TEST(SourceBlueprint, PlaylistMembersAreReadInOrder)
{
    const SourceBlueprint bp = read(
        "<source><mediaID>5</mediaID><type>7</type><playlistSources>"
        "<source><mediaID>6</mediaID><type>1</type><playlistID>5</playlistID><filePath>a.png</filePath></source>"
        "<source><mediaID>8</mediaID><type>6</type><playlistID>5</playlistID></source>"
        "</playlistSources><name>Loop</name></source>");
    ASSERT_TRUE(bp.playlistSources);
    ASSERT_EQ(bp.playlistSources->size(), 2u);
    EXPECT_EQ((*bp.playlistSources)[0].mediaID, MediaID(6));
    EXPECT_EQ((*bp.playlistSources)[0].filePath, QStringLiteral("a.png"));
    EXPECT_EQ((*bp.playlistSources)[1].playlistID, MediaID(5));
    EXPECT_EQ(bp.name, QStringLiteral("Loop"));
}

TEST(SourceBlueprint, MissingRequiredChildrenFailTheRead)
{
    const std::vector<const char*> bad = {
        "<source><type>1</type></source>",
        "<source><mediaID>1</mediaID></source>",
        "<source><mediaID>1</mediaID><type>1</type><connectedPlayers><connectedPlayer><sceneID>1</sceneID>"
        "<renderGroupID>2</renderGroupID></connectedPlayer></connectedPlayers></source>",
    };
    for (const char* xml : bad)
        EXPECT_THROW(read(xml), std::runtime_error) << xml;
}
