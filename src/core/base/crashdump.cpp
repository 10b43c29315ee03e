#include "src/core/base/crashdump.h"

#include "src/core/base/processidentity.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace OV2::crashdump {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kNameRoom = 96; // "/orvane-crash-yyyyMMdd-hhmmss-<pid>-<n>.dmp.tmp"
constexpr int kMaxFrames = 64;
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr std::size_t kMaxAnnotationBytes = 255;

// Everything the signal handler reads is prepared here beforehand: the folder
// as bytes, the UTC offset for the file name, the annotation text.
char g_folders[2][kPathMax];
std::atomic<const char*> g_folder{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<int> g_sequence{0};
std::atomic<long> g_utcOffset{0};
std::atomic<const std::string*> g_annotationText{nullptr};
std::atomic<int> g_crashing{0};
std::atomic<bool> g_assertAbort{false};
struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_stackHandlerInstalled{false};

// One thread at a time is asked for its stack: the request holds its id and
// a phase, so that an answer arriving after its wait ended (or a stray
// signal) finds the request gone and writes nothing.
constexpr std::uint64_t kStackAsked = 1;
constexpr std::uint64_t kStackWriting = 2;
constexpr std::uint64_t kStackWritten = 3;
std::atomic<std::uint64_t> g_stackRequest{0}; // (thread id << 2) | phase
std::atomic<int> g_stackFd{-1};

std::mutex& apiMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& annotationMap()
{
    static auto* m = new std::map<std::string, std::string>; // outlives every static destructor
    return *m;
}

// ---- async-signal-safe output -------------------------------------------

struct Buffer
{
    char* data;
    std::size_t capacity;
    std::size_t size = 0;

    void add(const char* s, std::size_t n)
    {
        for (std::size_t i = 0; i < n && size + 1 < capacity; ++i)
            data[size++] = s[i];
        data[size] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void addDec(unsigned long long v, int minWidth = 1)
    {
        char tmp[24];
        int n = 0;
        do {
            tmp[n++] = char('0' + v % 10);
            v /= 10;
        } while (v && n < 24);
        while (n < minWidth && n < 24)
            tmp[n++] = '0';
        while (n)
            add(&tmp[--n], 1);
    }
    void addHex(std::uintptr_t v)
    {
        static const char digits[] = "0123456789abcdef";
        char tmp[2 + 2 * sizeof(v)];
        int n = 0;
        do {
            tmp[n++] = digits[v & 0xf];
            v >>= 4;
        } while (v);
        add("0x");
        while (n)
            add(&tmp[--n], 1);
    }
};

void writeAll(int fd, const char* s, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= std::size_t(w);
    }
}

void writeStr(int fd, const char* s)
{
    writeAll(fd, s, std::strlen(s));
}

void writeBuffer(int fd, const Buffer& b)
{
    writeAll(fd, b.data, b.size);
}

// yyyyMMdd-hhmmss of a Unix time shifted by the UTC offset (days-to-civil
// without the C library, which is not safe inside a signal handler).
void addStamp(Buffer& b, long long t)
{
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2)
        ++year;
    b.addDec((unsigned long long)year, 4);
    b.addDec(month, 2);
    b.addDec(day, 2);
    b.add("-");
    b.addDec((unsigned long long)(secs / 3600), 2);
    b.addDec((unsigned long long)(secs / 60 % 60), 2);
    b.addDec((unsigned long long)(secs % 60), 2);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Opens "<folder>/orvane-<kind>-<stamp>-<pid>-<n>.dmp.tmp"; finalPath gets the
// name without ".tmp". -1 when not installed or the file cannot be made.
int openDump(const char* kind, char* finalPath, char* tmpPath)
{
    const char* folder = g_folder.load();
    if (!folder)
        return -1;
    Buffer name{finalPath, kPathMax};
    name.add(folder);
    name.add("/orvane-");
    name.add(kind);
    name.add("-");
    addStamp(name, (long long)::time(nullptr) + g_utcOffset.load());
    name.add("-");
    name.addDec((unsigned long long)::getpid());
    name.add("-");
    name.addDec((unsigned long long)(g_sequence.fetch_add(1) + 1));
    name.add(".dmp");
    Buffer tmp{tmpPath, kPathMax};
    tmp.add(finalPath);
    tmp.add(".tmp");
    return ::open(tmpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void writeCommon(int fd)
{
    char line[256];
    Buffer b{line, sizeof(line)};
    b.add("pid: ");
    b.addDec((unsigned long long)::getpid());
    b.add("\nthread: ");
    b.addDec((unsigned long long)::syscall(SYS_gettid));
    b.add("\nsession: ");
    writeBuffer(fd, b);
    if (sessionIdCStr)
        writeStr(fd, sessionIdCStr);
    writeStr(fd, "\nannotations:\n");
    if (const std::string* text = g_annotationText.load())
        writeAll(fd, text->data(), text->size());
    writeStr(fd, "backtrace:\n");
    void* frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, n, fd);
}

void finishDump(int fd, const char* tmpPath, const char* finalPath, bool* ok)
{
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const bool closed = ::close(fd) == 0;
    const bool renamed = synced && closed && ::rename(tmpPath, finalPath) == 0;
    if (!renamed)
        ::unlink(tmpPath);
    if (ok)
        *ok = renamed;
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (g_crashing.fetch_add(1) == 0) {
        if (!g_assertAbort.load()) {
            static char finalPath[kPathMax];
            static char tmpPath[kPathMax];
            const int fd = openDump("crash", finalPath, tmpPath);
            if (fd >= 0) {
                char head[256];
                Buffer b{head, sizeof(head)};
                b.add("Orvane crash dump\nkind: crash\nsignal: ");
                b.add(signalName(sig));
                b.add(" (");
                b.addDec((unsigned long long)sig);
                b.add(")\ncode: ");
                b.addDec((unsigned long long)(unsigned)(info ? info->si_code : 0));
                b.add("\naddress: ");
                b.addHex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
                b.add("\n");
                writeBuffer(fd, b);
                writeCommon(fd);
                finishDump(fd, tmpPath, finalPath, nullptr);
            }
        }
    } else {
        // Another thread is writing its dump: give it time before the
        // default action ends the process.
        for (int i = 0; i < 50; ++i) {
            struct timespec ts{0, 100 * 1000 * 1000};
            ::nanosleep(&ts, nullptr);
        }
    }
    // Default action, so the exit status names the signal.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    errno = savedErrno;
    ::raise(sig);
}

// Writes the calling thread's stack into the dump being written when that
// thread is the one asked; takes no lock and allocates nothing (the unwinder
// was loaded by install()).
void onStackSignal(int, siginfo_t*, void*)
{
    const int savedErrno = errno;
    const std::uint64_t self = std::uint64_t(::syscall(SYS_gettid)) << 2;
    std::uint64_t expected = self | kStackAsked;
    if (g_stackRequest.compare_exchange_strong(expected, self | kStackWriting)) {
        void* frames[kMaxFrames];
        const int n = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, n, g_stackFd.load());
        g_stackRequest.store(self | kStackWritten);
    }
    errno = savedErrno;
}

// The answer, once installed, stays installed: a thread that unblocks the
// signal late must find a handler, not the default action (which ends the
// process).
void installStackHandler()
{
    if (g_stackHandlerInstalled.load())
        return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = onStackSignal;
    // Restarted: the threads asked go on with their blocking calls.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(stackSignal(), &sa, nullptr) == 0)
        g_stackHandlerInstalled.store(true);
}

// Per-thread signal stack, freed when the thread ends.
struct AltStack
{
    void* memory = nullptr;
    ~AltStack()
    {
        if (!memory)
            return;
        stack_t off;
        std::memset(&off, 0, sizeof(off));
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory);
    }
};

void refreshUtcOffset()
{
    g_utcOffset.store(long(QDateTime::currentDateTime().offsetFromUtc()));
}

std::string sanitize(const std::string& text)
{
    std::string out = text.substr(0, kMaxAnnotationBytes);
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    return out;
}

// Keys that name a credential are refused: dumps stay on this computer but
// are files a user may send anywhere.
bool isCredentialKey(const std::string& key)
{
    std::string lower = key;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    static const char* const words[] = {"token", "password", "passwd", "secret", "credential",
                                        "user",  "mail",     "account", "auth",  "cookie"};
    for (const char* w : words)
        if (lower.find(w) != std::string::npos)
            return true;
    return false;
}

void publishAnnotations()
{
    auto* text = new std::string;
    for (const auto& kv : annotationMap()) {
        *text += "  ";
        *text += kv.first;
        *text += ": ";
        *text += kv.second;
        *text += '\n';
    }
    // The previous text is kept alive, and reachable: a crashing thread may
    // be reading it. Annotations change a few times a run.
    static auto* retired = new std::vector<const std::string*>; // outlives every static destructor
    if (const std::string* previous = g_annotationText.exchange(text))
        retired->push_back(previous);
}

} // namespace

bool install(const QString& folder)
{
    std::lock_guard<std::mutex> guard(apiMutex());
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(info.absoluteFilePath()));
    if (std::size_t(path.size()) + kNameRoom >= kPathMax)
        return false;

    const char* current = g_folder.load();
    char* slot = current == g_folders[0] ? g_folders[1] : g_folders[0];
    std::memcpy(slot, path.constData(), std::size_t(path.size()));
    slot[path.size()] = '\0';
    g_folder.store(slot);
    refreshUtcOffset();

    // backtrace() loads its unwinder on first use, which allocates: do it now.
    void* warm[4];
    ::backtrace(warm, 4);
    prepareCurrentThread();

    if (!g_installed.load()) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_sigaction = onFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kFatalSignals[i], &sa, &g_previous[i]);
        g_installed.store(true);
    }
    installStackHandler();
    return true;
}

bool isInstalled()
{
    return g_installed.load();
}

QString dumpFolder()
{
    const char* folder = g_installed.load() ? g_folder.load() : nullptr;
    return folder ? QFile::decodeName(folder) : QString();
}

void uninstall()
{
    std::lock_guard<std::mutex> guard(apiMutex());
    if (!g_installed.load())
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed.store(false);
    g_folder.store(nullptr);
}

void prepareCurrentThread()
{
    thread_local AltStack altStack;
    if (altStack.memory)
        return;
    stack_t current;
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return; // the thread has one already
    void* memory = std::malloc(kAltStackSize);
    if (!memory)
        return;
    stack_t st;
    std::memset(&st, 0, sizeof(st));
    st.ss_sp = memory;
    st.ss_size = kAltStackSize;
    if (::sigaltstack(&st, nullptr) != 0) {
        std::free(memory);
        return;
    }
    altStack.memory = memory;
}

void setAnnotation(const std::string& key, const std::string& value)
{
    const std::string k = sanitize(key);
    if (k.empty())
        return;
    if (isCredentialKey(k)) {
        qWarning().noquote() << "Crash dump annotation refused (credentials are never written):"
                             << QString::fromStdString(k);
        return;
    }
    std::lock_guard<std::mutex> guard(apiMutex());
    if (value.empty())
        annotationMap().erase(k);
    else
        annotationMap()[k] = sanitize(value);
    publishAnnotations();
}

namespace {

QByteArray dumpHead(const char* kind, const QString& reason)
{
    QByteArray text = "Orvane crash dump\nkind: ";
    text += kind;
    text += "\nreason: ";
    text += reason.toUtf8().replace('\n', "\n  ");
    text += "\ntime: ";
    text += QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    text += '\n';
    return text;
}

void writeBytes(int fd, const QByteArray& text)
{
    writeAll(fd, text.constData(), std::size_t(text.size()));
}

struct ThreadEntry
{
    long id = 0;
    QByteArray name;
    bool blocksStackSignal = false;
};

// The process's other threads, from /proc: id, name, and whether the
// thread blocks the stack signal now (Mesa's worker threads block every
// signal; asking them would only cost the wait).
std::vector<ThreadEntry> otherThreads(long self)
{
    std::vector<ThreadEntry> threads;
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const int bit = stackSignal() - 1;
    for (const QString& idText : ids) {
        ThreadEntry entry;
        bool ok = false;
        entry.id = idText.toLong(&ok);
        if (!ok || entry.id == self)
            continue;
        const QString base = QStringLiteral("/proc/self/task/") + idText;
        QFile comm(base + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            entry.name = comm.readAll().trimmed();
        QFile status(base + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (!line.startsWith("SigBlk:"))
                    continue;
                const unsigned long long mask = line.mid(7).trimmed().toULongLong(&ok, 16);
                entry.blocksStackSignal = ok && bit < 64 && (mask >> bit) & 1ULL;
            }
        }
        threads.push_back(entry);
    }
    return threads;
}

enum class StackAnswer { Written, Blocked, Gone, Silent, Unfinished };

// Asks one thread for its stack and waits for it, at most waitMs (and as
// long again for a thread that started writing).
StackAnswer askForStack(const ThreadEntry& thread, int waitMs)
{
    if (thread.blocksStackSignal)
        return StackAnswer::Blocked;
    const std::uint64_t target = std::uint64_t(thread.id) << 2;
    g_stackRequest.store(target | kStackAsked);
    if (::syscall(SYS_tgkill, long(::getpid()), thread.id, stackSignal()) != 0) {
        g_stackRequest.store(0);
        return StackAnswer::Gone;
    }
    const auto waitFor = [&](std::uint64_t phase, int ms) {
        for (int waited = 0; waited < ms; ++waited) {
            if (g_stackRequest.load() == (target | phase))
                return true;
            struct timespec ts{0, 1000 * 1000};
            ::nanosleep(&ts, nullptr);
        }
        return g_stackRequest.load() == (target | phase);
    };
    if (waitFor(kStackWritten, waitMs)) {
        g_stackRequest.store(0);
        return StackAnswer::Written;
    }
    std::uint64_t expected = target | kStackAsked;
    if (g_stackRequest.compare_exchange_strong(expected, 0))
        return StackAnswer::Silent;
    if (waitFor(kStackWritten, waitMs)) {
        g_stackRequest.store(0);
        return StackAnswer::Written;
    }
    return StackAnswer::Unfinished;
}

} // namespace

static QString writeDump(const char* kind, const QString& reason)
{
    if (!g_installed.load())
        return QString();
    std::lock_guard<std::mutex> guard(apiMutex());
    refreshUtcOffset();
    char finalPath[kPathMax];
    char tmpPath[kPathMax];
    const int fd = openDump(kind, finalPath, tmpPath);
    if (fd < 0)
        return QString();
    writeBytes(fd, dumpHead(kind, reason));
    writeCommon(fd);
    bool ok = false;
    finishDump(fd, tmpPath, finalPath, &ok);
    return ok ? QFile::decodeName(finalPath) : QString();
}

int stackSignal()
{
    return SIGRTMIN + 7;
}

QString writeDumpOfAllThreads(const QString& reason, int perThreadWaitMs)
{
    if (!g_installed.load() || !g_stackHandlerInstalled.load())
        return QString();
    // Held while the other threads answer: the handler they run takes no
    // lock, so a thread waiting for this one still answers.
    std::lock_guard<std::mutex> guard(apiMutex());
    refreshUtcOffset();
    char finalPath[kPathMax];
    char tmpPath[kPathMax];
    const int fd = openDump("dump", finalPath, tmpPath);
    if (fd < 0)
        return QString();
    writeBytes(fd, dumpHead("dump", reason));
    writeCommon(fd);

    const long self = long(::syscall(SYS_gettid));
    const std::vector<ThreadEntry> threads = otherThreads(self);
    const int waitMs = std::max(1, perThreadWaitMs);
    writeBytes(fd, "other threads: " + QByteArray::number(qulonglong(threads.size())) + '\n');
    g_stackFd.store(fd);
    QByteArray unanswered;
    bool abandoned = false;
    for (const ThreadEntry& thread : threads) {
        const QByteArray title = "thread " + QByteArray::number(qlonglong(thread.id)) + " \"" + thread.name + '"';
        if (abandoned) {
            writeBytes(fd, title + ": not asked\n");
            continue;
        }
        writeBytes(fd, title + ":\n");
        switch (askForStack(thread, waitMs)) {
        case StackAnswer::Written:
            break;
        case StackAnswer::Blocked:
            writeBytes(fd, "  (blocks the stack signal: no stack)\n");
            unanswered += "  " + title + ": blocks the stack signal\n";
            break;
        case StackAnswer::Gone:
            writeBytes(fd, "  (ended before it was asked)\n");
            break;
        case StackAnswer::Silent:
            writeBytes(fd, "  (did not answer within " + QByteArray::number(waitMs) + " ms)\n");
            unanswered += "  " + title + ": did not answer within " + QByteArray::number(waitMs) + " ms\n";
            break;
        case StackAnswer::Unfinished:
            // It may still write: the file stays open for it, and no other
            // thread is asked into the same file.
            abandoned = true;
            unanswered += "  " + title + ": did not finish its stack\n";
            break;
        }
    }
    if (!abandoned)
        g_stackFd.store(-1);
    writeBytes(fd, unanswered.isEmpty() ? QByteArray("unanswered: none\n") : "unanswered:\n" + unanswered);
    bool ok = false;
    if (abandoned) {
        ok = ::rename(tmpPath, finalPath) == 0;
    } else {
        finishDump(fd, tmpPath, finalPath, &ok);
    }
    return ok ? QFile::decodeName(finalPath) : QString();
}

QString writeDumpWithoutCrash(const QString& reason)
{
    return writeDump("dump", reason);
}

void abortWithDump(const QString& reason)
{
    writeDump("crash", reason);
    // The handler must not write a second dump for this abort.
    g_assertAbort.store(true);
    std::abort();
}

} // namespace OV2::crashdump
