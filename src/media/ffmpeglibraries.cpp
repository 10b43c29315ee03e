// FFmpeg's libraries are opened at the first call into them, not when the
// program starts. With the codec libraries they bring in (over a hundred
// shared libraries, tens of megabytes) they cost every start tens of
// milliseconds of loading and relocation, and several times that when the
// disk cache is cold, although a session plays no video and decodes no sound
// until a file is given to it. The program is not linked with them: each
// FFmpeg function it calls is defined here, and forwards to the library's own
// definition, found once with dlsym in the library opened for it.
//
// When a library cannot be opened, one warning says which and why, and every
// call fails the way FFmpeg reports a failure (a null pointer, a negative
// error code), so a file fails to open with a message instead of the
// program failing to start.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QDebug>

#include <cerrno>
#include <dlfcn.h>
#include <type_traits>

namespace {

enum Library { AvUtil, SwResample, SwScale, AvCodec, AvFormat, LibraryCount };

// The sonames of the versions the program was built against, in the order
// of their dependencies.
const char* const sonames[LibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct Handles
{
    void* library[LibraryCount] = {};

    Handles()
    {
        for (int i = 0; i < LibraryCount; ++i) {
            library[i] = ::dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
            if (!library[i])
                qWarning().noquote() << QStringLiteral("FFmpeg's library %1 could not be opened (%2): video and sound files cannot be read")
                                            .arg(QString::fromLatin1(sonames[i]), QString::fromLocal8Bit(::dlerror()));
        }
    }
};

// Opened once, by the first caller; the others wait for it.
const Handles& handles()
{
    static const Handles opened;
    return opened;
}

void* symbol(Library library, const char* name)
{
    void* const handle = handles().library[library];
    if (!handle)
        return nullptr;
    void* const found = ::dlsym(handle, name);
    if (!found)
        qWarning().noquote() << QStringLiteral("%1 has no %2").arg(QString::fromLatin1(sonames[library]), QString::fromLatin1(name));
    return found;
}

// What a call answers when its library is missing.
template <typename T>
T unavailable()
{
    if constexpr (std::is_void_v<T>)
        return;
    else if constexpr (std::is_pointer_v<T>)
        return nullptr;
    else if constexpr (std::is_enum_v<T>)
        return T{};
    else
        return T(AVERROR(ENOSYS));
}

} // namespace

// The library's function, looked up at the first call of its forwarder.
#define OV_FORWARD(library, result, name, parameters, arguments)                               \
    result name parameters                                                                     \
    {                                                                                          \
        static const auto real = reinterpret_cast<decltype(&name)>(symbol(library, #name));    \
        if (!real)                                                                             \
            return unavailable<result>();                                                      \
        return real arguments;                                                                 \
    }

extern "C" {

OV_FORWARD(AvUtil, AVBufferRef*, av_buffer_create,
           (uint8_t * data, size_t size, void (*free)(void* opaque, uint8_t* data), void* opaque, int flags),
           (data, size, free, opaque, flags))
OV_FORWARD(AvUtil, AVBufferRef*, av_buffer_ref, (const AVBufferRef* buf), (buf))
OV_FORWARD(AvUtil, void, av_buffer_unref, (AVBufferRef * *buf), (buf))
OV_FORWARD(AvUtil, AVDictionaryEntry*, av_dict_get,
           (const AVDictionary* m, const char* key, const AVDictionaryEntry* prev, int flags), (m, key, prev, flags))
OV_FORWARD(AvUtil, AVFrame*, av_frame_alloc, (void), ())
OV_FORWARD(AvUtil, AVFrame*, av_frame_clone, (const AVFrame* src), (src))
OV_FORWARD(AvUtil, void, av_frame_free, (AVFrame * *frame), (frame))
OV_FORWARD(AvUtil, void, av_frame_move_ref, (AVFrame * dst, AVFrame* src), (dst, src))
OV_FORWARD(AvUtil, void, av_frame_unref, (AVFrame * frame), (frame))
OV_FORWARD(AvUtil, const char*, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt))
OV_FORWARD(AvUtil, int, av_hwdevice_ctx_create,
           (AVBufferRef * *device_ctx, enum AVHWDeviceType type, const char* device, AVDictionary* opts, int flags),
           (device_ctx, type, device, opts, flags))
OV_FORWARD(AvUtil, enum AVHWDeviceType, av_hwdevice_find_type_by_name, (const char* name), (name))
OV_FORWARD(AvUtil, int, av_hwframe_transfer_data, (AVFrame * dst, const AVFrame* src, int flags), (dst, src, flags))
OV_FORWARD(AvUtil, void, av_image_copy_plane,
           (uint8_t * dst, int dst_linesize, const uint8_t* src, int src_linesize, int bytewidth, int height),
           (dst, dst_linesize, src, src_linesize, bytewidth, height))
OV_FORWARD(AvUtil, int, av_opt_set_int, (void* obj, const char* name, int64_t val, int search_flags),
           (obj, name, val, search_flags))
OV_FORWARD(AvUtil, const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt))
OV_FORWARD(AvUtil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
OV_FORWARD(AvUtil, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
OV_FORWARD(AvUtil, const char*, av_version_info, (void), ())

OV_FORWARD(AvCodec, AVPacket*, av_packet_alloc, (void), ())
OV_FORWARD(AvCodec, AVPacket*, av_packet_clone, (const AVPacket* src), (src))
OV_FORWARD(AvCodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
OV_FORWARD(AvCodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
OV_FORWARD(AvCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
OV_FORWARD(AvCodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
OV_FORWARD(AvCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
OV_FORWARD(AvCodec, const AVCodecHWConfig*, avcodec_get_hw_config, (const AVCodec* codec, int index), (codec, index))
OV_FORWARD(AvCodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))
OV_FORWARD(AvCodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
           (avctx, codec, options))
OV_FORWARD(AvCodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),
           (codec, par))
OV_FORWARD(AvCodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
OV_FORWARD(AvCodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))

OV_FORWARD(AvFormat, int, av_find_best_stream,
           (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
            const AVCodec** decoder_ret, int flags),
           (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
OV_FORWARD(AvFormat, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
OV_FORWARD(AvFormat, int, av_seek_frame, (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
           (s, stream_index, timestamp, flags))
OV_FORWARD(AvFormat, AVFormatContext*, avformat_alloc_context, (void), ())
OV_FORWARD(AvFormat, void, avformat_close_input, (AVFormatContext * *s), (s))
OV_FORWARD(AvFormat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options), (ic, options))
OV_FORWARD(AvFormat, int, avformat_open_input,
           (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
           (ps, url, fmt, options))
OV_FORWARD(AvFormat, int64_t, avio_size, (AVIOContext * s), (s))

OV_FORWARD(SwResample, int, swr_alloc_set_opts2,
           (struct SwrContext * *ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
            int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
            int in_sample_rate, int log_offset, void* log_ctx),
           (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
            log_offset, log_ctx))
OV_FORWARD(SwResample, void, swr_close, (struct SwrContext * s), (s))
OV_FORWARD(SwResample, int, swr_convert,
           (struct SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
           (s, out, out_count, in, in_count))
OV_FORWARD(SwResample, void, swr_free, (struct SwrContext * *s), (s))
OV_FORWARD(SwResample, int64_t, swr_get_delay, (struct SwrContext * s, int64_t base), (s, base))
OV_FORWARD(SwResample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples), (s, in_samples))
OV_FORWARD(SwResample, int, swr_init, (struct SwrContext * s), (s))
OV_FORWARD(SwResample, int, swr_set_matrix, (struct SwrContext * s, const double* matrix, int stride),
           (s, matrix, stride))

OV_FORWARD(SwScale, struct SwsContext*, sws_alloc_context, (void), ())
OV_FORWARD(SwScale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
OV_FORWARD(SwScale, const int*, sws_getCoefficients, (int colorspace), (colorspace))
OV_FORWARD(SwScale, int, sws_init_context, (struct SwsContext * sws_context, SwsFilter* srcFilter, SwsFilter* dstFilter),
           (sws_context, srcFilter, dstFilter))
OV_FORWARD(SwScale, int, sws_scale_frame, (struct SwsContext * c, AVFrame* dst, const AVFrame* src), (c, dst, src))
OV_FORWARD(SwScale, int, sws_setColorspaceDetails,
           (struct SwsContext * c, const int inv_table[4], int srcRange, const int table[4], int dstRange,
            int brightness, int contrast, int saturation),
           (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))

} // extern "C"
