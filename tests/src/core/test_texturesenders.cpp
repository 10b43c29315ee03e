// The output senders: NDI through a recording runtime of our own (and the
// built-in one, which has no runtime behind it), the shared-texture sender
// through a recording library, each on an offscreen context.

#include "src/core/coreresources.h"
#include "src/core/nditexturesender.h"
#include "src/core/spoutsyphontexturesender.h"
#include "src/core/texturecreation.h"
#include "src/core/ndilibraryguard.h"

#include "support/testsupport.h"
#include "support_texturecontext.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_texturesenders {

namespace {

using Bytes = std::vector<std::uint8_t>;
using OV2::NdiLibraryGuard;

// Takes the place of the NDI runtime: the flags decide which calls succeed, and the counters and
// copies show afterwards what the sender asked for. It hands out addresses of its own members as
// handles, so it has to outlive the senders that use it. The tests declare it before the sender,
// as locals are destroyed in reverse order.
class RecordingRuntime : public NdiLibraryGuard::Runtime
{
public:
    // One frame as it stood during the call. The pixels are copied because the sender uses its
    // buffers again, while record keeps just the address, enough to tell which of the sender's
    // records went out.
    struct Sent
    {
        const NdiLibraryGuard::VideoFrame* record = nullptr;
        int width = 0;
        int height = 0;
        Bytes pixels;
    };

    bool initialize() override
    {
        ++initializeCalls;
        return initializes;
    }
    // The token only lends its address as a non-null handle; its value is not used.
    NdiLibraryGuard::Handle createFinder() override { return finderWorks ? &finderToken : nullptr; }
    NdiLibraryGuard::Handle createSender(const QByteArray& name, bool clockVideo, bool clockAudio) override
    {
        createdName = name;
        // True only when both clocks were asked for, so one flag covers the two arguments.
        clocks = clockVideo && clockAudio;
        ++created;
        return senderWorks ? &senderToken : nullptr;
    }
    void destroySender(NdiLibraryGuard::Handle sender) override
    {
        EXPECT_EQ(sender, &senderToken);
        ++destroyed;
    }
    void addConnectionMetadata(NdiLibraryGuard::Handle, const NdiLibraryGuard::MetadataFrame& m) override
    {
        // Copied, so the text can be checked after the call whatever becomes of the frame; null
        // data is recorded as empty text.
        metadata = m.data ? std::string(m.data) : std::string();
        metadataLength = m.length;
    }
    int connectionCount(NdiLibraryGuard::Handle, int timeoutMs) override
    {
        lastTimeout = timeoutMs;
        return receivers;
    }
    void sendVideoAsync(NdiLibraryGuard::Handle, const NdiLibraryGuard::VideoFrame* frame) override
    {
        // A null frame carries no picture. In NDI's asynchronous sending it waits until the
        // runtime is done with the buffer of the frame before, so it is counted as a flush.
        if (!frame) {
            ++flushes;
            return;
        }
        const auto* p = frame->data;
        // Takes whole strides, height times: a 4 x 3 RGBA frame with a stride of 16 gives 48
        // bytes.
        sent.push_back({frame, frame->xResolution, frame->yResolution,
                        Bytes(p, p + static_cast<std::size_t>(frame->lineStride) * frame->yResolution)});
    }

    bool initializes = true;
    bool finderWorks = true;
    bool senderWorks = true;
    int receivers = 0;
    int initializeCalls = 0;
    int created = 0;
    int destroyed = 0;
    int flushes = 0;
    // Starts at -1 because 0 is the value a test expects: an unasked connection count would
    // otherwise look like a correct one. metadataLength starts at -1 for the same reason.
    int lastTimeout = -1;
    bool clocks = false;
    int metadataLength = -1;
    QByteArray createdName;
    std::string metadata;
    std::vector<Sent> sent;
    int finderToken = 0;
    int senderToken = 0;
};

class SenderFixture : public OV2::test::TextureContextTest
{
protected:
    void TearDown() override
    {
        // Both settings are static and would outlive the test, leaving the next one with a pointer
        // to a destroyed local runtime or a factory that refers to a destroyed log.
        NdiLibraryGuard::setRuntime(nullptr);
        OV2::SpoutSyphonTextureSender::setLibraryFactory(nullptr);
        TextureContextTest::TearDown();
    }

    // Rows of distinct colours, row 0 first in memory.
    static Bytes rows(int w, int h, std::uint8_t seed)
    {
        // Red changes with the row, green with the column, and blue holds the seed, so a flip, a
        // shift or a mixed-up picture shows. With seed 10, the pixel at x = 1 in row 2 is {90, 20,
        // 10, 255}.
        Bytes out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.insert(out.end(), {static_cast<std::uint8_t>(seed + 40 * y), static_cast<std::uint8_t>(x * 20),
                                       static_cast<std::uint8_t>(seed), 255});
        return out;
    }
    static Bytes flipped(const Bytes& b, int w, int h)
    {
        // Appends whole rows of w * 4 bytes, last row first. For w = 4 and h = 3 the result begins
        // with bytes 32 to 47 of the input, which must hold w * h * 4 bytes.
        Bytes out;
        for (int y = h - 1; y >= 0; --y)
            out.insert(out.end(), b.begin() + y * w * 4, b.begin() + (y + 1) * w * 4);
        return out;
    }
    // Sends once the last read-back has arrived: a frame sent while one is
    // still being read is dropped.
    static void sendSettled(OV2::NDITextureSender& sender, GLuint t)
    {
        // A wait that runs out fails the test but does not end the helper, so the texture is still
        // sent.
        EXPECT_TRUE(OV2::test::waitFor([&] { return sender.downloader().isReadComplete(); }, 30000));
        sender.send(t);
    }

};

using NdiSender = SenderFixture;
using SharedTextureSender = SenderFixture;

// Without a runtime the sender can be switched on and off as usual but
// creates nothing, reads nothing back and says so once.
TEST_F(NdiSender, WithoutARuntimeIsUnavailableAndSilent)
{
    OV2::test::MessageCapture log;
    // Once per run: an earlier sender in this process may have said it.
    const bool saidBefore = OV2::NDITextureSender::unavailableNoticeGiven();
    const GLuint t = makeTexture(4, 2, rows(4, 2, 10));
    // Two senders in turn show that the notice is given once for the process and not once for each
    // sender.
    for (int round = 0; round < 2; ++round) {
        OV2::NDITextureSender sender(QStringLiteral("Orvane-output"));
        EXPECT_FALSE(sender.isAvailable());
        sender.init(&context, &surface, 4, 2);
        // The two states are separate: isInitialized follows the on/off switch, isCreated tells
        // whether a source exists behind it.
        EXPECT_TRUE(sender.isInitialized());
        EXPECT_FALSE(sender.isCreated());
        sender.send(t);
        sender.send(t);
        EXPECT_FALSE(sender.downloader().isInitialized());
        EXPECT_EQ(sender.frame(0).data, nullptr);
        sender.resize(8, 4);
        sender.free();
        EXPECT_FALSE(sender.isInitialized());
    }
    int mentions = 0;
    for (const QString& m : log.messages())
        mentions += m.contains(QStringLiteral("NDI output is not available")) ? 1 : 0;
    EXPECT_EQ(mentions, saidBefore ? 0 : 1);
    EXPECT_TRUE(OV2::NDITextureSender::unavailableNoticeGiven());
    EXPECT_FALSE(NdiLibraryGuard::isAvailable());
}

TEST_F(NdiSender, TurningOnCreatesTheSourceWithItsMetadataAndFrames)
{
    RecordingRuntime runtime;
    // Has to come before the sender is constructed, since by the end of the constructor the
    // runtime has been initialised and the finder made.
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::NDITextureSender sender(QStringLiteral("Orvane-output"), QStringLiteral("Orvane"));
    EXPECT_EQ(runtime.initializeCalls, 1);
    EXPECT_TRUE(sender.isAvailable());
    EXPECT_NE(NdiLibraryGuard::finder(), nullptr);

    sender.init(&context, &surface, 16, 9);
    ASSERT_TRUE(sender.isCreated());
    EXPECT_EQ(runtime.createdName, QByteArray("Orvane-output"));
    EXPECT_TRUE(runtime.clocks);
    // The whole text is compared, so the 14 spaces between the attributes have to match exactly.
    const std::string blanks(14, ' ');
    EXPECT_EQ(runtime.metadata, "<ndi_product long_name=\"Orvane\"" + blanks + "short_name=\"Orvane\"" + blanks
                                    + "manufacturer=\"Norvik\"/>");
    // In NDI a length of 0 means that the text runs up to its terminating null.
    EXPECT_EQ(runtime.metadataLength, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const NdiLibraryGuard::VideoFrame& fr = sender.frame(i);
        EXPECT_EQ(fr.xResolution, 16);
        EXPECT_EQ(fr.yResolution, 9);
        EXPECT_EQ(fr.fourCC, NdiLibraryGuard::fourCC('R', 'G', 'B', 'A'));
        EXPECT_EQ(fr.frameRateN, 60);
        EXPECT_EQ(fr.frameRateD, 1);
        EXPECT_FLOAT_EQ(fr.pictureAspectRatio, 16.f / 9.f);
        // 16 pixels of 4 bytes each, without padding.
        EXPECT_EQ(fr.lineStride, 64);
        EXPECT_EQ(fr.timecode, 0);
        EXPECT_NE(fr.data, nullptr);
    }
    // Separate buffers let one picture be written while the runtime may still be reading the
    // other.
    EXPECT_NE(sender.frame(0).data, sender.frame(1).data);
    EXPECT_TRUE(sender.downloader().isInitialized());
    EXPECT_EQ(sender.downloader().width(), 16);

    // On already: another size changes nothing.
    sender.init(&context, &surface, 32, 32);
    EXPECT_EQ(runtime.created, 1);
    EXPECT_EQ(sender.frame(0).xResolution, 16);

    sender.free();
    EXPECT_EQ(runtime.destroyed, 1);
    // No picture was sent, yet the flushes are made: the buffers may go only once the runtime has
    // let go of them.
    EXPECT_EQ(runtime.flushes, 2);
    EXPECT_FALSE(sender.downloader().isInitialized());
    EXPECT_EQ(sender.frame(0).data, nullptr);
}

TEST_F(NdiSender, NothingIsReadBackWhileNoOneReceives)
{
    RecordingRuntime runtime;
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::NDITextureSender sender(QStringLiteral("Orvane-output"));
    sender.init(&context, &surface, 4, 2);
    const GLuint t = makeTexture(4, 2, rows(4, 2, 10));
    // Taken after init, so that a read-back started by one of the sends below would show as a
    // change of index or as a filled buffer.
    const int readIndex = sender.downloader().readIndex();
    for (int i = 0; i < 3; ++i)
        sender.send(t);
    // With 0 the query does not wait for a receiver to turn up, so send is not held up. As the
    // field starts at -1, this also shows that the query was made.
    EXPECT_EQ(runtime.lastTimeout, 0);
    EXPECT_TRUE(runtime.sent.empty());
    EXPECT_EQ(sender.downloader().readIndex(), readIndex);
    EXPECT_FALSE(sender.downloader().isBufferFilled(0));
    EXPECT_FALSE(sender.downloader().isBufferFilled(1));
    sender.free();
}

// With a receiver from the start: the first frame sent is the first picture
// (never a fresh buffer), pictures are upright, records alternate.
TEST_F(NdiSender, FramesGoOutUprightFromAlternatingRecords)
{
    RecordingRuntime runtime;
    runtime.receivers = 1;
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::NDITextureSender sender(QStringLiteral("Orvane-output"));
    const int w = 4, h = 3;
    sender.init(&context, &surface, w, h);
    const Bytes p1 = rows(w, h, 10), p2 = rows(w, h, 20), p3 = rows(w, h, 30);
    const GLuint t1 = makeTexture(w, h, p1), t2 = makeTexture(w, h, p2), t3 = makeTexture(w, h, p3);

    // Pictures leave one call late: sending t1 only starts its read-back, t2 brings out p1, t3
    // brings out p2, and p3 waits for the fourth call.
    sendSettled(sender, t1);
    EXPECT_TRUE(runtime.sent.empty()) << "a buffer nobody wrote went out";
    sendSettled(sender, t2);
    sendSettled(sender, t3);
    ASSERT_EQ(runtime.sent.size(), 2u);
    // Row 0 of an OpenGL texture is the bottom one, while a video frame starts at the top, so an
    // upright picture is the uploaded rows in reverse order.
    EXPECT_EQ(runtime.sent[0].pixels, flipped(p1, w, h));
    EXPECT_EQ(runtime.sent[1].pixels, flipped(p2, w, h));
    EXPECT_NE(runtime.sent[0].record, runtime.sent[1].record);
    EXPECT_TRUE(runtime.sent[0].record == &sender.frame(0) || runtime.sent[0].record == &sender.frame(1));
    sendSettled(sender, t1);
    ASSERT_EQ(runtime.sent.size(), 3u);
    // The third frame is back at the first one's record: two records take turns.
    EXPECT_EQ(runtime.sent[2].record, runtime.sent[0].record);
    EXPECT_EQ(runtime.sent[2].pixels, flipped(p3, w, h));
    sender.free();
}

TEST_F(NdiSender, ResizeReallocatesWhileOnAndOnlyStoresWhileOff)
{
    RecordingRuntime runtime;
    runtime.receivers = 1;
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::NDITextureSender sender(QStringLiteral("Orvane-output"));

    sender.resize(6, 2);
    EXPECT_EQ(sender.frame(0).data, nullptr);
    sender.init(&context, &surface, 6, 2);
    EXPECT_EQ(sender.frame(0).xResolution, 6);

    const GLuint small = makeTexture(6, 2, rows(6, 2, 10));
    sendSettled(sender, small);
    sendSettled(sender, small);
    // Of the two sends the first only filled a buffer, so a single frame is out and the second
    // picture is still waiting when the resize comes.
    ASSERT_EQ(runtime.sent.size(), 1u);

    // The resize is measured by the difference, so flushes made earlier do not count.
    const int flushesBefore = runtime.flushes;
    sender.resize(8, 4);
    EXPECT_EQ(runtime.flushes - flushesBefore, 2) << "a buffer the runtime may still read was freed unflushed";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sender.frame(i).xResolution, 8);
        EXPECT_EQ(sender.frame(i).yResolution, 4);
        EXPECT_EQ(sender.frame(i).lineStride, 32);
    }
    EXPECT_EQ(sender.downloader().width(), 8);
    // 8 x 4 pixels of 4 bytes make 128 bytes.
    EXPECT_EQ(sender.downloader().frameBytes(), 8u * 4u * 4u);

    const Bytes big = rows(8, 4, 50);
    const GLuint t = makeTexture(8, 4, big);
    sendSettled(sender, t);
    // The waiting 6 x 2 picture is given up by the resize, and the first send afterwards has to
    // fill a new buffer before anything can leave.
    EXPECT_EQ(runtime.sent.size(), 1u) << "a frame of the old size went out after the resize";
    sendSettled(sender, t);
    ASSERT_EQ(runtime.sent.size(), 2u);
    EXPECT_EQ(runtime.sent[1].width, 8);
    EXPECT_EQ(runtime.sent[1].pixels, flipped(big, 8, 4));
    sender.free();
}

TEST_F(NdiSender, ARefusedSourceSendsNothingButSwitchesAsUsual)
{
    RecordingRuntime runtime;
    // createSender gives null while a receiver is reported, so only the missing source can be what
    // holds the frames back.
    runtime.senderWorks = false;
    runtime.receivers = 1;
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::NDITextureSender sender(QStringLiteral("Orvane-output"));
    sender.init(&context, &surface, 4, 2);
    EXPECT_TRUE(sender.isInitialized());
    EXPECT_FALSE(sender.isCreated());
    const GLuint t = makeTexture(4, 2, rows(4, 2, 10));
    sendSettled(sender, t);
    sendSettled(sender, t);
    EXPECT_TRUE(runtime.sent.empty());
    sender.free();
    // No handle was given out, so there is none to destroy.
    EXPECT_EQ(runtime.destroyed, 0);
}

TEST_F(NdiSender, TheFirstGuardInitialisesAndReportsAMissingFinder)
{
    RecordingRuntime runtime;
    runtime.finderWorks = false;
    NdiLibraryGuard::setRuntime(&runtime);
    OV2::test::MessageCapture log;
    // Other tests in the process may have raised the count already, so only the difference is
    // checked.
    const int before = NdiLibraryGuard::referenceCount();
    {
        NdiLibraryGuard first;
        NdiLibraryGuard second;
        EXPECT_EQ(first.runtime(), &runtime);
    }
    // Read after both guards are gone and still 2 higher: destroying a guard does not lower the
    // count.
    EXPECT_EQ(NdiLibraryGuard::referenceCount() - before, 2);
    EXPECT_EQ(runtime.initializeCalls, 1);
    EXPECT_EQ(log.count(QStringLiteral("Could not create NDI finder !")), 1);
    EXPECT_TRUE(NdiLibraryGuard::isAvailable());
    // A missing finder does not make the runtime unavailable; code that uses finder() has to
    // expect null.
    EXPECT_EQ(NdiLibraryGuard::finder(), nullptr);
}

TEST(NdiMetadata, ProductNameIsEscaped)
{
    // An unescaped quote would end the attribute early, and a bare < is not allowed inside an XML
    // attribute value.
    const QByteArray text = OV2::NDITextureSender::connectionMetadata(QStringLiteral("A\"<B"));
    EXPECT_TRUE(text.startsWith("<ndi_product long_name=\"A&quot;&lt;B\""));
    EXPECT_TRUE(text.endsWith("manufacturer=\"Norvik\"/>"));
}

// Writes to a log that belongs to the test, because the object deletes itself in release() and the
// results are read after that. The log has to outlive the object.
class RecordingLibrary : public OV2::SpoutSyphonTextureSender::Library
{
public:
    struct Log
    {
        std::string name;
        std::string createdName;
        // 99 stands for "not set" here and in the fields below, since 0 is the value expected and
        // would hide a call that never came.
        unsigned width = 0, height = 0, format = 99;
        int creates = 0;
        int sends = 0;
        GLuint texture = 0;
        GLenum target = 0;
        unsigned sentWidth = 0, sentHeight = 0;
        bool invert = false;
        GLuint hostFramebuffer = 99;
        int releases = 0;
        unsigned releaseDelay = 99;
        int objectsReleased = 0;
    };
    explicit RecordingLibrary(Log& log) : m_log(log) {}
    void setSenderName(const char* name) override { m_log.name = name; }
    bool createSender(const char* name, unsigned w, unsigned h, unsigned format) override
    {
        ++m_log.creates;
        m_log.createdName = name;
        m_log.width = w;
        m_log.height = h;
        m_log.format = format;
        return true;
    }
    bool sendTexture(GLuint texture, GLenum target, unsigned w, unsigned h, bool invert, GLuint host) override
    {
        ++m_log.sends;
        m_log.texture = texture;
        m_log.target = target;
        m_log.sentWidth = w;
        m_log.sentHeight = h;
        m_log.invert = invert;
        m_log.hostFramebuffer = host;
        return true;
    }
    void releaseSender(unsigned delayMs) override
    {
        ++m_log.releases;
        m_log.releaseDelay = delayMs;
    }
    void release() override
    {
        ++m_log.objectsReleased;
        // Made with new by the factory and deleted here, so the caller must not touch it again.
        // The count above has to come first.
        delete this;
    }

private:
    Log& m_log;
};

TEST_F(SharedTextureSender, SendsTheTextureThroughTheLibrary)
{
    RecordingLibrary::Log log;
    OV2::SpoutSyphonTextureSender::setLibraryFactory([&log] { return new RecordingLibrary(log); });
    {
        // The inner scope ends the sender before the last check: free() releases the source only,
        // and the library object goes when the sender is destroyed.
        OV2::SpoutSyphonTextureSender sender(QStringLiteral("Orvane-output"));
        EXPECT_TRUE(sender.isAvailable());
        sender.init(&context, &surface, 1920, 1080);
        EXPECT_EQ(log.name, "Orvane-output");
        EXPECT_EQ(log.createdName, "Orvane-output");
        EXPECT_EQ(log.width, 1920u);
        EXPECT_EQ(log.height, 1080u);
        EXPECT_EQ(log.format, 0u);

        sender.resize(1280, 720);
        // 42 need not be a real texture, as the library only records the number.
        sender.send(42);
        EXPECT_EQ(log.sends, 1);
        EXPECT_EQ(log.texture, 42u);
        EXPECT_EQ(log.target, static_cast<GLenum>(GL_TEXTURE_2D));
        EXPECT_EQ(log.sentWidth, 1280u);
        EXPECT_EQ(log.sentHeight, 720u);
        EXPECT_TRUE(log.invert);
        // 0 is OpenGL's default framebuffer.
        EXPECT_EQ(log.hostFramebuffer, 0u);

        sender.free();
        EXPECT_EQ(log.releases, 1);
        EXPECT_EQ(log.releaseDelay, 0u);
        // After free() a send is ignored, so the count stays at 1.
        sender.send(42);
        EXPECT_EQ(log.sends, 1);
        EXPECT_EQ(log.objectsReleased, 0);
    }
    EXPECT_EQ(log.objectsReleased, 1);
}

TEST_F(SharedTextureSender, NamesOfUpTo511BytesAreTaken)
{
    const struct { int bytes; bool created; } cases[] = {{511, true}, {512, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        RecordingLibrary::Log log;
        // Set anew in each round, because the factory refers to that round's log, which ends with
        // it.
        OV2::SpoutSyphonTextureSender::setLibraryFactory([&log] { return new RecordingLibrary(log); });
        // The limit is in UTF-8 bytes, not characters: end with a two-byte one.
        const QString name = QString(c.bytes - 2, QLatin1Char('n')) + QChar(0x00E9);
        // The first case is 509 letters and the two-byte one: 511 bytes in 510 characters. The
        // second is 512 bytes in 511 characters, so a limit counted in characters would wrongly
        // let it through.
        ASSERT_EQ(name.toUtf8().size(), c.bytes);
        OV2::SpoutSyphonTextureSender sender(name);
        sender.init(&context, &surface, 64, 64);
        EXPECT_EQ(sender.isCreated(), c.created);
        EXPECT_EQ(log.creates, c.created ? 1 : 0);
        if (c.created) {
            EXPECT_EQ(QString::fromUtf8(log.createdName.c_str()), name);
        }
        // Without a source the texture is not passed on, although the sender is switched on.
        sender.send(7);
        EXPECT_EQ(log.sends, c.created ? 1 : 0);
        sender.free();
    }
}

TEST_F(SharedTextureSender, WithoutALibrarySwitchesButSendsNothing)
{
    OV2::test::MessageCapture log;
    // No library factory is set in this test, and a new sender in each round shows that the notice
    // is not repeated for the second one.
    for (int round = 0; round < 2; ++round) {
        OV2::SpoutSyphonTextureSender sender(QStringLiteral("Orvane-output"));
        EXPECT_FALSE(sender.isAvailable());
        sender.init(&context, &surface, 64, 64);
        EXPECT_TRUE(sender.isInitialized());
        EXPECT_FALSE(sender.isCreated());
        sender.send(7);
        sender.free();
        EXPECT_FALSE(sender.isInitialized());
    }
    int mentions = 0;
    for (const QString& m : log.messages())
        mentions += m.contains(QStringLiteral("Spout is not available")) ? 1 : 0;
    EXPECT_EQ(mentions, 1);
}

} // namespace

} // namespace test_texturesenders
