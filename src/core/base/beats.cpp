/*
 * Converts beat fractions to milliseconds and to and from text, and repairs values read from a
 * file. The tempo comes from one process-wide callback: setTempoProvider() stores it and
 * durationMs() copies it, both under the same mutex.
 */
#include "src/core/base/beats.h"

#include "src/core/base/ovcheck.h"

#include <QMutex>
#include <QStringList>
#include <QtDebug>

#include <cmath>

namespace OV2 {

namespace {

QMutex g_providerMutex;
std::function<int()> g_tempo;

} // namespace

float Beats::toFloat() const
{
    return float(numerator) / float(denominator);
}

std::int64_t Beats::durationMs(int bpm) const
{
    if (bpm < 1 || denominator == 0)
        return 0;
    // 3/4 at 120 bpm: 0.75 * 60000 / 120 = 375 ms. Fractions of a millisecond are cut off, not
    // rounded.
    const float ms = (float(numerator) / float(denominator)) * 60000.0f / float(bpm);
    return std::isfinite(ms) ? std::int64_t(ms) : 0;
}

std::int64_t Beats::durationMs() const
{
    std::function<int()> tempo;
    {
        // Only the copy is made under the lock; the callback runs after release, so it may itself
        // call setTempoProvider() without deadlock.
        QMutexLocker lock(&g_providerMutex);
        tempo = g_tempo;
    }
    if (!ov_assert(bool(tempo), OV_CHECK_MSG("app/singletoncontroller", "Controller has not been created yet")))
        return 0;
    return durationMs(tempo());
}

void Beats::setTempoProvider(std::function<int()> provider)
{
    QMutexLocker lock(&g_providerMutex);
    g_tempo = std::move(provider);
}

QString Beats::toString() const
{
    if (denominator == 1)
        return QStringLiteral("%1 beat%2").arg(numerator).arg(numerator > 1 ? QStringLiteral("s") : QString());
    return QStringLiteral("%1/%2 beat").arg(numerator).arg(denominator);
}

Beats Beats::fromString(const QString& text)
{
    // Reads what toString() writes: "3 beats" gives 3/1, "3/4 beat" gives 3/4. Text that does not
    // parse gives 1/1.
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        bool ok = false;
        const int n = text.split(QLatin1Char(' ')).first().toInt(&ok);
        return {ok ? n : 1, 1};
    }
    bool okN = false, okD = false;
    const int n = text.left(slash).toInt(&okN);
    const int d = text.mid(slash + 1).split(QLatin1Char(' ')).first().toInt(&okD);
    if (okN && okD)
        return {n, d};
    return {1, 1};
}

// Each field is judged alone: 3/0 with defaults 1/4 becomes 3/4. A zero numerator is kept.
Beats Beats::checkedFromXml(Beats read, Beats defaults, const QString& tag)
{
    Beats out = read;
    if (read.numerator < 0) {
        qWarning().noquote() << QStringLiteral("Invalid beat count %1 in <%2>, using %3")
                                    .arg(read.numerator).arg(tag).arg(defaults.numerator);
        out.numerator = defaults.numerator;
    }
    if (read.denominator < 1) {
        qWarning().noquote() << QStringLiteral("Invalid beat fraction %1 in <%2>, using %3")
                                    .arg(read.denominator).arg(tag).arg(defaults.denominator);
        out.denominator = defaults.denominator;
    }
    return out;
}

} // namespace OV2
