#pragma once

// Classification of the OpenGL renderer found at start-up: unsupported
// cards, outdated drivers and cards that run better single-threaded.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

namespace OV2 {

enum GraphicsCardStatus {
    Ok = 0,
    UnsupportedCard = 1,
    OutdatedDriver = 2,
    SuboptimalCard = 4,
};

struct DriverRequirement
{
    QString versionPattern; // regular expression applied to the driver text
    QString minimumVersion; // dotted decimal text, e.g. "30.0"
};

// Reads a graphics-related setting from the current settings store.
QVariant graphicsSettingValue(const QString& key, const QVariant& defaultValue);

// The driver part of a GL_VERSION text ("4.6.0 NVIDIA 537.58" -> "NVIDIA 537.58");
// empty, with a warning, when the text has no dotted number followed by a blank.
QString extractDriverVersion(const QString& version);

// Built for one check and discarded. Both tables are empty as shipped.
class GraphicsCardRegistry
{
public:
    GraphicsCardRegistry() = default;

    void addUnsupportedCard(const QString& name);
    void addDriverRequirement(const QString& cardName, const DriverRequirement& requirement);

    GraphicsCardStatus classify(const QString& renderer, const QString& version) const;
    // OutdatedDriver when the driver text is older than the card's minimum, else Ok.
    GraphicsCardStatus compareDriverVersion(const QString& cardName, const QString& driver) const;
    QString minimumDriverVersion(const QString& cardName) const;

private:
    QSet<QString> m_unsupportedCards;
    QHash<QString, DriverRequirement> m_driverRequirements;
};

} // namespace OV2
