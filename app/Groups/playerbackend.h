#pragma once

// The QML face of one player, bound by the properties panel and the slice
// selector: name, source preview and size, the media crop with an optional
// locked ratio, the warp grid's subdivisions and display, and the player's
// own post shaders. The crop and warp state belong to the map; the backend
// only edits them. GUI thread.

#include "src/core/base/ids.h"

#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

class QWidget;

namespace OV2 {

class PlayerGroupObject;
class PostshaderListBackend;

class PlayerBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QPixmap pixmap READ pixmap NOTIFY sourceChanged)
    Q_PROPERTY(int sourceWidth READ sourceWidth NOTIFY sourceChanged)
    Q_PROPERTY(int sourceHeight READ sourceHeight NOTIFY sourceChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY sourceChanged)
    Q_PROPERTY(QRectF cropArea READ cropArea WRITE setCropArea NOTIFY cropAreaChanged)
    Q_PROPERTY(bool ratioLocked READ ratioLocked WRITE setRatioLocked NOTIFY ratioLockedChanged)
    Q_PROPERTY(float ratio READ ratio WRITE setRatio NOTIFY ratioChanged)
    Q_PROPERTY(float cropAreaTopBound READ cropAreaTopBound NOTIFY cropAreaBoundsChanged)
    Q_PROPERTY(float cropAreaLeftBound READ cropAreaLeftBound NOTIFY cropAreaBoundsChanged)
    Q_PROPERTY(float cropAreaBottomBound READ cropAreaBottomBound NOTIFY cropAreaBoundsChanged)
    Q_PROPERTY(float cropAreaRightBound READ cropAreaRightBound NOTIFY cropAreaBoundsChanged)
    Q_PROPERTY(OV2::PostshaderListBackend* postshaderListBackend READ postshaderListBackend CONSTANT)
    Q_PROPERTY(bool isBeingWarped READ isBeingWarped WRITE setBeingWarped NOTIFY warpingModeChanged)
    Q_PROPERTY(int warpingColumnSubDiv READ warpingColumnSubDiv WRITE setWarpingColumnSubDiv NOTIFY
                   warpingColumnSubDivChanged)
    Q_PROPERTY(int warpingRowSubDiv READ warpingRowSubDiv WRITE setWarpingRowSubDiv NOTIFY warpingRowSubDivChanged)
    Q_PROPERTY(bool isWarpingShown READ isWarpingShown WRITE setWarpingShown NOTIFY isWarpingShownChanged)

public:
    using Resolver = std::function<PlayerBackend*()>;

    // What the backend needs of the editing canvas; the canvas installs it,
    // and forwards its warping-mode changes through notifyWarpingModeChanged.
    struct Canvas
    {
        // The shape being warped (0: none); empty: there is no canvas.
        std::function<MappingGeoObjectID()> warpedShape;
        std::function<void(MappingGeoObjectID)> enterWarpingMode;
        std::function<void()> exitWarpingMode;
        // Shows the display-modes help window, the one all players share.
        std::function<void()> showDisplayModesHelp;
        // Shows the slice selector for the player; empty: there is none yet.
        std::function<void(PlayerBackend*)> openSliceSelector;
    };
    static void setCanvas(Canvas canvas);
    static void notifyWarpingModeChanged();

    PlayerBackend(PlayerGroupObject* player, Resolver resolver);
    ~PlayerBackend() override;

    PlayerGroupObject* player() const { return m_player; }

    QString name() const;
    QPixmap pixmap() const { return m_pixmap; }
    int sourceWidth() const { return m_pixmap.width(); }
    int sourceHeight() const { return m_pixmap.height(); }
    QString sourceName() const;

    QRectF cropArea() const;
    void setCropArea(const QRectF& area);
    bool ratioLocked() const { return m_ratioLocked; }
    void setRatioLocked(bool locked);
    float ratio() const { return m_ratio; }
    void setRatio(float ratio);
    float cropAreaTopBound() const { return float(m_cropBounds.y()); }
    float cropAreaLeftBound() const { return float(m_cropBounds.x()); }
    float cropAreaBottomBound() const { return float(m_cropBounds.height()); }
    float cropAreaRightBound() const { return float(m_cropBounds.width()); }

    PostshaderListBackend* postshaderListBackend() const { return m_postshaders; }

    bool isBeingWarped() const;
    void setBeingWarped(bool warped);
    int warpingColumnSubDiv() const;
    void setWarpingColumnSubDiv(int subdivisions);
    int warpingRowSubDiv() const;
    void setWarpingRowSubDiv(int subdivisions);
    bool isWarpingShown() const;
    void setWarpingShown(bool shown);

    // Asks the source for a new picture.
    void refreshPixmap();

signals:
    void nameChanged(QString name);
    void sourceChanged();
    void cropAreaChanged();
    void ratioLockedChanged();
    void ratioChanged();
    void cropAreaBoundsChanged();
    void warpingModeChanged();
    void warpingColumnSubDivChanged();
    void warpingRowSubDivChanged();
    void isWarpingShownChanged();
    void aboutToBeDeleted();

public slots:
    void computeBounds();
    void openClippedInfoDialog();
    void openSliceSelector();
    // The warp grid back to flat, one undo step.
    void resetWarping();

private:
    void setSubdivisions(int axis, int subdivisions);

    PlayerGroupObject* m_player = nullptr;
    QPixmap m_pixmap;
    bool m_ratioLocked = false;
    float m_ratio = 1.0f;
    QRectF m_cropBounds{0.0, 0.0, 1.0, 1.0};
    PostshaderListBackend* m_postshaders = nullptr;
    Resolver m_resolver;
};

} // namespace OV2
