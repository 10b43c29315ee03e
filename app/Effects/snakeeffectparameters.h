#pragma once

// The snake: one cyclic envelope runs along an ordered path of the group's
// shapes and drives the opacity of their colour and special looks, each
// shape a fixed part of the cycle after the one before it.

#include "app/Effects/effectfields.h"

#include <QMetaObject>
#include <QPointF>

#include <deque>
#include <functional>
#include <vector>

namespace OV2 {

class SnakeEffectParameters : public FieldTableSet<SnakeEffectParameters>
{
public:
    SnakeEffectParameters();
    SnakeEffectParameters(const SnakeEffectParameters& other);
    // Removes its envelope, so none is left ticking.
    ~SnakeEffectParameters() override;

    static const EffectFields<SnakeEffectParameters>& fields();
    // The envelope's times, kept in whole milliseconds and written as
    // numbers with a fraction; the path, as shape ids or, in older files,
    // as points.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);
    // The list and index are not used: the snake works on its path.
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void release(const GroupObjectList& objects) override;
    int ownedSourceCount() const override { return m_envelope.isNull() ? 0 : 1; }

    void setSustain(int ms);
    void setRelease(int ms);
    void setFrequency(float frequency);
    void setTempoMultiplier(float multiplier);
    void setTempoMode(bool tempo);
    void setApplyOnColor(bool on);
    void setApplyOnSpecial(bool on);
    void setDirection(int direction);
    void setPathObjects(const GroupObjectList& objects);
    void setSnakeObjects(const std::vector<quint32>& ids) { snakeObjects = ids; }
    bool appliesTo(int effect) const;
    // The object leaves the path (it is being deleted).
    void forgetObject(const AbstractGroupObject* object);

    // The path's objects that still exist.
    GroupObjectList pathObjects() const { return m_pathObjects.alive(); }
    RessourceID envelope() const { return m_envelope; }
    bool isApplied() const { return m_applied; }
    float effectiveFrequency() const;

    int sustain = 250;
    int releaseMs = 250;
    bool tempoMode = true;
    float frequency = 1.0f;
    float tempoMultiplier = 1.0f;
    std::vector<QPointF> pathPoints;
    std::vector<quint32> snakeObjects;
    bool applyOnColor = true;
    bool applyOnSpecial = true;
    int direction = RIGHT;

private:
    bool ready() const { return !m_creating && !m_envelope.isNull(); }
    void post(std::function<void()> call);
    void runDeferred();
    void bindColor();
    void bindSpecial();
    void bindLooks(bool colour);
    void unbindAll();
    void phaseStep();
    void connectTempo();

    // Objects may go without telling: every use skips the ones gone.
    GuardedObjectList m_pathObjects{GroupObjectList()};
    RessourceID m_envelope;
    bool m_creating = false;
    bool m_applied = false;
    std::deque<std::function<void()>> m_deferred;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The colour look of an object (first of effects 3, 4, 5) and its special
// look (first of 12, 8, 6, 15, 11, 7, 13, 9, 10, 14, then the special looks
// of shader files that declare the snake's opacity); 0 when none.
GLAppearanceID colorAppearanceOf(const AbstractGroupObject& object);
GLAppearanceID specialAppearanceOf(const AbstractGroupObject& object);
int colorEffectOf(const AbstractGroupObject& object);
int specialEffectOf(const AbstractGroupObject& object);

} // namespace OV2
