// The encoder's pipe with plain programs in ffmpeg's place: frames larger
// than the pipe arrive whole and in order, a reader that never reads does
// not hold up a stop, and a reader that is gone is reported as a failed
// write, not a signal that ends this process.
#include "app/exports/ffmpegencoder.h"

#include "support/testsupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace OV2;
using namespace OV2::test;

namespace {

// Frames of distinct bytes, each larger than the pipe's room.
QByteArray frameOf(int index)
{
    QByteArray frame(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char((i * 7 + index * 31) & 0xff);
    return frame;
}

struct Outcome
{
    std::atomic<int> finished{0};
    std::atomic<int> exitCode{-1};
    std::atomic<int> failures{0};
    std::atomic<int> lastError{-1};
};

void watch(FFmpegEncoder& encoder, Outcome& outcome)
{
    QObject::connect(&encoder, &FFmpegEncoder::finished, &encoder,
                     [&outcome](int code, QProcess::ExitStatus) {
                         outcome.exitCode = code;
                         ++outcome.finished;
                     },
                     Qt::DirectConnection);
    QObject::connect(&encoder, &FFmpegEncoder::failed, &encoder,
                     [&outcome](QProcess::ProcessError error, const QString&) {
                         outcome.lastError = int(error);
                         ++outcome.failures;
                     },
                     Qt::DirectConnection);
}

QString program(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

TEST(FFmpegEncoder, FramesLargerThanThePipeArriveWholeAndInOrder)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.raw"));
    ASSERT_FALSE(program("tee").isEmpty());
    FFmpegEncoder encoder;
    Outcome outcome;
    watch(encoder, outcome);
    std::atomic<int> drained{0};
    QObject::connect(&encoder, &FFmpegEncoder::drained, &encoder, [&] { ++drained; }, Qt::DirectConnection);
    // tee copies its standard input into the file (and into the log).
    encoder.start(program("tee"), {copy}, dir.filePath(QStringLiteral("log.txt")));
    QByteArray expected;
    for (int i = 0; i < 5; ++i) {
        const QByteArray frame = frameOf(i);
        encoder.write(frame);
        expected += frame;
    }
    encoder.notifyWhenDrained(0);
    ASSERT_TRUE(waitFor([&] { return drained.load() == 1; }, 60000));
    EXPECT_EQ(encoder.pendingBytes(), 0);
    encoder.closeInput();
    ASSERT_TRUE(waitFor([&] { return outcome.finished.load() == 1; }, 60000));
    EXPECT_EQ(outcome.exitCode.load(), 0);
    EXPECT_EQ(outcome.failures.load(), 0);
    const QByteArray got = readAll(copy);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the frames arrived changed or out of order";
}

TEST(FFmpegEncoder, AStopEndsAWriterWaitingOnAReaderThatNeverReads)
{
    QTemporaryDir dir;
    ASSERT_FALSE(program("sleep").isEmpty());
    FFmpegEncoder encoder;
    Outcome outcome;
    watch(encoder, outcome);
    encoder.start(program("sleep"), {QStringLiteral("600")}, dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(waitFor([&] { return encoder.processId() != 0; }, 60000));
    const QByteArray frame = frameOf(0);
    for (int i = 0; i < 3; ++i)
        encoder.write(frame);
    // The pipe fills and the writer waits for room that never comes: seen
    // through the reader's standard input, without reading it.
    const int input = ::open(QStringLiteral("/proc/%1/fd/0").arg(encoder.processId()).toLocal8Bit().constData(),
                             O_RDONLY | O_NONBLOCK);
    ASSERT_GE(input, 0);
    const int room = ::fcntl(input, F_GETPIPE_SZ);
    const bool full = waitFor([&] {
        int queued = 0;
        return ::ioctl(input, FIONREAD, &queued) == 0 && queued >= room;
    }, 60000);
    ::close(input);
    ASSERT_TRUE(full);
    EXPECT_EQ(encoder.pendingBytes(), 3 * qint64(frame.size()));
    encoder.stop();
    EXPECT_EQ(encoder.processId(), 0);
    // Nothing is reported of an encoder that was stopped.
    EXPECT_EQ(outcome.failures.load(), 0);
    EXPECT_EQ(outcome.finished.load(), 0);
}

TEST(FFmpegEncoder, AReaderThatIsGoneMakesTheWriteFailWithoutEndingThisProcess)
{
    QTemporaryDir dir;
    ASSERT_FALSE(program("true").isEmpty());
    FFmpegEncoder encoder;
    Outcome outcome;
    watch(encoder, outcome);
    encoder.start(program("true"), {}, dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(waitFor([&] { return outcome.finished.load() == 1; }, 60000));
    encoder.write(frameOf(0));
    ASSERT_TRUE(waitFor([&] { return outcome.failures.load() == 1; }, 60000));
    EXPECT_EQ(outcome.lastError.load(), int(QProcess::WriteError));
}

} // namespace
