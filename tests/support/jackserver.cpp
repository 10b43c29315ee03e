#include "jackserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV2::test {

namespace {

constexpr int ReadyTimeoutSeconds = 30;
// JACK's registry holds a few servers per machine and reclaims the entry of
// a dead server only for a server of the same name. A test killed before its
// server stopped leaves such an entry: the servers are named by slot, so the
// next server in that slot takes the entry back instead of filling the
// registry.
constexpr int ServerSlots = 6;
constexpr int SlotWaitSeconds = 120;

// Takes the first slot no other live process holds; the lock goes with the
// process, however it ends. Returns the locked file's descriptor, -1 when
// every slot is taken.
int lockFreeSlot(int* slot)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("orvane-jack-slots-%1").arg(getuid()));
    QDir().mkpath(folder);
    for (int i = 0; i < ServerSlots; ++i) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::number(i)));
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *slot = i;
            return fd;
        }
        close(fd);
    }
    return -1;
}

QString logFolder()
{
    const QString root = qEnvironmentVariable("ORVANE_TEST_ROOT");
    return root.isEmpty() ? QDir::tempPath() : root;
}

// Returns the child's pid; -1 when it could not start. The child is killed
// when the test process ends, whichever way it ends.
pid_t startServer(const QByteArray& name, const QByteArray& logPath, int framesPerPeriod)
{
    // Made before the fork: the child only calls exec.
    const QByteArray period = QByteArray::number(framesPerPeriod);
    const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("jackd")).toLocal8Bit();
    if (program.isEmpty())
        return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    const int log = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    // Its own process group: a terminal's signals meant for the test runner
    // do not reach it half-way through a test.
    setpgid(0, 0);
    // A loaded machine (a parallel test run beside a build) can keep a
    // client from answering within JACK's half a second: it would be refused
    // or dropped.
    const char* argv[] = {"jackd", "--no-realtime", "--timeout", "5000", "--name", name.constData(), "-d", "dummy",
                          framesPerPeriod > 0 ? "-p" : nullptr, period.constData(), nullptr};
    execv(program.constData(), const_cast<char* const*>(argv));
    _exit(127);
}

} // namespace

JackServer::JackServer(int framesPerPeriod)
{
    // Tests run in parallel beside other runs' tests: a slot frees when its
    // test ends.
    int slot = -1;
    QElapsedTimer waited;
    waited.start();
    while ((m_slotLock = lockFreeSlot(&slot)) < 0 && waited.elapsed() < SlotWaitSeconds * 1000)
        usleep(50 * 1000);
    if (m_slotLock < 0) {
        m_error = QStringLiteral("every JACK test server slot stayed taken by other live tests for %1 s")
                      .arg(SlotWaitSeconds);
        return;
    }
    m_name = QStringLiteral("orvane-test-%1").arg(slot);
    m_logPath = QDir(logFolder()).filePath(m_name + QStringLiteral(".log"));
    m_pid = startServer(m_name.toLocal8Bit(), QFile::encodeName(m_logPath), framesPerPeriod);
    if (m_pid < 0) {
        m_error = QStringLiteral("jackd could not be started (is jackd2 installed? tools/apt-packages.txt)");
        return;
    }
    m_hadPreviousServer = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
    m_previousServer = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", m_name.toLocal8Bit());
    m_serverNamed = true;

    // jack_wait returns once the server takes clients. It gives up when it
    // reaches a server that is still starting (a refused client): it is
    // asked again. A server that ended ends the wait at once.
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = ReadyTimeoutSeconds * 1000;
    bool ready = false;
    bool ended = false;
    QByteArray said;
    while (!ready && !ended && clock.elapsed() < deadline) {
        QProcess wait;
        const qint64 left = (deadline - clock.elapsed()) / 1000 + 1;
        wait.start(QStringLiteral("jack_wait"), {QStringLiteral("--server"), m_name, QStringLiteral("--wait"),
                                                 QStringLiteral("--timeout"), QString::number(left)});
        if (!wait.waitForStarted()) {
            m_error = QStringLiteral("jack_wait could not be started: ") + wait.errorString();
            stop();
            return;
        }
        int status = 0;
        while (!wait.waitForFinished(100)) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                ended = true;
                m_pid = -1;
                wait.kill();
                wait.waitForFinished();
                break;
            }
        }
        said = wait.readAllStandardOutput() + wait.readAllStandardError();
        ready = !ended && wait.exitStatus() == QProcess::NormalExit && wait.exitCode() == 0;
    }
    if (!ready) {
        QFile log(m_logPath);
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("The JACK server %1 did not come up (%2); jack_wait said: %3; jackd said: %4")
                      .arg(m_name, ended ? QStringLiteral("it ended") : QStringLiteral("no answer in time"),
                           QString::fromLocal8Bit(said), QString::fromLocal8Bit(log.readAll()));
        stop();
    }
}

JackServer::~JackServer()
{
    stop();
}

void JackServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (m_serverNamed) {
        if (m_hadPreviousServer)
            qputenv("JACK_DEFAULT_SERVER", m_previousServer);
        else
            qunsetenv("JACK_DEFAULT_SERVER");
        m_serverNamed = false;
    }
    if (m_error.isEmpty() && !m_keepLog)
        QFile::remove(m_logPath);
    if (m_slotLock >= 0) {
        close(m_slotLock);
        m_slotLock = -1;
    }
}

} // namespace OV2::test
