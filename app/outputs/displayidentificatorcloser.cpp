/*
 * Filters key presses and consumes Escape while the screen identification is shown, switching it
 * off through the set-up backend.
 */
#include "app/outputs/displayidentificatorcloser.h"

#include "app/outputs/outputsetupbackend.h"

#include <QEvent>
#include <QKeyEvent>

namespace OV2 {

DisplayIdentificatorCloser* DisplayIdentificatorCloser::instance()
{
    static DisplayIdentificatorCloser closer;
    return &closer;
}

bool DisplayIdentificatorCloser::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched)
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    // exists() is asked first, so instance() is reached only when there is a set-up.
    if (!OutputSetupBackend::exists() || !OutputSetupBackend::instance()->screensIdentificatorShowed())
        return false;
    event->accept();
    OutputSetupBackend::instance()->setScreensIdentificatorShowed(false);
    // Returning true keeps this Escape from the watched object.
    return true;
}

} // namespace OV2
