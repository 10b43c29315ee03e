#pragma once

// The application's fixed OSC addresses: the catalogue's families, built
// once in list order (the order in which matching entries fire and feedback
// messages come out): sequences (play, edit, blackout, tabs, auto-pilot),
// timeline, audio analysis, tempo, shape centres, group selection,
// transitions, sequence post-shaders, group effects, group opacity, master,
// shape effects, sources. Entries that controls add at run time follow.
//
// Handlers run on the GUI thread and find their target again at each call
// through the services; a target that does not exist makes them do nothing.
// Producers run on the OSC manager's thread and read the sequencer through
// the sequence manager's locked look-ups. Names in addresses are compared
// by their address part (OSCCatalogue::addressPart): lower case, without
// blanks or the characters OSC reserves; positions count from 1. Values
// reach handlers clamped to 0..1; a trigger fires above 0.5.

#include "src/ressource/osccatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class OV_Source;

namespace OV2 {

class AnimableParameterBackend;
class AudioAnalysis;
class MappingManager;
class MediaController;
class PostshaderListBackend;
class ProjectionManager;
class SequenceBackend;
class SequenceDisplayer;
class GroupBackend;
class SequenceManager;
class ShaderBackend;

// A cell of a sequences grid from an address: 0-based, -1 for none.
struct SequenceCellLocation
{
    int gridIndex = -1;
    int row = -1;
    int column = -1;
};

class OSCTemplateManager : public OSCCatalogue
{
public:
    // Where the handlers and producers find the program's parts; each gives
    // null while its part does not exist.
    struct Services
    {
        std::function<SequenceManager*()> sequences;
        std::function<SequenceDisplayer*()> displayer;
        std::function<AudioAnalysis*()> audioAnalysis;
        std::function<MediaController*()> media;
        std::function<ProjectionManager*()> projection;
        std::function<MappingManager*()> maps;
        std::function<PostshaderListBackend*()> masterShaders;
    };
    // The main window's parts and the singleton controllers.
    static Services defaultServices();

    using AddressPrefixFunction = std::function<QString(const QStringList& captures)>;
    using ParameterGetter = std::function<AnimableParameterBackend*(const QStringList& captures)>;
    // A shader owned elsewhere comes with a deleter that does nothing; one
    // made for the call (a shader source's) goes with the pointer.
    using ShaderGetter = std::function<std::shared_ptr<ShaderBackend>(const QStringList& captures)>;
    // One shader of a post-shader list; no list for none.
    struct PostshaderRef
    {
        PostshaderListBackend* list = nullptr;
        int index = -1;
        explicit operator bool() const;
        // Its file's base name.
        QString name() const;
    };
    using PostshaderGetter = std::function<PostshaderRef(const QStringList& captures)>;

    explicit OSCTemplateManager(Services services = defaultServices());
    ~OSCTemplateManager() override;

    // "/sequences/tabs/<grid>/rows/<y>/columns/<x>" of the sequence's cell,
    // 1-based; empty when no grid holds it.
    QString sequenceCellAddress(const SequenceBackend& sequence) const;
    // From the first three captures (1-based numbers); -1 each with fewer
    // or for a number that is not one.
    static SequenceCellLocation cellFromCaptures(const QStringList& captures);
    // The index of the tempo multiplier a value picks (9 x v, halves away
    // from zero) and its value; false outside the list.
    static bool tempoMultiplier(float v, float& multiplier);

    // ---- the generic sub-commands
    void addAnimableParameterTemplates(const QString& addressPrefix, ParameterGetter getter,
                                       const QString& commandPrefix, AddressPrefixFunction prefix, bool withName);
    void addShaderUniformTemplates(const QString& addressPrefix, ShaderGetter getter, const QString& commandPrefix,
                                   AddressPrefixFunction prefix);
    // The shader's switch, "toggle", then its uniforms.
    void addPostshaderTemplates(const QString& addressPrefix, PostshaderGetter getter, const QString& commandPrefix,
                                AddressPrefixFunction prefix);
    static FeedbackProducer makeSuffixFeedback(AddressPrefixFunction prefix, const QString& suffix, bool withName);
    // Handlers on the source numbered by the first capture, or on the item
    // numbered by the second of that playlist source.
    Handler makeSourceHandler(std::function<void(OV_Source&, float)> apply) const;
    Handler makePlaylistItemHandler(std::function<void(OV_Source&, float)> apply) const;

    // One way addresses reach a kind of target: the address prefix (ending
    // in '/'), the target from the address's captures (GUI thread), and the
    // feedback address prefix from a command name's captures (the OSC
    // manager's thread; empty for none).
    template<class Target>
    struct Scope
    {
        QString address;
        std::function<Target*(const QStringList& captures)> find;
        AddressPrefixFunction feedback;
        // For post-shader lists: the by-number feedback only for a shader
        // that exists.
        bool numberNeedsShader = false;
    };
    using SequenceScope = Scope<SequenceBackend>;
    using GroupScope = Scope<GroupBackend>;
    using ListScope = Scope<PostshaderListBackend>;
    // A post-shader address form: a list's scope and whether the shader is
    // named by its number (from 1) or by its name.
    struct PostshaderForm
    {
        int scope;
        bool byName;
    };
    using ListFinder = std::function<PostshaderListBackend*(const QStringList& commandCaptures)>;

private:
    // Appends one of the program's own entries: their patterns are the
    // program's fixed pieces and plain names escaped, which always compile,
    // so none is compiled to be checked as the catalogue is made; each
    // compiles on its first match.
    void addOwnTemplate(CommandTemplate entry);
    void addSequencePlayTemplates();
    void addSequenceEditTemplates();
    void addBlackoutTemplates();
    void addTabSelectTemplates();
    void addAutoPilotTemplates();
    void addTimelineTemplates();
    void addAudioAnalysisTemplates();
    void addTempoTemplates();
    // Both axes, x first.
    void addSelectedShapeCenterTemplates();
    void addMapShapeCenterTemplates();
    void addGroupSelectionTemplates();
    void addTransitionTemplates();
    void addSequenceShaderTemplates();
    void addGroupEffectTemplates();
    void addGroupOpacityTemplates();
    void addMasterTemplates();
    void addShapeEffectTemplates();
    void addSourceTemplates();
    void addSourceAndMediaTemplates(const QString& suffix, std::function<void(OV_Source&, float)> apply,
                                    const QString& commandSuffix,
                                    std::function<float(const QStringList&, float)> feedbackValue);

    // A sequence by name (its feedback always, or only for a sequence of
    // that name), the edited one, and by its cell; command names carry the
    // sequence's name second.
    std::vector<SequenceScope> sequenceScopes(bool namedNeedsSequence) const;
    // A group by name in a sequence by name (its feedback always, or only
    // for a group that exists), by position in the edited sequence, and the
    // edited sequence's current group; command names carry the sequence's
    // and the group's names first.
    std::vector<GroupScope> groupScopes(bool namedNeedsGroup) const;
    // The post-shader entries of the forms, in their order; the command
    // names' last capture is the shader's number, `named` the list it
    // names.
    void addPostshaderForms(const std::vector<ListScope>& scopes, const std::vector<PostshaderForm>& forms,
                            const QString& commandPrefix, ListFinder named);
    // The shape centre's sub-commands of one axis.
    using CenterFinder = std::function<AnimableParameterBackend*(const QStringList& captures, int axis)>;
    using CenterFeedback = std::function<FeedbackProducer(int axis, const QString& suffix)>;
    void addCenterTemplates(const QString& addressPrefix, CenterFinder find, CenterFeedback feedback);
    SequenceManager* sequenceManager() const;

    // One entry with one fixed feedback address: the entry's own.
    void addFixed(const QString& address, const QString& commandName, Handler handler);
    // Fixed entries that call a member of a part of the program when pressed
    // (above 0.5); nothing while the part does not exist.
    template<class Part>
    struct PressedAction
    {
        const char* address;
        const char* command;
        void (Part::*call)();
    };
    template<class Part>
    void addPressedActions(const std::function<Part*()>& part, std::initializer_list<PressedAction<Part>> actions);

    Services m_services;
};

} // namespace OV2
