#pragma once

// A JACK 2 server of the test's own: `jackd` with the dummy driver (no sound
// card needed) under a name that no other live run uses, made the default server
// of this process's JACK clients (JACK_DEFAULT_SERVER) while it lives. The
// constructor returns once the server takes clients (`jack_wait`), or with
// error() set; the server dies with the test process. The dummy driver runs
// its cycle at 48 kHz, of 1024 frames (21 ms) unless framesPerPeriod says
// otherwise: MIDI crosses the server at a cycle's end, so a test that times
// what follows a message takes a short cycle.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace OV2::test {

class JackServer
{
public:
    explicit JackServer(int framesPerPeriod = 0);
    ~JackServer();

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    // Why it is not running, with the server's own output.
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }
    // The server's output (its xruns, the clients it dropped), kept after
    // the server stops once a test that failed asks for it.
    const QString& logPath() const { return m_logPath; }
    void keepLog() { m_keepLog = true; }

private:
    void stop();

    QString m_name;
    QString m_error;
    QString m_logPath;
    pid_t m_pid = -1;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
    bool m_serverNamed = false;
    bool m_keepLog = false;
    int m_slotLock = -1;
};

} // namespace OV2::test
