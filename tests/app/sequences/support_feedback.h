#pragma once

// Records the feedback that bindable actions send back to their controls:
// installs a binding side whose feedback is kept here (from any thread),
// and puts the former one back when it goes.

#include "src/ressource/assignableaction.h"

#include <QVariant>

#include <mutex>
#include <vector>

namespace OV2::test {

class FeedbackRecorder : public BindingControllerBase
{
public:
    FeedbackRecorder() : m_former(&BindingControllerBase::current()) { install(this); }
    ~FeedbackRecorder() override
    {
        uninstall(this);
        install(m_former);
    }
    void feedback(int command, const QVariant& value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back({command, value.toFloat()});
    }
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
    BindingControllerBase* m_former;
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

} // namespace OV2::test
