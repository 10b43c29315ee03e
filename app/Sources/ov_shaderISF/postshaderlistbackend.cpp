#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"

#include "app/Help/ov_orvane.h"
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
{
}

PostshaderListBackend::~PostshaderListBackend() = default;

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
                self->m_entries.push_back({id, record});
                emit self->listChanged();
                added = true;
            } else if (id.value() == 0) {
                qWarning().noquote() << "Could not load post shader" << record->shaderPath;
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
    Entry moving = m_entries[std::size_t(from)];
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, moving);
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
