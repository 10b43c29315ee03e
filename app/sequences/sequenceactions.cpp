/*
 * Builds the Play and Edit actions of a sequence and turns its state into controller feedback. The
 * action callbacks and the feedback functions reach the rest of the program only through a
 * Services bundle, whose default routes go to the manager, the displayer and the installed
 * senders. Those senders are shared by the whole process and guarded by one mutex, while each
 * interface keeps its own cached name prefix. Feedback goes from the displayed and edited flags
 * and the colour to two LED values, then to the command ids of the interface.
 */
#include "app/sequences/sequenceactions.h"

#include "app/Help/ov_orvane.h"
#include "app/sequences/callbackassignableaction.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "src/core/base/guiknowntext.h"

#include <QDebug>
#include <QPointer>

#include <memory>
#include <mutex>

namespace OV2 {

namespace {
// Guards both senders below, which are written by setFeedbackSenders and copied by the default
// services.
std::mutex feedbackMutex;
std::function<void(int, int)> ledSender;
std::function<void(int, const QString&, float)> oscSender;
} // namespace

void SequenceActions::setFeedbackSenders(std::function<void(int, int)> sendLed,
                                         std::function<void(int, const QString&, float)> sendOsc)
{
    // Both senders change under one lock, so a reader can't copy a half-assigned function. Passing
    // empty functions turns the feedback off again.
    std::lock_guard<std::mutex> lock(feedbackMutex);
    ledSender = std::move(sendLed);
    oscSender = std::move(sendOsc);
}

SequenceActions::Services SequenceActions::defaultServices()
{
    Services s;
    // A null string, not merely an empty one, means that there is no grid: namePrefix tests
    // isNull, so a grid with an empty but non-null name still counts as a grid.
    s.gridName = [](SceneID id) {
        if (!SequenceManager::exists())
            return QString();
        SequenceManager* manager = SequenceManager::instance();
        const auto cell = manager->cellOfSequence(id);
        const SequencesGrid* grid = cell ? manager->grid(cell->grid) : nullptr;
        if (!grid)
            qWarning().noquote() << QStringLiteral("Sequence with ID %1 does not belong to any grid").arg(id.value());
        return grid ? grid->name() : QString();
    };
    s.setEditedSequence = [](SceneID id) {
        if (SequenceManager::exists())
            SequenceManager::instance()->setEditedSequence(id);
    };
    s.displayQuantized = [](SequenceBackend* seq, Beats beats) {
        if (SequenceDisplayer::exists())
            SequenceDisplayer::instance()->displaySequenceQuantized(seq, beats);
    };
    // Feedback goes to the senders the binding side installed (they post
    // to the render thread without waiting); none installed: nothing is sent.
    s.sendLed = [](int command, int value) {
        // The sender is copied under the lock and called after it is released; a sender that
        // installed new senders itself would otherwise lock the same non-recursive mutex twice.
        std::function<void(int, int)> send;
        {
            std::lock_guard<std::mutex> lock(feedbackMutex);
            send = ledSender;
        }
        if (send)
            send(command, value);
    };
    s.sendOsc = [](int command, const QString& name, float value) {
        std::function<void(int, const QString&, float)> send;
        {
            std::lock_guard<std::mutex> lock(feedbackMutex);
            send = oscSender;
        }
        if (send)
            send(command, name, value);
    };
    return s;
}

QString SequenceActions::namePrefix(const SequenceBackend* sequence, const Services& services)
{
    if (!sequence)
        return QString();
    // A missing gridName service ends in the same "Unknown Grid" text as a sequence outside any
    // grid.
    const QString grid = services.gridName ? services.gridName(sequence->id()) : QString();
    if (grid.isNull())
        return QStringLiteral("Sequencer / Unknown Grid / Unknown Sequence");
    // Both texts go into one arg call, so a "%2" typed into a grid's name is not taken for a
    // placeholder. Grid "Main" and sequence "Seq 1" give "Sequencer / Main / Seq 1".
    return QStringLiteral("Sequencer / %1 / %2").arg(grid, sequence->name());
}

std::unique_ptr<SequenceActions::Interface> SequenceActions::createInterface(SequenceBackend* sequence,
                                                                              SequencesGrid* grid, Services services)
{
    using Action = SharedConstants::SequenceAction;
    auto interface = std::make_unique<Interface>();
    // The pointer clears itself when the sequence goes.
    const QPointer<SequenceBackend> guarded(sequence);
    // The name is read on other threads too (the feedback of a controller's
    // message, on the render thread), where neither the sequence nor the
    // sequencer's grids may be looked at: the GUI thread keeps the prefix
    // it last read (at creation and at every rename) for them.
    auto prefix = std::make_shared<GuiKnownText>();
    // Makes the name function of one action. The two actions share one prefix, so reading either
    // name on the GUI thread refreshes the text that other threads get for both.
    auto name = [guarded, services, prefix](const char* suffix) {
        const QString rest = QLatin1String(suffix);
        return [guarded, services, prefix, rest] {
            return prefix->read([&] { return namePrefix(guarded.data(), services); }) + rest;
        };
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(Action::Play)] = std::make_unique<CallbackAssignableAction>(name(" / Play"), [guarded, services](float) {
        SequenceBackend* seq = guarded.data();
        if (!seq)
            return;
        if (services.setEditedSequence)
            services.setEditedSequence(seq->id());
        if (services.displayQuantized)
            services.displayQuantized(seq, Beats {4, 1});
    });
    actions[int(Action::Edit)] = std::make_unique<CallbackAssignableAction>(name(" / Edit"), [guarded, services](float) {
        SequenceBackend* seq = guarded.data();
        if (seq && services.setEditedSequence)
            services.setEditedSequence(seq->id());
    });
    for (auto& entry : actions) {
        // The action is also the context object of the connections, so they end with it and the
        // raw pointer in refresh can't outlive it. Moving the actions into the interface later
        // moves the owners, not the objects. Reading the name inside refresh also renews the
        // cached prefix.
        AssignableAction* action = entry.second.get();
        auto refresh = [action] { emit action->nameChanged(action->name()); };
        if (grid)
            QObject::connect(grid, &SequencesGrid::nameChanged, action, refresh);
        if (sequence)
            QObject::connect(sequence, &SequenceBackend::nameChanged, action, refresh);
    }
    interface->setActions(std::move(actions));
    // The first name read keeps the prefix for the other threads.
    if (AssignableAction* play = interface->action(Action::Play))
        play->name();
    return interface;
}

int SequenceActions::colorLedValue(const QColor& color)
{
    // QColor::name gives "#rrggbb" without alpha and in lower case; the table is searched in upper
    // case, so QColor(255, 0, 16) is looked up as "#FF0010".
    const QString key = color.name().toUpper();
    return SharedConstants::sequenceColorLedValues.value(key, 127);
}

SequenceActions::LedValues SequenceActions::ledValues(bool displayed, bool edited, const QColor& color)
{
    // The combined state has to be tested first, or a sequence that is both displayed and edited
    // would end in the branch for displayed only. The sequence's colour shows on Play just when
    // neither state holds, with 1 on Edit.
    if (displayed && edited)
        return {96, 96};
    if (displayed)
        return {109, 1};
    if (edited)
        return {127, 127};
    return {colorLedValue(color), 1};
}

void SequenceActions::updateFeedback(const Interface& interface, bool displayed, bool edited, const QColor& color,
                                     const Services& services)
{
    if (!services.sendLed)
        return;
    const LedValues values = ledValues(displayed, edited, color);
    services.sendLed(interface.commandId(int(SharedConstants::SequenceAction::Play)), values.play);
    services.sendLed(interface.commandId(int(SharedConstants::SequenceAction::Edit)), values.edit);
}

void SequenceActions::sendActionFeedback(const Interface& interface, SharedConstants::SequenceAction action,
                                         float value, const Services& services)
{
    // An interface without this action, or services without an OSC sender, send nothing.
    const AssignableAction* a = interface.action(action);
    if (!a || !services.sendOsc)
        return;
    services.sendOsc(interface.commandId(int(action)), a->name(), value);
}

} // namespace OV2
