#include "app/logfile.h"

#include "app/Help/ov_helperfunction.h"
#include "app/logrepeatfilter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <iostream>
#include <streambuf>

namespace OV2 {

namespace {

// Mirrors "the stream is open" so the handler can leave early without the
// lock; the stream itself is only touched under the lock.
std::atomic<bool> s_logOpen{false};

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<LogClock> s_clock{&steadyMs};

// Under the log lock, like the stream.
LogRepeatFilter& repeatFilter()
{
    static auto* filter = new LogRepeatFilter; // never destroyed, as the stream
    return *filter;
}

// Writes the lines with the current date and time; the lock is held.
void writeLines(std::ofstream& file, const std::vector<LogRepeatFilter::Line>& lines)
{
    if (lines.empty() || !file.is_open())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray stamp = now.date().toString(Qt::ISODate).toLatin1();
    stamp += "::";
    stamp += now.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    stamp += " - ";
    for (const LogRepeatFilter::Line& l : lines) {
        QByteArray line = stamp;
        line += l.level;
        line += ": ";
        line += l.text;
        line += '\n';
        file.write(line.constData(), line.size());
    }
    file.flush();
}

// The counts held by the filter come out when their second ends, also when
// no other message follows: a timer of the thread that opened the log looks
// once a second.
void startRepeatTimer()
{
    QCoreApplication* app = QCoreApplication::instance();
    static QPointer<QTimer> timer;
    if (!app || timer)
        return;
    timer = new QTimer(app);
    timer->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(timer, &QTimer::timeout, [] {
        std::lock_guard<std::mutex> lock(logFileMutex());
        writeLines(logFile(), repeatFilter().expire(s_clock.load()()));
    });
    timer->start(int(LogRepeatFilter::windowMs));
}

// std::cout and std::cerr write through this buffer once the log is open:
// every write takes the log lock and goes to the file's own buffer, so
// standard-stream text never splits a log line. After close, text is dropped.
class LockedLogBuffer final : public std::streambuf
{
protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        std::lock_guard<std::mutex> lock(logFileMutex());
        std::ofstream& file = logFile();
        if (file.is_open()) {
            file.rdbuf()->sputc(traits_type::to_char_type(ch));
            if (traits_type::to_char_type(ch) == '\n')
                file.rdbuf()->pubsync();
        }
        return ch;
    }

    std::streamsize xsputn(const char* s, std::streamsize count) override
    {
        std::lock_guard<std::mutex> lock(logFileMutex());
        std::ofstream& file = logFile();
        if (file.is_open()) {
            file.rdbuf()->sputn(s, count);
            file.rdbuf()->pubsync();
        }
        return count;
    }

    int sync() override
    {
        std::lock_guard<std::mutex> lock(logFileMutex());
        std::ofstream& file = logFile();
        if (file.is_open())
            file.rdbuf()->pubsync();
        return 0;
    }
};

void bindStandardStreams()
{
    // Never destroyed: the standard streams are flushed after main returns.
    static LockedLogBuffer* buffer = new LockedLogBuffer;
    if (std::cerr.rdbuf() != buffer)
        std::cerr.rdbuf(buffer);
    if (std::cout.rdbuf() != buffer)
        std::cout.rdbuf(buffer);
    std::cerr.clear();
    std::cout.clear();
}

const char* levelName(QtMsgType type, bool& known)
{
    known = true;
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "CRITICAL";
    case QtFatalMsg: return "FATAL";
    }
    known = false;
    return "";
}

} // namespace

QString logSessionBanner()
{
    const QString bar(30, QLatin1Char('_'));
    return bar + QStringLiteral("  NEW SESSION ") + bar;
}

std::ofstream& logFile()
{
    static std::ofstream* stream = new std::ofstream;
    return *stream;
}

std::mutex& logFileMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

bool isLogFileOpen()
{
    return s_logOpen.load();
}

QByteArray readLogFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() >= logFileSizeLimit)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray text = file.read(logFileSizeLimit);
    return text;
}

QByteArray trimLogSessions(const QString& path, int sessionsToKeep)
{
    QByteArray text = readLogFile(path);
    const QByteArray banner = logSessionBanner().toUtf8();
    int sessions = text.count(banner);
    if (sessions >= 1)
        text.append("\n\n\n");
    const int keep = qMax(0, sessionsToKeep);
    while (sessions > keep) {
        const int first = text.indexOf(banner);
        const int second = text.indexOf(banner, first + banner.size());
        text.remove(first, second < 0 ? text.size() - first : second - first);
        --sessions;
    }
    text.append(banner);
    text.append("\n\n");
    return text;
}

void installLogFile()
{
    // Recorded first: a crash while the old log is read or trimmed makes the
    // next start throw that log away.
    setLastSessionOpeningLog();

    QDir().mkpath(logFolderPath());
    const QString path = logFilePath();
    const QByteArray kept = trimLogSessions(path, keptLogSessions);

    std::lock_guard<std::mutex> lock(logFileMutex());
    std::ofstream& file = logFile();
    s_logOpen = false;
    writeLines(file, repeatFilter().flush());
    if (file.is_open())
        file.close();
    file.clear();

    // The kept text goes to a temporary file renamed over the old log, so a
    // crash in the middle leaves the old log whole.
    QSaveFile save(path);
    const bool saved = save.open(QIODevice::WriteOnly) && save.write(kept) == kept.size() && save.commit();
    const QByteArray nativePath = QFile::encodeName(path);
    if (saved) {
        file.open(nativePath.constData(), std::ios::out | std::ios::app);
    } else {
        file.open(nativePath.constData(), std::ios::out | std::ios::trunc);
        if (file.is_open())
            file.write(kept.constData(), kept.size());
    }
    if (file.is_open()) {
        file.flush();
        s_logOpen = true;
    } else {
        file.setstate(std::ios::failbit);
    }

    bindStandardStreams();
    qInstallMessageHandler(logMessageHandler);
    startRepeatTimer();
}

void closeLogFile()
{
    std::lock_guard<std::mutex> lock(logFileMutex());
    s_logOpen = false;
    std::ofstream& file = logFile();
    writeLines(file, repeatFilter().flush());
    if (file.is_open())
        file.close(); // sets failbit itself when the close fails
}

void setLogClock(LogClock clock)
{
    s_clock.store(clock ? clock : &steadyMs);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    if (!s_logOpen.load())
        return;

    bool known = true;
    const char* level = levelName(type, known);
    if (!known) // comes back here as a WARNING line; no lock is held yet
        qWarning("non-existing log message type");

    // The time is read and formatted under the lock: Qt's local-time
    // conversion, entered by several threads at once, now and then gave a
    // line without its date. The lines are then also in the order of their
    // times.
    const QByteArray text = message.toUtf8();
    std::lock_guard<std::mutex> lock(logFileMutex());
    std::ofstream& file = logFile();
    if (!file.is_open())
        return;
    writeLines(file, repeatFilter().accept(QByteArray(level), text, s_clock.load()()));
}

} // namespace OV2
