#pragma once

// The OSC commands of learnable controls reach the OSC catalogue through an
// adder the controllers' start-up installs. GUI thread.

#include "src/ressource/osccatalogue.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace OV2 {

// Called on the GUI thread with the address captures and the value.
using LearnableOscHandler = std::function<void(const QStringList& captures, float value)>;
// The messages that feed a new value back (address: the plain path).
using LearnableOscFeedback = std::function<std::vector<OSCCatalogue::FeedbackArgs>(float value)>;
using LearnableOscCommandAdder = std::function<void(QString addressPattern, QString commandNamePattern,
                                                    LearnableOscHandler handler, LearnableOscFeedback feedback)>;

namespace detail {
inline LearnableOscCommandAdder& learnableOscCommandAdder()
{
    static LearnableOscCommandAdder adder;
    return adder;
}
} // namespace detail

inline void setLearnableOscCommandAdder(LearnableOscCommandAdder adder)
{
    detail::learnableOscCommandAdder() = std::move(adder);
}

// Adds the command at path, named commandName; both patterns are handed on
// escaped, so that no character of a name means more than itself. Without an
// adder nothing is added.
inline void addLearnableOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                                   LearnableOscFeedback feedback)
{
    if (const LearnableOscCommandAdder& adder = detail::learnableOscCommandAdder())
        adder(QRegularExpression::escape(path), QRegularExpression::escape(commandName), std::move(handler),
              std::move(feedback));
}

} // namespace OV2
