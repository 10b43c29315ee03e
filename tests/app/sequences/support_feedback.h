#pragma once

// Records the feedback that bindable actions send back to their controls:
// installs a binding registry whose feedback is kept here (from any
// thread), and puts the former registry back when it goes.

#include "src/ressource/assignableaction.h"

#include <QVariant>

#include <mutex>
#include <vector>

namespace OV2::test {

class FeedbackRecorder
{
public:
    FeedbackRecorder() : m_former(AssignableInterfaceBase::bindingRegistry())
    {
        BindingRegistry recording = m_former;
        recording.feedback = [this](int command, const QVariant& value) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sent.push_back({command, value.toFloat()});
        };
        AssignableInterfaceBase::setBindingRegistry(recording);
    }
    ~FeedbackRecorder() { AssignableInterfaceBase::setBindingRegistry(m_former); }
    FeedbackRecorder(const FeedbackRecorder&) = delete;
    FeedbackRecorder& operator=(const FeedbackRecorder&) = delete;

    // The values sent to one command, in order.
    std::vector<float> valuesFor(int command) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<float> out;
        for (const Sent& s : m_sent)
            if (s.command == command)
                out.push_back(s.value);
        return out;
    }

private:
    struct Sent
    {
        int command;
        float value;
    };
    BindingRegistry m_former;
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

} // namespace OV2::test
