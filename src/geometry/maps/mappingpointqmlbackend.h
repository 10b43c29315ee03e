#pragma once

// The QML face of one map point, shown by the properties panel: the handle
// mode of a curve vertex (no tangent, mirrored, colinear, decorrelated) and,
// for a shape's centre, its X and Y position as two animable parameter
// editors and a position reset. Every change goes through the undo stack.

#include "src/core/base/ids.h"
#include "src/ressource/animableparameterbackend.h"

#include <QObject>
#include <QSize>

#include <functional>

namespace OV2 {

class AnimableParameterClientWrapper;
class MappingPoint;
struct MovedPointDesc;

class MappingPointQmlBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::AnimableParameterBackend* centerXPosParamBackend READ centerXPosParamBackend CONSTANT)
    Q_PROPERTY(OV2::AnimableParameterBackend* centerYPosParamBackend READ centerYPosParamBackend CONSTANT)
    Q_PROPERTY(OV2::MappingPointQmlBackend::TangentMode tangentMode READ tangentMode WRITE setTangentMode NOTIFY
                   tangentModeChanged)

public:
    // Of a fixed type: QML writes any int into the property, and a value
    // outside the names must be one the setter can refuse.
    enum TangentMode : int {
        NO_TANGENT = 0,
        MIRRORED = 1,
        COLINEAR = 2,
        DECORRELATED = 3,
    };
    // A metatype of its own and no enum of the meta-object: QML reads the
    // property as a wrapped value whose number (Number(), or ==) is the
    // mode, and writes it as an integer.

    // The centre settings an edit of the X or Y editors changes.
    enum class CenterSetting { Phase, Speed, TempoMultiplier, TimeMode, AnimationType, LeftValue, RightValue, Invert };

    // The undoable edits the backend starts; the undo side installs them
    // (removal of tangents, tangent symmetry, centre reset, centre
    // animation settings). An edit without an installed function is logged
    // and dropped.
    struct Edits
    {
        std::function<void(MappingID, HandleID)> removeTangents;
        std::function<void(MappingID, HandleID, int symmetry)> setTangentsSymmetry;
        std::function<void(MappingID, HandleID)> resetCustomCenter;
        std::function<void(MappingID, HandleID, int axis, CenterSetting, double value)> setCenterAnimation;
        // Moves a centre from one record to another (undo: back).
        std::function<void(MappingID, const MovedPointDesc& before, const MovedPointDesc& after)> moveCenter;
    };
    static void setEdits(Edits edits);
    static const Edits& installedEdits();

    MappingPointQmlBackend(MappingPoint* point, AnimableParameterClientWrapper* xParameter,
                           AnimableParameterClientWrapper* yParameter);
    ~MappingPointQmlBackend() override;

    MappingPoint* mappingPoint() const { return m_mappingPoint; }
    AnimableParameterBackend* centerXPosParamBackend() const { return m_centerXPosParamBackend; }
    AnimableParameterBackend* centerYPosParamBackend() const { return m_centerYPosParamBackend; }

    TangentMode tangentMode() const;
    void setTangentMode(TangentMode mode);

public slots:
    void resetCenter();

signals:
    void tangentModeChanged();

private:
    AnimableParameterBackend* makeCenterBackend(int axis, AnimableParameterClientWrapper* parameter);

    MappingPoint* m_mappingPoint = nullptr;
    AnimableParameterBackend* m_centerXPosParamBackend = nullptr;
    AnimableParameterBackend* m_centerYPosParamBackend = nullptr;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::MappingPointQmlBackend::TangentMode)
