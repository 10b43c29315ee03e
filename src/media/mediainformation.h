#pragma once

// What FFmpeg tells of a media file, as a QVariantMap of plain values (the
// media information dialog and the benchmark records show it), and the
// video codecs the video media refuse to show.
//
// Keys: "duration" (ms), "bit_rate", "size" (bytes), "format", "streams",
// "metadata", then "audio" and "video", one map per stream of that kind in
// the file's order, each with "index", "duration" (ms), "frames",
// "metadata" and "codec_params".

#include <QSet>
#include <QString>
#include <QVariantMap>

struct AVCodecParameters;
struct AVDictionary;
struct AVFormatContext;
struct AVStream;

namespace OV2 {

QVariantMap mediaInfoToVariantMap(const AVFormatContext* format);
QVariantMap audioStreamToVariantMap(const AVStream* stream);
// "codec", "bit_rate", "channels", "sample_rate", "frame_size".
QVariantMap audioCodecToVariantMap(const AVCodecParameters* codec);
// The stream gives the frame rate, which FFmpeg keeps beside its codec
// parameters.
QVariantMap videoStreamToVariantMap(const AVStream* stream);
// "codec", "bit_rate", "frame_rate", "format_name", "width", "height",
// "b_frames" (the frames the decoder holds back).
QVariantMap videoCodecToVariantMap(const AVCodecParameters* codec, double frameRate = 0.0);
QVariantMap metadataToVariantMap(const AVDictionary* metadata);

// The video codec names (as FFmpeg names them, exact case) that the video
// media refuse, "mediaInfoError" standing for a file whose media
// information could not be read.
const QSet<QString>& unsupportedVideoCodecs();
bool isVideoCodecSupported(const QString& codecName);

} // namespace OV2
