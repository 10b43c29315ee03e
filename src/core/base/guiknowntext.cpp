/*
 * read() chooses by thread: the application's own thread runs make and stores the result through
 * keep(), another thread gets the stored text, which is empty until something was kept.
 */
#include "src/core/base/guiknowntext.h"

#include <QCoreApplication>
#include <QThread>

namespace OV2 {

QString GuiKnownText::read(const std::function<QString()>& make) const
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }
    // make runs outside the lock, so a slow one holds up no reader.
    const QString now = make();
    keep(now);
    return now;
}

void GuiKnownText::keep(const QString& text) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_text = text;
}

} // namespace OV2
