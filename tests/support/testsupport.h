#pragma once

// Small helpers for the tests.

#include <QString>
#include <QStringList>

#include <functional>

namespace OV2::test {

// Keeps the event loop running until cond() holds or the time runs out.
bool spinUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Collects every Qt message while alive; restores the previous handler after.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;
    int count(const QString& text) const;

private:
    struct State;
    State* m_previous = nullptr;
};

} // namespace OV2::test
