#pragma once

// The media's way into the program's network session: the functions media
// register (src/media/mediasync.h) become distributed functions of the
// session, so a pause, a next run or a playlist choice made by the session's
// leader reaches every computer of the session. While synchronisation is
// off, a call runs here alone.

#include "src/media/mediasync.h"

#include <QPointer>

namespace OV2 {

class NetSession;

class SessionMediaSync : public MediaSync
{
public:
    explicit SessionMediaSync(NetSession* session);

    // Null once the session is gone.
    std::unique_ptr<Function> registerDistributedFunction(const QString& name, bool leaderOnly,
                                                          Handler handler) override;

private:
    QPointer<NetSession> m_session;
};

} // namespace OV2
