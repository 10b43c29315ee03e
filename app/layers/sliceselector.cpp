/*
 * Runs a crop session on one player: edits reach the player at once, and the crop saved when the
 * player was associated serves both as the value Cancel returns to and as the undo value. Hiding
 * the dialog ends the session by comparing that saved crop with the current one, then letting the
 * player go, so the next session needs a new association. The image provider holds its own pointer
 * to the player, and the controller updates it at each change.
 */
#include "app/layers/sliceselector.h"

#include "app/Actions/mappinglambdaaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/qml/qmldialog.h"
#include "app/globalaccessors.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/ressource/qxmlputget.h"

#include <QEvent>

#include <algorithm>
#include <QQmlEngine>

namespace OV2 {


MediaImageProvider::MediaImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap MediaImageProvider::requestPixmap(const QString&, QSize* size, const QSize&)
{
    // Without a player the view gets a null pixmap of size 0 x 0. The id and the requested size
    // are ignored, so the picture comes unscaled.
    const QPixmap picture = m_player ? m_player->pixmap() : QPixmap();
    if (size)
        *size = picture.size();
    return picture;
}

SliceSelector::SliceSelector() { markAsInitialized(); }

// Deleted in the body, while the members that eventFilter uses still exist; an already destroyed
// dialog reads as null here.
SliceSelector::~SliceSelector() { delete m_dialog.data(); }

void SliceSelector::setAssociatedPlayer(PlayerBackend* player)
{
    // One deletion link, to the player followed now.
    disconnect(m_playerDeleted);
    m_player = player;
    if (player)
        m_playerDeleted = connect(player, &PlayerBackend::aboutToBeDeleted, this, [this] { setAssociatedPlayer(nullptr); });
    // Before the signal, so that its receivers already find the new saved crop and picture source.
    followPlayer();
    emit associatedPlayerChanged();
}

void SliceSelector::followPlayer()
{
    if (m_imageProvider)
        m_imageProvider->setPlayer(m_player.data());
    if (m_player) {
        m_player->refreshPixmap();
        m_savedCropArea = m_player->cropArea();
    }
}

void SliceSelector::open()
{
    if (!m_dialog) {
        auto* view = new QmlWidget(QUrl(QString::fromLatin1(source)), nullptr, [](QmlWidget* widget) {
            widget->engine()->addImageProvider(QStringLiteral("playermedia"), new MediaImageProvider());
        });
        auto* dialog = new QmlDialog(view, OV2::mainWindowWidget());
        m_dialog = dialog;
        m_dialogObject = dialog;
        // The engine owns the provider; this pointer only borrows it.
        m_imageProvider = static_cast<MediaImageProvider*>(view->engine()->imageProvider(QStringLiteral("playermedia")));
        dialog->setModal(true);
        dialog->installEventFilter(this);
        // Connected by name because the signal is declared in QML and has no C++ member to point
        // to.
        if (QQuickItem* root = view->root())
            connect(root, SIGNAL(cancelRequested()), this, SLOT(onCancelRequested()));
        // A player associated before the first opening found no provider in followPlayer, so it is
        // handed over here.
        if (m_imageProvider)
            m_imageProvider->setPlayer(m_player.data());
        if (m_player)
            m_player->refreshPixmap();
    }
    m_dialog->show();
}

bool SliceSelector::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as a plain object: the dialog hides also while it is being
    // destroyed, when it is no longer a QmlDialog.
    if (watched == m_dialogObject && event->type() == QEvent::Hide) {
        // Must run before m_player is cleared, as it reads the final crop from the player.
        recordCrop();
        disconnect(m_playerDeleted);
        m_player.clear();
        if (m_imageProvider)
            m_imageProvider->setPlayer(nullptr);
        emit associatedPlayerChanged();
    }
    // The event is only observed; the dialog still handles it.
    return false;
}

void SliceSelector::recordCrop()
{
    PlayerGroupObject* object = m_player ? m_player->player() : nullptr;
    if (!object || !UndoRedoStack::exists())
        return;
    const QRectF before = m_savedCropArea;
    const QRectF after = m_player->cropArea();
    if (after == before)
        return;
    // The crop belongs to the shape, which every sequence of the map shows.
    const MappingID map = object->mappingID();
    const MappingGeoObjectID shape = object->shapeId();
    // Turns a rectangle into a step that applies it. The step holds ids instead of pointers, so it
    // may outlive the shape, and both branches report completion through done.
    auto crop = [map, shape](const QRectF& area) {
        return [map, shape, area](const UndoRedoAction::Completion& done) {
            // A shape gone since leaves the step nothing to do.
            Mapping* m = MappingManager::exists() ? MappingManager::instance()->mapping(map) : nullptr;
            if (m && m->mappingGeoObject(shape))
                m->setPlayerCropArea(shape, area, [done] { done(); });
            else
                done();
        };
    };
    // With a crop going from (0, 0, 1, 1) to (0.25, 0, 0.5, 1), redo applies the second and undo
    // the first.
    UndoRedoStack::instance()->pushAction(std::make_unique<MappingLambdaAction>(map, crop(after), crop(before)), true);
    m_savedCropArea = after;
}

void SliceSelector::onCancelRequested()
{
    // Restored before closing: the hide event runs recordCrop, which would otherwise record the
    // cancelled edit.
    if (m_player)
        m_player->setCropArea(m_savedCropArea);
    if (m_dialog)
        m_dialog->close();
}

void SliceSelector::editCropArea(const QRectF& area)
{
    if (!m_player)
        return;
    // Held inside the media.
    const double left = std::clamp(area.left(), 0.0, 1.0);
    const double top = std::clamp(area.top(), 0.0, 1.0);
    // The size is limited by what remains right of and below the corner: x 0.8 with width 0.5
    // gives width 0.2. A y of -0.1 with height 0.6 becomes y 0, height still 0.6.
    const QRectF inside(left, top, std::clamp(area.width(), 0.0, 1.0 - left), std::clamp(area.height(), 0.0, 1.0 - top));
    m_player->computeBounds();
    m_player->setCropArea(inside);
}

void SliceSelector::setCropUnit(CropUnit unit)
{
    if (unit == m_cropUnit)
        return;
    m_cropUnit = unit;
    emit cropUnitChanged();
}

void SliceSelector::reset() { setCropUnit(CropUnit::Pixel); }

void SliceSelector::readFromXml(QXmlGet& xml)
{
    // A project without the element or its unit thus ends in pixels instead of keeping the
    // previous project's unit.
    reset();
    if (xml.findAndDescend(QStringLiteral("sliceSelector"))) {
        if (xml.find(QStringLiteral("cropUnit")))
            setCropUnit(xml.getInt(0) == 1 ? CropUnit::Pixel : CropUnit::Percentage);
        // Pairs with the successful descend, so it stays inside the branch.
        xml.rise();
    }
}

PlayerBackend* SliceSelector::associatedPlayer() const { return m_player.data(); }
QmlDialog* SliceSelector::dialog() const { return m_dialog.data(); }
PlayerBackend* MediaImageProvider::player() const { return m_player.data(); }
void MediaImageProvider::setPlayer(PlayerBackend* player) { m_player = player; }

} // namespace OV2
