#pragma once

// The slice selector: the modal dialog in which the operator crops the
// media of one player to a rectangle. The controller owns the dialog (its
// QML view "Player/SliceSelector.qml"), tells the view which player it
// edits, serves the player's current picture to the view ("playermedia"),
// remembers the crop the player had when it was associated so that Cancel
// gives it back (and the dialog's whole session is one undo step), and keeps the unit the view shows the crop in (part of the
// project). Exists once; GUI thread.

#include "app/Groups/playerbackend.h"
#include "src/core/base/singletoncontroller.h"

#include <QPointer>
#include <QQuickImageProvider>
#include <QRectF>

class QXmlGet;

namespace OV2 {

class PlayerBackend;
class QmlDialog;

class MediaImageProvider : public QQuickImageProvider
{
public:
    MediaImageProvider();
    void setPlayer(PlayerBackend* player);
    PlayerBackend* player() const;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<PlayerBackend> m_player;
};

class SliceSelector : public SingletonController<SliceSelector>
{
    Q_OBJECT
    Q_PROPERTY(OV2::PlayerBackend* associatedPlayer READ associatedPlayer NOTIFY associatedPlayerChanged)
    Q_PROPERTY(OV2::SliceSelector::CropUnit cropUnit READ cropUnit WRITE setCropUnit NOTIFY cropUnitChanged)

public:
    enum class CropUnit { Percentage = 0, Pixel = 1 };
    Q_ENUM(CropUnit)

    static constexpr const char* source = "qrc:/ui_qml/Player/SliceSelector.qml";

    SliceSelector();
    ~SliceSelector() override;

    // Follows the player (null: none) until the dialog hides or the player
    // goes away; asks it for a new picture and remembers its crop.
    void setAssociatedPlayer(PlayerBackend* player);
    PlayerBackend* associatedPlayer() const;
    QRectF savedCropArea() const { return m_savedCropArea; }
    // Builds the dialog on first use and shows it.
    void open();
    QmlDialog* dialog() const;

    // An edit as the view makes it on the player: its bounds as they are,
    // then the crop, held inside the media.
    void editCropArea(const QRectF& area);

    CropUnit cropUnit() const { return m_cropUnit; }
    void setCropUnit(CropUnit unit);
    // Back to pixels (the project is cleared).
    void reset();
    // The project's "sliceSelector" element: its "cropUnit" (0 percentage,
    // 1 pixel; text that is not a number counts as 0).
    void readFromXml(QXmlGet& xml);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The player's crop back as it was at the opening, then the dialog closes.
    void onCancelRequested();

signals:
    void associatedPlayerChanged();
    void cropUnitChanged();

private:
    void followPlayer();
    // When the dialog hides: the crop it left, when it differs from the
    // one at the opening, is one undo step, already done.
    void recordCrop();

    QPointer<QmlDialog> m_dialog;
    // The same dialog for the event filter, never used to reach it.
    const QObject* m_dialogObject = nullptr;
    MediaImageProvider* m_imageProvider = nullptr;
    QPointer<PlayerBackend> m_player;
    QMetaObject::Connection m_playerDeleted;
    QRectF m_savedCropArea{0.0, 0.0, 1.0, 1.0};
    CropUnit m_cropUnit = CropUnit::Pixel;
};

} // namespace OV2
