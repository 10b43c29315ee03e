/*
 * Converts a stay given as time or beats to milliseconds, and parses either form from text,
 * returning nullopt for text it refuses.
 */
#include "app/sequences/timeorbeatduration.h"

#include <QRegularExpression>

#include <cmath>

namespace OV2 {

std::int64_t TimeOrBeatDuration::durationMs(int bpm) const
{
    if (usesTimeDuration)
        return timeDuration;
    if (bpm < 1 || beatDuration.denominator < 1)
        return 0;
    // Dividing as floats keeps fractions: 1/2 beat at 120 gives 0.5 * 60000 / 120 = 250 ms, where
    // integers would give 0.
    return static_cast<std::int64_t>(float(beatDuration.numerator) / float(beatDuration.denominator) * 60000.0f
                                     / float(bpm));
}

std::optional<int> TimeOrBeatDuration::timeFromText(const QString& text)
{
    // Nine digits at most always fit an int, so toInt cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*(ms)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int ms = match.captured(1).toInt();
    if (ms < minimumTimeMs)
        return std::nullopt;
    return ms;
}

std::optional<Beats> TimeOrBeatDuration::beatsFromText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(-?\\d{1,9})\\s*(?:/\\s*(-?\\d{1,9}))?\\s*(?:beats?)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Beats beats;
    beats.numerator = match.captured(1).toInt();
    beats.denominator = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    // The pattern lets minus signs through; "-1/-2" is refused here.
    if (beats.numerator < 1 || beats.denominator < 1)
        return std::nullopt;
    return beats;
}

} // namespace OV2
