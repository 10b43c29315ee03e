/*
 * Ties the named blocks of a project file to the services that own their content, for loading and
 * for saving. A load function rises to the document's root, then either turns the elements into
 * records for its service or hands the reader on; a write function collects records from the
 * service and gives them to the element writer. The services live in one static structure, which
 * has to be installed before a load runs, while the writers get by without most of them. Loads run
 * under guarded, so an exception becomes done(false). Bindings that match no command wait in the
 * loading registry, and currentBindings merges them back on save.
 */
#include "app/SaveLoad/projectblocks.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/SaveLoad/bindingelements.h"
#include "app/SaveLoad/mapelements.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/sequenceelements.h"
#include "app/SaveLoad/sourceelements.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/media/mediacontroller.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "src/interface/projectionmanager.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace OV2 {

namespace {

// The static is built on the first call, whenever that comes, and handed out by reference so that
// setProjectBlockServices can assign to it.
ProjectBlockServices& installed()
{
    static ProjectBlockServices s;
    return s;
}

// The installed services, with the program's singletons filled in where
// none was given (they may be made after the services were installed).
ProjectBlockServices services()
{
    // A copy, so a singleton filled in below is not remembered: the next call looks it up again
    // and follows one that was made or destroyed in between.
    ProjectBlockServices s = installed();
    if (!s.sequences && SequenceManager::exists())
        s.sequences = SequenceManager::instance();
    if (!s.settings.outputSetup && OutputSetupBackend::exists())
        s.settings.outputSetup = OutputSetupBackend::instance();
    return s;
}

// Runs a block's reading with its errors turned into done(false): a
// reader's exception stops that block, never the program.
void guarded(const char* block, const std::function<void(std::function<void(bool)>)>& read,
             std::function<void(bool)> done)
{
    // Only the first outcome counts, should a service answer after a throw.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    // std::function copies its target, so finish may be copied many times; the shared pointer
    // makes the copies spend the same single done.
    auto finish = [once](bool ok) {
        if (*once) {
            // Moved out and emptied before the call, so a finish reached from inside done finds
            // nothing to run. The explicit null is needed because a moved-from std::function is
            // left in an unspecified state.
            auto f = std::move(*once);
            *once = nullptr;
            f(ok);
        }
    };
    try {
        // The catch covers what is thrown until read returns. An exception raised later, inside a
        // service's delayed callback, does not pass through here.
        read(finish);
    }
    catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Project loading error in \"%1\": %2").arg(QLatin1String(block), QString::fromUtf8(e.what()));
        finish(false);
    }
}

void loadMappings(const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done)
{
    guarded("mappings", [reader](std::function<void(bool)> finish) {
        // The blocks share one reader, and an earlier block may have left its cursor anywhere.
        // readMappings looks for its element from the root.
        reader->riseToTop();
        // Identifiers are required here, unlike in a map import. The records are complete before
        // the manager is touched, so an unreadable block throws without changing a map.
        std::vector<MappingBlueprint> maps = readMappings(*reader, true);
        MappingManager* manager = services().maps;
        if (!manager)
            throw std::runtime_error("no map manager");
        // The manager answers with a text: an empty one means the maps were taken, another one is
        // logged and fails the block.
        manager->loadMappings(maps, [finish](const QString& error) {
            if (!error.isEmpty())
                qWarning().noquote() << "Project loading error in \"mappings\":" << error;
            finish(error.isEmpty());
        });
    }, std::move(done));
}

// With no manager or no maps the list stays empty but is still written, because a file without a
// "mappings" element is refused when it is opened.
void writeMappingsBlock(QXmlPut& put)
{
    std::vector<MappingBlueprint> maps;
    if (MappingManager* manager = services().maps)
        for (MappingID id : manager->mappingIDs())
            if (Mapping* m = manager->mapping(id))
                maps.push_back(m->createBlueprint(true));
    writeMappings(put, maps);
}

void loadSequences(const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done)
{
    guarded("sequences", [reader](std::function<void(bool)> finish) {
        reader->riseToTop();
        // Shared because the callbacks below can run after this function has returned, and they
        // still need the clipping flag and the master shaders.
        auto record = std::make_shared<SequencesLoadRecord>(readSequences(*reader));
        SequenceManager* manager = services().sequences;
        if (!manager)
            throw std::runtime_error("no sequence manager");
        SequencerBlueprint sequencer{record->grids, record->sequences};
        PostshaderListBackend* master = services().masterShaders;
        // The clipping flag and then the master shaders follow once the sequencer has its content,
        // and finish waits for the last of them. Without a master shader list those records are
        // dropped and the block still succeeds.
        manager->loadFromBlueprint(sequencer, [manager, master, record, finish] {
            manager->toggleMasterShadersClipping(record->masterShadersClipped);
            if (!master) {
                finish(true);
                return;
            }
            master->loadFromBlueprints(record->masterPostShaders, [finish] { finish(true); });
        });
    }, std::move(done));
}

void writeSequencesBlock(QXmlPut& put)
{
    SequencesLoadRecord record;
    if (SequenceManager* manager = services().sequences) {
        for (SequencesGrid* grid : manager->grids())
            record.grids.push_back(SequencesGridBlueprint{grid->id(), grid->name(), grid->size()});
        for (SceneID id : manager->sequenceIds()) {
            SequenceBackend* sequence = manager->sequence(id);
            if (!sequence)
                continue;
            std::shared_ptr<SequenceBlueprint> b = sequence->blueprint();
            // The grid knows where a sequence sits, so its cell overrides the blueprint's
            // position. A sequence found in no cell keeps the position its blueprint came with.
            if (const std::optional<SequenceManager::Cell> cell = manager->cellOfSequence(id))
                b->position = SequencePosition{cell->grid, cell->coordinates};
            record.sequences.push_back(std::move(b));
        }
        record.masterShadersClipped = manager->areMasterShadersClipped();
    }
    // Covers both an absent manager and one without grids, so the record handed to the writer
    // holds at least one grid.
    if (record.grids.empty())
        record.grids.push_back(defaultSequencesGrid());
    if (PostshaderListBackend* master = services().masterShaders)
        record.masterPostShaders = master->blueprints();
    writeSequences(put, record);
}

void loadSources(const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done)
{
    guarded("sources", [reader](std::function<void(bool)> finish) {
        reader->riseToTop();
        MediaController* media = services().media;
        if (!media)
            throw std::runtime_error("no media controller");
        // The controller reads the elements itself and its callback carries no outcome, so this
        // block fails through an exception or not at all.
        media->loadSources(*reader, [finish] { finish(true); });
    }, std::move(done));
}

void writeSourcesBlock(QXmlPut& put)
{
    std::vector<SourceBlueprint> sources;
    if (MediaController* media = services().media)
        for (const OV_Source* source : media->sources())
            // A playlist writes its members inside its own record.
            if (source && !source->playlist())
                sources.push_back(source->blueprint());
    writeSources(put, sources);
}

void loadSettings(const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done)
{
    guarded("settings", [reader](std::function<void(bool)> finish) {
        reader->riseToTop();
        const SettingsServices s = services().settings;
        // Checked together before anything is read, so settings are not applied to some services
        // and not to others. The block being optional in the file does not soften this: once the
        // stage runs, an absent service fails it.
        if (!s.autoPilot || !s.displayer || !s.audioAnalysis || !s.background || !s.outputSetup)
            throw std::runtime_error("the settings services are not all there");
        // The callback holds the reader without using it, which keeps the document alive until
        // readSettings has finished with it.
        readSettings(*reader, s, [reader, finish] { finish(true); });
    }, std::move(done));
}

void writeSettingsBlock(QXmlPut& put)
{
    const SettingsServices s = services().settings;
    // Leaves the block out unless all five services are there; a file without "settings" can still
    // be opened.
    if (s.autoPilot && s.displayer && s.audioAnalysis && s.background && s.outputSetup)
        writeSettings(put, s);
}

void loadBindings(const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done)
{
    guarded("bindings", [reader](std::function<void(bool)> finish) {
        reader->riseToTop();
        // With no version service the file is taken as current.
        const Version version = services().fileVersion ? services().fileVersion() : Version::current();
        std::vector<Binding> list = readBindings(*reader, version);
        // Copied out of the services now, since the callbacks may run after another set has been
        // installed.
        auto place = services().placeBindings;
        auto show = services().showPendingBinding;
        // A binding passes up to three stations: the controller's actions, then the learnables
        // through place, then the registry through keep. Each hands on what it could not use, and
        // the block is done only after the last.
        BindingControllerBase::current().applyBindings(std::move(list), [place, show, finish](std::vector<Binding> rest) {
            auto keep = [show, finish](std::vector<Binding> unplaced) {
                projectLoadingRegistry().addBindings(unplaced);
                // Goes through the registry's whole list rather than the records just added, so
                // those already waiting are shown as well.
                if (show)
                    for (const Binding& b : projectLoadingRegistry().pendingBindings())
                        show(b);
                finish(true);
            };
            if (place)
                place(std::move(rest), keep);
            else
                keep(std::move(rest));
        });
    }, std::move(done));
}

void writeBindingsBlock(QXmlPut& put)
{
    BindingControllerBase& installed = BindingControllerBase::current();
    // The reference is bound to a member of the temporary that services() returns, and the
    // language keeps that temporary alive as long as the reference.
    const auto& ids = services().actionIds;
    const std::function<std::vector<Binding>()> learnables = services().learnableBindings;
    writeBindings(put, currentBindings(installed, ids ? ids(installed) : std::vector<int>(),
                                       learnables ? learnables() : std::vector<Binding>()));
}

} // namespace

const std::vector<ProjectBlock>& projectBlocks()
{
    // Load order and save order both follow this table. Its entries must stay in place, because
    // the project manager keeps a pointer to the vector and its stages point at single entries.
    static const std::vector<ProjectBlock> blocks = {
        {QStringLiteral("mappings"), true, loadMappings, writeMappingsBlock},
        {QStringLiteral("sequences"), true, loadSequences, writeSequencesBlock},
        {QStringLiteral("sources"), true, loadSources, writeSourcesBlock},
        {QStringLiteral("settings"), false, loadSettings, writeSettingsBlock},
        {QStringLiteral("bindings"), false, loadBindings, writeBindingsBlock},
    };
    return blocks;
}

void setProjectBlockServices(ProjectBlockServices s)
{
    // Replaces the whole set: a service left out of the new one is gone, not kept from the old.
    installed() = std::move(s);
}

const ProjectBlockServices& projectBlockServices()
{
    return installed();
}

std::vector<Binding> currentBindings(BindingControllerBase& controller, const std::vector<int>& actionIds,
                                     const std::vector<Binding>& learnables)
{
    std::vector<Binding> out;
    for (int id : actionIds) {
        Binding b = controller.getBinding(id);
        if (b.isEmpty() || b.command.isEmpty())
            continue;
        // The first record of a command wins, so the order of the three loops is a priority:
        // actions, learnables, pending. If actions 3 and 7 both carry the command "play", the
        // record of 3 is written.
        if (std::none_of(out.begin(), out.end(), [&](const Binding& o) { return o.command == b.command; }))
            out.push_back(std::move(b));
    }
    for (const Binding& b : learnables)
        if (!b.isEmpty() && std::none_of(out.begin(), out.end(), [&](const Binding& o) { return o.command == b.command; }))
            out.push_back(b);
    // Bindings still waiting for their command are kept in the file.
    for (Binding& b : projectLoadingRegistry().pendingBindings())
        if (std::none_of(out.begin(), out.end(), [&](const Binding& o) { return o.command == b.command; }))
            out.push_back(std::move(b));
    // Pending bindings come out of a hash in no fixed order. As a command appears once in the
    // list, sorting by it gives the same order for the same bindings.
    std::sort(out.begin(), out.end(), [](const Binding& a, const Binding& b) { return a.command < b.command; });
    return out;
}

} // namespace OV2
