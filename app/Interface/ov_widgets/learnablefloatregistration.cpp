/*
 * Brings controller values to a widget along one path, whichever way they come in. The OSC
 * command, the per-protocol clients and the function handed back to the caller end in step, which
 * places the value on the range and posts the apply call. They share one Target, which holds the
 * raw pointers together with the flags that tell whether these may still be used. Only the
 * clients' setter may run off the GUI thread, so it posts once more before it reaches step.
 */
#include "app/Interface/ov_widgets/learnablefloatregistration.h"

#include "app/Interface/ov_widgets/commandpath.h"
#include "app/learnableregistry.h"
#include "app/Help/ov_orvane.h"
#include "src/core/base/anyvalue.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>
#include <QWidget>

#include <any>

namespace OV2 {

namespace {

// Held through shared_ptr to const, because queued calls and registered callbacks outlive the
// function that made it. The pointers own nothing and may be used only after both flags have been
// tested.
struct Target
{
    LearnableControl* control = nullptr;
    QWidget* widget = nullptr;
    DestructionFlag controlGone;
    DestructionFlag widgetGone;
    std::function<void(float)> apply;
};

// Must run on the GUI thread, since it asks the control for its range at once. Without a range x
// goes on unchanged.
void step(const std::shared_ptr<const Target>& target, float x)
{
    if (*target->controlGone || *target->widgetGone)
        return;
    std::unique_ptr<RangedSettings> range = target->control->controlRange();
    const float placed = range ? range->denormalize(x) : x;
    postToGuiThread([target, placed] {
        // Tested again because the control can be destroyed between the posting and this call;
        // apply usually holds a raw pointer to it.
        if (*target->controlGone || *target->widgetGone)
            return;
        target->apply(placed);
    });
}

// The client's setter runs on the protocol manager's thread: it only copies
// the value and hands it to the GUI thread.
RessourceClient* floatClient(const std::shared_ptr<const Target>& target, const QString& command)
{
    return new RessourceClient(RessourceClient::Float, [target, command](const AnyValue& value) {
        const AnyValue copy = value;
        postToGuiThread([target, command, copy] {
            try {
                // The cast is tried inside the posted call and caught there, so a wrong type does
                // not throw into the event loop.
                step(target, anyCast<float>(copy));
            } catch (const std::bad_any_cast&) {
                qWarning().noquote() << "A controller value that is not a float was dropped for" << command;
            }
        });
    });
}

std::shared_ptr<const Target> makeTarget(LearnableControl* control, QWidget* widget, std::function<void(float)> apply)
{
    auto target = std::make_shared<Target>();
    target->control = control;
    target->widget = widget;
    target->controlGone = watchDestruction(control);
    target->widgetGone = watchDestruction(widget);
    target->apply = std::move(apply);
    return target;
}

} // namespace

void deliverLearnableValue(LearnableControl* control, QWidget* widget, float x, std::function<void(float)> apply)
{
    step(makeTarget(control, widget, std::move(apply)), x);
}

RessourceClient* makeLearnableFloatClient(LearnableControl* control, QWidget* widget, const QString& command,
                                          std::function<void(float)> apply)
{
    return floatClient(makeTarget(control, widget, std::move(apply)), command);
}

std::function<void(float)> registerLearnableFloatControl(LearnableControl* control, QWidget* widget,
                                                         const QString& command, bool withOscAddress,
                                                         std::function<void(float)> apply)
{
    const std::shared_ptr<const Target> shared = makeTarget(control, widget, std::move(apply));

    // The OSC feedback returns the value it is given under the same path and captures nothing but
    // that path, so it does not touch the control.
    if (withOscAddress) {
        const QString path = commandPathFromDisplayName(command);
        learnableRegistry().addOscCommand(
            path, command, [shared](const QStringList&, float value) { step(shared, value); },
            [path](float value) { return std::vector<OSCCatalogue::FeedbackArgs>{{path, value}}; }, widget);
    }
    control->setCommand(command);
    LearnableRegistry& registry = learnableRegistry();
    // One fader input per protocol, made in the order of their learn values.
    ControllerProtocolList::forEachByLearnValue([&](auto tag) {
        using Row = ProtocolRow<typename decltype(tag)::type>;
        Ressource* input = new FloatInputRessource<typename Row::Traits>;
        control->setProtocolCallback(
            Row::protocol, registry.registerInput(Row::protocol, input, floatClient(shared, command), command, control));
    });
    // Comes after the loop, when the control has its command and a callback for each protocol that
    // a restored binding may need.
    LearnableBase::restorePendingBinding(command);
    return [shared](float value) { step(shared, value); };
}

std::function<void(float)> registerLearnableComboBox(LearnableComboBox* comboBox, const QString& command,
                                                     bool withOscAddress)
{
    // The box is passed as control and as widget, so the flags also guard the pointer captured
    // here. int() cuts fractions: 2.7 would select item 2.
    return registerLearnableFloatControl(comboBox, comboBox, command, withOscAddress,
                                  [comboBox](float index) { comboBox->setCurrentIndex(int(index)); });
}

} // namespace OV2
