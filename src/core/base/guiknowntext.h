#pragma once

// A text the GUI thread makes from what only it may read (the sequence list,
// names it changes) and other threads read as the GUI thread last made it:
// a controller's feedback names its action on the render thread.

#include <QString>

#include <functional>
#include <mutex>

namespace OV2 {

class GuiKnownText
{
public:
    // On the GUI thread (or with no application): made now and kept.
    // Elsewhere: the text last kept.
    QString read(const std::function<QString()>& make) const;
    // GUI thread: the text other threads read from now on.
    void keep(const QString& text) const;

private:
    mutable std::mutex m_lock;
    mutable QString m_text;
};

} // namespace OV2
