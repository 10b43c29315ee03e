// The filling page's Snake tab: its editors' writes and undo steps, the
// canvas's snake drawing mode, and the reading of the group's snake
// parameters back into the tab.

#include "app/Effects/ov_effectgroup_filling.h"

#include "app/Effects/effecteditconnector.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_applyon.h"
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/sequences/sequencemanager.h"
#include "app/windowservices.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using OV2::Effect;
using OV2::GroupEffectsBackend;

namespace {

using B = GroupEffectsBackend;
using Self = OV_EffectGroup_Filling;

// Whole editor positions, to the nearest.
int nearestPosition(float v)
{
    // std::lround goes to the nearest whole number and takes halves away from zero, so 14.9999 and
    // 14.5 both give 15; a plain cast to int would give 14 for both.
    return int(std::lround(v));
}

} // namespace

// Connects each Snake editor twice. Its change signal writes the new value to the group at once,
// and its edited signal hands the values before and after to recordEffectEdit for the undo step.
// An editor wired with the first connection alone would change the group and leave nothing to
// undo.
void OV_EffectGroup_Filling::wireSnake()
{
    struct TimeEditor
    {
        OV_Widget_Phase* editor;
        // Takes milliseconds, so a caller holding a slider position multiplies it by 10 first.
        std::function<void(B&, int)> set;
        void (Self::*slot)();
    };
    // Sustain and release in milliseconds (slider position x 10); the
    // speed in hertz (position x 0.02).
    const TimeEditor times[2] = {{snakeSustain, [](B& b, int ms) { b.setSnakeSustain(ms); }, &Self::onSnakeSustainTimeValueChanged},
                                 {snakeRelease, [](B& b, int ms) { b.setSnakeRelease(ms); }, &Self::onSnakeReleaseTimeValueChanged}};
    // The lambdas below run long after times and t are gone, so they hold copies of the editor
    // pointer and of the setter.
    for (const TimeEditor& t : times) {
        OV_Widget_Phase* e = t.editor;
        auto set = t.set;
        route(e, &OV_EffectSubGroupProperties::valueChanged, t.slot,
              std::function<void()>([this, e, set] { write([&](B& b) { set(b, e->sliderPositionFromSpinBox() * 10); }); }));
        // The step keeps slider positions, not milliseconds: the setter multiplies by 10 and the
        // editor takes the position as it is. A sustain moved from 20 to 35 is undone by writing
        // 200 ms and showing 20.
        connect(e, &OV_Widget_Phase::valueEdited, this, [this, e, set](float before, float after) {
            OV2::recordEffectEdit<OV_Widget_Phase, int>(
                e, &refreshing, [set](B& b, int v) { set(b, v * 10); }, [](OV_Widget_Phase& w, int v) { w.setValue(v); },
                nearestPosition(before), nearestPosition(after));
        });
    }
    // Position 15 writes 15 x 0.02 = 0.3 Hz; updateSnakeTab goes the other way by multiplying by
    // 50.
    route(snakeSpeed, &OV_EffectSubGroupProperties::valueChanged, &Self::onSnakeSpeedValueChanged, std::function<void()>([this] {
        write([&](B& b) { b.setSnakeFrequency(float(snakeSpeed->sliderPositionFromSpinBox()) * 0.02f); });
    }));
    connect(snakeSpeed, &OV_Widget_Phase::valueEdited, this, [this](float before, float after) {
        OV2::recordEffectEdit<OV_Widget_Phase, int>(
            snakeSpeed, &refreshing, [](B& b, int v) { b.setSnakeFrequency(float(v) * 0.02f); },
            [](OV_Widget_Phase& w, int v) { w.setValue(v); }, nearestPosition(before), nearestPosition(after));
    });
    route(snakeSpeedTempo, &OV_EffectSubGroupProperties::valueChanged, &Self::onSnakeSpeedTempoValueChanged, std::function<void()>([this] {
        write([&](B& b) { b.setSnakeTempoMultiplier(snakeSpeedTempo->tempoMultiplier()); });
    }));
    // The multiplier is the same number in the editor and in the group, so the pair is recorded as
    // floats, without scaling or rounding.
    connect(snakeSpeedTempo, &OV_widget_speedtempo::valueEdited, this, [this](float before, float after) {
        OV2::recordEffectEdit<OV_widget_speedtempo, float>(
            snakeSpeedTempo, &refreshing, [](B& b, float m) { b.setSnakeTempoMultiplier(m); },
            [](OV_widget_speedtempo& w, float m) { w.setTempoMultiplier(m); }, before, after);
    });
    route(m_snakeTempoBox, &OV_Widget_SimpleWidget_Toggle::tempoMode, &Self::onSnakeSpeedOrTempoChanged, std::function<void(bool)>([this](bool tempo) {
        onSpeedOrTempoShown(snakeSpeed, snakeSpeedTempo, tempo);
        write([&](B& b) { b.setSnakeTempoMode(tempo); });
    }));
    // The box's setTempoMode takes the opposite of the signal's flag: going back to tempo writes
    // true to the group and passes false to the box.
    connect(m_snakeTempoBox, &OV_Widget_SimpleWidget_Toggle::tempoModeEdited, this, [this](bool before, bool after) {
        OV2::recordEffectEdit<OV_Widget_SimpleWidget_Toggle, bool>(
            m_snakeTempoBox, &refreshing, [](B& b, bool tempo) { b.setSnakeTempoMode(tempo); },
            [](OV_Widget_SimpleWidget_Toggle& w, bool tempo) { w.setTempoMode(!tempo, true); }, before, after);
    });
    route(snakeDirection, &OV_EffectSubGroupProperties::valueChanged, &Self::onSnakeDirectionToggleValueChanged, std::function<void()>([this] {
        write([&](B& b) { b.setSnakeDirection(snakeDirection->direction()); });
    }));
    // The group stores the direction as a number while the editor's setter takes a flag that is
    // true for OV2::RIGHT, hence the comparison.
    connect(snakeDirection, &OV_Widget_SensRotation::valueEdited, this, [this](int before, int after) {
        OV2::recordEffectEdit<OV_Widget_SensRotation, int>(
            snakeDirection, &refreshing, [](B& b, int v) { b.setSnakeDirection(v); },
            [](OV_Widget_SensRotation& w, int v) { w.setDirection(v == OV2::RIGHT); }, before, after);
    });

    // Everything that differs between the two checks of the apply-on editor, as member pointers,
    // so that one loop wires both.
    struct Apply
    {
        void (OV_Widget_ApplyOn::*changed)(bool);
        void (OV_Widget_ApplyOn::*edited)(bool, bool);
        void (OV_Widget_ApplyOn::*show)(bool);
        void (B::*set)(bool);
        void (Self::*slot)(bool);
    };
    const Apply applies[2] = {
        {&OV_Widget_ApplyOn::applyOnColorChanged, &OV_Widget_ApplyOn::applyOnColorEdited,
         &OV_Widget_ApplyOn::setApplyOnColor, &B::setSnakeApplyOnColor, &Self::onSnakeApplyOnColorChanged},
        {&OV_Widget_ApplyOn::applyOnSpecialChanged, &OV_Widget_ApplyOn::applyOnSpecialEdited,
         &OV_Widget_ApplyOn::setApplyOnSpecial, &B::setSnakeApplyOnSpecial, &Self::onSnakeApplyOnSpecialChanged}};
    for (const Apply& a : applies) {
        const auto set = a.set;
        const auto show = a.show;
        route(m_snakeApplyOn, a.changed, a.slot,
              std::function<void(bool)>([this, set](bool on) { write([&](B& b) { (b.*set)(on); }); }));
        // Shown back while reading, so the check's change writes nothing more.
        connect(m_snakeApplyOn, a.edited, this, [this, set, show](bool before, bool after) {
            // The refresh uses this page's refreshing flag, so it holds a QPointer, which turns
            // null when the page is destroyed; the refresh then does nothing.
            QPointer<Self> self(this);
            OV2::recordEffectEdit<OV_Widget_ApplyOn, bool>(
                m_snakeApplyOn, &refreshing, [set](B& b, bool v) { (b.*set)(v); },
                [self, show](OV_Widget_ApplyOn& shown, bool v) {
                    if (!self)
                        return;
                    const QScopedValueRollback<bool> reading(self->refreshing, true);
                    (shown.*show)(v);
                },
                before, after);
        });
    }
    // The button and the canvas follow each other from here on. Without window services or a
    // canvas at this moment, there is nothing to follow and only the button is connected.
    connect(snakeDrawPath, &OV_Widget_drawSnake::toggled, this, &OV_EffectGroup_Filling::onSnakeModeChanged);
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        if (OV2::SnakeDrawing* canvas = window->snakeDrawing())
            canvas->followSnakeMode(this, [this](bool on) { onCanvasSnakeModeChanged(on); });
}

// The button's side of the drawing mode. Switching on starts the mode on the canvas; switching off
// ends it and gives the drawn path to the group.
void OV_EffectGroup_Filling::onSnakeModeChanged(bool snakeMode)
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    OV2::SnakeDrawing* canvas = window ? window->snakeDrawing() : nullptr;
    if (!canvas)
        return;
    if (snakeMode) {
        canvas->setModeSnake(true);
        return;
    }
    // The canvas may have left the mode already; then there is no drawing to take over and the
    // group keeps its path.
    if (!canvas->isSnakeMode())
        return;
    // Read while the canvas is still in snake mode, before the call below ends it.
    std::vector<quint32> shapes = canvas->snakePathShapeIds();
    // Leaving snake mode with an empty path keeps the group's path.
    canvas->setModeSnake(false);
    if (!shapes.empty())
        applySnakePath(std::move(shapes));
}

void OV_EffectGroup_Filling::onCanvasSnakeModeChanged(bool on)
{
    // The canvas left snake mode by itself (another mode started): the
    // button follows, without applying anything.
    if (!on && snakeDrawPath->isDrawing()) {
        // With signals let through, unchecking would emit toggled and run onSnakeModeChanged, as
        // if the user had finished the path.
        const QSignalBlocker block(snakeDrawPath);
        snakeDrawPath->uncheckDrawSnakeButton(true);
    }
}

void OV_EffectGroup_Filling::applySnakePath(std::vector<quint32> shapes)
{
    if (!OV2::SequenceManager::exists())
        return;
    // The lambda captures by reference and uses shapes, so it has to run before this call returns.
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        if (!effects)
            return;
        // A copy taken before the write, since the same vector holds the new path afterwards and
        // undo needs the old one.
        const std::vector<quint32> before = effects->snake().snakeObjects;
        // Turns a list of ids into a function that an undo step can keep. It owns its copy of the
        // ids and looks the effects up again in the group it is given, instead of keeping a
        // pointer to them.
        auto apply = [](const std::vector<quint32>& ids) {
            return [ids](OV_GroupContent& g, std::function<void()> done) {
                if (GroupEffectsBackend* b = g.groupEffectsBackend()) {
                    std::vector<OV2::MappingGeoObjectID> path;
                    for (quint32 id : ids)
                        path.push_back(OV2::MappingGeoObjectID(id));
                    b->setSnakePath(path);
                }
                // Called even when the group has no effects, so that whoever waits for the end of
                // the step is told in both cases.
                done();
            };
        };
        apply(shapes)(group, [] {});
        // The path set by the write is read back from the group, not taken from shapes, so the
        // step repeats what the group really holds; the second function restores the earlier path.
        group.pushEffectsUndoAction(apply(effects->snake().snakeObjects), apply(before), true);
    });
}

void OV_EffectGroup_Filling::updateSnakeTab()
{
    // Stays raised for the whole read, so the editors' change signals write nothing back. The
    // rollback restores the earlier value, so a read nested in another leaves the flag set.
    const QScopedValueRollback<bool> reading(refreshing, true);
    onSelected([&](GroupEffectsBackend& b) {
        const OV2::SnakeEffectParameters& snake = b.snake();
        setTabIcon(2, b.hasEffect(Effect::Snake));
        snakeDirection->setDirection(snake.direction == OV2::RIGHT);
        snakeSpeedTempo->setTempoMultiplier(snake.tempoMultiplier);
        // Nearest: 15 x 0.02 Hz reads back as 15.
        snakeSpeed->setValue(nearestPosition(snake.frequency * 50.0f));
        // The reverse of the factor 10 used when writing: 250 ms shows as position 25.
        snakeSustain->setValue(nearestPosition(float(snake.sustain) * 0.1f));
        snakeRelease->setValue(nearestPosition(float(snake.releaseMs) * 0.1f));
        m_snakeApplyOn->setApplyOnColor(snake.applyOnColor);
        m_snakeApplyOn->setApplyOnSpecial(snake.applyOnSpecial);
        // The box takes true for speed, so the stored tempo flag is inverted here, while
        // onSpeedOrTempoShown takes it as stored.
        m_snakeTempoBox->setTempoMode(!snake.tempoMode, true);
        onSpeedOrTempoShown(snakeSpeed, snakeSpeedTempo, snake.tempoMode);
    });
}
