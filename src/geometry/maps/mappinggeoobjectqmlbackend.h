#pragma once

// The QML face of one map shape, shown by the properties panel: its name,
// flags and rendering quality. Writes go through the map manager so that
// the map can announce them; new values come back through the signals,
// which relay the shape's own.

#include "src/core/base/ids.h"

#include <QObject>
#include <QString>

#include <functional>

namespace OV2 {

class MappingGeoObject;

class MappingGeoObjectQMLBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(bool clipped READ clipped WRITE setClipped NOTIFY clippedChanged)
    Q_PROPERTY(bool mask READ mask NOTIFY maskChanged)
    Q_PROPERTY(bool accurateRendering READ accurateRendering WRITE setAccurateRendering NOTIFY
                   accurateRenderingChanged)
    Q_PROPERTY(bool isPlayer READ isPlayer CONSTANT)
    Q_PROPERTY(bool isPolygon READ isPolygon NOTIFY isPolygonChanged)
    Q_PROPERTY(bool isEllipsis READ isEllipsis CONSTANT)
    Q_PROPERTY(bool isCurve READ isCurve CONSTANT)

public:
    // The map manager's forwarders of the two writes (map, shape, value);
    // the manager's side installs them. Without one the write goes straight
    // to the shape.
    struct Forwarders
    {
        std::function<void(MappingID, MappingGeoObjectID, bool)> setMappingGeoObjectClipped;
        std::function<void(MappingID, MappingGeoObjectID, bool)> setAccurateRendering;
    };
    static void setForwarders(Forwarders forwarders);

    explicit MappingGeoObjectQMLBackend(MappingGeoObject* shape);
    ~MappingGeoObjectQMLBackend() override;

    MappingGeoObject* shape() const { return m_shape; }

    QString name() const;
    bool locked() const;
    bool selected() const;
    bool clipped() const;
    bool mask() const;
    bool accurateRendering() const;
    bool isPlayer() const;
    bool isPolygon() const;
    bool isEllipsis() const;
    bool isCurve() const;

public slots:
    void setClipped(bool clipped);
    void setAccurateRendering(bool accurateRendering);

signals:
    void nameChanged(QString name);
    void lockedChanged(bool locked);
    void selectedChanged(bool selected);
    void clippedChanged(bool clipped);
    void maskChanged(bool mask);
    void accurateRenderingChanged(bool accurate);
    void isPolygonChanged(bool polygon);

private:
    MappingGeoObject* m_shape = nullptr;
};

} // namespace OV2
