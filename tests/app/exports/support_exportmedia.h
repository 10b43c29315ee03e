#pragma once

// The export tests' view of produced files through the real ffprobe and
// ffmpeg, and the sound files they feed in.

#include "app/exports/floatwavwriter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace OV2::test {

// A program's standard output; empty (and a test failure) when it fails.
inline QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// ffprobe's streams and format of the file, with counted frames.
inline QJsonObject probe(const QString& path)
{
    const QByteArray out = runTool(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                    QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                    QStringLiteral("-of"), QStringLiteral("json"), path});
    return QJsonDocument::fromJson(out).object();
}

inline QJsonObject streamOfType(const QJsonObject& probed, const QString& type)
{
    for (const QJsonValue& s : probed.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    return {};
}

// Frame `index` of the video as RGB24 bytes of width x height.
inline QByteArray decodedFrame(const QString& path, int index)
{
    return runTool(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                    QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index),
                    QStringLiteral("-vsync"), QStringLiteral("0"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("rgb24"), QStringLiteral("-")});
}

// A stereo float WAV of `frames` frames whose sample i of each channel is
// value(i).
inline void writeWav(const QString& path, std::int64_t frames, const std::function<float(std::int64_t)>& value)
{
    FloatWavWriter writer(44100, 2);
    QString error;
    ASSERT_TRUE(writer.open(path, &error)) << error.toStdString();
    std::vector<float> block;
    for (std::int64_t at = 0; at < frames; at += 4096) {
        const std::int64_t n = std::min<std::int64_t>(4096, frames - at);
        block.resize(std::size_t(n) * 2);
        for (std::int64_t i = 0; i < n; ++i)
            block[std::size_t(2 * i)] = block[std::size_t(2 * i + 1)] = value(at + i);
        ASSERT_TRUE(writer.write(block.data(), n));
    }
    ASSERT_TRUE(writer.close(&error)) << error.toStdString();
}

} // namespace OV2::test
