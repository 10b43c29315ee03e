#include "src/core/glprogramcache.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace OV2 {

namespace {

using Sources = std::pair<QByteArray, QByteArray>;

struct ContextPrograms
{
    std::map<Sources, std::weak_ptr<SharedGLProgram>> programs;
};

// The caches by context. The lock is a leaf: nothing is taken under it, and
// programs are built outside it.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const QOpenGLContext*, ContextPrograms>& registry()
{
    static std::unordered_map<const QOpenGLContext*, ContextPrograms> r;
    return r;
}

std::atomic<std::size_t> g_builds{0};

bool readStage(const QString& path, QByteArray& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return true;
}

std::shared_ptr<SharedGLProgram> build(ShaderInput input, const QString& vertex, const QString& fragment,
                                       QOpenGLFunctions_3_3_Core* gl, const char* unit)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    ++g_builds;
    if (!buildShaderProgram(program.get(), input, vertex, fragment, gl, unit))
        program.reset();
    return std::make_shared<SharedGLProgram>(std::move(program));
}

} // namespace

std::shared_ptr<SharedGLProgram> GLProgramCache::acquire(ShaderInput input, const QString& vertex,
                                                         const QString& fragment, QOpenGLFunctions_3_3_Core* gl,
                                                         const char* unit)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    Sources key;
    if (input == ShaderInput::File) {
        // The build reads the files again and names the one it cannot read.
        if (!readStage(vertex, key.first) || !readStage(fragment, key.second))
            return build(input, vertex, fragment, gl, unit);
    } else {
        key = {vertex.toUtf8(), fragment.toUtf8()};
    }
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto found = registry().find(context);
        known = found != registry().end();
        if (known) {
            const auto it = found->second.programs.find(key);
            if (it != found->second.programs.end())
                if (std::shared_ptr<SharedGLProgram> shared = it->second.lock())
                    return shared;
        }
    }
    if (!known) {
        // A context made later at the same address starts with no programs.
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] {
            std::lock_guard<std::mutex> lock(registryMutex());
            registry().erase(context);
        });
    }
    std::shared_ptr<SharedGLProgram> shared = build(input, vertex, fragment, gl, unit);
    std::lock_guard<std::mutex> lock(registryMutex());
    ContextPrograms& programs = registry()[context];
    // Programs whose users all went leave their keys behind: dropped here,
    // so the map holds at most the programs in use and the one just built.
    for (auto it = programs.programs.begin(); it != programs.programs.end();)
        it = it->second.expired() ? programs.programs.erase(it) : std::next(it);
    programs.programs[key] = shared;
    return shared;
}

std::size_t GLProgramCache::programCount(const QOpenGLContext* context)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const auto found = registry().find(context);
    if (found == registry().end())
        return 0;
    std::size_t count = 0;
    for (const auto& entry : found->second.programs)
        count += entry.second.expired() ? 0 : 1;
    return count;
}

std::size_t GLProgramCache::builds()
{
    return g_builds.load();
}

} // namespace OV2
