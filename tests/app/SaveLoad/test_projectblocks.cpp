// The project file's blocks as a whole: a project using every element
// written, read back into equal records and written again into the same
// bytes; the table the project manager walks; and damaged copies of the
// written file, which end in an error and never in a crash.
#include "app/SaveLoad/projectblocks.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/SaveLoad/bindingelements.h"
#include "app/SaveLoad/mapelements.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/sequenceelements.h"
#include "app/SaveLoad/sourceelements.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"
#include "support/floatuniformblueprint.h"

#include <gtest/gtest.h>

#include <QXmlStreamWriter>

#include <stdexcept>

using namespace OV2;

namespace {

// Every block but the settings, whose services have their own test.
struct Project
{
    std::vector<MappingBlueprint> maps;
    SequencesLoadRecord sequencer;
    std::vector<SourceBlueprint> sources;
    std::vector<Binding> bindings;
};

QByteArray writeProject(const Project& p)
{
    // The blocks are written side by side under the root. rise() has to leave "infos" before the
    // first block, or "mappings" would become a child of it.
    QXmlPut put(QStringLiteral("Orvane2-project-file"));
    put.descend(QStringLiteral("infos"));
    put.putString(QStringLiteral("version"), Version::current().toString());
    put.rise();
    writeMappings(put, p.maps);
    writeSequences(put, p.sequencer);
    writeSources(put, p.sources);
    writeBindings(put, p.bindings);
    return put.toByteArray();
}

Project readProject(const QByteArray& bytes)
{
    // Broken XML is turned into an exception here, so callers see malformed text and refused
    // records in the same way.
    QXmlGet reader;
    QString error;
    if (!reader.fromBytes(bytes, &error))
        throw std::runtime_error(error.toStdString());
    Project p;
    p.maps = readMappings(reader, true);
    // Reading a block moves the reader's position down into that block. Going back to the top lets
    // the next reader look for its element from the root again.
    reader.riseToTop();
    p.sequencer = readSequences(reader);
    reader.riseToTop();
    p.sources = readSources(reader);
    reader.riseToTop();
    p.bindings = readBindings(reader, Version::current());
    return p;
}

AnimableParameterBlueprint centreParameter(float value)
{
    AnimableParameterBlueprint b;
    // The record holds its value as a std::any, so the stored type counts as much as the number.
    // The float parameter makes it a float, which is what the reader stores too.
    b.value = value;
    b.min = 0.0f;
    b.max = 1.0f;
    b.animType = 3;
    b.frequency = 0.5f;
    return b;
}

std::unique_ptr<MappingGeoObjectBlueprint> shape(quint8 type, std::vector<Coordinates> points, quint32 id)
{
    auto s = std::make_unique<MappingGeoObjectBlueprint>();
    s->name = QStringLiteral("Shape %1").arg(id);
    s->type = type;
    // The flag repeats what the type already says. Setting it from the type keeps the two
    // consistent, as expectSameShape compares both.
    s->ellipse = type == MappingGeoObjectBlueprint::EllipseFromPoints;
    s->pointsCoordinates = std::move(points);
    s->id = MappingGeoObjectID(id);
    // The reader gives a curve a present usesFastRendering and a player a present clipped even
    // when the element is missing. Left unset here, these members would differ from the record
    // read back.
    if (type == MappingGeoObjectBlueprint::CurveFromBezierPoints)
        s->usesFastRendering = true;
    if (type == MappingGeoObjectBlueprint::PlayerFromCorners)
        s->clipped = false;
    return s;
}

// `withGroup`: the group record and its effects, which have their own
// fuzz harness and make up most of the file.
Project everyElement(bool withGroup = true)
{
    Project p;
    MappingBlueprint stage;
    // The ampersand and the angle brackets have to be escaped in the file and come back unchanged.
    stage.name = QStringLiteral("Stage & <front>");
    stage.id = MappingID(3);
    // The four shapes use the types 0 to 3 once each, with the ids 1 to 4.
    stage.mappingGeoObjects.push_back(shape(0, {{0, 0}, {1.5f, 0}, {1, 1}}, 1));
    stage.mappingGeoObjects.push_back(shape(1, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2));
    auto curve = shape(2, {{0, 0}, {0.25f, 0.1f}, {0.75f, 0.1f}}, 3);
    // Differs from the value shape() has set, so that a reader falling back to its default of true
    // would be noticed.
    curve->usesFastRendering = false;
    curve->mask = true;
    // One handle id and one tangent symmetry for each of the curve's three points.
    curve->requestedMpids = std::vector<HandleID>{HandleID(11), HandleID(12), HandleID(13)};
    curve->tangentSymmetries = std::vector<qint32>{0, 1, 2};
    curve->customCenter = Coordinates(0.5f, -0.125f);
    curve->customCenterXAnimableParameter = centreParameter(0.5f);
    curve->customCenterYAnimableParameter = centreParameter(-0.125f);
    stage.mappingGeoObjects.push_back(std::move(curve));
    auto player = shape(3, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4);
    player->clipped = true;
    player->locked = true;
    PlayerWarpBlueprint warp;
    warp.show = true;
    warp.nbHandlesX = 2;
    warp.nbHandlesY = 3;
    // Two handles across and three down make six points, listed row by row with x changing first.
    // The six ids below follow the same count.
    warp.coordinates = {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}};
    warp.requestedMpids = std::vector<HandleID>{HandleID(21), HandleID(22), HandleID(23), HandleID(24), HandleID(25), HandleID(26)};
    warp.displayedTextureArea = QRectF(0.125, 0.25, 0.5, 0.625);
    player->warping = warp;
    stage.mappingGeoObjects.push_back(std::move(player));
    p.maps.push_back(std::move(stage));
    // A map without shapes has to come back as a map with an empty list and must not be dropped.
    MappingBlueprint empty;
    empty.name = QStringLiteral("Empty");
    empty.id = MappingID(4);
    p.maps.push_back(std::move(empty));

    p.sequencer.grids.push_back(defaultSequencesGrid());
    p.sequencer.grids.push_back(SequencesGridBlueprint{SequencesGridID(2), QStringLiteral("Second"), QSize(4, 3)});
    // The three sequences differ on purpose. The first has the transition shader, the post shader
    // and the groups, the second is a draft with a comment, and the third has its own colour,
    // clipped shaders and the second grid.
    for (quint32 k = 1; k <= 3; ++k) {
        auto s = std::make_shared<SequenceBlueprint>();
        s->sceneId = SceneID(k);
        s->name = QStringLiteral("Sequence %1").arg(k);
        s->comment = k == 2 ? QStringLiteral("with a comment") : QString();
        s->color = k == 3 ? QColor(QStringLiteral("#0270c1")) : QColor(QStringLiteral("#707070"));
        s->mappingId = MappingID(3);
        s->draft = k == 2;
        // Sequence 3 lies at (3, 2) in grid 2, the last cell of a 4 by 3 grid counted from 0. The
        // others lie in row 0 of grid 1.
        s->position = SequencePosition{SequencesGridID(k == 3 ? 2 : 1), QPoint(int(k), k == 3 ? 2 : 0)};
        auto settings = std::make_shared<SequenceSettingsBlueprint>();
        settings->transition = std::make_shared<SequenceTransitionBlueprint>();
        // 300, 600 and 900, so a duration that lands in the wrong sequence is noticed. Only the
        // first transition gets a shader, which covers the form without one as well.
        settings->transition->duration = 300 * k;
        if (k == 1) {
            settings->transition->shader = std::make_shared<ShaderBlueprint>();
            settings->transition->shader->path = QStringLiteral("/shaders/Fade.fs");
            auto post = std::make_shared<PostShaderBlueprint>();
            // The shader is used without being created first: a new PostShaderBlueprint brings its
            // own, unlike the transition above, whose shader has to be made.
            post->shader->path = QStringLiteral("/shaders/Blur.fs");
            post->shader->id = 7;
            settings->postshaders.push_back(post);
        }
        settings->shadersClipped = k == 3;
        s->settings = settings;
        // groupId is left alone on both groups, because the reader numbers them itself when the
        // file is loaded.
        if (k == 1 && withGroup) {
            auto group = std::make_shared<GroupContentBlueprint>();
            group->renderGroupID = RenderGroupID(5);
            group->name = QStringLiteral("Group");
            group->color = QColor::fromRgbF(1.0, 0.25, 0.0, 0.5);
            group->groupEffects = GroupEffectsBlueprint::makeDefault({Effect::Border});
            auto object = std::make_shared<GroupObjectBlueprint>();
            object->visible = true;
            object->sceneObjectID = SceneObjectID(101);
            // Refers to the curve, which has id 3 in the map this sequence uses.
            object->mappingGeoObjectID = MappingGeoObjectID(3);
            group->groupObjects.push_back(object);
            group->properties = std::make_shared<GroupPropertiesBlueprint>();
            s->groups.push_back(group);
            // The counterpart of the first group: no objects and the default set of effects, so
            // the empty forms are written and read as well.
            auto second = std::make_shared<GroupContentBlueprint>();
            second->renderGroupID = RenderGroupID(6);
            second->name = QStringLiteral("Second group");
            second->color = QColor(QStringLiteral("#0170c1"));
            second->groupEffects = GroupEffectsBlueprint::makeDefault();
            second->properties = std::make_shared<GroupPropertiesBlueprint>();
            s->groups.push_back(second);
        }
        p.sequencer.sequences.push_back(s);
    }
    auto master = std::make_shared<PostShaderBlueprint>();
    master->shader->path = QStringLiteral("/shaders/Master.fs");
    master->enabled = false;
    p.sequencer.masterPostShaders.push_back(master);
    p.sequencer.masterShadersClipped = true;

    // A source of every kind; the video's file is missing.
    for (int kind = 0; kind <= 10; ++kind) {
        SourceBlueprint s;
        // Kinds 0 to 10 give the ids 100 to 110. The playlist member further down uses 200 to stay
        // clear of them.
        s.mediaID = MediaID(quint32(100 + kind));
        s.type = kind;
        s.name = QStringLiteral("Source %1").arg(kind);
        // Each kind fills the members that matter to it and leaves the rest at their defaults,
        // which have to survive the round trip too. Kind 8 has no case, so it carries nothing but
        // its id, type and name.
        switch (kind) {
        case 0:
            s.filePath = QStringLiteral("/missing/clip.mp4");
            s.loopMode = 1;
            s.playbackSpeed = 1.5;
            s.volume = 0.25;
            s.startPosition = 100;
            s.endPosition = 9000;
            s.hardwareAcceleration = true;
            s.restartMode = 1;
            s.restartWithSeqToggled = true;
            s.restartedSeqId = SceneID(2);
            // Names things that exist in this project: scene 1, its group 5 and object 101 in that
            // group. With withGroup false, the group and the object are absent and the reference
            // stays in the source.
            s.connectedPlayers.push_back(ConnectedPlayer{SceneID(1), RenderGroupID(5), SceneObjectID(101)});
            break;
        case 1: s.filePath = QStringLiteral("/pictures/a.png"); s.duration = 4000; break;
        case 2: s.filePath = QStringLiteral("/pictures/b.gif"); s.beatDuration = Beats{3, 2}; s.usesBeatDuration = true; break;
        // The ampersand in the device name needs escaping, like the one in the map's name.
        case 3: s.streamOrDeviceName = QStringLiteral("vid_046d&pid_0825"); s.resolution = QSize(1280, 720); break;
        case 4: s.streamOrDeviceName = QStringLiteral("Stream"); break;
        case 5:
            s.filePath = QStringLiteral("/shaders/Noise.fs");
            s.shaderID = 9;
            s.uniforms = std::vector<UniformBlueprint>{test::floatUniformBlueprint("speed", 0.5f),
                                                       test::floatUniformBlueprint("level", 0.25f)};
            break;
        case 6:
            // Both the line break and the markup characters have to come back exactly, since the
            // text is compared as a string.
            s.text = QStringLiteral("Hello\n<world> & all");
            s.fontFamily = QStringLiteral("Roboto");
            s.fontSize = 48;
            s.horizontalAlignment = 2;
            break;
        case 7: {
            // The playlist's own media id, 100 + 7.
            s.playlistID = MediaID(107);
            SourceBlueprint member;
            member.mediaID = MediaID(200);
            member.type = 1;
            member.filePath = QStringLiteral("/missing/member.jpg");
            // The members are complete source records in their own right, which is why
            // expectSameSource calls itself for them.
            s.playlistSources = std::vector<SourceBlueprint>{member};
            break;
        }
        case 9: s.streamOrDeviceName = QStringLiteral("NDI source"); break;
        case 10: s.streamOrDeviceName = QStringLiteral("DeckLink 1"); s.playbackDirection = 1; break;
        default: break;
        }
        p.sources.push_back(s);
    }

    Binding key;
    key.command = QStringLiteral("Groups / Group / Opacity");
    key.key = binding::Key(Qt::Key_A);
    key.key->min = 0.25f;
    key.key->forceToggle = false;
    Binding midi;
    midi.command = QStringLiteral("Sequencer / Sequences / Sequence 1 / Play");
    MidiMessageInfo info;
    // The last two bytes are one accented letter in UTF-8, so a device name beyond ASCII takes
    // part in the round trip.
    info.device = "Launchpad \xc3\xa9";
    info.channel = 3;
    info.control = 64;
    info.msgType = 0xb0;
    midi.midi = binding::MIDI(info);
    Binding osc;
    osc.command = QStringLiteral("Sequencer / Timeline / Play");
    osc.osc = binding::OSC(QStringLiteral("/timeline/play"));
    osc.osc->max = 0.75f;
    Binding artnet;
    artnet.command = QStringLiteral("Sequencer / Timeline / Stop");
    artnet.artnet = binding::Artnet(12);
    // This command has two triggers at once, so a binding has to keep more than one kind side by
    // side.
    artnet.key = binding::Key(Qt::Key_F35);
    p.bindings = {key, midi, artnet, osc};
    // expectSame compares the two lists position by position, so this one is put in order of
    // command. In the list above "Timeline / Stop" stands before "Timeline / Play"; sorting swaps
    // them. The commands are all different, so no tie can leave the order open.
    std::sort(p.bindings.begin(), p.bindings.end(), [](const Binding& a, const Binding& b) { return a.command < b.command; });
    return p;
}

// The nested records of other services compare by their own written form.
template<class Record>
QByteArray written(const Record& record)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // The record is written inside an element opened here, so whatever it writes, attributes or
    // children, has a place to go. Both sides of a comparison get the same wrapper.
    writer.writeStartElement(QStringLiteral("r"));
    record.writeXml(writer);
    writer.writeEndElement();
    return bytes;
}

QByteArray writtenParameter(const std::optional<AnimableParameterBlueprint>& p)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("r"));
    // An unset parameter leaves the bare element, so set and unset never compare equal. The
    // written form is compared because the std::any members have no comparison of their own.
    if (p)
        AnimableParameterBlueprint::writeXml(*p, writer);
    writer.writeEndElement();
    return bytes;
}

void expectSameShape(const MappingGeoObjectBlueprint& a, const MappingGeoObjectBlueprint& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.pointsCoordinates, b.pointsCoordinates);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.ellipse, b.ellipse);
    EXPECT_EQ(a.id, b.id);
    // The optional members are compared as they are: unset against a present false counts as a
    // difference.
    EXPECT_EQ(a.usesFastRendering, b.usesFastRendering);
    EXPECT_EQ(a.clipped, b.clipped);
    EXPECT_EQ(a.customCenter, b.customCenter);
    EXPECT_EQ(writtenParameter(a.customCenterXAnimableParameter), writtenParameter(b.customCenterXAnimableParameter));
    EXPECT_EQ(writtenParameter(a.customCenterYAnimableParameter), writtenParameter(b.customCenterYAnimableParameter));
    EXPECT_EQ(a.requestedMpids, b.requestedMpids);
    EXPECT_EQ(a.tangentSymmetries, b.tangentSymmetries);
    // Ensures that both sides are present before they are dereferenced. A failing ASSERT leaves
    // only this helper, so the caller goes on with the next shape.
    ASSERT_EQ(bool(a.warping), bool(b.warping));
    if (a.warping) {
        EXPECT_EQ(a.warping->show, b.warping->show);
        EXPECT_EQ(a.warping->coordinates, b.warping->coordinates);
        EXPECT_EQ(a.warping->requestedMpids, b.warping->requestedMpids);
        EXPECT_EQ(a.warping->displayedTextureArea, b.warping->displayedTextureArea);
        EXPECT_EQ(a.warping->nbHandlesX, b.warping->nbHandlesX);
        EXPECT_EQ(a.warping->nbHandlesY, b.warping->nbHandlesY);
    }
}

QByteArray writtenUniform(const ShaderUniformBlueprint& u)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    ShaderUniformClientWrapper::writeBlueprint(u, writer);
    return bytes;
}

void expectSameSource(const SourceBlueprint& a, const SourceBlueprint& b)
{
    EXPECT_EQ(a.mediaID, b.mediaID);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.connectedPlayers, b.connectedPlayers);
    EXPECT_EQ(a.playlistID, b.playlistID);
    EXPECT_EQ(a.restartMode, b.restartMode);
    EXPECT_EQ(a.restartWithSeqToggled, b.restartWithSeqToggled);
    EXPECT_EQ(a.restartedSeqId, b.restartedSeqId);
    EXPECT_EQ(a.filePath, b.filePath);
    EXPECT_EQ(a.streamOrDeviceName, b.streamOrDeviceName);
    EXPECT_EQ(a.loopMode, b.loopMode);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.beatDuration, b.beatDuration);
    EXPECT_EQ(a.usesBeatDuration, b.usesBeatDuration);
    EXPECT_EQ(a.playbackDirection, b.playbackDirection);
    EXPECT_EQ(a.startPosition, b.startPosition);
    EXPECT_EQ(a.endPosition, b.endPosition);
    EXPECT_EQ(a.playbackSpeed, b.playbackSpeed);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.hardwareAcceleration, b.hardwareAcceleration);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.fontFamily, b.fontFamily);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.horizontalAlignment, b.horizontalAlignment);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.resolution, b.resolution);
    EXPECT_EQ(a.shaderID, b.shaderID);
    // Presence first, then size, then the elements; each step keeps the next one from reading
    // something that is not there.
    ASSERT_EQ(bool(a.uniforms), bool(b.uniforms));
    if (a.uniforms) {
        ASSERT_EQ(a.uniforms->size(), b.uniforms->size());
        for (std::size_t k = 0; k < a.uniforms->size(); ++k)
            EXPECT_EQ(writtenUniform(*(*a.uniforms)[k]), writtenUniform(*(*b.uniforms)[k]));
    }
    ASSERT_EQ(bool(a.playlistSources), bool(b.playlistSources));
    if (a.playlistSources) {
        ASSERT_EQ(a.playlistSources->size(), b.playlistSources->size());
        // A playlist's members go through the same comparison, one level down.
        for (std::size_t k = 0; k < a.playlistSources->size(); ++k)
            expectSameSource((*a.playlistSources)[k], (*b.playlistSources)[k]);
    }
}

void expectSame(const Project& a, const Project& b)
{
    // A size mismatch returns from this function at once, so the blocks after it are not compared
    // in that run. The size checks further down protect the indexing in the same way.
    ASSERT_EQ(a.maps.size(), b.maps.size());
    for (std::size_t m = 0; m < a.maps.size(); ++m) {
        EXPECT_EQ(a.maps[m].name, b.maps[m].name);
        EXPECT_EQ(a.maps[m].id, b.maps[m].id);
        ASSERT_EQ(a.maps[m].mappingGeoObjects.size(), b.maps[m].mappingGeoObjects.size());
        for (std::size_t s = 0; s < a.maps[m].mappingGeoObjects.size(); ++s)
            expectSameShape(*a.maps[m].mappingGeoObjects[s], *b.maps[m].mappingGeoObjects[s]);
    }
    ASSERT_EQ(a.sequencer.grids.size(), b.sequencer.grids.size());
    for (std::size_t g = 0; g < a.sequencer.grids.size(); ++g) {
        EXPECT_EQ(a.sequencer.grids[g].id, b.sequencer.grids[g].id);
        EXPECT_EQ(a.sequencer.grids[g].name, b.sequencer.grids[g].name);
        EXPECT_EQ(a.sequencer.grids[g].size, b.sequencer.grids[g].size);
    }
    ASSERT_EQ(a.sequencer.sequences.size(), b.sequencer.sequences.size());
    for (std::size_t k = 0; k < a.sequencer.sequences.size(); ++k) {
        const SequenceBlueprint& x = *a.sequencer.sequences[k];
        const SequenceBlueprint& y = *b.sequencer.sequences[k];
        EXPECT_EQ(x.sceneId, y.sceneId);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.comment, y.comment);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(x.mappingId, y.mappingId);
        EXPECT_EQ(x.draft, y.draft);
        // Both positions have to exist, as the next two lines dereference them.
        ASSERT_TRUE(x.position && y.position);
        EXPECT_EQ(x.position->gridId, y.position->gridId);
        EXPECT_EQ(x.position->coordinates, y.position->coordinates);
        // The settings are dereferenced without a check, so each sequence must have some, in the
        // sample as well as after loading.
        EXPECT_EQ(written(*x.settings), written(*y.settings));
        ASSERT_EQ(x.groups.size(), y.groups.size());
        for (std::size_t g = 0; g < x.groups.size(); ++g)
            EXPECT_EQ(written(*x.groups[g]), written(*y.groups[g]));
    }
    ASSERT_EQ(a.sequencer.masterPostShaders.size(), b.sequencer.masterPostShaders.size());
    for (std::size_t k = 0; k < a.sequencer.masterPostShaders.size(); ++k)
        EXPECT_EQ(written(*a.sequencer.masterPostShaders[k]), written(*b.sequencer.masterPostShaders[k]));
    EXPECT_EQ(a.sequencer.masterShadersClipped, b.sequencer.masterShadersClipped);
    ASSERT_EQ(a.sources.size(), b.sources.size());
    for (std::size_t k = 0; k < a.sources.size(); ++k)
        expectSameSource(a.sources[k], b.sources[k]);
    // The order counts, which is why everyElement sorts its bindings.
    EXPECT_EQ(a.bindings, b.bindings);
}

} // namespace

TEST(ProjectBlocks, AProjectUsingEveryElementReadsBackEqualAndWritesTheSameBytes)
{
    const Project project = everyElement();
    const QByteArray first = writeProject(project);
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The current version spelled out. This line has to change together with Version::current().
    EXPECT_TRUE(first.contains("<version>2.12.8</version>"));
    // No element of the older forms.
    for (const char* legacy : {"<activated>", "<sequencerSettings>", "<canvasSettings>", "<senderName>", "<duration_msec>"})
        EXPECT_FALSE(first.contains(legacy)) << legacy;

    const Project loaded = readProject(first);
    // Both comparisons are needed. Equal bytes alone would not show a member that the writer
    // leaves out, since it would be missing both times; equal records alone would not show a file
    // that changes with each save.
    expectSame(project, loaded);
    const QByteArray second = writeProject(loaded);
    EXPECT_EQ(second.toStdString(), first.toStdString());
    // Every record passes the checks the services make before building.
    for (const MappingBlueprint& map : loaded.maps)
        EXPECT_TRUE(map.loadingError().isEmpty()) << map.loadingError().toStdString();
    for (const SequencesGridBlueprint& grid : loaded.sequencer.grids)
        EXPECT_TRUE(grid.loadingError().isEmpty());
    // The file keeps no group identifiers: each sequence's groups are
    // numbered in file order, which its checks accept.
    for (const auto& sequence : loaded.sequencer.sequences) {
        EXPECT_TRUE(sequence->loadingError().isEmpty()) << sequence->loadingError().toStdString();
        for (std::size_t g = 0; g < sequence->groups.size(); ++g)
            EXPECT_EQ(sequence->groups[g]->groupId, int(g) + 1);
    }
    // Makes sure that the loop over the groups had something to check in the first sequence.
    ASSERT_EQ(loaded.sequencer.sequences.front()->groups.size(), 2u);
}

TEST(ProjectBlocks, EveryTruncationAndByteFlipOfAProjectEndsInAnErrorOrARecordNeverACrash)
{
    // Without the group, to keep the file short. Each cut and each flip parses a whole document
    // again, so the work grows with the square of the size.
    const QByteArray sample = writeProject(everyElement(false));
    int refused = 0;
    int readCount = 0;
    // Counts an input as read or refused. An exception derived from std::exception is a normal
    // outcome here; another kind would leave the lambda and fail the test.
    auto attempt = [&](const QByteArray& bytes) {
        try {
            const Project p = readProject(bytes);
            // What was read writes and reads again to the same records.
            const QByteArray again = writeProject(p);
            EXPECT_EQ(writeProject(readProject(again)), again);
            ++readCount;
        }
        catch (const std::exception&) {
            ++refused;
        }
    };
    // Cuts from the empty input up to one byte short; the complete file is not among them.
    for (int n = 0; n < sample.size(); ++n)
        attempt(sample.left(n));
    // Flips of a byte's bits, one byte at a time, every third byte.
    for (int at = 0; at < sample.size(); at += 3) {
        // Three kinds of damage. 0x01 often leaves a valid character, such as '0' becoming '1'.
        // 0x20 switches the case of a letter, so that a start tag no longer matches its end tag.
        // 0x80 turns an ASCII byte into one that is not valid UTF-8 by itself.
        for (char mask : {char(0x01), char(0x20), char(0x80)}) {
            QByteArray flipped = sample;
            flipped[at] = char(flipped[at] ^ mask);
            attempt(flipped);
        }
    }
    // The first loop makes as many cuts as the file has bytes, and at least size - 1 refusals are
    // asked for. Refused flips go into the same total.
    EXPECT_GT(refused, sample.size() - 2) << "a cut file is not a project";
    EXPECT_LT(sample.size(), 20000) << "a sample small enough to cut everywhere";
    // Some flips hit plain text or digits and leave a readable project. Without those, the write
    // and read-again step would not run at all.
    EXPECT_GT(readCount, 0);
}

TEST(ProjectBlocks, TheTableListsTheBlocksInFileOrderWithTheRequiredOnes)
{
    const std::vector<ProjectBlock>& blocks = projectBlocks();
    QStringList names;
    QStringList required;
    for (const ProjectBlock& b : blocks) {
        names << b.element;
        if (b.required)
            required << b.element;
        // Both callables must be set, because the loop below and the next test call them without
        // asking.
        EXPECT_TRUE(b.load && b.write);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("mappings"), QStringLiteral("sequences"), QStringLiteral("sources"),
                                  QStringLiteral("settings"), QStringLiteral("bindings")}));
    EXPECT_EQ(required, (QStringList{QStringLiteral("mappings"), QStringLiteral("sequences"), QStringLiteral("sources")}));

    // A block that cannot be read ends once, in a failure, also without
    // services to hand it to.
    auto reader = std::make_shared<QXmlGet>();
    // The one mapping is empty and so lacks its name and id, while the other two required blocks
    // are missing altogether. Both forms of failure are therefore covered.
    ASSERT_TRUE(reader->fromString(QStringLiteral("<Orvane2-project-file><mappings><mapping/></mappings></Orvane2-project-file>")));
    for (const ProjectBlock& b : blocks) {
        // The remaining blocks are skipped, as the document does not contain them and they are not
        // required.
        if (!b.required)
            continue;
        int calls = 0;
        // Starts as true, so only a callback that reports false can satisfy the check below.
        bool ok = true;
        // The lambda refers to locals of this loop pass, so the callback has to come before load
        // returns. The count of 1 rules out both a missing and a repeated report.
        b.load(reader, [&](bool result) {
            ++calls;
            ok = result;
        });
        EXPECT_EQ(calls, 1) << b.element.toStdString();
        EXPECT_FALSE(ok) << b.element.toStdString();
    }
}

TEST(ProjectBlocks, BindingsWithoutActionWaitInTheRegistryAndAreWrittenBack)
{
    // The registry is shared by the whole process. It is cleared at the start as well as at the
    // end, because a failed ASSERT leaves the test before the last line is reached.
    projectLoadingRegistry().clear();
    auto reader = std::make_shared<QXmlGet>();
    // Two bindings for the same command, which no action has registered in this test.
    ASSERT_TRUE(reader->fromString(QStringLiteral(
        "<Orvane2-project-file><bindings><binding><command>Later / Effect</command><osc>/later</osc></binding>"
        "<binding><command>Later / Effect</command><osc>/second</osc></binding></bindings></Orvane2-project-file>")));
    // Relies on "bindings" being the last block, which the test of the table checks.
    const ProjectBlock& bindings = projectBlocks().back();
    bool ok = false;
    bindings.load(reader, [&](bool result) { ok = result; });
    EXPECT_TRUE(ok);
    const std::vector<Binding> pending = projectLoadingRegistry().pendingBindings();
    // Of the two bindings for one command the first one stays: the address is "/later" and not
    // "/second".
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].osc->address, QStringLiteral("/later"));

    QXmlPut put(QStringLiteral("Orvane2-project-file"));
    // No action holds the binding, so what is written here comes from the registry. Without that,
    // saving a project would lose the bindings of actions that have not appeared yet.
    bindings.write(put);
    QXmlGet written;
    ASSERT_TRUE(written.fromBytes(put.toByteArray()));
    // Read with readBindings directly and not through the block's load, so the registry does not
    // change and pending[0] remains a fair comparison.
    const std::vector<Binding> back = readBindings(written, Version::current());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], pending[0]);
    projectLoadingRegistry().clear();
}
