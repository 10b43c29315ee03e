#pragma once

// The two bindable actions every sequence carries, Play (make it the edited
// and the displayed sequence) and Edit (make it the edited one), their
// names as the bindings show them, and the feedback a sequence sends to
// controllers about its state: LED values over MIDI and 0/1 over OSC.
//
// The sequence owns the interface made here; the grid given at creation
// and the sequence rename both actions when their names change.

#include "app/sharedconstants.h"
#include "src/core/base/beats.h"
#include "src/core/base/ids.h"
#include "src/ressource/assignableaction.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace OV2 {

class SequenceBackend;
class SequencesGrid;

class SequenceActions
{
public:
    using Interface = AssignableInterface<SharedConstants::SequenceAction>;

    struct Services
    {
        // The name of the grid that holds the sequence; null when none does.
        std::function<QString(SceneID)> gridName;
        std::function<void(SceneID)> setEditedSequence;
        std::function<void(SequenceBackend*, Beats)> displayQuantized;
        // Feedback to the controllers, sent without waiting; empty: nothing
        // is sent.
        std::function<void(int commandId, int ledValue)> sendLed;
        std::function<void(int commandId, const QString& actionName, float value)> sendOsc;
    };

    // Over the sequence manager and the displayer; feedback goes nowhere
    // until the binding side installs its senders.
    static Services defaultServices();
    static void setFeedbackSenders(std::function<void(int, int)> sendLed,
                                   std::function<void(int, const QString&, float)> sendOsc);

    // grid may be null (the name then shows no grid).
    static std::unique_ptr<Interface> createInterface(SequenceBackend* sequence, SequencesGrid* grid,
                                                      Services services = defaultServices());

    // "Sequencer / <grid> / <sequence>", "Sequencer / Unknown Grid / Unknown
    // Sequence" outside any grid, empty once the sequence is gone.
    static QString namePrefix(const SequenceBackend* sequence, const Services& services);

    struct LedValues
    {
        int play = 0;
        int edit = 0;
        bool operator==(const LedValues& o) const { return play == o.play && edit == o.edit; }
    };
    static LedValues ledValues(bool displayed, bool edited, const QColor& color);
    // The sequence colours' LED values; 127 for any other colour.
    static int colorLedValue(const QColor& color);

    // Sends both actions' LED values through services.sendLed.
    static void updateFeedback(const Interface& interface, bool displayed, bool edited, const QColor& color,
                               const Services& services);
    // Sends one action's value through services.sendOsc.
    static void sendActionFeedback(const Interface& interface, SharedConstants::SequenceAction action, float value,
                                   const Services& services);
};

} // namespace OV2
