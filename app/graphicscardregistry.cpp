/*
 * Sorts a renderer into a start-up verdict from its GL_RENDERER and GL_VERSION texts. classify()
 * runs its tests in a fixed order and the first hit wins: a name on the unsupported list, a driver
 * below the card's minimum, then an Intel renderer. A text that can't be read or a card without an
 * entry counts as Ok, so only a positive finding leads to a warning or a stop.
 */
#include "app/graphicscardregistry.h"

#include "app/settings.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

namespace OV2 {

QVariant graphicsSettingValue(const QString& key, const QVariant& defaultValue)
{
    return currentSettings().store().value(key, defaultValue);
}

QString extractDriverVersion(const QString& version)
{
    // The dots are deliberately unescaped: drivers write odd separators.
    static const QRegularExpression pattern(QStringLiteral("(\\d+.\\d+(.\\d+)?) (.+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch()) {
        qWarning() << "Could not retrieve OpenGl & GPU Driver version";
        return QString();
    }
    // The last group is the tail after the version number and its blank, whether or not the
    // optional third number is there: "4.5 (Core Profile) Mesa 20.0.8" gives "(Core Profile) Mesa
    // 20.0.8".
    return match.captured(match.lastCapturedIndex());
}

void GraphicsCardRegistry::addUnsupportedCard(const QString& name)
{
    m_unsupportedCards.insert(name);
}

void GraphicsCardRegistry::addDriverRequirement(const QString& cardName, const DriverRequirement& requirement)
{
    m_driverRequirements.insert(cardName, requirement);
}

GraphicsCardStatus GraphicsCardRegistry::classify(const QString& renderer, const QString& version) const
{
    if (!graphicsSettingValue(QStringLiteral("verifyGraphicsCard"), true).toBool())
        return Ok;

    // Listed names match as parts of the renderer text; a driver requirement is found only under
    // the whole text.
    for (const QString& name : m_unsupportedCards) {
        if (renderer.contains(name, Qt::CaseSensitive))
            return UnsupportedCard;
    }

    const QString driver = extractDriverVersion(version);
    const GraphicsCardStatus comparison = driver.isEmpty() ? Ok : compareDriverVersion(renderer, driver);
    if (comparison != Ok)
        return comparison;

    if (renderer.contains(QLatin1String("Intel"), Qt::CaseInsensitive))
        return SuboptimalCard;
    return Ok;
}

GraphicsCardStatus GraphicsCardRegistry::compareDriverVersion(const QString& cardName, const QString& driver) const
{
    const auto it = m_driverRequirements.constFind(cardName);
    if (it == m_driverRequirements.constEnd())
        return Ok;

    const QRegularExpression pattern(it->versionPattern);
    const QRegularExpressionMatch match = pattern.match(driver);
    if (!pattern.isValid() || !match.hasMatch()) {
        qWarning() << "Driver version candidate does not match minimum driver version pattern";
        return Ok;
    }

    // Parts are compared as numbers from the left and the first difference decides: 29.10 against
    // 30.0 is outdated at 29 < 30, while 30.10 passes 30.9 because 10 > 9. Parts beyond the
    // shorter text are not compared.
    const QStringList candidate = match.captured(0).split(QLatin1Char('.'));
    const QStringList minimum = it->minimumVersion.split(QLatin1Char('.'));
    const int common = qMin(candidate.size(), minimum.size());
    for (int i = 0; i < common; ++i) {
        // A part that is not a decimal number counts as 0 (toInt gives 0 then).
        const int have = candidate.at(i).toInt();
        const int need = minimum.at(i).toInt();
        if (have < need)
            return OutdatedDriver;
        if (have > need)
            return Ok;
    }
    return Ok;
}

QString GraphicsCardRegistry::minimumDriverVersion(const QString& cardName) const
{
    const auto it = m_driverRequirements.constFind(cardName);
    if (it == m_driverRequirements.constEnd()) {
        qWarning() << "Attempting to get minimum driver version from non-registered graphics card";
        return QString();
    }
    return it->minimumVersion;
}

} // namespace OV2
