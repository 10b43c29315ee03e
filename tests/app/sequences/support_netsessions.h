#pragma once

// Network sessions on the loopback interface, each on a free port and each
// sending to all of them: several computers of one session in one process.

#include "app/sequences/netsession.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OV2::test {

class NetSessions
{
public:
    // Builds the sessions with their engines running, switched off.
    explicit NetSessions(const QStringList& ids, const QByteArray& key = {})
    {
        for (const QString& id : ids) {
            netsync::Config c;
            c.port = 0;
            c.instanceId = id;
            c.sessionKey = key;
            auto s = std::make_unique<NetSession>(c);
            s->synchronizer().setEnabled(true);
            EXPECT_NE(s->synchronizer().boundPort(), 0);
            sessions.push_back(std::move(s));
        }
        QList<netsync::Destination> all;
        for (auto& s : sessions)
            all.append({QHostAddress(QHostAddress::LocalHost), s->synchronizer().boundPort()});
        // Each keeps its port when it is switched off and on again.
        for (auto& s : sessions) {
            netsync::Config c = s->synchronizer().config();
            c.port = s->synchronizer().boundPort();
            c.destinations = all;
            s->setConfig(c);
        }
    }

    NetSession& operator[](std::size_t i) { return *sessions.at(i); }

    // Every session lists every computer.
    bool allListed() const
    {
        for (auto& s : sessions)
            if (s->numberOfComputersInSession() != int(sessions.size()))
                return false;
        return true;
    }

    std::vector<std::unique_ptr<NetSession>> sessions;
};

} // namespace OV2::test
