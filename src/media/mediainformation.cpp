/*
 * Copies values out of FFmpeg structures that the caller has opened and still owns into maps that
 * keep no pointer to them. The walk starts at the container: each audio or video stream goes to
 * its own function, which builds the codec map first and hands it to a shared helper for the keys
 * both kinds have. The codec names written there are in the form the support check at the end
 * compares.
 */
#include "src/media/mediainformation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <QVariantList>

namespace OV2 {

namespace {

QString utf8(const char* text)
{
    // FFmpeg gives a null name for a pixel format it doesn't know; that becomes a null QString.
    return text ? QString::fromUtf8(text) : QString();
}

qint64 streamDurationMs(const AVStream* stream)
{
    // An unset duration is a huge negative number, and a zero denominator can't be divided by:
    // both answer 0.
    if (stream->duration == AV_NOPTS_VALUE || stream->time_base.den == 0)
        return 0;
    // 180000 ticks at 1/90000 s make 2000 ms. Working in double keeps a long stream's product from
    // overflowing; the cast drops the fraction.
    return qint64(double(stream->duration) * av_q2d(stream->time_base) * 1000.0);
}

QVariantMap streamToVariantMap(const AVStream* stream, const QVariantMap& codec)
{
    QVariantMap map;
    map.insert(QStringLiteral("index"), stream->index);
    map.insert(QStringLiteral("duration"), streamDurationMs(stream));
    map.insert(QStringLiteral("frames"), qint64(stream->nb_frames));
    map.insert(QStringLiteral("metadata"), metadataToVariantMap(stream->metadata));
    map.insert(QStringLiteral("codec_params"), codec);
    return map;
}

} // namespace

QVariantMap metadataToVariantMap(const AVDictionary* metadata)
{
    QVariantMap map;
    const AVDictionaryEntry* entry = nullptr;
    // Handing the previous entry back moves the search on; without it the loop would never end. If
    // a key comes twice, the later value replaces the earlier one.
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        map.insert(utf8(entry->key), utf8(entry->value));
    return map;
}

QVariantMap audioCodecToVariantMap(const AVCodecParameters* codec)
{
    QVariantMap map;
    map.insert(QStringLiteral("codec"), utf8(avcodec_get_name(codec->codec_id)));
    map.insert(QStringLiteral("bit_rate"), qint64(codec->bit_rate));
    map.insert(QStringLiteral("channels"), codec->ch_layout.nb_channels);
    map.insert(QStringLiteral("sample_rate"), codec->sample_rate);
    map.insert(QStringLiteral("frame_size"), codec->frame_size);
    return map;
}

QVariantMap videoCodecToVariantMap(const AVCodecParameters* codec, double frameRate)
{
    QVariantMap map;
    map.insert(QStringLiteral("codec"), utf8(avcodec_get_name(codec->codec_id)));
    map.insert(QStringLiteral("bit_rate"), qint64(codec->bit_rate));
    map.insert(QStringLiteral("frame_rate"), frameRate);
    map.insert(QStringLiteral("format_name"), utf8(av_get_pix_fmt_name(AVPixelFormat(codec->format))));
    map.insert(QStringLiteral("width"), codec->width);
    map.insert(QStringLiteral("height"), codec->height);
    map.insert(QStringLiteral("b_frames"), codec->video_delay);
    return map;
}

QVariantMap audioStreamToVariantMap(const AVStream* stream)
{
    return streamToVariantMap(stream, audioCodecToVariantMap(stream->codecpar));
}

QVariantMap videoStreamToVariantMap(const AVStream* stream)
{
    // The average rate is zero when unknown; the stream's base rate then stands in.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    return streamToVariantMap(stream, videoCodecToVariantMap(stream->codecpar, frameRate));
}

QVariantMap mediaInfoToVariantMap(const AVFormatContext* format)
{
    QVariantMap map;
    if (!format)
        return map;
    // FFmpeg counts this duration in microseconds, so it is divided by 1000: 12345678 gives 12345
    // ms.
    map.insert(QStringLiteral("duration"),
               qint64(format->duration == AV_NOPTS_VALUE ? 0 : format->duration / (AV_TIME_BASE / 1000)));
    map.insert(QStringLiteral("bit_rate"), qint64(format->bit_rate));
    // avio_size answers a negative error code when the size can't be told, hence the floor at 0.
    map.insert(QStringLiteral("size"), qint64(format->pb ? std::max<int64_t>(0, avio_size(format->pb)) : 0));
    map.insert(QStringLiteral("format"), utf8(format->iformat ? format->iformat->name : nullptr));
    map.insert(QStringLiteral("streams"), int(format->nb_streams));
    map.insert(QStringLiteral("metadata"), metadataToVariantMap(format->metadata));
    QVariantList audio;
    QVariantList video;
    // Subtitle and data streams enter neither list, so "streams" can exceed the two lists
    // together.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            audio.append(audioStreamToVariantMap(stream));
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video.append(videoStreamToVariantMap(stream));
    }
    map.insert(QStringLiteral("audio"), audio);
    map.insert(QStringLiteral("video"), video);
    return map;
}

const QSet<QString>& unsupportedVideoCodecs()
{
    static const QSet<QString> codecs = {
        QStringLiteral("mediaInfoError"), QStringLiteral("dxv"),      QStringLiteral("dvvideo"),
        QStringLiteral("qtrle"),          QStringLiteral("rawvideo"), QStringLiteral("mpeg2video"),
        QStringLiteral("av1"),
    };
    return codecs;
}

bool isVideoCodecSupported(const QString& codecName)
{
    // A name absent from the set counts as supported: "h264" passes, "av1" doesn't.
    return !unsupportedVideoCodecs().contains(codecName);
}

} // namespace OV2
