#pragma once

// The OSC commands of learnable controls reach the OSC catalogue through an
// adder the controllers' start-up installs, and leave it through its
// remover when their control is destroyed. GUI thread.

#include "src/ressource/osccatalogue.h"

#include <QObject>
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
// owner: what the command belongs to (its control), for its removal.
using LearnableOscCommandAdder =
    std::function<void(QString addressPattern, QString commandNamePattern, LearnableOscHandler handler,
                       LearnableOscFeedback feedback, const void* owner)>;
using LearnableOscCommandRemover = std::function<void(const void* owner)>;

namespace detail {
inline LearnableOscCommandAdder& learnableOscCommandAdder()
{
    static LearnableOscCommandAdder adder;
    return adder;
}
inline LearnableOscCommandRemover& learnableOscCommandRemover()
{
    static LearnableOscCommandRemover remover;
    return remover;
}
} // namespace detail

inline void setLearnableOscCommandAdder(LearnableOscCommandAdder adder)
{
    detail::learnableOscCommandAdder() = std::move(adder);
}

inline void setLearnableOscCommandRemover(LearnableOscCommandRemover remover)
{
    detail::learnableOscCommandRemover() = std::move(remover);
}

// Adds the command at path, named commandName; both patterns are handed on
// escaped, so that no character of a name means more than itself. Without an
// adder nothing is added. The owner's commands go when it is destroyed.
inline void addLearnableOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                                   LearnableOscFeedback feedback, const QObject* owner = nullptr)
{
    const LearnableOscCommandAdder& adder = detail::learnableOscCommandAdder();
    if (!adder)
        return;
    adder(QRegularExpression::escape(path), QRegularExpression::escape(commandName), std::move(handler),
          std::move(feedback), owner);
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [owner] {
            if (const LearnableOscCommandRemover& remover = detail::learnableOscCommandRemover())
                remover(owner);
        });
}

} // namespace OV2
