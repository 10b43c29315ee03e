#pragma once

// The top-level blocks of a project file, in the order the file holds them,
// each with the service that reads it into the running project and writes
// it back. The project manager reads and writes the root and "infos" itself
// and walks this table for the rest: it checks that the required blocks are
// there before it clears anything, then loads them one after another, and
// saves them in table order.
//
// The "sequences" block stands for the four elements the sequencer reads
// together: "grids" before it, "masterShaders" and "masterShadersClipped"
// after it.

#include "app/SaveLoad/settingselements.h"
#include "app/SaveLoad/version.h"
#include "src/ressource/controllerprotocols.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

class BindingControllerBase;
class MappingManager;
class MediaController;
class PostshaderListBackend;
class SequenceManager;
template<class List>
struct BindingOf;
using Binding = BindingOf<ControllerProtocolList>;

struct ProjectBlock
{
    QString element;
    bool required;
    // Starts from the document's root. `done(true)` once the service has
    // the content; `done(false)` when the block cannot be read or the
    // service refused it (the reason goes to the log). Called exactly once,
    // possibly before load returns.
    std::function<void(const std::shared_ptr<QXmlGet>&, std::function<void(bool)> done)> load;
    // The block's elements at the writer's position (inside the root).
    std::function<void(QXmlPut&)> write;
};

const std::vector<ProjectBlock>& projectBlocks();

// The running project's services the blocks read into and write from,
// installed by the main window once they exist (and by tests).
struct ProjectBlockServices
{
    MappingManager* maps = nullptr;
    SequenceManager* sequences = nullptr;
    PostshaderListBackend* masterShaders = nullptr;
    MediaController* media = nullptr;
    SettingsServices settings;
    // The version of the file being loaded (the renames of older bindings).
    std::function<Version()> fileVersion;
    // The records that found no action, offered to the learnables before
    // they wait in the loading registry; gets what is still unplaced.
    std::function<void(std::vector<Binding>, std::function<void(std::vector<Binding>)>)> placeBindings;
    // Shows a binding that waits for its command (after a load, each of them).
    std::function<void(const Binding&)> showPendingBinding;
    // The bindings of the learnable controls' commands, for the writer.
    std::function<std::vector<Binding>()> learnableBindings;
    // The installed binding controller's actions, in command order, for the
    // writer: their identifiers.
    std::function<std::vector<int>(const BindingControllerBase&)> actionIds;
};
void setProjectBlockServices(ProjectBlockServices services);
const ProjectBlockServices& projectBlockServices();

// The bindings of every action, for the writer: one record per command,
// in command order, without empty ones, with those of the learnable
// commands and the pending ones (a command's first record is kept).
std::vector<Binding> currentBindings(BindingControllerBase& controller, const std::vector<int>& actionIds,
                                     const std::vector<Binding>& learnables = {});

} // namespace OV2
