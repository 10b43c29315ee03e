#pragma once

// Two synchronisers on the loopback interface, each on a free port, each
// sending to both: the smallest session where a call runs on the caller and
// on its peer.

#include "netsync/synchronizer.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>

using OV2::test::waitFor;

class LoopbackPair : public ::testing::Test
{
protected:
    void start(const QByteArray& keyA = {}, const QByteArray& keyB = {})
    {
        a = make(QStringLiteral("A"), keyA);
        b = make(QStringLiteral("B"), keyB);
        const QList<netsync::Destination> both = {{QHostAddress(QHostAddress::LocalHost), a->boundPort()},
                                                  {QHostAddress(QHostAddress::LocalHost), b->boundPort()}};
        a->setDestinations(both);
        b->setDestinations(both);
    }

    static std::unique_ptr<netsync::Synchronizer> make(const QString& id, const QByteArray& key)
    {
        auto s = std::make_unique<netsync::Synchronizer>();
        netsync::Config c;
        c.port = 0;
        c.instanceId = id;
        c.sessionKey = key;
        s->setConfig(c);
        s->setEnabled(true);
        EXPECT_NE(s->boundPort(), 0);
        return s;
    }

    std::unique_ptr<netsync::Synchronizer> a, b;
};
