/*
 * Exposes one output display to the view through Qt's property system and to C++ code through
 * ordinary methods. A property write reaches a setter, and several setters also take a
 * continuation that C++ callers can pass, while the view's writes leave it empty. The properties
 * named after a side are thin forwards to one method that takes an EdgeSide, so the logic for the
 * four sides lives in one place. Handles are kept as variant lists for the view and offered as
 * typed pointer lists to C++ code. A blueprint is the plain-data form of the display:
 * initializeFromBlueprint takes one and toBlueprint returns one.
 */
#pragma once

// One output display of the output set-up: a rectangle of the canvas that
// goes to one destination, with its own projection. It keeps only its
// identity and set-up data (projection id, name, geometry, destination, its
// handles); warping, soft edges, blending curves, rotation, test-grid
// colour and gamma are read from the projection on every read and written
// to it on every write. Each real change records an undoable state in the
// set-up first. Work on the "Graphics Thread" and chains of steps take a
// continuation that is called exactly once, on the GUI thread.

#include "app/outputs/destination.h"
#include "app/outputs/edgeside.h"
#include "app/outputs/outputdisplayblueprint.h"
#include "app/outputs/outputprojections.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector2D>

#include <functional>
#include <memory>
#include <optional>

namespace OV2 {

// Forward declarations are enough because this header handles both types only through pointers.
// Code that calls into the owner or a handle has to include their headers itself.
class OutputSetupBackend;
class OutputDisplayHandleBackend;

// A NOTIFY signal is not emitted by Qt on its own: a setter that changes a value without emitting
// leaves bindings in the view showing the old one. A new property therefore needs its getter, its
// signal and an emit at each place where the value can change.
class OutputDisplayBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint projectionID READ projectionID CONSTANT)
    Q_PROPERTY(QRect geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int warpingColumnsNumber READ warpingColumnsNumber WRITE setWarpingColumnsNumber NOTIFY
                   warpingColumnsNumberChanged)
    Q_PROPERTY(
        int warpingRowsNumber READ warpingRowsNumber WRITE setWarpingRowsNumber NOTIFY warpingRowsNumberChanged)
    Q_PROPERTY(QVariantList cornerHandles READ cornerHandles CONSTANT)
    Q_PROPERTY(QVariantList warpingHandles READ warpingHandles CONSTANT)
    Q_PROPERTY(QVariant destination READ destinationVariant WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(bool isSoftEdgeToggled READ isSoftEdgeToggled WRITE setSoftEdgeToggled NOTIFY isSoftEdgeToggledChanged)
    Q_PROPERTY(bool isOverlappedTop READ isOverlappedTop NOTIFY isOverlappedTopChanged)
    Q_PROPERTY(bool isOverlappedRight READ isOverlappedRight NOTIFY isOverlappedRightChanged)
    Q_PROPERTY(bool isOverlappedBottom READ isOverlappedBottom NOTIFY isOverlappedBottomChanged)
    Q_PROPERTY(bool isOverlappedLeft READ isOverlappedLeft NOTIFY isOverlappedLeftChanged)
    Q_PROPERTY(bool blendingCurveTopEnabled READ blendingCurveTopEnabled WRITE setBlendingCurveTopEnabled NOTIFY
                   blendingCurveTopEnabledChanged)
    Q_PROPERTY(bool blendingCurveRightEnabled READ blendingCurveRightEnabled WRITE setBlendingCurveRightEnabled
                   NOTIFY blendingCurveRightEnabledChanged)
    Q_PROPERTY(bool blendingCurveBottomEnabled READ blendingCurveBottomEnabled WRITE setBlendingCurveBottomEnabled
                   NOTIFY blendingCurveBottomEnabledChanged)
    Q_PROPERTY(bool blendingCurveLeftEnabled READ blendingCurveLeftEnabled WRITE setBlendingCurveLeftEnabled NOTIFY
                   blendingCurveLeftEnabledChanged)
    Q_PROPERTY(float blendingCurveTop READ blendingCurveTop WRITE setBlendingCurveTop NOTIFY blendingCurveTopChanged)
    Q_PROPERTY(
        float blendingCurveRight READ blendingCurveRight WRITE setBlendingCurveRight NOTIFY blendingCurveRightChanged)
    Q_PROPERTY(float blendingCurveBottom READ blendingCurveBottom WRITE setBlendingCurveBottom NOTIFY
                   blendingCurveBottomChanged)
    Q_PROPERTY(
        float blendingCurveLeft READ blendingCurveLeft WRITE setBlendingCurveLeft NOTIFY blendingCurveLeftChanged)
    Q_PROPERTY(
        int orientationAngle READ orientationAngle WRITE setOrientationAngleProperty NOTIFY orientationAngleChanged)
    Q_PROPERTY(QColor testGridColor READ testGridColor WRITE setTestGridColor NOTIFY testGridColorChanged)
    Q_PROPERTY(bool isDefaultTestGridColor READ isDefaultTestGridColor WRITE setIsDefaultTestGridColor NOTIFY
                   isDefaultTestGridColorChanged)
    Q_PROPERTY(QVariantMap overlapPixelMap READ overlapPixelMap NOTIFY overlapPixelMapChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(bool gammaCorrectionEnabled READ gammaCorrectionEnabled NOTIFY gammaCorrectionEnabledChanged)
    Q_PROPERTY(float gammaCorrection READ gammaCorrection WRITE setGammaCorrection NOTIFY gammaCorrectionChanged)

public:
    using Continuation = std::function<void()>;

    // The projections pointer may be null and is so by default, so code that uses projections()
    // has to allow for that. The signature has no QObject parent parameter.
    explicit OutputDisplayBackend(OutputProjections* projections = nullptr);
    ~OutputDisplayBackend() override;

    // Whether the main window is closing: the display then skips its work
    // on the render side and only calls continuations.
    static bool mainWindowClosing();

    // Stores the bare pointer and emits nothing. The owner is null until this is called, so code
    // that runs earlier cannot count on it.
    void setOwner(OutputSetupBackend* owner) { m_owner = owner; }
    OutputSetupBackend* owner() const { return m_owner; }
    OutputProjections* projections() const { return m_projections; }
    // The answer can be empty, so test it before reading: dereferencing an empty optional is
    // undefined behaviour.
    std::optional<ProjectionState> projectionState() const;

    uint projectionID() const { return m_projectionID; }
    void setProjectionId(OutputProjectionID id);

    QRect geometry() const { return m_geometry; }
    // The default continuation is what lets the property write call this with the rectangle alone.
    // An empty std::function throws std::bad_function_call when called, so a continuation has to
    // be tested before it is run.
    void setGeometry(const QRect& requested, Continuation done = {});
    QString name() const { return m_name; }
    void setName(const QString& name);

    int warpingColumnsNumber() const;
    int warpingRowsNumber() const;
    // Columns are axis 0 and rows are axis 1 of the shared setter. For example, a view that writes
    // 5 to warpingColumnsNumber ends in setWarpingDivisions(0, 5, {}).
    void setWarpingColumnsNumber(int columns, Continuation done = {})
    {
        setWarpingDivisions(0, columns, std::move(done));
    }
    void setWarpingRowsNumber(int rows, Continuation done = {}) { setWarpingDivisions(1, rows, std::move(done)); }
    // The axis is a plain int, so the compiler does not catch swapped arguments: (0, 3) asks for
    // three columns, (3, 0) names an axis that neither forward uses. Prefer the two named setters.
    void setWarpingDivisions(int axis, int count, Continuation done);

    // Both getters return the list by value. Qt shares the data until one side writes, so the copy
    // is cheap, and adding to or removing from the returned list does not change the display's own
    // list.
    QVariantList cornerHandles() const { return m_cornerHandles; }
    QVariantList warpingHandles() const { return m_warpingHandles; }
    QList<OutputDisplayHandleBackend*> cornerHandleList() const;
    QList<OutputDisplayHandleBackend*> warpingHandleList() const;

    Destination destination() const { return m_destination; }
    QVariant destinationVariant() const { return m_destination.toVariant(); }
    // The continuation has no default here, so a call with one argument, such as the property
    // write, resolves to the QVariant overload. Code that holds a Destination passes {} when
    // nothing has to follow.
    void setDestination(Destination wanted, Continuation done);
    // The view's choice, a destination's variant form.
    void setDestination(const QVariant& value) { setDestination(Destination::fromVariant(value), {}); }

    bool isSoftEdgeToggled() const;
    void setSoftEdgeToggled(bool on);
    // The side is an argument here, but a Q_PROPERTY accessor cannot pass one, hence the four
    // forwards below. The same pattern serves the blending flags and curves, so a change of
    // behaviour belongs in the EdgeSide methods.
    bool isOverlapped(EdgeSide side) const;
    bool isOverlappedTop() const { return isOverlapped(EdgeSide::Top); }
    bool isOverlappedRight() const { return isOverlapped(EdgeSide::Right); }
    bool isOverlappedBottom() const { return isOverlapped(EdgeSide::Bottom); }
    bool isOverlappedLeft() const { return isOverlapped(EdgeSide::Left); }
    bool blendingCurveEnabled(EdgeSide side) const;
    void setBlendingCurveEnabled(EdgeSide side, bool on);
    bool blendingCurveTopEnabled() const { return blendingCurveEnabled(EdgeSide::Top); }
    bool blendingCurveRightEnabled() const { return blendingCurveEnabled(EdgeSide::Right); }
    bool blendingCurveBottomEnabled() const { return blendingCurveEnabled(EdgeSide::Bottom); }
    bool blendingCurveLeftEnabled() const { return blendingCurveEnabled(EdgeSide::Left); }
    void setBlendingCurveTopEnabled(bool on) { setBlendingCurveEnabled(EdgeSide::Top, on); }
    void setBlendingCurveRightEnabled(bool on) { setBlendingCurveEnabled(EdgeSide::Right, on); }
    void setBlendingCurveBottomEnabled(bool on) { setBlendingCurveEnabled(EdgeSide::Bottom, on); }
    void setBlendingCurveLeftEnabled(bool on) { setBlendingCurveEnabled(EdgeSide::Left, on); }
    float blendingCurve(EdgeSide side) const;
    void setBlendingCurve(EdgeSide side, float curve);
    float blendingCurveTop() const { return blendingCurve(EdgeSide::Top); }
    float blendingCurveRight() const { return blendingCurve(EdgeSide::Right); }
    float blendingCurveBottom() const { return blendingCurve(EdgeSide::Bottom); }
    float blendingCurveLeft() const { return blendingCurve(EdgeSide::Left); }
    void setBlendingCurveTop(float c) { setBlendingCurve(EdgeSide::Top, c); }
    void setBlendingCurveRight(float c) { setBlendingCurve(EdgeSide::Right, c); }
    void setBlendingCurveBottom(float c) { setBlendingCurve(EdgeSide::Bottom, c); }
    void setBlendingCurveLeft(float c) { setBlendingCurve(EdgeSide::Left, c); }

    int orientationAngle() const;
    // Takes a continuation without a default, so it cannot serve as the property's WRITE function;
    // setOrientationAngleProperty fills that role.
    void setOrientationAngle(int angle, Continuation done);
    QColor testGridColor() const;
    void setTestGridColor(const QColor& color);
    bool isDefaultTestGridColor() const;
    void setIsDefaultTestGridColor(bool on);
    QVariantMap overlapPixelMap() const;
    bool isValid() const;
    bool gammaCorrectionEnabled() const;
    float gammaCorrection() const;
    void setGammaCorrection(float gamma);

    // Sent by the set-up after it computed the overlaps of its displays.
    void setOverlaps(const EdgeSideMap<int>& overlaps);

    void rebuildHandles(Continuation done);
    void rotateHandles(int delta, Continuation done);
    void clearHandles();
    void forEachHandle(const std::function<void(OutputDisplayHandleBackend*)>& f) const;
    bool handlesSynchronised() const { return m_handlesSynchronised; }
    void setHandlesSynchronised(bool on);

    void initializeFromBlueprint(const OutputDisplayBlueprint& blueprint, bool rebuild, Continuation done);
    OutputDisplayBlueprint toBlueprint() const;
    void reapplyStoredBlueprint();
    // A null pointer is the mark for "nothing stored", so no separate flag has to be kept in step.
    bool hasStoredBlueprint() const { return m_storedBlueprint != nullptr; }
    bool applyingBlueprint() const { return m_applyingBlueprint; }
    bool recordsUndo() const { return m_recordsUndo; }
    // A plain store with no nesting count: if an inner piece of code switches recording off and on
    // again, it is on for the outer one too. Code that switches it off should read recordsUndo()
    // first and put that value back.
    void setRecordsUndo(bool on) { m_recordsUndo = on; }

public slots:
    // Being public slots, these methods can be called by name from the view, which is why this one
    // takes and returns QVector2D, a type Qt's meta-object system knows.
    QVector2D computeMagnetTranslationVector(QVector2D offset, int threshold);
    void resetCornerHandles();
    void resetWarpingHandles();
    // Because of the default argument, Qt also registers a form without parameters, which the view
    // or a signal without arguments can use.
    void updateWarpingHandlesActiveFlag(std::function<void()> callback = {});

signals:
    void warpingColumnsNumberChanged();
    void warpingRowsNumberChanged();
    void geometryChanged();
    void nameChanged();
    void destinationChanged();
    void testGridColorChanged();
    void isDefaultTestGridColorChanged();
    void isSoftEdgeToggledChanged();
    void isOverlappedTopChanged();
    void isOverlappedRightChanged();
    void isOverlappedBottomChanged();
    void isOverlappedLeftChanged();
    void overlapPixelMapChanged();
    void isValidChanged();
    void gammaCorrectionEnabledChanged();
    void gammaCorrectionChanged();
    void blendingCurveTopChanged();
    void blendingCurveRightChanged();
    void blendingCurveBottomChanged();
    void blendingCurveLeftChanged();
    void blendingCurveTopEnabledChanged();
    void blendingCurveRightEnabledChanged();
    void blendingCurveBottomEnabledChanged();
    void blendingCurveLeftEnabledChanged();
    void orientationAngleChanged();
    void finishInitializingFromBlueprint();

private slots:
    // The parameter type is written with its namespace because moc keeps it as text, and
    // connections made by signature string compare that text.
    void onProjectionSoonDeleted(OV2::ProjectionID projectionID);

private:
    // Adapter for the orientationAngle property. It can stay private, since the code moc generates
    // for property writes is a member of this class.
    void setOrientationAngleProperty(int angle) { setOrientationAngle(angle, {}); }
    void recordUndo();
    // NOTIFY needs a separate signal for each property, so the signals cannot carry the side as an
    // argument. These three helpers take the side instead, which lets the EdgeSide methods stay
    // free of that choice.
    void emitOverlappedChanged(EdgeSide side);
    void emitBlendingCurveChanged(EdgeSide side);
    void emitBlendingEnabledChanged(EdgeSide side);
    OutputDisplayHandleBackend* makeHandle(HandleID id, bool warping, bool active);
    int warpPoints(int axis, int fallback) const;

    OutputSetupBackend* m_owner = nullptr;
    OutputProjectionID m_projectionID = 0;
    QString m_name;
    // A default QRect has zero width and height, so the geometry is empty until one is set.
    QRect m_geometry;
    QVariantList m_cornerHandles;
    QVariantList m_warpingHandles;
    // Starts as an explicit "no display" value, so destination() has a defined answer before a
    // choice is made.
    Destination m_destination = Destination::noDisplay();
    // Owned by this display alone and freed with it. The unique_ptr also makes replacing the
    // stored blueprint release the previous one.
    std::unique_ptr<OutputDisplayBlueprint> m_storedBlueprint;
    bool m_applyingBlueprint = false;
    bool m_handlesSynchronised = true;
    bool m_recordsUndo = true;
    OutputProjections* m_projections = nullptr;
    // Destroying or overwriting this handle does not cut the connection it stands for. To stop
    // listening, pass it to QObject::disconnect before storing another one.
    QMetaObject::Connection m_soonDeletedConnection;
    // Whether the handles are the views of the current projection's grid
    // (a re-created projection has a grid of its own).
    bool m_handlesAttached = false;
};

} // namespace OV2

// Lets a pointer to a display travel inside a QVariant. The macro specialises a Qt template, so it
// has to stand outside namespace OV2 and use the full type name.
Q_DECLARE_METATYPE(OV2::OutputDisplayBackend*)
