#pragma once

// Musical durations as fractions of beats.

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>

namespace OV2 {

struct Beats
{
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;

    bool operator!=(const Beats& other) const
    {
        return numerator != other.numerator || denominator != other.denominator;
    }
    bool operator==(const Beats& other) const { return !(*this != other); }

    float toFloat() const;
    // 0 for a tempo below 1 or a zero denominator (from a damaged file), where
    // the single-precision quotient has no finite value to truncate.
    std::int64_t durationMs(int bpm) const;
    // At the current tempo (see setTempoProvider).
    std::int64_t durationMs() const;

    QString toString() const;
    static Beats fromString(const QString& text);

    // Reads <tag><beatsNominator>n</beatsNominator><beatsDenominator>d</beatsDenominator></tag>
    // among the children of the reader's current parent ("Nominator" is the
    // stored spelling). The reader is the project's QXmlGet (findAndDescend,
    // find, getInt, rise): <tag> becomes the parent, each number is found as
    // its child and read there, and the reader rises back to the parent it
    // had. A missing element or a text that is not a number keeps that
    // field's default; a value that cannot be a duration (a denominator below
    // 1, a negative numerator) is reported and the default is kept. Never
    // fatal.
    template <class XmlReader>
    static Beats fromXml(XmlReader& xml, const QString& tag, Beats defaults)
    {
        if (!xml.findAndDescend(tag))
            return defaults;
        Beats read = defaults;
        if (xml.find(QStringLiteral("beatsNominator")))
            read.numerator = xml.getInt(defaults.numerator);
        if (xml.find(QStringLiteral("beatsDenominator")))
            read.denominator = xml.getInt(defaults.denominator);
        xml.rise();
        return checkedFromXml(read, defaults, tag);
    }
    // The values a file gave, each replaced by its default (and reported)
    // when it cannot be part of a duration.
    static Beats checkedFromXml(Beats read, Beats defaults, const QString& tag);

    // The sequencer hands in the current tempo; durationMs() without a tempo
    // before that is a program fault.
    static void setTempoProvider(std::function<int()> provider);
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Beats)
