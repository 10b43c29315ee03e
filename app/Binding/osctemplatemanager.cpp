#include "app/Binding/osctemplatemanager.h"

#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
// The uniforms a shader backend hands out, where they have a class of their own.
#if __has_include("app/Sources/ov_shaderISF/uniformbackend.h")
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#endif
#include "app/mainwindow.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sharedconstants.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/interface/projectionmanager.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/rangedsettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace OV2 {

namespace {

using FeedbackArgs = OSCCatalogue::FeedbackArgs;
using Messages = std::vector<FeedbackArgs>;

bool pressed(float v)
{
    return v > 0.5f;
}

// Halves away from zero, as the controls count.
int rounded(float v)
{
    return int(std::lround(v));
}

// A 1-based number of an address; 0 for a text that is none or does not
// fit an int, which addresses nothing.
int number(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

QString part(const QString& name)
{
    return OSCCatalogue::addressPart(name);
}

Messages one(const QString& address, float v)
{
    return Messages{{address, v}};
}

// The words of the sequences' fixed addresses: no sequence is reached by
// them (a release of "/sequences/edited/play" is not a release of a
// sequence named "edited").
bool isFixedSequenceWord(const QString& text)
{
    static const QStringList words{QStringLiteral("edited"), QStringLiteral("tabs"), QStringLiteral("blackout"),
                                   QStringLiteral("playprevious"), QStringLiteral("playnext")};
    return words.contains(part(text));
}

// The sequence of that name that has finished its set-up: the edited
// grid's first, then every other. The caller holds the manager's lock off
// the GUI thread.
SequenceBackend* sequenceNamed(const SequenceManager& sequences, const QString& name)
{
    if (part(name).isEmpty())
        return nullptr;
    auto matches = [&](const SequenceBackend* s) {
        return s && sequences.isSequenceAvailable(s->id()) && OSCCatalogue::sameAddressName(s->name(), name);
    };
    if (SequencesGrid* grid = sequences.editedSequencesGrid()) {
        for (SequenceBackend* s : grid->sequences())
            if (matches(s))
                return s;
    }
    for (SceneID id : sequences.sequenceIds()) {
        SequenceBackend* s = sequences.sequence(id);
        if (matches(s))
            return s;
    }
    return nullptr;
}

int gridIndexNamed(const SequenceManager& sequences, const QString& name)
{
    const std::vector<SequencesGrid*> grids = sequences.grids();
    for (size_t i = 0; i < grids.size(); ++i)
        if (OSCCatalogue::sameAddressName(grids[i]->name(), name))
            return int(i);
    return -1;
}

SequenceBackend* sequenceAt(const SequenceManager& sequences, const SequenceCellLocation& cell)
{
    const std::vector<SequencesGrid*> grids = sequences.grids();
    if (cell.gridIndex < 0 || size_t(cell.gridIndex) >= grids.size() || cell.row < 0 || cell.column < 0)
        return nullptr;
    SequenceBackend* found = nullptr;
    grids[size_t(cell.gridIndex)]->applyOnSequenceAt(QPoint(cell.column, cell.row),
                                                     [&](SequenceBackend& s) { found = &s; });
    return found;
}

// The groups of a sequence in their order, counted from the back as the
// sequence counts them.
std::vector<OV_GroupContent*> groupsInOrder(const SequenceBackend& sequence)
{
    std::vector<OV_GroupContent*> groups = sequence.groupContents();
    std::reverse(groups.begin(), groups.end());
    return groups;
}

GroupBackend* groupNamed(const SequenceBackend& sequence, const QString& name, int* position = nullptr)
{
    const std::vector<OV_GroupContent*> groups = groupsInOrder(sequence);
    for (size_t i = 0; i < groups.size(); ++i) {
        GroupBackend* g = groups[i]->groupBackend();
        if (g && OSCCatalogue::sameAddressName(g->name(), name)) {
            if (position)
                *position = int(i);
            return g;
        }
    }
    return nullptr;
}

GroupBackend* groupAtPosition(const SequenceBackend& sequence, int position)
{
    const std::vector<OV_GroupContent*> groups = groupsInOrder(sequence);
    if (position < 0 || size_t(position) >= groups.size())
        return nullptr;
    return groups[size_t(position)]->groupBackend();
}

GroupBackend* currentGroup(const SequenceBackend& sequence)
{
    OV_GroupContent* group = sequence.currentGroupContent();
    return group ? group->groupBackend() : nullptr;
}

} // namespace

OSCTemplateManager::Services OSCTemplateManager::defaultServices()
{
    Services s;
    s.sequences = [] { return SequenceManager::exists() ? SequenceManager::instance() : nullptr; };
    s.displayer = []() -> SequenceDisplayer* {
        MainWindow* window = MainWindow::existing();
        return window ? window->sequenceDisplayer() : nullptr;
    };
    s.audioAnalysis = [] { return AudioAnalysis::exists() ? AudioAnalysis::instance() : nullptr; };
    s.media = [] { return MediaController::instance(); };
    s.projection = []() -> ProjectionManager* {
        MainWindow* window = MainWindow::existing();
        return window ? window->projectionManager() : nullptr;
    };
    s.maps = []() -> MappingManager* {
        MainWindow* window = MainWindow::existing();
        return window ? window->mappingManager() : nullptr;
    };
    s.masterShaders = []() -> PostshaderListBackend* {
        MainWindow* window = MainWindow::existing();
        return window ? window->masterShadersListBackend() : nullptr;
    };
    return s;
}

OSCTemplateManager::OSCTemplateManager(Services services) : m_services(std::move(services))
{
    addSequencePlayTemplates();
    addSequenceEditTemplates();
    addBlackoutTemplates();
    addTabSelectTemplates();
    addAutoPilotTemplates();
    addTimelineTemplates();
    addAudioAnalysisTemplates();
    addTempoTemplates();
    addSelectedShapeCenterTemplates(0);
    addSelectedShapeCenterTemplates(1);
    addMapShapeCenterTemplates(0);
    addMapShapeCenterTemplates(1);
    addGroupSelectionTemplates();
    addTransitionTemplates();
    addSequenceShaderTemplates();
    addGroupEffectTemplates();
    addGroupOpacityTemplates();
    addMasterTemplates();
    addShapeEffectTemplates();
    addSourceTemplates();
}

OSCTemplateManager::~OSCTemplateManager() = default;

void OSCTemplateManager::addFixed(const QString& address, const QString& commandName, Handler handler)
{
    addTemplate(CommandTemplate(escapedName(address), std::move(handler), escapedName(commandName),
                                [address](const QStringList&, float v) { return one(address, v); }));
}

QString OSCTemplateManager::sequenceCellAddress(const SequenceBackend& sequence) const
{
    SequenceManager* sequences = m_services.sequences ? m_services.sequences() : nullptr;
    if (!sequences)
        return QString();
    ThreadAwareLocker guard = sequences->lock();
    const std::optional<SequenceManager::Cell> cell = sequences->cellOfSequence(sequence.id());
    if (!cell)
        return QString();
    const std::vector<SequencesGrid*> grids = sequences->grids();
    for (size_t i = 0; i < grids.size(); ++i) {
        if (grids[i]->id() == cell->grid)
            return QStringLiteral("/sequences/tabs/%1/rows/%2/columns/%3")
                .arg(int(i) + 1)
                .arg(cell->coordinates.y() + 1)
                .arg(cell->coordinates.x() + 1);
    }
    return QString();
}

SequenceCellLocation OSCTemplateManager::cellFromCaptures(const QStringList& captures)
{
    SequenceCellLocation cell;
    if (captures.size() < 3)
        return cell;
    const int grid = number(captures.at(0));
    const int row = number(captures.at(1));
    const int column = number(captures.at(2));
    if (grid < 1 || row < 1 || column < 1)
        return cell;
    cell.gridIndex = grid - 1;
    cell.row = row - 1;
    cell.column = column - 1;
    return cell;
}

bool OSCTemplateManager::tempoMultiplier(float v, float& multiplier)
{
    const QVariantList list = SharedConstants::tempoMultiplierList;
    if (list.isEmpty())
        return false;
    const CountedRangedSettings range(0, list.size() - 1);
    const int index = int(range.denormalize(v));
    if (index < 0 || index >= list.size())
        return false;
    multiplier = list.at(index).toMap().value(QStringLiteral("value")).toFloat();
    return true;
}


// ---- the generic sub-commands

OSCCatalogue::FeedbackProducer OSCTemplateManager::makeSuffixFeedback(AddressPrefixFunction prefix,
                                                                      const QString& suffix, bool withName)
{
    return [prefix = std::move(prefix), suffix, withName](const QStringList& captures, float v) {
        QString address = prefix ? prefix(captures) : QString();
        if (address.isEmpty())
            return Messages();
        if (!address.endsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        if (withName && !captures.isEmpty())
            address += part(captures.last()) + QLatin1Char('/');
        return one(address + suffix, v);
    };
}

void OSCTemplateManager::addAnimableParameterTemplates(const QString& addressPrefix, ParameterGetter getter,
                                                       const QString& commandPrefix, AddressPrefixFunction prefix,
                                                       bool withName)
{
    struct Row
    {
        const char* suffix;
        const char* command;
        void (*apply)(AnimableParameterBackend&, float);
    };
    static const Row rows[] = {
        {"value", "Value", [](AnimableParameterBackend& p, float v) { p.setValue(v * 100.0f); }},
        {"lfo/mode", "LFO Mode",
         [](AnimableParameterBackend& p, float v) {
             const CountedRangedSettings modes(0, float(SharedConstants::lfoList.size() - 1));
             p.setAnimationMode(int(modes.denormalize(v)));
         }},
        {"lfo/min", "LFO Min", [](AnimableParameterBackend& p, float v) { p.setLeftValue(v * 100.0f); }},
        {"lfo/max", "LFO Max", [](AnimableParameterBackend& p, float v) { p.setRightValue(v * 100.0f); }},
        {"lfo/tempo", "LFO Tempo",
         [](AnimableParameterBackend& p, float v) {
             float multiplier = 0.0f;
             if (tempoMultiplier(v, multiplier))
                 p.setTempoMultiplier(multiplier);
         }},
        {"lfo/speed", "LFO Speed", [](AnimableParameterBackend& p, float v) { p.setSpeed(v * 100.0f); }},
    };
    for (const Row& row : rows) {
        const QString suffix = QString::fromLatin1(row.suffix);
        auto apply = row.apply;
        addTemplate(CommandTemplate(
            addressPrefix + suffix,
            [getter, apply](const QStringList& captures, float v) {
                if (AnimableParameterBackend* p = getter(captures))
                    apply(*p, v);
            },
            commandPrefix + QString::fromLatin1(row.command), makeSuffixFeedback(prefix, suffix, withName)));
    }
}

namespace {

// What a shader hands out for one of its inputs, by name: a uniform backend
// (every kind of input) or an animable parameter (float inputs).
using ShaderUniform = std::remove_pointer_t<decltype(std::declval<const ShaderBackend&>().uniformByName(QString()))>;

template<class U, class = void>
struct TakesNormalizedValue : std::false_type
{
};
template<class U>
struct TakesNormalizedValue<U, std::void_t<decltype(std::declval<U&>().setNormalizedValue(0.0f))>> : std::true_type
{
};
template<class U, class = void>
struct HasTriggerAndPoint : std::false_type
{
};
template<class U>
struct HasTriggerAndPoint<U, std::void_t<decltype(std::declval<U&>().trigger()),
                                         decltype(std::declval<U&>().setCoordinates(std::declval<U&>().coordinates()))>>
    : std::true_type
{
};

// The uniform whose name gives that address part.
template<class Shader>
auto uniformNamed(const Shader& shader, const QString& name) -> decltype(shader.uniformByName(name))
{
    using U = std::remove_pointer_t<decltype(shader.uniformByName(name))>;
    if constexpr (TakesNormalizedValue<U>::value) {
        for (const auto& u : shader.uniforms())
            if (u && OSCCatalogue::sameAddressName(u->name(), name))
                return u.get();
    } else {
        for (int i = 0; i < shader.uniformCount(); ++i)
            if (U* u = shader.uniform(i); u && OSCCatalogue::sameAddressName(u->name(), name))
                return u;
    }
    return nullptr;
}

template<class U>
struct UniformRow
{
    const char* suffix;
    const char* command;
    std::function<void(U&, float)> apply;
};

// The sub-commands of one uniform, in their order: its value (by its kind
// when it has one), its LFO, and for a uniform backend the trigger and the
// two coordinates of a point, in percent.
template<class U>
std::vector<UniformRow<U>> uniformRows()
{
    std::vector<UniformRow<U>> rows{
        {"value", "Value",
         [](U& u, float v) {
             if constexpr (TakesNormalizedValue<U>::value)
                 u.setNormalizedValue(v);
             else
                 u.setValue(v * 100.0f);
         }},
        {"lfo/mode", "LFO Mode",
         [](U& u, float v) {
             const CountedRangedSettings modes(0, float(SharedConstants::lfoList.size() - 1));
             u.setAnimationMode(int(modes.denormalize(v)));
         }},
        {"lfo/min", "LFO Min", [](U& u, float v) { u.setLeftValue(v * 100.0f); }},
        {"lfo/max", "LFO Max", [](U& u, float v) { u.setRightValue(v * 100.0f); }},
        {"lfo/tempo", "LFO Tempo",
         [](U& u, float v) {
             float multiplier = 0.0f;
             if (OSCTemplateManager::tempoMultiplier(v, multiplier))
                 u.setTempoMultiplier(multiplier);
         }},
        {"lfo/speed", "LFO Speed", [](U& u, float v) { u.setSpeed(v * 100.0f); }},
    };
    if constexpr (HasTriggerAndPoint<U>::value) {
        rows.push_back({"trigger", "Trigger", [](U& u, float v) {
                            if (pressed(v))
                                u.trigger();
                        }});
        rows.push_back({"x", "X", [](U& u, float v) {
                            auto point = u.coordinates();
                            point.setX(double(v) * 100.0);
                            u.setCoordinates(point);
                        }});
        rows.push_back({"y", "Y", [](U& u, float v) {
                            auto point = u.coordinates();
                            point.setY(double(v) * 100.0);
                            u.setCoordinates(point);
                        }});
    }
    return rows;
}

} // namespace

void OSCTemplateManager::addShaderUniformTemplates(const QString& addressPrefix, ShaderGetter getter,
                                                   const QString& commandPrefix, AddressPrefixFunction prefix)
{
    // Every suffix starts with the uniform's name, the last capture; the
    // shader is found from the captures before it, and the feedback
    // address takes the name again (with-name).
    auto uniform = [getter](const QStringList& captures) -> ShaderUniform* {
        if (captures.isEmpty())
            return nullptr;
        ShaderBackend* shader = getter(captures.mid(0, captures.size() - 1));
        return shader ? uniformNamed(*shader, captures.last()) : nullptr;
    };
    AddressPrefixFunction prefixOfName = [prefix](const QStringList& captures) {
        return captures.isEmpty() || !prefix ? QString() : prefix(captures.mid(0, captures.size() - 1));
    };
    const QString name = QStringLiteral("([^/]+)/");
    const QString commandName = QStringLiteral("([^/]+) / ");
    for (const UniformRow<ShaderUniform>& row : uniformRows<ShaderUniform>()) {
        const QString suffix = QString::fromLatin1(row.suffix);
        auto apply = row.apply;
        addTemplate(CommandTemplate(
            addressPrefix + name + suffix,
            [uniform, apply](const QStringList& captures, float v) {
                if (ShaderUniform* u = uniform(captures))
                    apply(*u, v);
            },
            commandPrefix + commandName + QString::fromLatin1(row.command),
            makeSuffixFeedback(prefixOfName, suffix, true)));
    }
}

OSCTemplateManager::PostshaderRef::operator bool() const
{
    return list && index >= 0 && index < list->count();
}

QString OSCTemplateManager::PostshaderRef::name() const
{
    return *this ? QFileInfo(list->shaderPath(index)).completeBaseName() : QString();
}

void OSCTemplateManager::addPostshaderTemplates(const QString& addressPrefix, PostshaderGetter getter,
                                                const QString& commandPrefix, AddressPrefixFunction prefix)
{
    addTemplate(CommandTemplate(
        addressPrefix + QStringLiteral("toggle"),
        [getter](const QStringList& captures, float v) {
            if (const PostshaderRef shader = getter(captures))
                shader.list->setShaderActivated(shader.index, pressed(v));
        },
        commandPrefix + QStringLiteral("Toggle"), makeSuffixFeedback(prefix, QStringLiteral("toggle"), false)));
}

// ---- sequences

void OSCTemplateManager::addSequencePlayTemplates()
{
    Services services = m_services;
    // Shows the sequence while pressed; a release takes it off the output
    // only when it is the one shown.
    auto play = [services](SequenceBackend& s, float v) {
        SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
        SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
        if (!displayer || !sequences)
            return;
        if (pressed(v)) {
            displayer->displaySequence(&s);
            sequences->setEditedSequence(s.id());
        } else if (s.isDisplayed()) {
            displayer->displaySequence(nullptr);
        }
    };
    const QString command = QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Play");
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/([^/]+)/play"),
        [services, play](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences || isFixedSequenceWord(c.at(0)))
                return;
            if (SequenceBackend* s = sequenceNamed(*sequences, c.at(0)))
                play(*s, v);
        },
        command, [](const QStringList& d, float v) { return one("/sequences/" + part(d.at(1)) + "/play", v); }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/edited/play"),
        [services, play](const QStringList&, float v) {
            if (SequenceManager* sequences = services.sequences ? services.sequences() : nullptr)
                sequences->applyOnEditedSequence([&](SequenceBackend& s) { play(s, v); });
        },
        command,
        [services](const QStringList& d, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences)
                return Messages();
            ThreadAwareLocker guard = sequences->lock();
            SequenceBackend* s = sequenceNamed(*sequences, d.at(1));
            return s && s->isEdited() ? one(QStringLiteral("/sequences/edited/play"), v) : Messages();
        }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/play"),
        [services, play](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences)
                return;
            if (SequenceBackend* s = sequenceAt(*sequences, cellFromCaptures(c)))
                play(*s, v);
        },
        command,
        [this](const QStringList& d, float v) {
            SequenceManager* sequences = m_services.sequences ? m_services.sequences() : nullptr;
            if (!sequences)
                return Messages();
            QString cell;
            {
                ThreadAwareLocker guard = sequences->lock();
                if (SequenceBackend* s = sequenceNamed(*sequences, d.at(1)))
                    cell = sequenceCellAddress(*s);
            }
            return cell.isEmpty() ? Messages() : one(cell + "/play", v);
        }));
    addFixed(QStringLiteral("/sequences/playprevious"), QStringLiteral("Sequencer / Sequences / Play Previous"),
             [services](const QStringList&, float v) {
                 SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
                 if (displayer && pressed(v))
                     displayer->autoPilotBackend()->seekPrevious();
             });
    addFixed(QStringLiteral("/sequences/playnext"), QStringLiteral("Sequencer / Sequences / Play Next"),
             [services](const QStringList&, float v) {
                 SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
                 if (displayer && pressed(v))
                     displayer->autoPilotBackend()->seekNext();
             });
}

void OSCTemplateManager::addSequenceEditTemplates()
{
    Services services = m_services;
    const QString command = QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Edit");
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/([^/]+)/edit"),
        [services](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences || !pressed(v) || isFixedSequenceWord(c.at(0)))
                return;
            if (SequenceBackend* s = sequenceNamed(*sequences, c.at(0)))
                sequences->setEditedSequence(s->id());
        },
        command,
        [services](const QStringList& d, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences)
                return Messages();
            ThreadAwareLocker guard = sequences->lock();
            SequenceBackend* s = sequenceNamed(*sequences, d.at(1));
            return s ? one("/sequences/" + part(s->name()) + "/edit", v) : Messages();
        }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/edit"),
        [services](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences || !pressed(v))
                return;
            if (SequenceBackend* s = sequenceAt(*sequences, cellFromCaptures(c)))
                s->setAsEdited();
        },
        command,
        [this](const QStringList& d, float v) {
            SequenceManager* sequences = m_services.sequences ? m_services.sequences() : nullptr;
            if (!sequences)
                return Messages();
            QString cell;
            {
                ThreadAwareLocker guard = sequences->lock();
                if (SequenceBackend* s = sequenceNamed(*sequences, d.at(1)))
                    cell = sequenceCellAddress(*s);
            }
            return cell.isEmpty() ? Messages() : one(cell + "/edit", v);
        }));
}

void OSCTemplateManager::addBlackoutTemplates()
{
    Services services = m_services;
    addFixed(QStringLiteral("/sequences/blackout"), QStringLiteral("Sequencer / Blackout"),
             [services](const QStringList&, float v) {
                 SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
                 if (displayer && pressed(v))
                     displayer->displaySequence(nullptr);
             });
}

void OSCTemplateManager::addTabSelectTemplates()
{
    Services services = m_services;
    const QString command = QStringLiteral("Sequencer / ([^/]+) / Select");
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/tabs/(\\d+)/select"),
        [services](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences || !pressed(v))
                return;
            const std::vector<SequencesGrid*> grids = sequences->grids();
            const int i = number(c.at(0)) - 1;
            if (i >= 0 && size_t(i) < grids.size())
                sequences->setEditedSequencesGrid(grids[size_t(i)]->id());
        },
        command,
        [services](const QStringList& d, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences)
                return Messages();
            ThreadAwareLocker guard = sequences->lock();
            const int i = gridIndexNamed(*sequences, d.at(0));
            return i >= 0 ? one(QStringLiteral("/sequences/tabs/%1/select").arg(i + 1), v) : Messages();
        }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/tabs/([^/]+)/select"),
        [services](const QStringList& c, float v) {
            SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
            if (!sequences || !pressed(v))
                return;
            const int i = gridIndexNamed(*sequences, c.at(0));
            if (i >= 0)
                sequences->setEditedSequencesGrid(sequences->grids()[size_t(i)]->id());
        },
        command, [](const QStringList& d, float v) { return one("/sequences/tabs/" + part(d.at(0)) + "/select", v); }));
    addFixed(QStringLiteral("/sequences/tabs/selectprevious"), QStringLiteral("Sequencer / Tabs / Select Previous"),
             [services](const QStringList&, float v) {
                 SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
                 if (sequences && pressed(v))
                     sequences->previousSequencesGrid();
             });
    addFixed(QStringLiteral("/sequences/tabs/selectnext"), QStringLiteral("Sequencer / Tabs / Select Next"),
             [services](const QStringList&, float v) {
                 SequenceManager* sequences = services.sequences ? services.sequences() : nullptr;
                 if (sequences && pressed(v))
                     sequences->nextSequencesGrid();
             });
}

void OSCTemplateManager::addAutoPilotTemplates()
{
    Services services = m_services;
    auto autoPilot = [services]() -> AutoPilotBackend* {
        SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
        return displayer ? displayer->autoPilotBackend() : nullptr;
    };
    addFixed(QStringLiteral("/autopilot/toggle"), QStringLiteral("Sequencer / Autopilot / Toggle"),
             [autoPilot](const QStringList&, float v) {
                 if (AutoPilotBackend* a = autoPilot())
                     a->toggleIsActive(pressed(v));
             });
    CommandTemplate direction(
        QStringLiteral("/autopilot/direction"), [autoPilot](const QStringList&, float v) {
            if (AutoPilotBackend* a = autoPilot())
                a->setPlaybackDirectionMode(v >= 0.5f ? AutoPilotBackend::Random : AutoPilotBackend::LeftToRight);
        });
    for (const auto& [name, value] : {std::pair{"Linear", 0.0f}, std::pair{"Random", 1.0f}}) {
        const float sent = value;
        direction.feedbacks.emplace_back(
            QStringLiteral("Sequencer / Autopilot / Direction / ") + QLatin1String(name),
            [sent](const QStringList&, float v) {
                return pressed(v) ? one(QStringLiteral("/autopilot/direction"), sent) : Messages();
            });
    }
    addTemplate(std::move(direction));
}

// ---- timeline, audio analysis, tempo

void OSCTemplateManager::addTimelineTemplates()
{
    Services services = m_services;
    auto timeline = [services]() -> TimelineBackend* {
        SequenceDisplayer* displayer = services.displayer ? services.displayer() : nullptr;
        return displayer ? displayer->timelineBackend() : nullptr;
    };
    addFixed(QStringLiteral("/timeline/playhead/position"), QStringLiteral("Sequencer / Timeline / Playhead Position"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline())
                     t->setPlayheadTimestamp(int(std::lround(double(t->timelineDuration()) * double(v))), true);
             });
    addFixed(QStringLiteral("/timeline/previous"), QStringLiteral("Sequencer / Timeline / Previous Cue"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline(); t && pressed(v))
                     t->previous();
             });
    addFixed(QStringLiteral("/timeline/next"), QStringLiteral("Sequencer / Timeline / Next Cue"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline(); t && pressed(v))
                     t->next();
             });
    addFixed(QStringLiteral("/timeline/play"), QStringLiteral("Sequencer / Timeline / Play"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline())
                     pressed(v) ? t->play() : t->pause();
             });
    addFixed(QStringLiteral("/timeline/stop"), QStringLiteral("Sequencer / Timeline / Stop"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline(); t && pressed(v))
                     t->stop();
             });
    // The cue named d0 in the timeline's order: by position or by name.
    auto cueFeedback = [timeline](const QString& suffix, bool byName) {
        return [timeline, suffix, byName](const QStringList& d, float v) {
            TimelineBackend* t = timeline();
            if (!t)
                return Messages();
            const std::vector<TimelineCue*> cues = t->cuesInOrder();
            for (size_t i = 0; i < cues.size(); ++i) {
                if (OSCCatalogue::sameAddressName(cues[i]->name(), d.at(0))) {
                    const QString which = byName ? part(cues[i]->name()) : QString::number(i + 1);
                    return one("/timeline/cues/" + which + suffix, v);
                }
            }
            return Messages();
        };
    };
    const QString gotoName = QStringLiteral("Sequencer / Timeline / ([^/]+) / Play");
    addTemplate(CommandTemplate(
        QStringLiteral("/timeline/cues/(\\d+)/goto"),
        [timeline](const QStringList& c, float v) {
            TimelineBackend* t = timeline();
            const int position = number(c.at(0)) - 1;
            if (t && pressed(v) && position >= 0)
                t->goToCue(position);
        },
        gotoName, cueFeedback(QStringLiteral("/goto"), false)));
    addTemplate(CommandTemplate(
        QStringLiteral("/timeline/cues/([^/]+)/goto"),
        [timeline](const QStringList& c, float v) {
            TimelineBackend* t = timeline();
            if (!t || !pressed(v))
                return;
            for (TimelineCue* cue : t->cuesInOrder()) {
                if (OSCCatalogue::sameAddressName(cue->name(), c.at(0))) {
                    t->goToCue(cue->name());
                    return;
                }
            }
        },
        gotoName, cueFeedback(QStringLiteral("/goto"), true)));
    const QString timestampName = QStringLiteral("Sequencer / Timeline / ([^/]+) / Timestamp");
    addTemplate(CommandTemplate(
        QStringLiteral("/timeline/cues/(\\d+)/timestamp"),
        [timeline](const QStringList& c, float v) {
            TimelineBackend* t = timeline();
            const int position = number(c.at(0)) - 1;
            if (t && position >= 0 && size_t(position) < t->cuesInOrder().size())
                t->setCueTimestamp(position, int(std::lround(double(t->timelineDuration()) * double(v))));
        },
        timestampName, cueFeedback(QStringLiteral("/timestamp"), false)));
    addTemplate(CommandTemplate(
        QStringLiteral("/timeline/cues/([^/]+)/timestamp"),
        [timeline](const QStringList& c, float v) {
            TimelineBackend* t = timeline();
            if (!t)
                return;
            for (TimelineCue* cue : t->cuesInOrder()) {
                if (OSCCatalogue::sameAddressName(cue->name(), c.at(0))) {
                    t->setCueTimestamp(cue->name(), int(double(t->timelineDuration()) * double(v)));
                    return;
                }
            }
        },
        timestampName, cueFeedback(QStringLiteral("/timestamp"), true)));
}

void OSCTemplateManager::addAudioAnalysisTemplates()
{
    Services services = m_services;
    auto audio = [services]() -> AudioAnalysis* { return services.audioAnalysis ? services.audioAnalysis() : nullptr; };
    addFixed(QStringLiteral("/audioanalysis/toggle"), QStringLiteral("Audio Analysis / Toggle"),
             [audio](const QStringList&, float v) {
                 if (AudioAnalysis* a = audio())
                     a->setActivated(pressed(v));
             });
    struct Gain
    {
        const char* address;
        const char* command;
        void (AudioAnalysis::*set)(float);
    };
    const Gain gains[] = {{"/audioanalysis/gain/global", "Audio Analysis / Gain", &AudioAnalysis::setGlobalGain},
                          {"/audioanalysis/gain/bass", "Audio Analysis / Lows Gain", &AudioAnalysis::setLowBandGain},
                          {"/audioanalysis/gain/mid", "Audio Analysis / Mids Gain", &AudioAnalysis::setMidBandGain},
                          {"/audioanalysis/gain/high", "Audio Analysis / Highs Gain",
                           &AudioAnalysis::setHighBandGain}};
    for (const Gain& g : gains) {
        auto set = g.set;
        addFixed(QString::fromLatin1(g.address), QString::fromLatin1(g.command), [audio, set](const QStringList&, float v) {
            if (AudioAnalysis* a = audio())
                (a->*set)(v * 4.0f);
        });
    }
}

void OSCTemplateManager::addTempoTemplates()
{
    Services services = m_services;
    auto displayer = [services]() -> SequenceDisplayer* { return services.displayer ? services.displayer() : nullptr; };
    addFixed(QStringLiteral("/abletonlink/toggle"), QStringLiteral("Tempo / AbletonLink / Toggle"),
             [displayer](const QStringList&, float v) {
                 if (SequenceDisplayer* d = displayer())
                     d->enableAbletonLink(pressed(v));
             });
    addFixed(QStringLiteral("/tempo/bpm"), QStringLiteral("Tempo / BPM"), [displayer](const QStringList&, float v) {
        if (SequenceDisplayer* d = displayer())
            d->setBPM(int((1.0f - v) * 20.0f + v * 999.0f));
    });
    addFixed(QStringLiteral("/tempo/tap"), QStringLiteral("Tempo / Tap"), [displayer](const QStringList&, float v) {
        if (SequenceDisplayer* d = displayer(); d && pressed(v))
            d->tapTempo();
    });
    addFixed(QStringLiteral("/tempo/resync"), QStringLiteral("Tempo / Resync"), [displayer](const QStringList&, float v) {
        if (SequenceDisplayer* d = displayer(); d && pressed(v))
            d->resetBar();
    });
}

void OSCTemplateManager::addTransitionTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    auto transitionOf = [](SequenceBackend* s) -> ShaderBackend* {
        return s && s->settings() ? s->settings()->transition() : nullptr;
    };
    const QString command = QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Transition / ");
    addShaderUniformTemplates(
        QStringLiteral("/sequences/([^/]+)/transition/"),
        [manager, transitionOf](const QStringList& c) -> ShaderBackend* {
            SequenceManager* m = manager();
            return m && !isFixedSequenceWord(c.at(0)) ? transitionOf(sequenceNamed(*m, c.at(0))) : nullptr;
        },
        command, [](const QStringList& d) { return "/sequences/" + part(d.at(1)) + "/transition/"; });
    addShaderUniformTemplates(
        QStringLiteral("/sequences/edited/transition/"),
        [manager, transitionOf](const QStringList&) -> ShaderBackend* {
            ShaderBackend* found = nullptr;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) { found = transitionOf(&s); });
            return found;
        },
        command,
        [manager](const QStringList& d) {
            SequenceManager* m = manager();
            if (!m)
                return QString();
            ThreadAwareLocker guard = m->lock();
            SequenceBackend* s = sequenceNamed(*m, d.at(1));
            return s && s->isEdited() ? QStringLiteral("/sequences/edited/transition/") : QString();
        });
    addShaderUniformTemplates(
        QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/transition/"),
        [manager, transitionOf](const QStringList& c) -> ShaderBackend* {
            SequenceManager* m = manager();
            return m ? transitionOf(sequenceAt(*m, cellFromCaptures(c))) : nullptr;
        },
        command,
        [this, manager](const QStringList& d) {
            SequenceManager* m = manager();
            if (!m)
                return QString();
            ThreadAwareLocker guard = m->lock();
            SequenceBackend* s = sequenceNamed(*m, d.at(1));
            const QString cell = s ? sequenceCellAddress(*s) : QString();
            return cell.isEmpty() ? QString() : cell + "/transition/";
        });
}


// ---- groups

void OSCTemplateManager::addGroupSelectionTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    addFixed(QStringLiteral("/sequences/edited/groups/selectabove"),
             QStringLiteral("SelectedSeq / Groups / Select Above"), [manager](const QStringList&, float v) {
                 if (SequenceManager* m = manager(); m && pressed(v))
                     m->selectGroupAboveCurrentActive();
             });
    addFixed(QStringLiteral("/sequences/edited/groups/selectbelow"),
             QStringLiteral("SelectedSeq / Groups / Select Below"), [manager](const QStringList&, float v) {
                 if (SequenceManager* m = manager(); m && pressed(v))
                     m->selectGroupBelowCurrentActive();
             });
    auto select = [](SequenceBackend& s, GroupBackend* group) {
        if (group)
            s.setCurrentGroup(GroupID(group->id()));
    };
    const QString command = QStringLiteral("([^/]+) / ([^/]+) / Select");
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/edited/groups/([^/]+)/select"),
        [manager, select](const QStringList& c, float v) {
            if (SequenceManager* m = manager(); m && pressed(v))
                m->applyOnEditedSequence([&](SequenceBackend& s) { select(s, groupNamed(s, c.at(0))); });
        },
        command,
        [manager](const QStringList& d, float v) {
            Messages out;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) {
                    if (s.name() == d.at(0))
                        out = one("/sequences/edited/groups/" + part(d.at(1)) + "/select", v);
                });
            return out;
        }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/edited/groups/(\\d+)/select"),
        [manager, select](const QStringList& c, float v) {
            if (SequenceManager* m = manager(); m && pressed(v))
                m->applyOnEditedSequence(
                    [&](SequenceBackend& s) { select(s, groupAtPosition(s, number(c.at(0)) - 1)); });
        },
        command,
        [manager](const QStringList& d, float v) {
            Messages out;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) {
                    int position = -1;
                    if (s.name() == d.at(0) && groupNamed(s, d.at(1), &position))
                        out = one(QStringLiteral("/sequences/edited/groups/%1/select").arg(position + 1), v);
                });
            return out;
        }));
    addTemplate(CommandTemplate(
        QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/select"),
        [manager, select](const QStringList& c, float v) {
            SequenceManager* m = manager();
            if (!m || !pressed(v) || isFixedSequenceWord(c.at(0)))
                return;
            if (SequenceBackend* s = sequenceNamed(*m, c.at(0)))
                select(*s, groupNamed(*s, c.at(1)));
        },
        QStringLiteral("([^/]+)(?<!Sequencer) / ([^/]+) / Select"),
        [](const QStringList& d, float v) {
            return one("/sequences/" + part(d.at(0)) + "/groups/" + part(d.at(1)) + "/select", v);
        }));
}

void OSCTemplateManager::addGroupOpacityTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    const QString command = QStringLiteral("([^/]+) / ([^/]+) / Opacity / ");
    auto opacityOf = [](GroupBackend* group) { return group ? group->opacity() : nullptr; };
    addAnimableParameterTemplates(
        QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/opacity/"),
        [manager, opacityOf](const QStringList& c) -> AnimableParameterBackend* {
            SequenceManager* m = manager();
            if (!m || isFixedSequenceWord(c.at(0)))
                return nullptr;
            SequenceBackend* s = sequenceNamed(*m, c.at(0));
            return s ? opacityOf(groupNamed(*s, c.at(1))) : nullptr;
        },
        command,
        [](const QStringList& d) { return "/sequences/" + part(d.at(0)) + "/groups/" + part(d.at(1)) + "/opacity/"; },
        false);
    addAnimableParameterTemplates(
        QStringLiteral("/sequences/edited/groups/(\\d+)/opacity/"),
        [manager, opacityOf](const QStringList& c) -> AnimableParameterBackend* {
            AnimableParameterBackend* found = nullptr;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence(
                    [&](SequenceBackend& s) { found = opacityOf(groupAtPosition(s, number(c.at(0)) - 1)); });
            return found;
        },
        command,
        [manager](const QStringList& d) {
            QString prefix;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) {
                    int position = -1;
                    if (s.name() == d.at(0) && groupNamed(s, d.at(1), &position))
                        prefix = QStringLiteral("/sequences/edited/groups/%1/opacity/").arg(position + 1);
                });
            return prefix;
        },
        false);
    addAnimableParameterTemplates(
        QStringLiteral("/sequences/edited/groups/selected/opacity/"),
        [manager, opacityOf](const QStringList&) -> AnimableParameterBackend* {
            AnimableParameterBackend* found = nullptr;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) { found = opacityOf(currentGroup(s)); });
            return found;
        },
        command,
        [manager](const QStringList& d) {
            QString prefix;
            if (SequenceManager* m = manager())
                m->applyOnEditedSequence([&](SequenceBackend& s) {
                    GroupBackend* current = currentGroup(s);
                    if (s.name() == d.at(0) && current && current == groupNamed(s, d.at(1)))
                        prefix = QStringLiteral("/sequences/edited/groups/selected/opacity/");
                });
            return prefix;
        },
        false);
}

// ---- effects and shaders

void OSCTemplateManager::addSequenceShaderTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    auto listOf = [](SequenceBackend* s) -> PostshaderListBackend* {
        return s && s->settings() ? s->settings()->postshaderListBackend() : nullptr;
    };
    const QString command = QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Shader (\\d+) / ");
    auto named = [manager, listOf](const QString& sequence) -> PostshaderListBackend* {
        SequenceManager* m = manager();
        if (!m || isFixedSequenceWord(sequence))
            return nullptr;
        return listOf(sequenceNamed(*m, sequence));
    };
    auto edited = [manager, listOf]() -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence([&](SequenceBackend& s) { list = listOf(&s); });
        return list;
    };
    auto inCell = [manager, listOf](const QStringList& c) -> PostshaderListBackend* {
        SequenceManager* m = manager();
        return m ? listOf(sequenceAt(*m, cellFromCaptures(c))) : nullptr;
    };
    // The d3-th shader of the sequence named d2, for the name forms' feedback.
    auto numbered = [manager, listOf](const QStringList& d) -> PostshaderRef {
        SequenceManager* m = manager();
        if (!m)
            return {};
        ThreadAwareLocker guard = m->lock();
        return PostshaderRef{listOf(sequenceNamed(*m, d.at(1))), number(d.at(2)) - 1};
    };
    auto isEdited = [manager](const QString& name) {
        SequenceManager* m = manager();
        if (!m)
            return false;
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, name);
        return s && s->isEdited();
    };
    auto byNumber = [](PostshaderListBackend* list, const QString& n) { return PostshaderRef{list, number(n) - 1}; };
    auto byName = [](PostshaderListBackend* list, const QString& name) {
        if (list)
            for (int i = 0; i < list->count(); ++i)
                if (OSCCatalogue::sameAddressName(PostshaderRef{list, i}.name(), name))
                    return PostshaderRef{list, i};
        return PostshaderRef{};
    };
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/shaders/(\\d+)/"),
        [named, byNumber](const QStringList& c) { return byNumber(named(c.at(0)), c.at(1)); }, command,
        [](const QStringList& d) { return "/sequences/" + part(d.at(1)) + "/shaders/" + d.at(2); });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/shaders/(\\d+)/"),
        [edited, byNumber](const QStringList& c) { return byNumber(edited(), c.at(0)); }, command,
        [isEdited](const QStringList& d) {
            return isEdited(d.at(1)) ? "/sequences/edited/shaders/" + d.at(2) : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/shaders/([^/]+)/"),
        [named, byName](const QStringList& c) { return byName(named(c.at(0)), c.at(1)); }, command,
        [numbered](const QStringList& d) {
            const PostshaderRef s = numbered(d);
            return s ? "/sequences/" + part(d.at(1)) + "/shaders/" + part(s.name()) : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/shaders/([^/]+)/"),
        [edited, byName](const QStringList& c) { return byName(edited(), c.at(0)); }, command,
        [numbered, isEdited](const QStringList& d) {
            const PostshaderRef s = numbered(d);
            return s && isEdited(d.at(1)) ? "/sequences/edited/shaders/" + part(s.name()) : QString();
        });
    auto cellOf = [this, manager](const QString& sequence) {
        SequenceManager* m = manager();
        if (!m)
            return QString();
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, sequence);
        return s ? sequenceCellAddress(*s) : QString();
    };
    addPostshaderTemplates(
        QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/shaders/(\\d+)/"),
        [inCell, byNumber](const QStringList& c) { return byNumber(inCell(c), c.at(3)); }, command,
        [cellOf](const QStringList& d) {
            const QString cell = cellOf(d.at(1));
            return cell.isEmpty() ? QString() : cell + "/shaders/" + d.at(2);
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/shaders/([^/]+)/"),
        [inCell, byName](const QStringList& c) { return byName(inCell(c), c.at(3)); }, command,
        [cellOf, numbered](const QStringList& d) {
            const PostshaderRef s = numbered(d);
            const QString cell = s ? cellOf(d.at(1)) : QString();
            return cell.isEmpty() ? QString() : cell + "/shaders/" + part(s.name());
        });
}

namespace {

OSCTemplateManager::PostshaderRef shaderByNumber(PostshaderListBackend* list, const QString& n)
{
    return OSCTemplateManager::PostshaderRef{list, number(n) - 1};
}

OSCTemplateManager::PostshaderRef shaderNamed(PostshaderListBackend* list, const QString& name)
{
    if (list)
        for (int i = 0; i < list->count(); ++i)
            if (OSCCatalogue::sameAddressName(OSCTemplateManager::PostshaderRef{list, i}.name(), name))
                return OSCTemplateManager::PostshaderRef{list, i};
    return {};
}

PostshaderListBackend* effectsOf(GroupBackend* group)
{
    return group ? group->postshadersListBackend() : nullptr;
}

// The post-shaders of the first player object of that name, groups in
// their order; other players of the name are not searched.
PostshaderListBackend* playerShaders(const SequenceBackend& sequence, const QString& name)
{
    for (const OV_GroupContent* g : groupsInOrder(sequence))
        for (AbstractGroupObject* object : g->allGroupObjects())
            if (const auto* player = dynamic_cast<const PlayerGroupObject*>(object);
                player && OSCCatalogue::sameAddressName(player->name(), name))
                return player->backend() ? player->backend()->postshaderListBackend() : nullptr;
    return nullptr;
}

} // namespace

void OSCTemplateManager::addGroupEffectTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    // The group of the named sequence, the edited sequence's by position or
    // its current one.
    auto inNamed = [manager](const QString& sequence, const QString& group) -> PostshaderListBackend* {
        SequenceManager* m = manager();
        if (!m || isFixedSequenceWord(sequence))
            return nullptr;
        SequenceBackend* s = sequenceNamed(*m, sequence);
        return s ? effectsOf(groupNamed(*s, group)) : nullptr;
    };
    auto inEdited = [manager](const QString& position) -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence(
                [&](SequenceBackend& s) { list = effectsOf(groupAtPosition(s, number(position) - 1)); });
        return list;
    };
    auto inSelected = [manager]() -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence([&](SequenceBackend& s) { list = effectsOf(currentGroup(s)); });
        return list;
    };
    // For feedback: in the sequence named d1, the group named d2 (its
    // position too) and whether the sequence is edited.
    struct Named
    {
        PostshaderListBackend* list = nullptr;
        int position = -1;
        bool edited = false;
        bool current = false;
    };
    auto named = [manager](const QStringList& d) {
        Named out;
        SequenceManager* m = manager();
        if (!m)
            return out;
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, d.at(0));
        GroupBackend* g = s ? groupNamed(*s, d.at(1), &out.position) : nullptr;
        if (!g)
            return out;
        out.list = effectsOf(g);
        out.edited = s->isEdited();
        out.current = g == currentGroup(*s);
        return out;
    };
    const QString command = QStringLiteral("([^/]+) / ([^/]+) / Effect (\\d+) / ");
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/shaders/(\\d+)/"),
        [inNamed](const QStringList& c) { return shaderByNumber(inNamed(c.at(0), c.at(1)), c.at(2)); }, command,
        [named](const QStringList& d) {
            return named(d).position >= 0
                       ? "/sequences/" + part(d.at(0)) + "/groups/" + part(d.at(1)) + "/shaders/" + d.at(2)
                       : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/groups/(\\d+)/shaders/(\\d+)/"),
        [inEdited](const QStringList& c) { return shaderByNumber(inEdited(c.at(0)), c.at(1)); }, command,
        [named](const QStringList& d) {
            const Named g = named(d);
            return g.edited && g.position >= 0
                       ? QStringLiteral("/sequences/edited/groups/%1/shaders/").arg(g.position + 1) + d.at(2)
                       : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/shaders/([^/]+)/"),
        [inNamed](const QStringList& c) { return shaderNamed(inNamed(c.at(0), c.at(1)), c.at(2)); }, command,
        [named](const QStringList& d) {
            const PostshaderRef s = shaderByNumber(named(d).list, d.at(2));
            return s ? "/sequences/" + part(d.at(0)) + "/groups/" + part(d.at(1)) + "/shaders/" + part(s.name())
                     : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/groups/(\\d+)/shaders/([^/]+)/"),
        [inEdited](const QStringList& c) { return shaderNamed(inEdited(c.at(0)), c.at(1)); }, command,
        [named](const QStringList& d) {
            const Named g = named(d);
            const PostshaderRef s = shaderByNumber(g.list, d.at(2));
            return s && g.edited ? QStringLiteral("/sequences/edited/groups/%1/shaders/").arg(g.position + 1)
                                       + part(s.name())
                                 : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/groups/selected/shaders/(\\d+)/"),
        [inSelected](const QStringList& c) { return shaderByNumber(inSelected(), c.at(0)); }, command,
        [named](const QStringList& d) {
            const Named g = named(d);
            return g.edited && g.current && shaderByNumber(g.list, d.at(2))
                       ? "/sequences/edited/groups/selected/shaders/" + d.at(2)
                       : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/groups/selected/shaders/([^/]+)/"),
        [inSelected](const QStringList& c) { return shaderNamed(inSelected(), c.at(0)); }, command,
        [named](const QStringList& d) {
            const Named g = named(d);
            const PostshaderRef s = shaderByNumber(g.list, d.at(2));
            return g.edited && g.current && s ? "/sequences/edited/groups/selected/shaders/" + part(s.name())
                                              : QString();
        });
}

void OSCTemplateManager::addShapeEffectTemplates()
{
    Services services = m_services;
    auto manager = [services]() -> SequenceManager* { return services.sequences ? services.sequences() : nullptr; };
    auto inNamed = [manager](const QString& sequence, const QString& player) -> PostshaderListBackend* {
        SequenceManager* m = manager();
        if (!m || isFixedSequenceWord(sequence))
            return nullptr;
        SequenceBackend* s = sequenceNamed(*m, sequence);
        return s ? playerShaders(*s, player) : nullptr;
    };
    auto inEdited = [manager](const QString& player) -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence([&](SequenceBackend& s) { list = playerShaders(s, player); });
        return list;
    };
    // In the sequence named d1, the shader numbered d3 of the player d2.
    auto numbered = [manager](const QStringList& d, bool* edited) {
        SequenceManager* m = manager();
        if (!m)
            return PostshaderRef{};
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, d.at(0));
        if (!s)
            return PostshaderRef{};
        if (edited)
            *edited = s->isEdited();
        return shaderByNumber(playerShaders(*s, d.at(1)), d.at(2));
    };
    const QString command = QStringLiteral("([^/]+) / ([^/]+) / Effect (\\d+) / ");
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/shapes/([^/]+)/shaders/([^/]+)/"),
        [inNamed](const QStringList& c) { return shaderNamed(inNamed(c.at(0), c.at(1)), c.at(2)); }, command,
        [numbered](const QStringList& d) {
            const PostshaderRef s = numbered(d, nullptr);
            return s ? "/sequences/" + part(d.at(0)) + "/shapes/" + part(d.at(1)) + "/shaders/" + part(s.name()) + "/"
                     : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/shapes/([^/]+)/shaders/([^/]+)/"),
        [inEdited](const QStringList& c) { return shaderNamed(inEdited(c.at(0)), c.at(1)); }, command,
        [numbered](const QStringList& d) {
            bool edited = false;
            const PostshaderRef s = numbered(d, &edited);
            return s && edited ? "/sequences/edited/shapes/" + part(d.at(1)) + "/shaders/" + part(s.name()) + "/"
                               : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/([^/]+)/shapes/([^/]+)/shaders/(\\d+)/"),
        [inNamed](const QStringList& c) { return shaderByNumber(inNamed(c.at(0), c.at(1)), c.at(2)); }, command,
        [numbered](const QStringList& d) {
            return numbered(d, nullptr)
                       ? "/sequences/" + part(d.at(0)) + "/shapes/" + part(d.at(1)) + "/shaders/" + d.at(2) + "/"
                       : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/sequences/edited/shapes/([^/]+)/shaders/(\\d+)/"),
        [inEdited](const QStringList& c) { return shaderByNumber(inEdited(c.at(0)), c.at(1)); }, command,
        [numbered](const QStringList& d) {
            bool edited = false;
            const PostshaderRef s = numbered(d, &edited);
            return s && edited ? "/sequences/edited/shapes/" + part(d.at(1)) + "/shaders/" + d.at(2) + "/"
                               : QString();
        });
}

void OSCTemplateManager::addMasterTemplates()
{
    Services services = m_services;
    auto master = [services]() -> PostshaderListBackend* {
        return services.masterShaders ? services.masterShaders() : nullptr;
    };
    const QString command = QStringLiteral("Master / Shader (\\d+) / ");
    addPostshaderTemplates(
        QStringLiteral("/master/shaders/([^/]+)/"),
        [master](const QStringList& c) {
            PostshaderListBackend* list = master();
            if (list)
                for (int i = 0; i < list->count(); ++i)
                    if (OSCCatalogue::sameAddressName(PostshaderRef{list, i}.name(), c.at(0)))
                        return PostshaderRef{list, i};
            return PostshaderRef{};
        },
        command,
        [master](const QStringList& d) {
            const PostshaderRef s{master(), number(d.at(0)) - 1};
            return s ? "/master/shaders/" + part(s.name()) + "/" : QString();
        });
    addPostshaderTemplates(
        QStringLiteral("/master/shaders/(\\d+)/"),
        [master](const QStringList& c) { return PostshaderRef{master(), number(c.at(0)) - 1}; }, command,
        [](const QStringList& d) { return "/master/shaders/" + d.at(0) + "/"; });
    addFixed(QStringLiteral("/master/opacity/value"), QStringLiteral("Master / Opacity / Value"),
             [services](const QStringList&, float v) {
                 if (ProjectionManager* p = services.projection ? services.projection() : nullptr)
                     p->setMasterOpacity(v);
             });
    addFixed(QStringLiteral("/master/shaders/all/toggle"), QStringLiteral("Master / AllShaders / Toggle"),
             [master](const QStringList&, float v) {
                 if (PostshaderListBackend* list = master())
                     list->activateAllShaders(pressed(v));
             });
}


// ---- shape centres

namespace {

// The centre point's parameter of one axis; null without its editor side.
AnimableParameterBackend* centerParameter(MappingPoint* point, int axis)
{
    if (!point || !point->qmlBackend())
        return nullptr;
    MappingPointQmlBackend* backend = point->qmlBackend();
    return axis == 0 ? backend->centerXPosParamBackend() : backend->centerYPosParamBackend();
}

// The centre point of a shape of the kind that has one.
MappingPoint* centerOf(const MappingGeoObject* shape)
{
    if (!shape || shape->kind() != MappingGeoObjectKind::Curve || !shape->hasCustomCenter())
        return nullptr;
    return shape->customCenter();
}

using CenterFinder = std::function<AnimableParameterBackend*(const QStringList& captures)>;

struct CenterRow
{
    const char* suffix;
    const char* command;
    void (*apply)(AnimableParameterBackend&, float);
};

// Value, minimum and maximum in the parameter's own range; mode, tempo and
// speed as every parameter takes them.
const CenterRow centerRows[] = {
    {"/value", " / Value",
     [](AnimableParameterBackend& p, float v) { p.setValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/mode", " / LFO Mode",
     [](AnimableParameterBackend& p, float v) {
         const CountedRangedSettings modes(0, float(SharedConstants::lfoList.size() - 1));
         p.setAnimationMode(int(modes.denormalize(v)));
     }},
    {"/lfo/min", " / LFO Min",
     [](AnimableParameterBackend& p, float v) { p.setLeftValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/max", " / LFO Max",
     [](AnimableParameterBackend& p, float v) { p.setRightValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/tempo", " / LFO Tempo",
     [](AnimableParameterBackend& p, float v) {
         float multiplier = 0.0f;
         if (OSCTemplateManager::tempoMultiplier(v, multiplier))
             p.setTempoMultiplier(multiplier);
     }},
    {"/lfo/speed", " / LFO Speed", [](AnimableParameterBackend& p, float v) { p.setSpeed(v * 100.0f); }},
};

} // namespace

void OSCTemplateManager::addSelectedShapeCenterTemplates(int axis)
{
    Services services = m_services;
    const QString a = axis == 0 ? QStringLiteral("x") : QStringLiteral("y");
    const QString A = a.toUpper();
    CenterFinder find = [services, axis](const QStringList&) -> AnimableParameterBackend* {
        MappingManager* maps = services.maps ? services.maps() : nullptr;
        AnimableParameterBackend* found = nullptr;
        if (maps)
            maps->applyToCurrentMapping([&](Mapping& map) {
                if (map.isSingleUnlockedCenterPointSelected()) {
                    found = centerParameter(map.selectedMappingPoints().front(), axis);
                } else if (map.isSingleSelectedShapeInCurrentGroup()) {
                    const std::vector<MappingGeoObjectID> shapes = map.selectedMappingGeoObjectIDs();
                    if (shapes.size() == 1)
                        found = centerParameter(centerOf(map.mappingGeoObject(shapes.front())), axis);
                }
            });
        return found;
    };
    for (const CenterRow& row : centerRows) {
        const QString address = "/sequences/edited/shapes/selected/center/" + a + QLatin1String(row.suffix);
        auto apply = row.apply;
        addTemplate(CommandTemplate(
            escapedName(address),
            [find, apply](const QStringList& c, float v) {
                if (AnimableParameterBackend* p = find(c))
                    apply(*p, v);
            },
            "([^/]+) / ([^/]+) / Center / " + A + QLatin1String(row.command),
            [services, address](const QStringList& d, float v) {
                MappingManager* maps = services.maps ? services.maps() : nullptr;
                Mapping* map = maps ? maps->findMappingByName(d.at(0)) : nullptr;
                MappingGeoObject* shape = map ? map->findMappingGeoObjectByName(d.at(1)) : nullptr;
                MappingPoint* center = centerOf(shape);
                if (!center)
                    return Messages();
                const auto& selected = map->selectedMappingPoints();
                const bool isSelected = std::find(selected.begin(), selected.end(), center) != selected.end();
                return isSelected ? one(address, v) : Messages();
            }));
    }
}

void OSCTemplateManager::addMapShapeCenterTemplates(int axis)
{
    Services services = m_services;
    const QString a = axis == 0 ? QStringLiteral("x") : QStringLiteral("y");
    const QString A = a.toUpper();
    CenterFinder find = [services, axis](const QStringList& c) -> AnimableParameterBackend* {
        MappingManager* maps = services.maps ? services.maps() : nullptr;
        Mapping* map = maps ? maps->findMappingByName(c.at(0)) : nullptr;
        return map ? centerParameter(centerOf(map->findMappingGeoObjectByName(c.at(1))), axis) : nullptr;
    };
    for (const CenterRow& row : centerRows) {
        const QString suffix = "/center/" + a + QLatin1String(row.suffix);
        auto apply = row.apply;
        addTemplate(CommandTemplate(
            "/maps/([^/]+)/shapes/([^/]+)" + escapedName(suffix),
            [find, apply](const QStringList& c, float v) {
                if (AnimableParameterBackend* p = find(c))
                    apply(*p, v);
            },
            "([^/]+) / ([^/]+) / Center / " + A + QLatin1String(row.command),
            [suffix](const QStringList& d, float v) {
                return one("/maps/" + part(d.at(0)) + "/shapes/" + part(d.at(1)) + suffix, v);
            }));
    }
}

// ---- sources

namespace {

// The 1-based number of a source in the bin (playlist items not counted);
// 0 for none.
int sourceNumber(const MediaController& media, MediaID id)
{
    return id == MediaID() ? 0 : media.sourceIndexById(id) + 1;
}

MediaID sourceNamed(const MediaController& media, const QString& name)
{
    for (const OV_Source* s : media.sources())
        if (OSCCatalogue::sameAddressName(s->name(), name))
            return s->mediaId();
    return MediaID();
}

MediaID mediaIdOf(const QString& digits)
{
    bool ok = false;
    const uint id = digits.toUInt(&ok);
    return ok ? MediaID(quint32(id)) : MediaID();
}

// The playlist named so and its number; null when none.
OV_SourcePlaylist* playlistNamed(const MediaController& media, const QString& name, int& number)
{
    const MediaID id = sourceNamed(media, name);
    OV_SourcePlaylist* playlist = nullptr;
    media.hasSource(id, [&](OV_Source& s) { playlist = qobject_cast<OV_SourcePlaylist*>(&s); });
    number = playlist ? sourceNumber(media, id) : 0;
    return number > 0 ? playlist : nullptr;
}

} // namespace

OSCCatalogue::Handler OSCTemplateManager::makeSourceHandler(std::function<void(OV_Source&, float)> apply) const
{
    Services services = m_services;
    return [services, apply = std::move(apply)](const QStringList& c, float v) {
        MediaController* media = services.media ? services.media() : nullptr;
        if (!media)
            return;
        const MediaID id = media->sourceByIndex(number(c.at(0)) - 1);
        if (id != MediaID())
            media->hasSource(id, [&](OV_Source& s) { apply(s, v); });
    };
}

OSCCatalogue::Handler OSCTemplateManager::makePlaylistItemHandler(std::function<void(OV_Source&, float)> apply) const
{
    Services services = m_services;
    return [services, apply = std::move(apply)](const QStringList& c, float v) {
        MediaController* media = services.media ? services.media() : nullptr;
        if (!media)
            return;
        const MediaID id = media->sourceByIndex(number(c.at(0)) - 1);
        if (id == MediaID())
            return;
        media->hasSource(id, [&](OV_Source& s) {
            auto* playlist = qobject_cast<OV_SourcePlaylist*>(&s);
            const int item = number(c.at(1)) - 1;
            if (playlist && item >= 0 && size_t(item) < playlist->members().size())
                apply(*playlist->members()[size_t(item)], v);
        });
    };
}

void OSCTemplateManager::addSourceTemplates()
{
    Services services = m_services;
    auto media = [services]() -> MediaController* { return services.media ? services.media() : nullptr; };

    // Playback mode: one entry, two command names (by name, by media id).
    auto modeValue = [](const QString& word) {
        return word == QLatin1String("Skip") ? 1.0f : word == QLatin1String("Restart") ? 0.5f : 0.0f;
    };
    CommandTemplate mode(QStringLiteral("/sources/(\\d+)/playbackmode"), makeSourceHandler([](OV_Source& s, float v) {
                             s.setRestartMode(SourceRestartMode(rounded(v * 2.0f)), true);
                         }));
    mode.feedbacks.emplace_back(QStringLiteral("Source / ([^/]+) / PlaybackMode / ([^/]+)"),
                                [media, modeValue](const QStringList& d, float v) {
                                    MediaController* m = media();
                                    const int n = m && pressed(v) ? sourceNumber(*m, sourceNamed(*m, d.at(0))) : 0;
                                    return n > 0 ? one(QStringLiteral("/sources/%1/playbackmode").arg(n),
                                                       modeValue(d.at(1)))
                                                 : Messages();
                                });
    mode.feedbacks.emplace_back(QStringLiteral("Source / ([^/]+) (\\d+) / PlaybackMode / ([^/]+)"),
                                [media, modeValue](const QStringList& d, float v) {
                                    MediaController* m = media();
                                    if (!m || !pressed(v) || d.at(0) == QLatin1String("Playlist"))
                                        return Messages();
                                    const int n = sourceNumber(*m, mediaIdOf(d.at(1)));
                                    return n > 0 ? one(QStringLiteral("/sources/%1/playbackmode").arg(n),
                                                       modeValue(d.at(2)))
                                                 : Messages();
                                });
    addTemplate(std::move(mode));

    CommandTemplate restart(QStringLiteral("/sources/(\\d+)/restartwithseq"),
                            makeSourceHandler([](OV_Source& s, float v) {
                                // Announced also when it does not change: the panel shows it again.
                                s.setRestartWithSequence(pressed(v), true);
                            }));
    restart.feedbacks.emplace_back(QStringLiteral("Source / ([^/]+) / PlaybackMode / Normal / Checkbox"),
                                   [media](const QStringList& d, float v) {
                                       MediaController* m = media();
                                       const int n = m ? sourceNumber(*m, sourceNamed(*m, d.at(0))) : 0;
                                       return n > 0 ? one(QStringLiteral("/sources/%1/restartwithseq").arg(n), v)
                                                    : Messages();
                                   });
    restart.feedbacks.emplace_back(QStringLiteral("Source / ([^/]+) (\\d+) / PlaybackMode / Normal / Checkbox"),
                                   [media](const QStringList& d, float v) {
                                       MediaController* m = media();
                                       if (!m || d.at(0) == QLatin1String("Playlist"))
                                           return Messages();
                                       const int n = sourceNumber(*m, mediaIdOf(d.at(1)));
                                       return n > 0 ? one(QStringLiteral("/sources/%1/restartwithseq").arg(n), v)
                                                    : Messages();
                                   });
    addTemplate(std::move(restart));

    auto same = [](const QStringList&, float v) { return v; };
    addSourceAndMediaTemplates(
        QStringLiteral("/loop"),
        [](OV_Source& s, float v) {
            // Loop 0, Follow 3, Pause 2, Stop 1, by thirds.
            static const int modes[] = {0, 3, 2, 1};
            const int r = rounded(v * 3.0f);
            if (r >= 0 && r <= 3)
                s.setLoopMode(modes[r], true);
        },
        QStringLiteral(" / Loop Mode / ([^/]+)"),
        [](const QStringList& d, float) {
            const QString& word = d.last();
            return word == QLatin1String("Loop")     ? 0.0f
                   : word == QLatin1String("Follow") ? 1.0f / 3.0f
                   : word == QLatin1String("Pause")  ? 2.0f / 3.0f
                                                     : 1.0f;
        });
    addSourceAndMediaTemplates(
        QStringLiteral("/play"), [](OV_Source& s, float v) { s.setPlaybackDirection(pressed(v) ? 2 : 1, true); },
        QStringLiteral(" / (Play|Pause)"),
        [](const QStringList& d, float) { return d.last() == QLatin1String("Pause") ? 0.0f : 1.0f; });
    addSourceAndMediaTemplates(
        QStringLiteral("/volume"), [](OV_Source& s, float v) { s.setVolume(double(v) * 2.0, true); },
        QStringLiteral(" / Volume"), same);
    addSourceAndMediaTemplates(
        QStringLiteral("/align"),
        [](OV_Source& s, float v) {
            const int alignment = v > 0.75f ? int(Qt::AlignRight) : v > 0.25f ? int(Qt::AlignCenter) : int(Qt::AlignLeft);
            s.setTextHorizontalAlignment(alignment, true);
        },
        QStringLiteral(" / Alignment / ([^/]+)"),
        [](const QStringList& d, float) {
            const QString& word = d.last();
            return word == QLatin1String("Left") ? 0.0f : word == QLatin1String("Center") ? 0.5f : 1.0f;
        });
}

void OSCTemplateManager::addSourceAndMediaTemplates(const QString& suffix, std::function<void(OV_Source&, float)> apply,
                                                    const QString& commandSuffix,
                                                    std::function<float(const QStringList&, float)> feedbackValue)
{
    Services services = m_services;
    auto media = [services]() -> MediaController* { return services.media ? services.media() : nullptr; };
    addTemplate(CommandTemplate(
        "/sources/(\\d+)" + escapedName(suffix), makeSourceHandler(apply), "Source / ([^/]+) (\\d+)" + commandSuffix,
        [media, suffix, feedbackValue](const QStringList& d, float v) {
            MediaController* m = media();
            const int n = m ? sourceNumber(*m, mediaIdOf(d.at(1))) : 0;
            return n > 0 ? one(QStringLiteral("/sources/%1").arg(n) + suffix, feedbackValue(d, v)) : Messages();
        }));
    addTemplate(CommandTemplate(
        "/sources/(\\d+)/medias/(\\d+)" + escapedName(suffix), makePlaylistItemHandler(apply),
        "Source / ([^/]+) / ([^/]+) (\\d+)" + commandSuffix,
        [media, suffix, feedbackValue](const QStringList& d, float v) {
            MediaController* m = media();
            int n = 0;
            OV_SourcePlaylist* playlist = m ? playlistNamed(*m, d.at(0), n) : nullptr;
            const std::optional<int> item = playlist ? playlist->indexOfMember(mediaIdOf(d.at(2))) : std::nullopt;
            if (!item)
                return Messages();
            return one(QStringLiteral("/sources/%1/medias/%2").arg(n).arg(*item + 1) + suffix, feedbackValue(d, v));
        }));
}

} // namespace OV2
