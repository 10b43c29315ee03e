#pragma once

// The DeckLink cards present and their names. Each card gets a unique name
// that stands for it everywhere (projects, outputs, sources). This build
// has no DeckLink driver interface: the manager finds no card, never
// announces one, and every query answers empty values.

#include "src/core/base/singletoncontroller.h"
#include "src/core/pixelformat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace OV2 {

// A FourCC as the DeckLink interface writes them.
constexpr std::uint32_t deckLinkFourCC(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16)
           | (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

constexpr std::uint32_t DeckLinkModeUnknown = deckLinkFourCC("iunk");

struct DeckLinkDeviceInfo
{
    QString displayName;
    std::uint32_t displayMode = DeckLinkModeUnknown;
    QString displayModeName;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t frameDuration = 0;
    std::int64_t timeScale = 0;
};

// An opaque handle of a card (null: none).
using DeckLinkDevice = std::shared_ptr<void>;

class DeckLinkManager : public SingletonController<DeckLinkManager>
{
    Q_OBJECT
public:
    DeckLinkManager();
    ~DeckLinkManager() override;

    DeckLinkDevice device(const QString& id) const;
    DeckLinkDeviceInfo deviceInfo(const QString& id) const;
    QStringList inputDeviceNames() const;
    QStringList outputDeviceNames() const;
    bool isDriverAvailable() const { return false; }

signals:
    void deviceArrived(QString id);
    void deviceRemoved(QString id);
};

// name, or name made unique among taken with the pattern (" (%1)"): a
// trailing match of the pattern is dropped first, then numbers from 1.
QString makeUniqueName(const QString& name, const QStringList& taken, const QString& suffixPattern);
QString deckLinkPixelFormatName(std::uint32_t format);
PixelFormat pixelFormatFromDeckLink(std::uint32_t format);

} // namespace OV2
