/*
 * Holds the settings of the background picture (path, visibility, position, size, fit mode, aspect
 * ratio) and changes them on request. Each request handler that alters m_settings ends in
 * announce(), which emits the whole settings, and most return early when nothing would change, so
 * listeners hear of no empty change. Sizes are computed against the canvas's rendering size. An
 * editing session is bracketed by m_backup: recordSinceBackup turns the difference from it into
 * one undo step, and cancelling returns to it. The settings are read from and written to a
 * backgroundSettings element, where a file that is missing on load can still be supplied through
 * the asset factory.
 */
#include "app/Canevas/backgroundcontroller.h"

#include "app/Actions/undoredostack.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace OV2 {

namespace {

// An absent element gives the fallback silently; one with an unknown word gives it with a warning.
// Case and outer blanks do not matter, so " Yes " reads as true.
bool readBool(QXmlGet& reader, const QString& name, bool fallback)
{
    if (!reader.find(name))
        return fallback;
    const QString t = reader.getString().trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    qWarning().noquote() << QStringLiteral("backgroundSettings: \"%1\" is not a boolean (%2); kept %3")
                                .arg(name, reader.getString(), fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return fallback;
}

// Parses whole numbers as "x;y": "12;40" gives (12, 40), while "12.5;40" or "12" is refused with a
// warning. On failure `out` is left untouched, so the caller's default survives.
bool readPair(QXmlGet& reader, const QString& name, Coordinates& out)
{
    if (!reader.find(name))
        return false;
    const QString text = reader.getString();
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool okX = false;
    bool okY = false;
    const int x = parts.size() >= 2 ? parts[0].trimmed().toInt(&okX) : 0;
    const int y = parts.size() >= 2 ? parts[1].trimmed().toInt(&okY) : 0;
    if (!okX || !okY) {
        qWarning().noquote() << QStringLiteral("backgroundSettings: \"%1\" needs two numbers (\"%2\"); defaults kept")
                                    .arg(name, text);
        return false;
    }
    out = Coordinates(float(x), float(y));
    return true;
}

} // namespace

// When the resource cannot be loaded, a dark grey 1920 x 1080 picture is drawn in its place, with
// a grid of 120-pixel squares (16 by 9).
QImage defaultBackgroundImage()
{
    QImage image(QStringLiteral(":/icones/misc/texture3_Orvane_1920x1080.jpg"));
    if (!image.isNull())
        return image;
    image = QImage(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(52, 52, 52));
    QPainter painter(&image);
    painter.setPen(QColor(80, 80, 80));
    for (int x = 0; x <= 1920; x += 120)
        painter.drawLine(x, 0, x, 1080);
    for (int y = 0; y <= 1080; y += 120)
        painter.drawLine(0, y, 1920, y);
    return image;
}

// Compares with the same resource path that defaultBackgroundImage loads; the two literals have to
// change together.
bool isDefaultBackgroundPath(const QString& path)
{
    return path == QLatin1String(":/icones/misc/texture3_Orvane_1920x1080.jpg");
}

namespace priv {

// `shown` is the visibility the project asked for, kept apart from the controller's current flag,
// which readXml turns off while the file is missing.
BackgroundControllerAssetFactory::BackgroundControllerAssetFactory(BackgroundController* controller, bool shown)
    : AssetFactory(ImageAssetKind)
    , m_controller(controller)
    , m_shown(shown)
{
}

void BackgroundControllerAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    if (m_controller) {
        // The path goes first, so the picture is not announced as shown under the old path.
        // Setting an unchanged path does nothing, but the visibility is still restored below.
        m_controller->onSetBackgroundImagePathRequested(path);
        if (m_shown && !m_controller->settings().displayBackground)
            m_controller->onShowImageRequested(BackgroundController::Shown);
    }
    // Called even without a controller, so that whoever waits for the asset is always told.
    if (completion)
        completion();
}

} // namespace priv

BackgroundController::BackgroundController(BackgroundCanvas* canvas, QObject* parent)
    : QObject(parent), m_canvas(canvas)
{
    // Registered under both spellings, so that a queued connection can find the type whether or
    // not a signature carries the namespace.
    qRegisterMetaType<OV2::BackgroundSettings>("OV2::BackgroundSettings");
    qRegisterMetaType<OV2::BackgroundSettings>("BackgroundSettings");
}

// Without a canvas the size falls back to 1920 x 1080, so the fits below still have a frame to
// work with.
float BackgroundController::renderingWidth() const { return m_canvas ? float(m_canvas->renderingWidth()) : 1920.0f; }
float BackgroundController::renderingHeight() const
{
    return m_canvas ? float(m_canvas->renderingHeight()) : 1080.0f;
}

void BackgroundController::announce() { emit settingsChanged(m_settings); }

// Fills the width and centres vertically; `image` is the picture's size. A 1600 x 1200 picture in
// a 1920 x 1080 frame becomes 1920 x 1440 at y = -180, cropped equally above and below.
void BackgroundController::onFitWidthRequested(Coordinates image)
{
    if (m_settings.backgroundFitMode == 1)
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // both values act as divisors in one of the two fits.
    if (!(image.x > 0.0f) || !(image.y > 0.0f)) {
        qWarning() << "BackgroundController: no picture size to fit the width with";
        return;
    }
    const float W = renderingWidth();
    const float H = renderingHeight();
    m_settings.backgroundFitMode = 1;
    m_settings.dimensions = Coordinates(W, W * image.y / image.x);
    m_settings.position = Coordinates(0.0f, (H - W * image.y / image.x) * 0.5f);
    announce();
}

// The counterpart for the height: 1600 x 1200 in 1920 x 1080 becomes 1440 x 1080 at x = 240,
// leaving equal bands at the sides.
void BackgroundController::onFitHeightRequested(Coordinates image)
{
    if (m_settings.backgroundFitMode == 0)
        return;
    if (!(image.x > 0.0f) || !(image.y > 0.0f)) {
        qWarning() << "BackgroundController: no picture size to fit the height with";
        return;
    }
    const float W = renderingWidth();
    const float H = renderingHeight();
    m_settings.backgroundFitMode = 0;
    m_settings.dimensions = Coordinates(H * image.x / image.y, H);
    m_settings.position = Coordinates((W - H * image.x / image.y) * 0.5f, 0.0f);
    announce();
}

// Stretches to the whole frame, whatever the picture's proportions, so no picture size is needed.
void BackgroundController::onExpandRequested()
{
    if (m_settings.backgroundFitMode == 2)
        return;
    m_settings.backgroundFitMode = 2;
    m_settings.dimensions = Coordinates(renderingWidth(), renderingHeight());
    m_settings.position = Coordinates(0.0f, 0.0f);
    announce();
}

// Position and dimensions stay as the previous mode left them, which makes them the starting point
// for manual editing.
void BackgroundController::onCustomRequested()
{
    if (m_settings.backgroundFitMode == 3)
        return;
    m_settings.backgroundFitMode = 3;
    announce();
}

void BackgroundController::onSetXRequested(int x)
{
    if (float(x) == m_settings.position.x)
        return;
    m_settings.position.x = float(x);
    announce();
}

void BackgroundController::onSetYRequested(int y)
{
    if (float(y) == m_settings.position.y)
        return;
    m_settings.position.y = float(y);
    announce();
}

// Sizes can be typed in custom mode (3) alone. The current width is truncated for the comparison,
// so a request for 640 changes nothing at 640.5.
void BackgroundController::onSetWidthRequested(int width)
{
    if (m_settings.backgroundFitMode != 3 || width == int(m_settings.dimensions.x))
        return;
    // The ratio is width over height: at 1.5, a width of 600 gives a height of 400. A ratio of 0
    // would divide by zero here, so the other side is then left alone.
    const bool keep = m_settings.keepAspectRatio && m_settings.aspectRatio > 0.0f;
    m_settings.dimensions = Coordinates(float(width), keep ? float(width) / m_settings.aspectRatio : m_settings.dimensions.y);
    announce();
}

void BackgroundController::onSetHeightRequested(int height)
{
    if (m_settings.backgroundFitMode != 3 || height == int(m_settings.dimensions.y))
        return;
    const bool keep = m_settings.keepAspectRatio && m_settings.aspectRatio > 0.0f;
    m_settings.dimensions = Coordinates(keep ? float(height) * m_settings.aspectRatio : m_settings.dimensions.x, float(height));
    announce();
}

void BackgroundController::onSetPositionRequested(Coordinates position)
{
    if (position.x == m_settings.position.x && position.y == m_settings.position.y)
        return;
    m_settings.position = position;
    announce();
}

void BackgroundController::onSetDimensionsRequested(Coordinates dimensions)
{
    m_settings.dimensions = dimensions;
    announce();
}

// The ratio is taken from the current dimensions at the moment of the call; later typed sizes
// follow that stored value.
void BackgroundController::onsetKeepAspectRatioRequested(bool keepAspectRatio)
{
    m_settings.keepAspectRatio = keepAspectRatio;
    // A flat picture has no ratio to keep: the last good one stays.
    if (m_settings.dimensions.y != 0.0f && std::isfinite(m_settings.dimensions.x / m_settings.dimensions.y))
        m_settings.aspectRatio = m_settings.dimensions.x / m_settings.dimensions.y;
    else
        qWarning() << "BackgroundController: a height of 0 has no aspect ratio; kept" << m_settings.aspectRatio;
    announce();
}

void BackgroundController::onShowImageRequested(DisplayMode displayMode)
{
    m_settings.displayBackground = displayMode != Hidden;
    announce();
}

// Goes straight to the canvas: the preview is not part of the settings, so nothing is announced or
// saved.
void BackgroundController::onShowPreviewRequested(DisplayMode displayMode)
{
    if (m_canvas)
        m_canvas->setPreview(displayMode != Hidden);
}

// An empty path removes the picture and hides it as well; a new path leaves the visibility as it
// was.
void BackgroundController::onSetBackgroundImagePathRequested(QString path)
{
    if (path.isEmpty()) {
        if (m_settings.backgroundPath.isEmpty() && !m_settings.displayBackground)
            return;
        m_settings.backgroundPath.clear();
        m_settings.displayBackground = false;
        announce();
        return;
    }
    if (path == m_settings.backgroundPath)
        return;
    m_settings.backgroundPath = path;
    announce();
}

// The edits are already in m_settings by now, so applying only has to make the picture visible.
void BackgroundController::onApplyParametersRequested()
{
    m_settings.displayBackground = true;
    announce();
}

void BackgroundController::onCancelParametersRequested()
{
    static_cast<BackgroundSettings&>(m_settings) = m_backup;
    announce();
}

// Floats are compared exactly; recordSinceBackup relies on this to decide whether there is
// anything to undo.
bool BackgroundSettings::operator==(const BackgroundSettings& o) const
{
    return displayBackground == o.displayBackground && backgroundPath == o.backgroundPath && position == o.position
           && dimensions == o.dimensions && backgroundFitMode == o.backgroundFitMode
           && keepAspectRatio == o.keepAspectRatio && aspectRatio == o.aspectRatio;
}

void BackgroundController::recordSinceBackup()
{
    const BackgroundSettings after = m_settings;
    if (after == m_backup || !UndoRedoStack::exists())
        return;
    // The undo stack can hold the action longer than the controller lives; the guarded pointer
    // turns it into a no-op then.
    const QPointer<BackgroundController> self(this);
    auto show = [self](const BackgroundSettings& record) {
        // Each closure owns a copy of its settings, so overwriting m_backup afterwards does not
        // alter the recorded step.
        return [self, record] {
            if (!self)
                return;
            static_cast<BackgroundSettings&>(self->m_settings) = record;
            self->announce();
        };
    };
    UndoRedoStack::instance()->pushAction(UndoRedoLambdaAction::immediate(show(after), show(m_backup)), true);
    m_backup = after;
}

void BackgroundController::reset()
{
    static_cast<BackgroundSettings&>(m_settings) = BackgroundSettings();
    announce();
}

void BackgroundController::readXml(QXmlGet& reader)
{
    // Starts from defaults, so absent elements, or an absent backgroundSettings, reset those
    // fields instead of keeping the previous project's values.
    BackgroundSettings read;
    if (reader.findAndDescend(QStringLiteral("backgroundSettings"))) {
        read.displayBackground = readBool(reader, QStringLiteral("displayBackground"), false);
        if (reader.find(QStringLiteral("backgroundPath")))
            read.backgroundPath = reader.getString();
        readPair(reader, QStringLiteral("position"), read.position);
        readPair(reader, QStringLiteral("dimensions"), read.dimensions);
        const bool hasMode = reader.find(QStringLiteral("backgroundFitMode"));
        const QString modeText = hasMode ? reader.getString() : QString();
        bool ok = true;
        const int fit = hasMode ? modeText.trimmed().toInt(&ok) : 0;
        if (!ok || fit < 0 || fit > 3)
            qWarning().noquote() << QStringLiteral("backgroundSettings: fit mode \"%1\" unknown; fit height used")
                                        .arg(modeText);
        // An absent mode gives 0 without a warning; "7" or "abc" gives 0 with one.
        read.backgroundFitMode = ok && fit >= 0 && fit <= 3 ? fit : 0;
        read.keepAspectRatio = readBool(reader, QStringLiteral("keepAspectRatio"), false);
        reader.rise();
        // The ratio is not stored in the project but derived again: 1920;1080 gives about 1.78.
        if (read.dimensions.y != 0.0f)
            read.aspectRatio = read.dimensions.x / read.dimensions.y;
        else
            qWarning() << "backgroundSettings: a height of 0 has no aspect ratio; default kept";
    }
    // Taken before the missing-file check clears the flag, so the factory can show the picture
    // once its file is supplied.
    const bool shown = read.displayBackground;
    const bool tracked = !read.backgroundPath.isEmpty() && !read.backgroundPath.startsWith(QLatin1String(":/"));
    if (tracked && !QFileInfo::exists(read.backgroundPath)) {
        // The project keeps naming the file (it can be found again), but
        // nothing is shown for it.
        qWarning().noquote() << QStringLiteral("backgroundSettings: the picture \"%1\" is missing; not shown")
                                    .arg(read.backgroundPath);
        read.displayBackground = false;
    }
    // Has to precede the asset request, whose factory changes these same settings and would
    // otherwise be overwritten.
    static_cast<BackgroundSettings&>(m_settings) = read;
    // The program's own picture is no file of the project.
    if (tracked)
        createAssetFromFile(read.backgroundPath, std::make_shared<priv::BackgroundControllerAssetFactory>(this, shown), {});
    announce();
}

// Coordinates are cut to whole numbers, toward zero, in the form readPair accepts: (-180.5, 0) is
// written "-180;0". `pathToSave` may rewrite the path; without it the path is saved as held.
void BackgroundController::writeXml(QXmlPut& put, const std::function<QString(const QString&)>& pathToSave) const
{
    auto pair = [](const Coordinates& c) {
        return QString::number(int(c.x)) + QLatin1Char(';') + QString::number(int(c.y));
    };
    put.descend(QStringLiteral("backgroundSettings"));
    put.putBool(QStringLiteral("displayBackground"), m_settings.displayBackground);
    const QString& path = m_settings.backgroundPath;
    put.putString(QStringLiteral("backgroundPath"), pathToSave ? pathToSave(path) : path);
    put.putString(QStringLiteral("position"), pair(m_settings.position));
    put.putString(QStringLiteral("dimensions"), pair(m_settings.dimensions));
    put.putInt(QStringLiteral("backgroundFitMode"), m_settings.backgroundFitMode);
    put.putBool(QStringLiteral("keepAspectRatio"), m_settings.keepAspectRatio);
    put.rise();
}

} // namespace OV2
