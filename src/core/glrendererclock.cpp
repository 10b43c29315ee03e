// The render clock: the time, step, frame index and date every shader reads,
// ticked from the steady clock or advanced by fixed steps for an export.

#include "src/core/glrenderer.h"

#include "src/core/glshadereffect.h"

#include <QTime>

#include <chrono>

namespace OV2 {

void GLRenderer::resetClock()
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    m_time = 0.0;
    m_timeDelta = 0.0;
    m_frameIndex = 0;
    m_date = QDateTime::currentDateTime();
    m_startDate = m_date;
    m_start = now;
    m_last = now;
    publishFrameClock();
}

void GLRenderer::tickClock()
{
    tickClockAt(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
}

void GLRenderer::tickClockAt(std::int64_t now)
{
    // The clock starts at its first tick, not at the steady clock's zero: a
    // time of days of uptime would leave a float uniform without
    // millisecond steps.
    if (!m_start) {
        m_start = now;
        m_last = now;
        m_date = QDateTime::currentDateTime();
        m_startDate = m_date;
        publishFrameClock();
        return;
    }
    m_time = double((now - *m_start) / 1000000);
    m_timeDelta = double((now - m_last) / 1000000);
    m_last = now;
    m_date = m_startDate.addMSecs(qint64(m_time));
    publishFrameClock();
}

void GLRenderer::countFrame()
{
    ++m_frameIndex;
    publishFrameClock();
}

void GLRenderer::advanceClockFixedStep(double stepMs)
{
    if (!m_startDate.isValid())
        m_startDate = QDateTime::currentDateTime();
    m_timeDelta = stepMs;
    m_time += stepMs;
    m_date = m_startDate.addMSecs(qint64(m_time));
    ++m_frameIndex;
    publishFrameClock();
}

void GLRenderer::publishFrameClock()
{
    // Every shader effect reads the clock's values from here.
    GLShaderEffect::FrameClock clock;
    clock.time = float(m_time);
    clock.timeDelta = float(m_timeDelta);
    const QVector4D d = dateUniform(m_date);
    clock.date = glm::vec4(d.x(), d.y(), d.z(), d.w());
    clock.frameIndex = m_frameIndex;
    GLShaderEffect::setFrameClock(clock);
}

QVector4D GLRenderer::dateUniform(const QDateTime& date)
{
    const QTime t = date.time();
    return QVector4D(float(date.date().year()), float(date.date().month()), float(date.date().day()),
                     float(t.msecsSinceStartOfDay()) / 1000.f);
}

} // namespace OV2
