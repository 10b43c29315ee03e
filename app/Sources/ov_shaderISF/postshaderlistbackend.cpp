#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"

#include "app/Help/ov_orvane.h"
#include "app/sequences/callbackassignableaction.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/guithreadposter.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <deque>

namespace OV2 {

PostshaderListBackend::PostshaderListBackend(Finder finder, Add add, Remove remove, Position position, Move move,
                                             LearnableName learnableName, Connect connect, bool forRenderGroups,
                                             std::vector<std::string>, QObject* parent)
    : QObject(parent)
    , m_finder(std::move(finder))
    , m_add(std::move(add))
    , m_remove(std::move(remove))
    , m_position(std::move(position))
    , m_move(std::move(move))
    , m_learnableName(std::move(learnableName))
    , m_connect(std::move(connect))
    , m_forRenderGroups(forRenderGroups)
    , m_activate([](GLShaderEffectId effect, bool activated, std::function<void()> done) {
        if (GLManager* manager = mappingGLManager())
            manager->setShaderEffectActivated(effect, activated, std::move(done));
    })
{
}

PostshaderListBackend::~PostshaderListBackend() = default;

namespace {
PostshaderListBackend::Prompts& promptStore()
{
    static PostshaderListBackend::Prompts prompts;
    return prompts;
}
} // namespace

void PostshaderListBackend::setPrompts(Prompts prompts)
{
    promptStore() = std::move(prompts);
}

const PostshaderListBackend::Prompts& PostshaderListBackend::prompts()
{
    return promptStore();
}

void PostshaderListBackend::addNewShaders()
{
    const Prompts& p = prompts();
    if (!p.chooseShaderFiles)
        return;
    // The render side appends in the order asked.
    for (const QString& path : p.chooseShaderFiles())
        if (!path.isEmpty())
            addShader(path, [path](bool added) {
                if (!added)
                    qWarning().noquote() << "Could not add the shader" << path;
            });
}

void PostshaderListBackend::promptDeleteAllShaders(const QString& question)
{
    if (m_entries.empty())
        return;
    const Prompts& p = prompts();
    if (p.confirm && p.confirm(question))
        removeAllShaders();
}

void PostshaderListBackend::removeAllShaders()
{
    if (m_entries.empty())
        return;
    // Additions still on their way belong to the list that is gone.
    ++m_generation;
    std::vector<Entry> removed = std::move(m_entries);
    m_entries.clear();
    for (const Entry& e : removed)
        if (m_remove)
            m_remove(e.effect);
    emit listChanged();
}

void PostshaderListBackend::moveShaderOnBottom(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    moveShader(index, int(m_entries.size()) - 1);
}

QString PostshaderListBackend::shaderPath(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return QString();
    return m_entries[std::size_t(index)].record->shaderPath;
}

int PostshaderListBackend::indexOf(GLShaderEffectId effect) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].effect == effect)
            return int(i);
    return -1;
}

bool PostshaderListBackend::isShaderActivated(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    return m_entries[std::size_t(index)].record->enabled;
}

void PostshaderListBackend::setShaderActivated(int index, bool activated)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    Entry& entry = m_entries[std::size_t(index)];
    if (entry.record->enabled == activated)
        return;
    entry.record->enabled = activated;
    if (!m_activate)
        return;
    const QPointer<PostshaderListBackend> self(this);
    const GLShaderEffectId effect = entry.effect;
    m_activate(effect, activated, [self, effect, activated] {
        GuiThreadPoster::deliver([self, effect, activated] {
            if (self)
                emit self->shaderActivatedChanged(effect, activated);
        });
    });
}

bool PostshaderListBackend::hasOneShaderActivated() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.record->enabled; });
}

void PostshaderListBackend::activateAllShaders(bool activate)
{
    for (int i = 0; i < int(m_entries.size()); ++i)
        setShaderActivated(i, activate);
}

QString PostshaderListBackend::shaderName(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return QString();
    return learnablePrefix() + QString::number(position(m_entries[std::size_t(index)].effect) + 1);
}

const PostshaderEntry* PostshaderListBackend::entry(GLShaderEffectId effect) const
{
    const int index = indexOf(effect);
    return index < 0 ? nullptr : &m_entries[std::size_t(index)];
}

const PostshaderEntry* PostshaderListBackend::shaderByName(const QString& name) const
{
    auto folded = [](QString s) {
        s = s.toLower();
        s.remove(QChar(0x20));
        return s;
    };
    const QString wanted = folded(name);
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (folded(shaderName(i)) == wanted)
            return &m_entries[std::size_t(i)];
    return nullptr;
}

PostshaderListBackend::ShaderInterface* PostshaderListBackend::shaderAssignableInterface(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return nullptr;
    return m_entries[std::size_t(index)].interface.get();
}

std::unique_ptr<PostshaderListBackend::ShaderInterface> PostshaderListBackend::makeShaderInterface(GLShaderEffectId effect)
{
    const QPointer<PostshaderListBackend> self(this);
    // Both look the shader up by its effect: its place in the list changes.
    auto name = [self, effect] {
        const int index = self ? self->indexOf(effect) : -1;
        return index < 0 ? QString() : self->shaderName(index) + QStringLiteral(" / Toggle");
    };
    auto toggle = [self, effect](float) {
        const int index = self ? self->indexOf(effect) : -1;
        if (index >= 0)
            self->setShaderActivated(index, !self->isShaderActivated(index));
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(SharedConstants::PostShaderAction::Activate)] = std::make_unique<CallbackAssignableAction>(name, toggle);
    AssignableAction* action = actions.begin()->second.get();
    auto interface = std::make_unique<ShaderInterface>();
    interface->setActions(std::move(actions));
    if (m_connect)
        m_connect(action);
    return interface;
}

void PostshaderListBackend::createAssignableInterface()
{
    const QPointer<PostshaderListBackend> self(this);
    auto name = [self] {
        QString prefix = self ? self->learnablePrefix() : QString();
        prefix.replace(QStringLiteral("Shader"), QStringLiteral("AllShaders"), Qt::CaseSensitive);
        return prefix + QStringLiteral("/ Toggle");
    };
    auto toggleAll = [self](float) {
        if (self)
            self->activateAllShaders(!self->hasOneShaderActivated());
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(SharedConstants::PostShaderListAction::ActivateAll)] =
        std::make_unique<CallbackAssignableAction>(name, toggleAll);
    AssignableAction* action = actions.begin()->second.get();
    auto interface = std::make_unique<ListInterface>();
    interface->setActions(std::move(actions));
    if (m_connect)
        m_connect(action);
    // The old interface drops its bindings as it goes.
    m_interface = std::move(interface);
    emit assignableInterfaceChanged();
}

std::vector<BindingDescription> PostshaderListBackend::collectBindings() const
{
    std::vector<BindingDescription> out;
    for (const Entry& e : m_entries)
        if (e.interface)
            for (BindingDescription& d : e.interface->bindingDescriptions())
                out.push_back(std::move(d));
    if (m_interface)
        for (BindingDescription& d : m_interface->bindingDescriptions())
            out.push_back(std::move(d));
    return out;
}

PostshaderListBackend::Records PostshaderListBackend::blueprints() const
{
    Records out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back(e.record);
    return out;
}

GLShaderEffectId PostshaderListBackend::effectAt(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return GLShaderEffectId();
    return m_entries[std::size_t(index)].effect;
}

unsigned PostshaderListBackend::position(GLShaderEffectId effect) const
{
    return m_position ? m_position(effect) : unsigned(m_entries.size());
}

void PostshaderListBackend::addRecord(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done)
{
    if (!m_add || !record) {
        if (done)
            done(false);
        return;
    }
    const QPointer<PostshaderListBackend> self(this);
    const quint64 generation = m_generation;
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    m_add(record->shaderPath, GLShaderEffectId(), [self, generation, record, finish](GLShaderEffectId id) {
        // The render side answers on its own thread: the list lives here.
        GuiThreadPoster::deliver([self, generation, record, finish, id] {
            bool added = false;
            if (self && self->m_generation == generation && id.value() != 0) {
                self->m_entries.push_back({id, record, self->makeShaderInterface(id),
                                           std::make_unique<PathAsset>(ShaderAssetKind, [record] {
                                               return record->shaderPath;
                                           })});
                // A shader stored as switched off is switched off there too.
                if (!record->enabled && self->m_activate)
                    self->m_activate(id, false, [] {});
                emit self->listChanged();
                added = true;
            } else if (id.value() == 0) {
                qWarning().noquote() << "Could not load post shader" << record->shaderPath;
            } else if (self && self->m_remove) {
                // Made for a list that has been replaced or emptied since:
                // the render side must not keep drawing it.
                self->m_remove(id);
            }
            if (*finish)
                (*finish)(added);
        });
    });
}

void PostshaderListBackend::addShader(const QString& path, std::function<void(bool)> done)
{
    auto record = std::make_shared<PostShaderBlueprint>();
    record->shaderPath = path;
    addRecord(std::move(record), std::move(done));
}

void PostshaderListBackend::removeShader(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    const GLShaderEffectId effect = m_entries[std::size_t(index)].effect;
    m_entries.erase(m_entries.begin() + index);
    if (m_remove)
        m_remove(effect);
    emit listChanged();
}

void PostshaderListBackend::moveShader(int from, int to)
{
    const int size = int(m_entries.size());
    if (size == 0)
        return;
    from = std::clamp(from, 0, size - 1);
    to = std::clamp(to, 0, size - 1);
    if (from == to)
        return;
    const unsigned renderFrom = position(m_entries[std::size_t(from)].effect);
    const unsigned renderTo = position(m_entries[std::size_t(to)].effect);
    Entry moving = std::move(m_entries[std::size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(moving));
    if (m_move)
        m_move(renderFrom, renderTo);
    emit listChanged();
}

void PostshaderListBackend::loadFromBlueprints(const Records& records, std::function<void()> done)
{
    ++m_generation;
    for (const Entry& e : m_entries)
        if (m_remove)
            m_remove(e.effect);
    const bool hadEntries = !m_entries.empty();
    m_entries.clear();
    if (hadEntries)
        emit listChanged();

    // One after another, so that the list keeps the records' order.
    std::deque<SequentialStep> steps;
    const QPointer<PostshaderListBackend> self(this);
    for (const std::shared_ptr<PostShaderBlueprint>& record : records) {
        if (!record)
            continue;
        steps.push_back([self, record](std::function<void()> next) {
            if (!self) {
                next();
                return;
            }
            self->addRecord(record, [next](bool) { next(); });
        });
    }
    runSequentially(std::move(steps), done ? std::move(done) : std::function<void()>([] {}));
}

} // namespace OV2
