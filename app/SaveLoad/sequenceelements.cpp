/*
 * Converts the grids, sequences and master post shaders of a project between SequencesLoadRecord
 * and the XML blocks of the project file. Reading takes the grids first, because a sequence stored
 * without a position is placed on the first of them, and throws when a required element is
 * missing. Writing emits the blocks in the order the reader expects. It works on copies whose
 * media paths have gone through AssetManager::pathToSave, and copies each shared record before
 * changing it, so the running project keeps its own paths.
 */
#include "app/SaveLoad/sequenceelements.h"

#include "app/Groups/groupcontentblueprint.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "app/sharedconstants.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QSettings>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace OV2 {

namespace {

const QString gridsTag = QStringLiteral("grids");
const QString gridTag = QStringLiteral("grid");
const QString sequencesTag = QStringLiteral("sequences");
const QString sequenceTag = QStringLiteral("sequence");
const QString masterShadersTag = QStringLiteral("masterShaders");
const QString clippedTag = QStringLiteral("masterShadersClipped");

// The user's setting for files that do not store the flag. The second key is the fallback when the
// first is not set, and false applies when neither is.
bool defaultMasterShadersClipping()
{
    const QSettings store;
    return store.value(QStringLiteral("defaultSequenceShadersClippping"),
                       store.value(QStringLiteral("ClipOutputEnabled"), false))
        .toBool();
}

std::shared_ptr<SequenceBlueprint> readSequence(QXmlGet& reader, const SequencesLoadRecord& record, int& unplaced)
{
    auto s = std::make_shared<SequenceBlueprint>();
    // The name, mappingID and sceneID are required and end the whole read when absent; the other
    // elements read here have a fallback.
    reader.findOrThrow(QStringLiteral("name"));
    s->name = reader.getString();
    if (reader.find(QStringLiteral("comment")))
        s->comment = reader.getString();
    // Two different fallbacks: a file without the element gets the last colour of the list, while
    // an element that holds no readable colour gives an invalid QColor.
    s->color = reader.find(QStringLiteral("color")) ? reader.getColor(QColor())
                                                    : QColor(SharedConstants::sequenceColorList.last());
    reader.findOrThrow(QStringLiteral("mappingID"));
    s->mappingId = MappingID(quint32(reader.getInt(0)));
    reader.findOrThrow(QStringLiteral("sceneID"));
    s->sceneId = SceneID(quint32(reader.getInt(0)));
    // The two elements have opposite meanings: activated = false becomes draft = true.
    // markedAsDraft wins when both are present, and with neither the blueprint keeps its initial
    // value.
    if (reader.find(QStringLiteral("markedAsDraft")))
        s->draft = reader.getBool(false);
    else if (reader.find(QStringLiteral("activated")))
        s->draft = !reader.getBool(true);
    if (reader.findAndDescend(QStringLiteral("sequencePosition"))) {
        s->position = SequencePosition::readXml(reader);
        reader.rise();
    }
    else {
        // Placed on the first grid, in file order, row by row.
        const SequencesGridBlueprint* first = record.grids.empty() ? nullptr : &record.grids.front();
        const int columns = first && first->size.isValid() ? first->size.width() : 0;
        // Also guards the modulo and the division below against zero columns.
        if (columns < 1)
            throw std::runtime_error("a sequence without position and no first grid with columns to place it on");
        // The counter starts at -1 and moves only for sequences without a position. On a grid of
        // 10 columns the first gets index 0 at (0, 0), and the twelfth gets index 11 at column 1,
        // row 1.
        ++unplaced;
        SequencePosition p;
        p.gridId = first->id;
        p.coordinates = QPoint(unplaced % columns, unplaced / columns);
        s->position = p;
    }
    // The file keeps no group identifiers: a sequence's groups are numbered
    // from 1 in file order, the identifiers the sequence rebuilds them under.
    while (reader.findNextAndDescend(QStringLiteral("group"))) {
        std::unique_ptr<GroupContentBlueprint> group = GroupContentBlueprint::readXml(reader);
        if (group) {
            // Numbered by the groups kept, not by the elements seen: if the second of three yields
            // no group, the third becomes group 2 and the numbers stay without gaps.
            group->groupId = int(s->groups.size()) + 1;
            s->groups.push_back(std::shared_ptr<GroupContentBlueprint>(std::move(group)));
        }
        // Needed for a skipped group too, since the search for the next one continues from the
        // sequence's level.
        reader.rise();
    }
    s->settings = SequenceSettingsBlueprint::readXml(reader);
    return s;
}

// What the file stores of the records: the same, with each shader and
// audio file collected into the project folder named as its copy. The
// records themselves are left as the running project has them.
std::shared_ptr<ShaderBlueprint> savedShader(const std::shared_ptr<ShaderBlueprint>& shader)
{
    if (!shader)
        return shader;
    // The pointer is shared with the running project, so the path is changed on a copy.
    auto saved = std::make_shared<ShaderBlueprint>(*shader);
    saved->path = AssetManager::pathToSave(shader->path);
    return saved;
}

std::vector<std::shared_ptr<PostShaderBlueprint>>
savedPostShaders(const std::vector<std::shared_ptr<PostShaderBlueprint>>& shaders)
{
    std::vector<std::shared_ptr<PostShaderBlueprint>> saved;
    saved.reserve(shaders.size());
    for (const auto& shader : shaders) {
        if (!shader) {
            saved.push_back(shader);
            continue;
        }
        // Copying the record still shares the shader it points to, which is why that one is
        // replaced by a copy as well. Null entries are kept, so the positions in the list match
        // the source.
        auto copy = std::make_shared<PostShaderBlueprint>(*shader);
        copy->shader = savedShader(shader->shader);
        saved.push_back(std::move(copy));
    }
    return saved;
}

SequenceSettingsBlueprint savedSettings(const SequenceSettingsBlueprint& settings)
{
    SequenceSettingsBlueprint saved = settings;
    if (settings.transition) {
        // The assignment above copied only the pointer; without a new transition, the next line
        // would change the one in use.
        saved.transition = std::make_shared<SequenceTransitionBlueprint>(*settings.transition);
        saved.transition->shader = savedShader(settings.transition->shader);
    }
    saved.postshaders = savedPostShaders(settings.postshaders);
    saved.audioFilePath = AssetManager::pathToSave(settings.audioFilePath);
    return saved;
}

GroupContentBlueprint savedGroup(const GroupContentBlueprint& group)
{
    GroupContentBlueprint saved = group;
    if (group.properties) {
        saved.properties = std::make_shared<GroupPropertiesBlueprint>(*group.properties);
        saved.properties->postshaders = savedPostShaders(group.properties->postshaders);
    }
    // The copied list still points to the project's own objects. Those with post shaders are
    // cloned before their paths change; the others stay shared, as they are only read for writing.
    for (auto& object : saved.groupObjects) {
        if (!object || !object->postShaders)
            continue;
        std::shared_ptr<GroupObjectBlueprint> copy = object->clone();
        copy->postShaders = savedPostShaders(*object->postShaders);
        object = std::move(copy);
    }
    return saved;
}

void writeSequence(QXmlPut& put, const SequenceBlueprint& s)
{
    put.descend(sequenceTag);
    put.putString(QStringLiteral("name"), s.name);
    put.putString(QStringLiteral("comment"), s.comment);
    // QColor::name() gives "#rrggbb", so transparency is not stored. An invalid colour is written
    // as an empty text rather than as black, which name() would return for it.
    put.putString(QStringLiteral("color"), s.color.isValid() ? s.color.name() : QString());
    put.putInt(QStringLiteral("mappingID"), int(s.mappingId.value()));
    put.putInt(QStringLiteral("sceneID"), int(s.sceneId.value()));
    put.putBool(QStringLiteral("markedAsDraft"), s.draft);
    if (s.position)
        s.position->writeXml(put.writer());
    for (const auto& group : s.groups) {
        if (!group)
            continue;
        put.descend(QStringLiteral("group"));
        savedGroup(*group).writeXml(put.writer());
        put.rise();
    }
    // A sequence without settings is written with default ones, so the settings the reader asks
    // for after the groups are there.
    savedSettings(s.settings ? *s.settings : SequenceSettingsBlueprint()).writeXml(put.writer());
    put.rise();
}

} // namespace

// Stands in for a file that has no grids block: one grid with identifier 1, and 10 columns on
// which sequences without a position can be placed.
SequencesGridBlueprint defaultSequencesGrid()
{
    SequencesGridBlueprint grid;
    grid.id = SequencesGridID(1);
    grid.name = QStringLiteral("Sequences");
    grid.size = QSize(10, 10);
    return grid;
}

SequencesLoadRecord readSequences(QXmlGet& reader)
{
    SequencesLoadRecord record;
    if (reader.findAndDescend(gridsTag)) {
        while (reader.findNextAndDescend(gridTag)) {
            record.grids.push_back(SequencesGridBlueprint::readXml(reader));
            reader.rise();
        }
        reader.rise();
    }
    else
        record.grids.push_back(defaultSequencesGrid());

    reader.findAndDescendOrThrow(sequencesTag);
    // One below the first index, because readSequence increments before it uses the value; it is
    // passed by reference so that the count runs on across sequences.
    int unplaced = -1;
    while (reader.findNextAndDescend(sequenceTag)) {
        record.sequences.push_back(readSequence(reader, record, unplaced));
        reader.rise();
    }
    reader.rise();

    if (reader.findAndDescend(masterShadersTag)) {
        while (reader.findNextAndDescend(QStringLiteral("postshader"))) {
            auto shader = std::make_shared<PostShaderBlueprint>();
            PostShaderBlueprint::readXml(reader, *shader);
            record.masterPostShaders.push_back(std::move(shader));
            reader.rise();
        }
        reader.rise();
    }
    // Searched among the blocks after the last one read.
    const bool clippedDefault = defaultMasterShadersClipping();
    // The stored value wins; the user's setting serves both for a missing element and as the
    // fallback for one that cannot be read.
    record.masterShadersClipped = reader.findNext(clippedTag) ? reader.getBool(clippedDefault) : clippedDefault;
    return record;
}

// The order of the blocks is part of the format: the clipping flag must come last, because the
// reader looks for it only after the blocks already read. The three lists are written even when
// empty, and the sequences block is one the reader insists on.
void writeSequences(QXmlPut& put, const SequencesLoadRecord& record)
{
    put.descend(gridsTag);
    for (const SequencesGridBlueprint& grid : record.grids)
        grid.writeXml(put.writer());
    put.rise();
    put.descend(sequencesTag);
    for (const auto& sequence : record.sequences)
        if (sequence)
            writeSequence(put, *sequence);
    put.rise();
    put.descend(masterShadersTag);
    // The copied list keeps null entries, so they are skipped here.
    for (const auto& shader : savedPostShaders(record.masterPostShaders))
        if (shader)
            shader->writeXml(put.writer());
    put.rise();
    put.putBool(clippedTag, record.masterShadersClipped);
}

} // namespace OV2
