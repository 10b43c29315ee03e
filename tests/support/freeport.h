#pragma once

// A UDP port of the OSC range (7000 to 10000) that nothing holds, and a
// port of it that another program holds, beside a free one.

#include <QHostAddress>
#include <QUdpSocket>

#include <atomic>

#include <unistd.h>

namespace OV2::test {

// Test programs run side by side, each picking ports of the same range: every
// process starts at its own place in the range (from its process id) and each
// call moves on by a few ports, so that two programs probing at once seldom
// try the same port, and one program never hands out a port twice. A port
// counts as free when a socket that shares nothing can take it on every
// address, as the application's own listener does.
inline quint16 freeOscPort()
{
    constexpr int first = 7000, last = 9990; // last + 1 stays in range for an output port
    static std::atomic<int> next {int(::getpid() % 97) * 29};
    for (int tries = 0; tries < last - first; ++tries) {
        const int port = first + (next.fetch_add(3) % (last - first));
        QUdpSocket probe;
        if (probe.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port), QAbstractSocket::DontShareAddress))
            return quint16(port);
    }
    return 0;
}

// A port held as another program would hold it (a socket that shares
// nothing, on every address) and a free one; ok tells both were found.
struct HeldOscPort
{
    HeldOscPort()
        : held(freeOscPort())
        , free(freeOscPort())
        , ok(held != 0 && free != 0 &&
             otherProgram.bind(QHostAddress(QHostAddress::AnyIPv4), held, QAbstractSocket::DontShareAddress))
    {
    }
    QUdpSocket otherProgram;
    const quint16 held;
    const quint16 free;
    const bool ok;
};

} // namespace OV2::test
