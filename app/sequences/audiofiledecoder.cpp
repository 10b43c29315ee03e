/*
 * Turns the best audio stream of a file into stereo float pieces for a sink, through FFmpeg's
 * demuxer, codec and resampler. open builds that chain and must succeed first; without it decode
 * and seek return false. decode pulls packets, converts each decoded frame and passes it on until
 * the file ends or the sink refuses. seek only moves the demuxer to a place at or before the frame
 * asked for and notes the target; the next decode measures the gap from the first timestamp and
 * cuts it off.
 */
#include "app/sequences/audiofiledecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace OV2 {

// Owns the FFmpeg objects of one open file. open fills the fields one after another, and deleting
// the struct releases whatever was made so far.
struct AudioFileDecoder::Private
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    std::vector<float> samples;
    // After a seek: the frame asked for, until the first decoded frame
    // tells how many frames to drop before it.
    long long seekTarget = -1;
    // Frames still to be cut from the output; the count can span several decoded frames.
    long long dropFrames = 0;

    // FFmpeg's free functions accept fields that are still null, so this also serves an open that
    // failed halfway.
    ~Private()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

AudioFileDecoder::~AudioFileDecoder()
{
    delete d;
}

bool AudioFileDecoder::open(const QString& path, QString* error, int rate)
{
    m_rate = rate > 0 ? rate : SampleRate;
    m_estimatedFrames = 0;
    delete d;
    d = new Private;
    // Each failure after this point goes through here, which leaves d null, the state that decode
    // and seek test for.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        delete d;
        d = nullptr;
        return false;
    };
    const QByteArray local = path.toLocal8Bit();
    if (avformat_open_input(&d->format, local.constData(), nullptr, nullptr) < 0)
        return fail(QStringLiteral("cannot open the file"));
    if (avformat_find_stream_info(d->format, nullptr) < 0)
        return fail(QStringLiteral("cannot read the file's streams"));
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec)
        return fail(QStringLiteral("no sound in the file"));
    AVStream* stream = d->format->streams[d->stream];
    d->codec = avcodec_alloc_context3(codec);
    if (!d->codec || avcodec_parameters_to_context(d->codec, stream->codecpar) < 0
        || avcodec_open2(d->codec, codec, nullptr) < 0)
        return fail(QStringLiteral("the sound cannot be decoded"));
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // One weight per output channel: a mono sample goes to left and right at full level, where the
    // resampler's own mix would lower it. The matrix must be set before swr_init.
    static const double monoToStereo[2] = {1.0, 1.0};
    if (swr_alloc_set_opts2(&d->resampler, &stereo, AV_SAMPLE_FMT_FLT, m_rate, &d->codec->ch_layout,
                            d->codec->sample_fmt, d->codec->sample_rate, 0, nullptr) < 0
        || (d->codec->ch_layout.nb_channels == 1 && swr_set_matrix(d->resampler, monoToStereo, 1) < 0)
        || swr_init(d->resampler) < 0)
        return fail(QStringLiteral("the sound cannot be converted"));
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    // The stream's own duration comes first, then the container's, which counts in AV_TIME_BASE
    // units. A duration of 90000 in a time base of 1/90000 is one second, so 44100 frames at 44100
    // Hz. With neither, the estimate stays 0.
    if (stream->duration > 0 && stream->time_base.den > 0)
        m_estimatedFrames = (long long)(double(stream->duration) * av_q2d(stream->time_base) * m_rate);
    else if (d->format->duration > 0)
        m_estimatedFrames = (long long)(double(d->format->duration) / AV_TIME_BASE * m_rate);
    return true;
}

bool AudioFileDecoder::decode(const Sink& sink, QString* error)
{
    if (!d) {
        if (error)
            *error = QStringLiteral("not open");
        return false;
    }
    bool produced = false;
    bool stopped = false;
    // Takes out the frames the codec has ready, since one packet can yield none or several, and
    // ends early once the sink has refused a piece.
    auto drain = [&]() {
        while (!stopped && avcodec_receive_frame(d->codec, d->frame) == 0) {
            if (d->seekTarget >= 0) {
                // The first frame after a seek: where it starts in the file.
                const std::int64_t pts = d->frame->best_effort_timestamp;
                const AVRational base = d->format->streams[d->stream]->time_base;
                const AVStream* st = d->format->streams[d->stream];
                const std::int64_t origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
                // Timestamps count from the stream's start time, the target from 0, hence the
                // subtraction. With target 44100 at 44100 Hz, a time base of 1/1000 and a first
                // timestamp of 980 after the origin, the frame starts at 43218, so 882 frames are
                // dropped. Without a timestamp nothing is dropped.
                if (pts != AV_NOPTS_VALUE)
                    d->dropFrames = std::max<long long>(
                        0, d->seekTarget - av_rescale_q(pts - origin, base, AVRational{1, m_rate}));
                d->seekTarget = -1;
            }
            // An upper bound that includes what the resampler has buffered; swr_convert returns
            // the real count, or a negative value on failure, which the max below turns into
            // nothing dropped.
            const int capacity = swr_get_out_samples(d->resampler, d->frame->nb_samples);
            if (capacity > 0) {
                d->samples.resize(std::size_t(capacity) * Channels);
                std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d->samples.data())};
                const int frames = swr_convert(d->resampler, out, capacity,
                                               const_cast<const std::uint8_t**>(d->frame->extended_data),
                                               d->frame->nb_samples);
                const int dropped = int(std::min<long long>(d->dropFrames, std::max(frames, 0)));
                d->dropFrames -= dropped;
                if (frames - dropped > 0) {
                    produced = true;
                    stopped = !sink(d->samples.data() + std::size_t(dropped) * Channels, frames - dropped);
                }
            }
            av_frame_unref(d->frame);
        }
    };
    while (!stopped && av_read_frame(d->format, d->packet) >= 0) {
        if (d->packet->stream_index == d->stream && avcodec_send_packet(d->codec, d->packet) >= 0)
            drain();
        av_packet_unref(d->packet);
    }
    if (!stopped) {
        // A null packet tells the codec that the input has ended, so that it gives out the frames
        // it held back. It then accepts no more packets until it is flushed, as seek does.
        avcodec_send_packet(d->codec, nullptr);
        drain();
        // What the resampler still holds.
        const int capacity = swr_get_out_samples(d->resampler, 0);
        if (!stopped && capacity > 0) {
            d->samples.resize(std::size_t(capacity) * Channels);
            std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d->samples.data())};
            const int frames = swr_convert(d->resampler, out, capacity, nullptr, 0);
            if (frames > 0) {
                produced = true;
                sink(d->samples.data(), frames);
            }
        }
    }
    if (!produced && error)
        *error = QStringLiteral("no sound could be decoded");
    return produced;
}

bool AudioFileDecoder::seek(long long frame)
{
    if (!d)
        return false;
    frame = std::max(0LL, frame);
    AVStream* stream = d->format->streams[d->stream];
    const std::int64_t ts = av_rescale_q(frame, AVRational{1, m_rate}, stream->time_base);
    // Some streams do not start at timestamp 0, so the start is added here and subtracted again
    // when decode measures the gap.
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (av_seek_frame(d->format, d->stream, start + ts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Frames the codec still buffers come from before the jump and would otherwise be played after
    // it.
    avcodec_flush_buffers(d->codec);
    // The resampler's delay belongs to the old place.
    swr_close(d->resampler);
    if (swr_init(d->resampler) < 0)
        return false;
    d->seekTarget = frame;
    d->dropFrames = 0;
    return true;
}

} // namespace OV2
