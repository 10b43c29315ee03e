// The output set-up's side that knows where output can go: connected
// screens and their identification windows, destinations, resolution
// presets.

#include "app/displayidentity.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/screenresolution.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace OV2 {

QString OutputSetupBackend::screenResolutionText(double width, double height)
{
    // Six significant digits without trailing zeros: 1920.0 by 1080.0 gives "1920x1080".
    return QStringLiteral("%1x%2").arg(width, 0, 'g', 6).arg(height, 0, 'g', 6);
}

QString OutputSetupBackend::screenResolutionText(QScreen* screen)
{
    if (!screen)
        return QString();
    // QScreen reports device-independent sizes; the ratio turns them into pixels. 1536x864 at 1.25
    // reads "1920x1080".
    const double ratio = screen->devicePixelRatio();
    return screenResolutionText(screen->size().width() * ratio, screen->size().height() * ratio);
}

QString OutputSetupBackend::screenLabel(QScreen* screen)
{
    return QStringLiteral("%1 (%2)").arg(screenMonitorName(screen), screenResolutionText(screen));
}

// Returns the candidate itself when it is free, else the first free number after it. A number
// already at its end is replaced, not stacked: with "A" and "A (1)" taken, "A (1)" becomes "A
// (2)". A resolution such as " (1920x1080)" is no such number and stays, so a second equal monitor
// reads "Name (1920x1080) (1)".
QString OutputSetupBackend::makeUniqueName(const QString& candidate, const QStringList& taken)
{
    if (!taken.contains(candidate))
        return candidate;
    static const QRegularExpression trailingNumber(QStringLiteral(" \\(\\d+\\)$"));
    QString base = candidate;
    base.remove(trailingNumber);
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

// The result points into m_screens: use it at once and do not keep it across a change of the list.
// Null when no entry has the key.
const OutputSetupBackend::ScreenEntry* OutputSetupBackend::entryFor(const QString& key) const
{
    for (const ScreenEntry& entry : m_screens) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

QList<QPair<QString, QString>> OutputSetupBackend::screenEntries() const
{
    QList<QPair<QString, QString>> list;
    for (const ScreenEntry& entry : m_screens)
        list << qMakePair(entry.key, entry.label);
    return list;
}

QScreen* OutputSetupBackend::screenForUniqueName(const QString& uniqueName) const
{
    // Null both for an unknown key and for an entry whose screen has been destroyed.
    const ScreenEntry* entry = entryFor(uniqueName);
    return entry ? entry->screen.data() : nullptr;
}

void OutputSetupBackend::repositionIdentificators()
{
    for (auto& [key, window] : m_identificators)
        window->reposition();
}

void OutputSetupBackend::onScreenAdded(QScreen* screen)
{
    // The key is what destinations store as their id, so a screen without one cannot be assigned
    // and gets no entry.
    QString key = screenInstanceId(screen);
    if (key.isEmpty())
        return;
    // Two live screens that tell no monitor apart (no EDID, the same
    // connector name, as X screens of one server) still get one entry each.
    if (const ScreenEntry* taken = entryFor(key); taken && taken->screen && taken->screen != screen) {
        QStringList keys;
        for (const ScreenEntry& entry : m_screens)
            keys << entry.key;
        key = makeUniqueName(key, keys);
    }
    QStringList labels;
    for (const ScreenEntry& entry : m_screens)
        labels << entry.label;
    // Labels are made unique apart from the keys: two monitors of the same model and size have
    // different keys but would read the same in the menus.
    const QString label = makeUniqueName(screenLabel(screen), labels);
    if (!entryFor(key))
        m_screens.push_back({key, label, screen});
    if (m_identificators.find(key) == m_identificators.end()) {
        if (m_hooks.makeIdentificator) {
            // The hook may return nothing; the map then gets no entry, so the loops over it can
            // use each window without a null test.
            if (std::unique_ptr<Identificator> identificator = m_hooks.makeIdentificator(screen, label, this))
                m_identificators[key] = std::move(identificator);
        } else {
            qWarning() << "No identification label for the screen" << label;
        }
    }
    connect(screen, &QScreen::geometryChanged, this, [this, key] { onScreenGeometryChanged(key); },
            Qt::UniqueConnection);

    // Displays still assigned to this screen's key but inactive were waiting for it. Their own
    // destination is set again now that m_screens has the entry, which is where
    // updateDestinationAvailability looks. The outputs are opened only when at least one display
    // was waiting.
    bool found = false;
    for (OutputDisplayBackend* display : displayList()) {
        const Destination destination = display->destination();
        if (destination.id == key && !destination.active) {
            display->setDestination(destination, {});
            found = true;
        }
    }
    if (found)
        openAllAssignedDisplays();
    repositionIdentificators();
    updateResolutions();
    emit destinationsChanged();
}

void OutputSetupBackend::onScreenRemoved(QScreen* screen)
{
    QString key;
    auto it = std::find_if(m_screens.begin(), m_screens.end(),
                           [screen](const ScreenEntry& entry) { return entry.screen == screen; });
    if (it != m_screens.end()) {
        // Copied before the erase, which destroys the entry; the identification window and the
        // displays are still looked up by it.
        key = it->key;
        m_screens.erase(it);
        m_identificators.erase(key);
        disconnect(screen, nullptr, this, nullptr);
        emit destinationsChanged();
        for (OutputDisplayBackend* display : displayList()) {
            const Destination destination = display->destination();
            // The entry is already gone, so the key no longer resolves to a screen. The
            // destination keeps its id, by which onScreenAdded recognises the display when the
            // screen comes back.
            if (destination.id == key)
                display->setDestination(destination, {});
        }
    }
    updateResolutions();
}

void OutputSetupBackend::onScreenGeometryChanged(const QString& key)
{
    auto it = std::find_if(m_screens.begin(), m_screens.end(), [&key](const ScreenEntry& e) { return e.key == key; });
    // A label that already holds the current size means nothing changed that matters here: a
    // screen that was only moved on the desktop stops at this test.
    if (it == m_screens.end() || !it->screen || it->label.contains(screenResolutionText(it->screen)))
        return;
    it->label = screenLabel(it->screen);
    if (auto window = m_identificators.find(key); window != m_identificators.end())
        window->second->setText(it->label);
    emit destinationsChanged();
    QScreen* screen = it->screen;
    const double ratio = screen->devicePixelRatio();
    const int width = int(screen->size().width() * ratio);
    const int height = int(screen->size().height() * ratio);
    for (OutputDisplayBackend* display : displayList()) {
        // Displays assigned to this screen take its new pixel size and keep their position. An
        // unknown id resolves to null and never matches, since the screen was tested above.
        if (screenForUniqueName(display->destination().id) == screen) {
            const QRect g = display->geometry();
            display->setGeometry(QRect(g.x(), g.y(), width, height), {});
        }
    }
    updateResolutions();
}

void OutputSetupBackend::onPrimaryScreenChanged(QScreen* screen)
{
    Q_UNUSED(screen)
    repositionIdentificators();
}

void OutputSetupBackend::updateQScreenMap()
{
    m_screens.clear();
    for (QScreen* screen : QGuiApplication::screens())
        onScreenAdded(screen);
}

void OutputSetupBackend::setScreensIdentificatorShowed(bool show)
{
    repositionIdentificators();
    // Stops the echo between this setter and the menu's checkable action, which are connected both
    // ways. The windows are repositioned before the test, so even a repeated call places them
    // again.
    if (show == m_screensIdentificatorShowed)
        return;
    m_screensIdentificatorShowed = show;
    emit screensIdentificatorShowedChanged(show);
}

// ----- Destinations -----

bool OutputSetupBackend::updateDestinationAvailability(Destination& destination) const
{
    // Tells whether the destination can be used now, and for most types records that in its active
    // flag. The argument may be changed beyond the flag: a screen destination stored by label
    // comes back with the screen's key as its id.
    switch (destination.type) {
    case Destination::normalType: {
        if (destination.id.isEmpty()) {
            destination.active = false;
            break;
        }
        if (entryFor(destination.id)) {
            destination.active = true;
            break;
        }
        // A destination stored with a screen's label finds its screen.
        auto it = std::find_if(m_screens.begin(), m_screens.end(),
                               [&destination](const ScreenEntry& e) { return e.label == destination.id; });
        if (it == m_screens.end() || !it->screen) {
            destination.active = false;
            break;
        }
        // From here on the destination is found by key, which holds when the label changes with
        // the resolution.
        if (!it->key.isEmpty())
            destination.id = it->key;
        destination.active = true;
        break;
    }
    // These two types are answered without writing the active flag.
    case Destination::spoutsyphonType:
    case Destination::ndiType: return false;
    case Destination::noDisplayType: destination.active = destination.id == Destination::noDisplayId(); break;
    case Destination::deckLinkType:
        // A card counts as available only while a projection manager exists and reports a display
        // mode size for it.
        destination.active = m_projections && !m_projections->deckLinkDisplayModeSize(destination.id).isEmpty();
        break;
    default: destination.active = false; break;
    }
    return destination.active;
}

void OutputSetupBackend::releaseDestination(const Destination& destination)
{
    // Being without a display is not exclusive, so there is nothing to take away from anyone.
    if (destination.type == Destination::noDisplayType)
        return;
    for (OutputDisplayBackend* display : displayList()) {
        if (display->destination() == destination)
            display->setDestination(Destination::noDisplay(), {});
    }
}

// An active screen gives its entry's label and an active card its id. An inactive destination is
// named after the display that holds it, counted from one: the display at index 1 gives
// "(disconnected display 2)". When several displays share the id, the last one's number is used,
// and when none has it the text stays without a number.
QString OutputSetupBackend::destinationLabel(const Destination& destination) const
{
    QString text = QStringLiteral("(disconnected display)");
    if (destination.active) {
        if (destination.type == Destination::deckLinkType)
            return destination.id;
        if (destination.type == Destination::normalType) {
            if (const ScreenEntry* entry = entryFor(destination.id))
                return entry->label;
        }
        return text;
    }
    const QList<OutputDisplayBackend*> list = displayList();
    for (int k = 0; k < list.size(); ++k) {
        if (list.at(k)->destination().id == destination.id)
            text = QStringLiteral("(disconnected display %1)").arg(k + 1);
    }
    return text;
}

QString OutputSetupBackend::destinationLabelWithoutResolution(const Destination& destination) const
{
    // Takes out the size wherever it stands and leaves a uniqueness number: "Name (1920x1080) (1)"
    // becomes "Name (1)".
    static const QRegularExpression size(QStringLiteral(" [(]\\d*x\\d*[)]"));
    QString text = destinationLabel(destination);
    text.remove(size);
    return text;
}

// The one source of what can be chosen, for destinations() and availableDestinationsByType()
// alike: screens in the order of m_screens, then DeckLink outputs. Without a projection manager
// there are only screens.
void OutputSetupBackend::forEachAvailableDestination(const std::function<void(const Destination&)>& f) const
{
    for (const ScreenEntry& entry : m_screens)
        f(Destination(Destination::normalType, entry.key, true));
    if (m_projections) {
        for (const QString& name : m_projections->deckLinkOutputNames())
            f(Destination(Destination::deckLinkType, name, true));
    }
}

QList<QVariantMap> OutputSetupBackend::destinations() const
{
    QList<QVariantMap> list;
    auto entry = [this](const Destination& d) {
        QVariantMap map;
        map.insert(QStringLiteral("text"), destinationLabel(d));
        map.insert(QStringLiteral("value"), d.toVariant());
        return map;
    };
    forEachAvailableDestination([&list, &entry](const Destination& d) { list << entry(d); });
    // Inactive destinations still held by a display are added after the available ones, so that a
    // view can show the current choice of a display whose screen is unplugged.
    for (OutputDisplayBackend* display : displayList()) {
        if (!display->destination().active)
            list << entry(display->destination());
    }
    return list;
}

std::map<int, QList<Destination>> OutputSetupBackend::availableDestinationsByType() const
{
    std::map<int, QList<Destination>> map;
    forEachAvailableDestination([&map](const Destination& d) { map[int(d.type)] << d; });
    return map;
}

bool OutputSetupBackend::isDestinationUsedByADisplay(QVariant value) const
{
    const Destination destination = Destination::fromVariant(value);
    // Any number of displays may have no destination, so that one never counts as taken.
    if (destination.type == Destination::noDisplayType)
        return false;
    for (OutputDisplayBackend* display : displayList()) {
        if (display->destination() == destination)
            return true;
    }
    return false;
}

// ----- Resolution presets -----

void OutputSetupBackend::clearResolutions()
{
    // The variants hold plain pointers, so clearing the list alone would leak the objects.
    for (const QVariant& v : m_resolutions)
        delete v.value<ScreenResolution*>();
    m_resolutions.clear();
    emit resolutionsChanged();
}

void OutputSetupBackend::updateResolutions()
{
    // Listeners get resolutionsChanged twice for a rebuild: here with an empty list, and at the
    // end with the full one.
    clearResolutions();
    struct Preset
    {
        uint width;
        uint height;
        const char* description;
    };
    static const Preset presets[] = {
        {640, 480, "(VGA, 4:3)"},           {800, 600, "(SVGA, 4:3)"},
        {1024, 768, "(XGA, 4:3)"},          {1280, 720, "(720p, HD, 16:9)"},
        {1280, 800, "(WXGA, 16:10)"},       {1600, 1200, "(UXGA, 4:3)"},
        {1920, 1080, "(1080p, Full HD, 16:9)"}, {1920, 1200, "(WUXGA, 16:10)"},
        {2560, 1440, "(1440p, Quad HD, 16:9)"}, {3840, 1080, "(2x Full HD)"},
        {5760, 1080, "(3x Full HD)"},       {3840, 2160, "(4K Ultra HD)"},
    };
    std::vector<ScreenResolution*> entries;
    for (const Preset& p : presets)
        entries.push_back(new ScreenResolution(p.width, p.height, QString::fromLatin1(p.description)));
    for (const ScreenEntry& entry : m_screens) {
        if (!entry.screen)
            continue;
        const double ratio = entry.screen->devicePixelRatio();
        // Rounded, because a scaled size may fall just short of a whole pixel: 853x480 at 1.5
        // gives 1279.5x720, which rounds to 1280x720 and meets the 720p preset, where truncation
        // would give 1279.
        const uint width = uint(std::lround(entry.screen->geometry().width() * ratio));
        const uint height = uint(std::lround(entry.screen->geometry().height() * ratio));
        const QString name =
            destinationLabelWithoutResolution(Destination(Destination::normalType, entry.key, true));
        auto same = std::find_if(entries.begin(), entries.end(), [width, height](const ScreenResolution* r) {
            return r->width() == width && r->height() == height;
        });
        // A screen whose size is already listed only adds its name, so each size appears once:
        // "(1080p, Full HD, 16:9) (Name)". One of 2880x1800 matches no preset and gets its own
        // entry, "(Name)". A second screen of that size then joins this entry.
        if (same != entries.end())
            (*same)->setDescription((*same)->description() + QStringLiteral(" (%1)").arg(name));
        else
            entries.push_back(new ScreenResolution(width, height, QStringLiteral("(") + name + QStringLiteral(")")));
    }
    // By width, then height: 3840x1080 comes before 3840x2160, and 5760x1080 last of the presets.
    // Screens' own sizes fall in between.
    std::stable_sort(entries.begin(), entries.end(), [](const ScreenResolution* a, const ScreenResolution* b) {
        return a->width() != b->width() ? a->width() < b->width() : a->height() < b->height();
    });
    for (ScreenResolution* r : entries)
        m_resolutions.push_back(QVariant::fromValue(r));
    emit resolutionsChanged();
}

} // namespace OV2
