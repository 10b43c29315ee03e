// Reading one "source" element: required children, players, the optional
// fields and their element forms, nested playlist members.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "src/ressource/qxmlputget.h"
#include "support/floatuniformblueprint.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace OV2;

namespace {
// The root element must be the source itself, since reading starts there without descending.
// Malformed XML only records a failure, while a missing child comes out as an exception from
// readXml, which the test of missing children relies on.
SourceBlueprint read(const QByteArray& xml)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(xml, root));
    QXmlGet reader(root);
    return SourceBlueprint::readXml(reader);
}
} // namespace

// The children stand in the order the reader needs for the required ones: mediaID before type, and
// within a player the scene, the group and then the object.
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
    // The word "yes" is read as true.
    EXPECT_EQ(bp.restartWithSeqToggled, true);
    EXPECT_EQ(bp.restartedSeqId, SceneID(2));
    EXPECT_EQ(bp.text, QStringLiteral("Hello"));
    EXPECT_EQ(bp.fontSize, 32);
    // Asserted, not just expected, because the next lines dereference the optional.
    ASSERT_TRUE(bp.beatDuration);
    EXPECT_EQ(bp.beatDuration->numerator, 3);
    EXPECT_EQ(bp.beatDuration->denominator, 2);
    EXPECT_EQ(bp.resolution, QSize(640, 360));
    EXPECT_EQ(bp.name, QStringLiteral("Title"));
    // Fields without an element stay unset optionals, so a reader of the blueprint can tell "not
    // in the file" from zero or an empty text.
    EXPECT_FALSE(bp.filePath);
    EXPECT_FALSE(bp.volume);
    EXPECT_FALSE(bp.playlistID);
    EXPECT_FALSE(bp.playlistSources);
}

// Three element names feed the one field streamOrDeviceName. From the device path in the first
// case only the vendor and product parts are kept, in lower case: "VID_046D&PID_0825" becomes
// "vid_046d&pid_0825", and the interface and instance parts are dropped.
TEST(SourceBlueprint, OlderDeviceKeysBecomeTheStreamName)
{
    // "deviceName" wins over a stream name, as its USB camera identifier.
    EXPECT_EQ(read("<source><mediaID>1</mediaID><type>3</type><streamOrDeviceName>old</streamOrDeviceName>"
                   "<deviceName>\\\\?\\usb#VID_046D&amp;PID_0825&amp;MI_00#7</deviceName></source>")
                  .streamOrDeviceName,
              QStringLiteral("vid_046d&pid_0825"));
    EXPECT_EQ(read("<source><mediaID>1</mediaID><type>4</type><senderName>Resolume</senderName></source>")
                  .streamOrDeviceName,
              QStringLiteral("Resolume"));
    // Started only now, so the warning found below comes from the read of "webcam": a device name
    // without a USB identifier is kept as it is, with a warning.
    test::MessageCapture capture;
    EXPECT_EQ(read("<source><mediaID>1</mediaID><type>3</type><deviceName>webcam</deviceName></source>")
                  .streamOrDeviceName,
              QStringLiteral("webcam"));
    EXPECT_TRUE(capture.contains(QStringLiteral("Impossible to retrieve usb camera uuid")));
}

TEST(SourceBlueprint, DoubtfulValuesFromAFileBecomeSaneOnes)
{
    // An empty optional in a row means that the field must stay unset after the read.
    struct Case
    {
        const char* child;
        std::optional<int> direction;
        std::optional<QSize> resolution;
    };
    // A direction of 1 is kept, while 7, -1 and the word "fast" all become 2, so a direction that
    // is present always yields a value. A resolution needs both attributes: width 640 alone leaves
    // the field unset and does not give a size with a zero height.
    const std::vector<Case> cases = {
        {"<playbackDirection>1</playbackDirection>", 1, std::nullopt},
        {"<playbackDirection>7</playbackDirection>", 2, std::nullopt},
        {"<playbackDirection>-1</playbackDirection>", 2, std::nullopt},
        {"<playbackDirection>fast</playbackDirection>", 2, std::nullopt},
        {"<resolution width=\"640\"/>", std::nullopt, std::nullopt},
        {"<resolution height=\"480\"/>", std::nullopt, std::nullopt},
        {"<resolution width=\"640\" height=\"480\"/>", std::nullopt, QSize(640, 480)},
    };
    for (const Case& c : cases) {
        // The child under test follows the two required ones, so each row differs from the others
        // in that child alone.
        const SourceBlueprint bp =
            read(QByteArray("<source><mediaID>1</mediaID><type>0</type>").append(c.child).append("</source>"));
        EXPECT_EQ(bp.playbackDirection, c.direction) << c.child;
        EXPECT_EQ(bp.resolution, c.resolution) << c.child;
    }
}

TEST(SourceBlueprint, PlaylistMembersAreReadInOrder)
{
    // The playlist's own name stands after its members, so this also checks that the reader is
    // back on the playlist's level once the members are read. Otherwise "Loop" would be missed or
    // taken for a member's name.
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
    // Order counts as much as presence. The second row has both required children but type comes
    // first, and the last row has sceneObjectID before renderGroupID; both are refused like the
    // rows where a child is absent. Code that writes these elements must keep the order.
    const std::vector<const char*> bad = {
        "<source><type>1</type></source>",
        "<source><type>1</type><mediaID>1</mediaID></source>",
        "<source><mediaID>1</mediaID></source>",
        "<source><mediaID>1</mediaID><type>1</type><connectedPlayers><connectedPlayer><sceneID>1</sceneID>"
        "<renderGroupID>2</renderGroupID></connectedPlayer></connectedPlayers></source>",
        "<source><mediaID>1</mediaID><type>1</type><connectedPlayers><connectedPlayer><sceneID>1</sceneID>"
        "<sceneObjectID>3</sceneObjectID><renderGroupID>2</renderGroupID></connectedPlayer></connectedPlayers></source>",
    };
    for (const char* xml : bad)
        EXPECT_THROW(read(xml), std::runtime_error) << xml;
}

namespace {
QByteArray written(const SourceBlueprint& bp)
{
    // The document's root is "sources" and the blueprint becomes a child of it, so the result has
    // to be read with readBack() and not with read().
    QXmlPut put(QStringLiteral("sources"), QStringLiteral("1.0"), QStringLiteral("UTF-8"), false, {}, {}, {}, -1);
    writeSourceBlueprint(put, bp);
    return put.toByteArray();
}

SourceBlueprint readBack(const QByteArray& document)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(document, root));
    QXmlGet reader(root);
    // Steps from the root into the first source element, which is where readXml expects the reader
    // to stand.
    reader.findAndDescendOrThrow(QStringLiteral("source"));
    return SourceBlueprint::readXml(reader);
}

// One blueprint per kind, with the fields its source captures.
std::vector<SourceBlueprint> oneOfEachKind()
{
    std::vector<SourceBlueprint> out;
    for (int kind = 0; kind <= 10; ++kind) {
        SourceBlueprint s;
        // Above 2147483647, the largest signed 32-bit number, yet within quint32, so an identifier
        // that passes through an int on its way would not come back alike.
        s.mediaID = MediaID(4000000000u + quint32(kind));
        s.type = kind;
        // The remainders spread the values over the kinds: the mode runs through 0, 1 and 2, and
        // the flag below alternates between true and false.
        s.restartMode = kind % 3;
        s.restartWithSeqToggled = kind % 2 == 0;
        s.restartedSeqId = SceneID(3);
        // Kinds 7 and 8 leave these four fields unset, and kind 0 sets a loop mode of its own
        // further down. The other kinds share the values here.
        if (kind != 0 && kind != 7 && kind != 8) {
            s.loopMode = 3;
            s.duration = 2500;
            s.beatDuration = Beats{3, 2};
            s.usesBeatDuration = true;
        }
        switch (kind) {
        case 0:
            s.connectedPlayers = {{SceneID(1), RenderGroupID(5), SceneObjectID(101)},
                                  {SceneID(2), RenderGroupID(6), SceneObjectID(102)}};
            s.filePath = QStringLiteral("/clips/clip one.mp4");
            s.loopMode = 1;
            s.playbackDirection = 1;
            s.startPosition = 120;
            s.endPosition = 9000;
            s.playbackSpeed = 1.5;
            // Compared exactly after the round trip, so the writer has to keep enough digits; a
            // value cut to 0.333 would fail.
            s.volume = 0.3333333333333;
            s.hardwareAcceleration = true;
            break;
        case 1:
        case 2: s.filePath = QStringLiteral("/pictures/a.png"); break;
        case 3: s.streamOrDeviceName = QStringLiteral("vid_046d&pid_0825"); s.resolution = QSize(1280, 720); break;
        case 4:
        case 9:
        // The characters <, > and & must be escaped in the XML and come back as they were. The
        // text of kind 6 adds a line break.
        case 10: s.streamOrDeviceName = QStringLiteral("Sender <1> & co"); break;
        case 5:
            s.filePath = QStringLiteral("/shaders/Noise.fs");
            s.resolution = QSize(800, 600);
            s.shaderID = 9;
            s.uniforms = std::vector<UniformBlueprint>{test::floatUniformBlueprint("speed", 0.5f),
                                                       test::floatUniformBlueprint("level", 0.25f)};
            break;
        case 6:
            s.text = QStringLiteral("Hello\n<world> & all");
            s.fontFamily = QStringLiteral("DejaVu Sans");
            s.fontSize = 48;
            s.horizontalAlignment = 132;
            s.resolution = QSize(1024, 1024);
            break;
        case 7: {
            s.name = QStringLiteral("Playlist 1");
            SourceBlueprint member;
            member.mediaID = MediaID(200);
            member.type = 1;
            // A member names the playlist it belongs to, so its playlistID repeats the identifier
            // of the blueprint around it.
            member.playlistID = s.mediaID;
            member.filePath = QStringLiteral("/pictures/member.jpg");
            s.playlistSources = std::vector<SourceBlueprint>{member};
            break;
        }
        // Kind 8 ends up here and carries only the fields set before the switch.
        default: break;
        }
        out.push_back(s);
    }
    return out;
}
} // namespace

TEST(SourceBlueprint, EveryKindWrittenReadsBackAlike)
{
    for (const SourceBlueprint& bp : oneOfEachKind()) {
        const QByteArray first = written(bp);
        const SourceBlueprint back = readBack(first);
        // These fields are compared directly because the comparison of texts cannot see a field
        // the writer leaves out: it would be missing from both. Uniforms and members are checked
        // here for presence only, and their contents through the text.
        EXPECT_EQ(back.mediaID, bp.mediaID);
        EXPECT_EQ(back.connectedPlayers, bp.connectedPlayers);
        EXPECT_EQ(back.streamOrDeviceName, bp.streamOrDeviceName);
        EXPECT_EQ(back.volume, bp.volume);
        EXPECT_EQ(back.resolution, bp.resolution);
        EXPECT_EQ(bool(back.uniforms), bool(bp.uniforms)) << bp.type;
        EXPECT_EQ(bool(back.playlistSources), bool(bp.playlistSources)) << bp.type;
        // Everything else compares by its written form.
        EXPECT_EQ(written(back), first) << bp.type;
        // The older element names are still read, but they are not written again.
        EXPECT_FALSE(first.contains("deviceName")) << bp.type;
        EXPECT_FALSE(first.contains("senderName")) << bp.type;
    }
}

TEST(SourceBlueprint, WriterPutsRequiredChildrenFirstAndOnlySetFields)
{
    SourceBlueprint bp;
    bp.mediaID = MediaID(12);
    bp.type = 1;
    const QByteArray xml = written(bp);
    // The connectedPlayers element is written even when there are no players, whereas an unset
    // optional field leaves no element at all.
    EXPECT_TRUE(xml.contains("<source><mediaID>12</mediaID><type>1</type><connectedPlayers/></source>")) << xml.constData();

    // An empty list is not the same as an unset one: it is written and comes back set, with no
    // members.
    bp.playlistSources = std::vector<SourceBlueprint>{};
    const SourceBlueprint back = readBack(written(bp));
    ASSERT_TRUE(back.playlistSources);
    EXPECT_TRUE(back.playlistSources->empty());
}

TEST(SourceBlueprint, NestedPlaylistsAreRefused)
{
    test::MessageCapture capture;
    // Playlist 7 stands inside playlist 5 and is dropped whole, its member 8 included, while
    // member 6 stays. The read goes on with a warning and does not throw.
    const SourceBlueprint bp = read(
        "<source><mediaID>5</mediaID><type>7</type><playlistSources>"
        "<source><mediaID>6</mediaID><type>1</type></source>"
        "<source><mediaID>7</mediaID><type>7</type><playlistSources>"
        "<source><mediaID>8</mediaID><type>1</type></source></playlistSources></source>"
        "</playlistSources></source>");
    ASSERT_TRUE(bp.playlistSources);
    ASSERT_EQ(bp.playlistSources->size(), 1u);
    EXPECT_EQ((*bp.playlistSources)[0].mediaID, MediaID(6));
    EXPECT_TRUE(capture.contains(QStringLiteral("A playlist inside a playlist is left out")));
}

TEST(SourceBlueprint, DeepCopiesOwnTheirUniformsWhereCopiesShareThem)
{
    SourceBlueprint live;
    live.uniforms = std::vector<UniformBlueprint>{test::floatUniformBlueprint("speed", 0.5f)};
    // Copying the vector copies only the handles of its uniforms, so this copy still points at the
    // uniforms of live. deepCopy() makes new ones.
    const SourceBlueprint shared = live;
    const SourceBlueprint snapshot = live.deepCopy();
    (*live.uniforms)[0]->animableParameters.value = AnyValue(0.9f);
    // The change to 0.9 made through live shows here, while the snapshot below keeps 0.5. The
    // casts need the stored type to be exactly float; with a double in it any_cast would throw.
    EXPECT_EQ(std::any_cast<float>((*shared.uniforms)[0]->animableParameters.value), 0.9f);
    EXPECT_EQ(std::any_cast<float>((*snapshot.uniforms)[0]->animableParameters.value), 0.5f);
}
