/*
 * Answers queries about DeckLink cards with empty values, and holds the helpers that make names
 * unique and translate pixel format codes. The manager keeps no state of its own: its constructor
 * warns and marks itself initialized. The helpers are free functions that depend on their
 * arguments alone.
 */
#include "app/media/decklinkmanager.h"

#include <QDebug>
#include <QRegExp>

namespace OV2 {

DeckLinkManager::DeckLinkManager()
{
    // No DeckLink driver interface on this system: the same warnings as a
    // machine whose drivers are not installed, once for each object.
    qWarning() << "A DeckLink" << QStringLiteral("discovery")
               << "could not be created. The DeckLink drivers may not be installed.";
    qWarning() << "A DeckLink" << QStringLiteral("iterator")
               << "could not be created. The DeckLink drivers may not be installed.";
    markAsInitialized();
}

DeckLinkManager::~DeckLinkManager() = default;

DeckLinkDevice DeckLinkManager::device(const QString&) const
{
    return nullptr;
}

DeckLinkDeviceInfo DeckLinkManager::deviceInfo(const QString&) const
{
    return DeckLinkDeviceInfo();
}

QStringList DeckLinkManager::inputDeviceNames() const
{
    return {};
}

QStringList DeckLinkManager::outputDeviceNames() const
{
    return {};
}

// With the pattern " (%1)" the suffix searched for is a space and a bracketed number at the end.
// If "Cam (2)" is taken, the base "Cam" is tried first, then "Cam (1)", "Cam (2)" and so on. The
// pattern has to hold %1, since the number is what makes the candidates differ.
QString makeUniqueName(const QString& name, const QStringList& taken, const QString& suffixPattern)
{
    if (!taken.contains(name))
        return name;
    // Escaped before %1 becomes \d+, so the pattern's brackets match literally while the digits
    // stay an expression.
    QString pattern = QRegExp::escape(suffixPattern);
    pattern.replace(QStringLiteral("%1"), QStringLiteral("\\d+"));
    QRegExp suffix(pattern + QStringLiteral("$"), Qt::CaseSensitive, QRegExp::RegExp);
    QString base = name;
    base.remove(suffix);
    QString candidate = base;
    for (int i = 0; taken.contains(candidate);)
        candidate = base + QString(suffixPattern).replace(QStringLiteral("%1"), QString::number(++i));
    return candidate;
}

QString deckLinkPixelFormatName(std::uint32_t format)
{
    switch (format) {
    case 0: return QStringLiteral("Unspecified");
    case deckLinkFourCC("2vuy"): return QStringLiteral("8BitYUV");
    case deckLinkFourCC("v210"): return QStringLiteral("10BitYUV");
    case 32: return QStringLiteral("8BitARGB");
    case deckLinkFourCC("BGRA"): return QStringLiteral("8BitBGRA");
    case deckLinkFourCC("r210"): return QStringLiteral("10BitRGB");
    case deckLinkFourCC("R12B"): return QStringLiteral("12BitRGB");
    case deckLinkFourCC("R12L"): return QStringLiteral("12BitRGBLE");
    case deckLinkFourCC("R10l"): return QStringLiteral("10BitRGBXLE");
    case deckLinkFourCC("R10b"): return QStringLiteral("10BitRGBX");
    case deckLinkFourCC("hev1"): return QStringLiteral("H265");
    case deckLinkFourCC("AVdh"): return QStringLiteral("DNxHR");
    default: return QStringLiteral("Unknown");
    }
}

PixelFormat pixelFormatFromDeckLink(std::uint32_t format)
{
    // Formats without a case here answer RGBA, also those deckLinkPixelFormatName has a name for,
    // such as "v210".
    switch (format) {
    case 32: return PixelFormat::ARGB;
    case deckLinkFourCC("2vuy"): return PixelFormat::UYVY;
    case deckLinkFourCC("BGRA"): return PixelFormat::BGRA;
    default: return PixelFormat::RGBA;
    }
}

} // namespace OV2
