#include "app/sharedconstants.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/windowservices.h"
#include "app/settings.h"
#include "src/ressource/animableparameterbackend.h"

#include <QMainWindow>
#include <QDebug>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

#include <cmath>

namespace OV2 {

namespace {

QStringList makeBeatLabels()
{
    struct Duration { int numerator; int denominator; };
    static const Duration durations[] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}, {32, 1}, {64, 1}};
    QStringList labels;
    for (const Duration& d : durations)
        labels.append(SharedConstants::beatDurationLabel(d.numerator, d.denominator));
    return labels;
}

QList<QVariantMap> makeLfos()
{
    static const char* const shapes[][2] = {
        {"fixed", "Fixed value"}, {"sine", "Sine"},         {"triangle", "Triangle"}, {"trapezoid", "Trapezoid"},
        {"square", "Square"},     {"sawup", "Saw Up"},      {"sawdown", "Saw Down"}, {"noise", "Noise"},
        {"bass", "Bass"},         {"mid", "Mid"},           {"high", "High"},
    };
    QList<QVariantMap> lfos;
    for (const auto& shape : shapes) {
        lfos.append(QVariantMap{
            {QStringLiteral("icon"), QStringLiteral("qrc:/icones/lfos/%1_%2_38x18.png").arg(QLatin1String(shape[0]), QStringLiteral("%1"))},
            {QStringLiteral("text"), QString::fromLatin1(shape[1])},
        });
    }
    return lfos;
}

QVariantList makeTempoMultipliers()
{
    // Whole numbers stay integers so that {"text": "x1", "value": 1} compares equal.
    QVariantList list;
    for (const AnimableParameterBackend::TempoMultiplier& m : AnimableParameterBackend::tempoMultipliers) {
        const QVariant value = m.value == std::floor(m.value) ? QVariant(int(m.value)) : QVariant(double(m.value));
        list.append(QVariantMap{{QStringLiteral("text"), QString::fromLatin1(m.text)}, {QStringLiteral("value"), value}});
    }
    return list;
}

QMap<QString, quint8> makeLedValues(const QStringList& sequenceColors)
{
    static const quint8 values[] = {81, 41, 122, 60, 72, 1, 2};
    QMap<QString, quint8> map;
    for (int i = 0; i < sequenceColors.size() && i < int(sizeof(values)); ++i)
        map.insert(sequenceColors.at(i).toUpper(), values[i]);
    return map;
}

QList<QVariantMap> makeMidiColors()
{
    // The colour a controller's RGB LED shows for each velocity value.
    static const char* const colors[128] = {
        "#000000", "#1E1E1E", "#7F7F7F", "#FFFFFF", "#FF4C4C", "#FF0000", "#590000", "#190000",
        "#FFBD6C", "#FF5400", "#591D00", "#271B00", "#FFFF4C", "#FFFF00", "#595900", "#191900",
        "#88FF4C", "#54FF00", "#1D5900", "#142B00", "#4CFF4C", "#00FF00", "#005900", "#001900",
        "#4CFF5E", "#00FF19", "#00590D", "#001902", "#4CFF88", "#00FF55", "#00591D", "#001F12",
        "#4CFFB7", "#00FF99", "#005935", "#001912", "#4CC3FF", "#00A9FF", "#004152", "#001019",
        "#4C88FF", "#0055FF", "#001D59", "#000819", "#4C4CFF", "#0000FF", "#000059", "#000019",
        "#874CFF", "#5400FF", "#190064", "#0F0030", "#FF4CFF", "#FF00FF", "#590059", "#190019",
        "#FF4C87", "#FF0054", "#59001D", "#220013", "#FF1500", "#993500", "#795100", "#436400",
        "#033900", "#005735", "#00547F", "#0000FF", "#00454F", "#2500CC", "#7F7F7F", "#202020",
        "#FF0000", "#BDFF2D", "#AFED06", "#64FF09", "#108B00", "#00FF87", "#00A9FF", "#002AFF",
        "#3F00FF", "#7A00FF", "#B21A7D", "#402100", "#FF4A00", "#88E106", "#72FF15", "#00FF00",
        "#3BFF26", "#59FF71", "#38FFCC", "#5B8AFF", "#3151C6", "#877FE9", "#D31DFF", "#FF005D",
        "#FF7F00", "#B9B000", "#90FF00", "#835D07", "#392b00", "#144C10", "#0D5038", "#15152A",
        "#16205A", "#693C1C", "#A8000A", "#DE513D", "#D86A1C", "#FFE126", "#9EE12F", "#67B50F",
        "#1E1E30", "#DCFF6B", "#80FFBD", "#9A99FF", "#8E66FF", "#404040", "#757575", "#E0FFFF",
        "#A00000", "#350000", "#1AD000", "#074200", "#B9B000", "#3F3100", "#B35F00", "#4B1502",
    };
    QList<QVariantMap> list;
    for (int i = 0; i < 128; ++i)
        list.append(QVariantMap{{QStringLiteral("color"), QColor(QLatin1String(colors[i]))}, {QStringLiteral("value"), i}});
    return list;
}

QUrl standardLocationUrl(QStandardPaths::StandardLocation location)
{
    const QStringList paths = QStandardPaths::standardLocations(location);
    return QUrl::fromLocalFile(paths.isEmpty() ? QString() : paths.first());
}

} // namespace

// Initialised in this order: the derived tables follow the sequence colours.
const QString SharedConstants::deleteShortcutText =
    QSysInfo::productType() == QLatin1String("windows") ? QStringLiteral("Ctrl+Del") : QStringLiteral("Ctrl+Backspace");
const QStringList SharedConstants::beatDurationLabels = makeBeatLabels();
const QStringList SharedConstants::groupColorList = {
    "#FF58DD", "#BA49FF", "#5B97FF", "#7DFDFF", "#61FDA6", "#E5FF6F", "#FFB052", "#FF7E3F", "#FF5A40", "#FFFFFF",
    "#FF00BB", "#9000FF", "#005DFF", "#00C2FF", "#00E676", "#B3E800", "#FF6600", "#FF3B00", "#FF0000", "#999999",
    "#920766", "#5A00C2", "#0035D6", "#007082", "#00843B", "#648D00", "#A63300", "#A31D00", "#920000", "#4D4D4D",
};
const QStringList SharedConstants::groupColorChoicePalette = {
    "#FFFFFF", "#2C8FC6", "#12825D", "#673AB7", "#C11E35", "#203AC9", "#FE802A", "#BF8C83", "#F52FC0", "#074650",
    "#83534B", "#0000FF", "#085908", "#AA00FF", "#890303", "#8FE2FF", "#D6561E", "#EACD9D", "#960E71", "#006884",
    "#4F2D27", "#0B03C1", "#00FF00", "#FF8FCC", "#FF0000", "#82F99E", "#7F7F7F", "#404040", "#4B227C", "#200845",
};
const QList<QVariantMap> SharedConstants::lfoList = makeLfos();
const QVariantList SharedConstants::tempoMultiplierList = makeTempoMultipliers();
const QStringList SharedConstants::sequenceColorList = {"#7031A1", "#0270C1", "#00AF52", "#FF6600", "#FD0101", "#111111", "#707070"};
const QColor SharedConstants::defaultSequenceColorValue = QColor(SharedConstants::sequenceColorList.last());
const QString SharedConstants::noTransitionFilenameText = QStringLiteral("(none).fs");
const QMap<QString, quint8> SharedConstants::sequenceColorLedValues = makeLedValues(SharedConstants::sequenceColorList);
const QList<QVariantMap> SharedConstants::midiColorList = makeMidiColors();

QString SharedConstants::beatDurationLabel(int numerator, int denominator)
{
    if (denominator == 1)
        return QStringLiteral("%1 beat%2").arg(numerator).arg(numerator > 1 ? QStringLiteral("s") : QString());
    return QStringLiteral("%1/%2 beat").arg(numerator).arg(denominator);
}

SharedConstants::SharedConstants()
{
    trackMainWindow();
    markAsInitialized();
}

SharedConstants::~SharedConstants() = default;

void SharedConstants::trackMainWindow()
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!window) {
        // Only tools and tests build the constants without a main window.
        qDebug() << "SharedConstants: no main window, its geometry is not tracked";
        return;
    }
    window->runWhenInitialized([this, window] {
        const auto onChange = [this, window] { emit mainWindowGeometryChanged(window->widget()->geometry()); };
        connect(window, &OV2::WindowServices::moved, this, onChange);
        connect(window, &OV2::WindowServices::resized, this, onChange);
    });
}

QRect SharedConstants::mainWindowGeometry() const
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    return window ? window->widget()->geometry() : QRect();
}

QUrl SharedConstants::exportFolder() const
{
    return QUrl::fromLocalFile(documentsFolderPath() + QStringLiteral("Export/"));
}

QVariantList SharedConstants::savedColors() const
{
    return currentSettings().savedColors();
}

namespace {
std::function<QString()>& relocateDefaultDirSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

void SharedConstants::setRelocateDefaultDirSource(std::function<QString()> source)
{
    relocateDefaultDirSource() = std::move(source);
}

QUrl SharedConstants::relocateDefaultDir() const
{
    if (const std::function<QString()>& source = relocateDefaultDirSource())
        return QUrl::fromLocalFile(source());
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

QString SharedConstants::projectExtension() const
{
    return projectFileExtension();
}

QUrl SharedConstants::savedDir() const
{
    return QUrl::fromLocalFile(currentSettings().store().value(QStringLiteral("savedDir"), QString()).toString());
}

QUrl SharedConstants::desktopLocation() const { return standardLocationUrl(QStandardPaths::DesktopLocation); }
QUrl SharedConstants::documentsLocation() const { return standardLocationUrl(QStandardPaths::DocumentsLocation); }
QUrl SharedConstants::homeLocation() const { return standardLocationUrl(QStandardPaths::HomeLocation); }
QUrl SharedConstants::musicLocation() const { return standardLocationUrl(QStandardPaths::MusicLocation); }
QUrl SharedConstants::moviesLocation() const { return standardLocationUrl(QStandardPaths::MoviesLocation); }
QUrl SharedConstants::pictureLocation() const { return standardLocationUrl(QStandardPaths::PicturesLocation); }

void SharedConstants::removeAssignedColor(int index)
{
    if (index < 0 || index >= Settings::savedColorCount) {
        qWarning() << "No saved colour slot" << index;
        return;
    }
    currentSettings().removeSavedColor(index);
    emit savedColorsChanged();
}

void SharedConstants::saveColor(int index, QColor color)
{
    if (index < 0 || index >= Settings::savedColorCount) {
        qWarning() << "No saved colour slot" << index;
        return;
    }
    currentSettings().storeSavedColor(index, color);
    emit savedColorsChanged();
}

QStringList SharedConstants::selectGroupPostprocessingShaders()
{
    // The shader library dialog is not part of the program yet.
    qWarning() << "Shader library dialog is not available: no post-processing shader chosen";
    return QStringList();
}

QRect SharedConstants::getAvailableScreenGeometry(QQuickItem* item)
{
    if (!item || !item->window() || !item->window()->screen())
        return QRect();
    return item->window()->screen()->availableGeometry();
}

} // namespace OV2
