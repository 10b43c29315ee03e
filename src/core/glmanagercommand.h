#pragma once

// What every family of GL-manager commands shares, wherever it is defined:
// the identifier checks, the reply that a task's callback always gets, and
// the lookup of a scene (group, object) that may have gone. Included only by
// the files that define GLManager's commands.

#include "src/core/base/ids.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"

#include <QDebug>
#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace OV2 {
namespace glcommand {

// A check's message starts with the command that made it, so that a log
// line points at its source.
inline QString checkMessage(const char* where, const QString& text)
{
    return QString::fromLatin1(where) + QLatin1Char(' ') + text;
}

inline bool idsValid(const char* where, std::initializer_list<bool> nonZero)
{
    bool ok = true;
    for (bool b : nonZero)
        ok = ok && b;
    return ov_verify(ok, checkMessage(where, QStringLiteral("Invalid ID")));
}

// Calls a task's callback when the task's scope ends, after the locks
// declared later in the scope are released, with the values set by then
// (zero identifiers unless the command succeeded). Also when the operation
// threw: a caller blocked on the callback (the map inserting a point) must
// never be left waiting.
template<class... Args>
class Reply
{
public:
    explicit Reply(const std::function<void(Args...)>& fun) : m_fun(fun), m_exceptions(std::uncaught_exceptions()) {}
    ~Reply()
    {
        if (!m_fun)
            return;
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                std::apply(m_fun, m_values);
            } catch (...) {
                qWarning().noquote() << "GLManager: a callback threw while a failed command unwound";
            }
            return;
        }
        std::apply(m_fun, m_values);
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    void set(Args... values) { m_values = std::make_tuple(values...); }

private:
    const std::function<void(Args...)>& m_fun;
    std::tuple<Args...> m_values{};
    int m_exceptions;
};
using Completion = Reply<>;

template<class... Args>
void callBack(const std::function<void(Args...)>& callback, Args... args)
{
    if (callback)
        callback(args...);
}

// A check of an address against the scene tree's index, with the line of
// the level that is missing.
inline bool addressFound(SceneIndex::Missing missing, const char* where)
{
    static const char* const kLines[] = {"", "Invalid sceneID", "Invalid renderGroupID", "Invalid soid", "Invalid aid"};
    return ov_verify(missing == SceneIndex::Missing::None,
                     checkMessage(where, QString::fromLatin1(kLines[int(missing)])));
}

enum class Target { Scene, Group, Object };

// Runs op on the scene under the scene manager's lock when the scene (and
// the group and object, as far as target asks) still exists; otherwise one
// ov_verify names what is missing and nothing runs. Commands queued behind
// a removal, or sent by a binding or an undo step, may name objects that
// are gone: skipping them keeps the show running.
template<class F>
bool applyToPresent(SceneManager* scenes, Target target, SceneID scene, RenderGroupID group, SceneObjectID object,
                    const char* where, F&& op)
{
    if (!ov_verify(scenes != nullptr, checkMessage(where, QStringLiteral("No scene manager"))))
        return false;
    ThreadAwareLocker guard = scenes->lock();
    QString missing;
    if (scene.isNull() || !scenes->hasScene(scene)) {
        missing = QStringLiteral("No scene with given id : ") + QString::number(scene.value());
    } else if (target != Target::Scene) {
        Scene* s = scenes->scene(scene);
        if (group.isNull() || !s->renderGroups().contains(group)) {
            missing = QStringLiteral("No render group %1 in scene %2").arg(group.value()).arg(scene.value());
        } else if (target == Target::Object
                   && (object.isNull() || !s->renderGroup(group)->hasSceneObject(object))) {
            missing = QStringLiteral("No scene object %1 in render group %2").arg(object.value()).arg(group.value());
        }
    }
    if (!ov_verify(missing.isEmpty(), checkMessage(where, missing)))
        return false;
    std::forward<F>(op)(*scenes->scene(scene));
    return true;
}

} // namespace glcommand
} // namespace OV2
