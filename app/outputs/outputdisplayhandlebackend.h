#pragma once

// One draggable point of a display's warp in the output set-up: a
// perspective corner or a control point of the warp grid. It follows the
// point of the projection's warp grid it is attached to, and each move of
// it is sent to the projection.

#include "src/core/base/ids.h"
#include "src/geometry/handleview.h"

#include <QVector2D>

#include <functional>

namespace OV2 {

class OutputSetupBackend;
class OutputDisplayBackend;

class OutputDisplayHandleBackend : public HandleView
{
    Q_OBJECT
    Q_PROPERTY(QVector2D coordinates READ coordinates WRITE setCoordinates NOTIFY coordinatesChanged)
    Q_PROPERTY(int hid READ hidValue CONSTANT)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isWarpingHandle READ isWarpingHandle CONSTANT)

public:
    explicit OutputDisplayHandleBackend(QObject* parent = nullptr);
    ~OutputDisplayHandleBackend() override;

    void setOwner(OutputSetupBackend* owner) { m_owner = owner; }
    void setDisplay(OutputDisplayBackend* display) { m_display = display; }
    void setHid(HandleID hid) { m_hid = hid; }
    void setIsWarpingHandle(bool warping) { m_isWarpingHandle = warping; }
    void setSyncEnabled(bool on) { m_syncEnabled = on; }
    void setRecordsUndo(bool on) { m_recordsUndo = on; }

    OutputDisplayBackend* display() const { return m_display; }
    HandleID hid() const { return m_hid; }
    int hidValue() const { return int(m_hid.value()); }
    bool isWarpingHandle() const { return m_isWarpingHandle; }
    bool isActive() const { return m_isActive; }
    bool syncEnabled() const { return m_syncEnabled; }
    bool recordsUndo() const { return m_recordsUndo; }
    QVector2D coordinates() const { return m_coordinates; }

    // Moves the handle and the projection's control point; done runs once,
    // when the projection has moved it. The property's write accessor.
    void setCoordinates(const QVector2D& pixels, bool force = false, std::function<void()> done = {});
    void setActive(bool active);

signals:
    void coordinatesChanged();
    void isActiveChanged();

private:
    // The base's slot: the position the projection's geometry reports.
    void onSyncWithCoordinates(OV2::Coordinates coord) override;

    OutputSetupBackend* m_owner = nullptr;
    OutputDisplayBackend* m_display = nullptr;
    bool m_isWarpingHandle = false;
    bool m_isActive = true;
    QVector2D m_coordinates;
    HandleID m_hid;
    bool m_syncEnabled = true;
    bool m_recordsUndo = true;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::OutputDisplayHandleBackend*)
