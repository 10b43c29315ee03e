/*
 * Wraps each function registered with the network session in a MediaSync::Function, so media can
 * call it without knowing NetSession. The wrapper owns the session's handle, and a call passes its
 * arguments straight through.
 */
#include "app/media/sessionmediasync.h"

#include "app/sequences/netsession.h"

namespace OV2 {

namespace {

class SessionFunction : public MediaSync::Function
{
public:
    explicit SessionFunction(std::unique_ptr<NetSession::DistributedFunction> handle) : m_handle(std::move(handle)) {}
    void call(const MediaSync::Args& args) const override { m_handle->call(args); }

private:
    std::unique_ptr<NetSession::DistributedFunction> m_handle;
};

} // namespace

SessionMediaSync::SessionMediaSync(NetSession* session) : m_session(session)
{
}

std::unique_ptr<MediaSync::Function> SessionMediaSync::registerDistributedFunction(const QString& name,
                                                                                   bool leaderOnly, Handler handler)
{
    NetSession* session = m_session.data();
    // The QPointer turns null when the session is destroyed; an empty handler also yields null, so
    // callers must test the result.
    if (!session || !handler)
        return nullptr;
    return std::make_unique<SessionFunction>(session->registerDistributedFunction(name, leaderOnly, std::move(handler)));
}

} // namespace OV2
