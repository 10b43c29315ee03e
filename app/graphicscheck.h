#pragma once

// The start-up graphics check: a throw-away OpenGL probe with the 3.3 core
// fallback, the card classification and the performance-mode dialogs.

#include "src/core/renderdevice.h"

#include <QString>
#include <QSurfaceFormat>

class OV_DialogChoice;

namespace OV2 {
struct DialogChoiceParameters;

struct OpenGLProbeResult
{
    QString renderer; // GL_RENDERER, empty when no context could be used
    QString version;  // GL_VERSION, empty when no context could be used
    // What the driver really gave (GLX may answer 4.5 core to a 4.6 request).
    int majorVersion = 0;
    int minorVersion = 0;
    QSurfaceFormat::OpenGLContextProfile profile = QSurfaceFormat::NoProfile;
    bool fallback = false; // the 3.3 core format was used

    bool isValid() const { return !renderer.isEmpty() && !version.isEmpty(); }
};

// Probes the driver with the process-wide default format. With
// fallbackAttempt (or when ORVANE_FORCE_GL33=1 / setting "forceOpenGL33" asks
// for it) the default format first becomes OpenGL 3.3 core, for good.
OpenGLProbeResult probeOpenGL(bool fallbackAttempt);
// The renderer that the last probe of this run found (GL_RENDERER), empty
// before any probe or when none could use a context.
QString probedRenderer();
// Samples per pixel of the canvas: 4, or none on a software renderer, where
// resolving a multisampled full-window preview costs the interface thread
// most of its time and it stops answering input promptly.
int canvasSamplesFor(const QString& renderer);

// Qt Quick's scene graph backend for a renderer: the software (raster)
// adaptation on a software rasteriser, where each GL scene graph of a QML
// view would cost its own frame buffer, its own compiled shaders and the GL
// composition of the whole main window, all drawn by the CPU anyway; the
// OpenGL one on a GPU.
enum class QuickBackend
{
    OpenGL,
    Software,
};
QuickBackend quickBackendFor(const QString& renderer);
// Sets the scene graph backend of the views made from now on to the one of
// the renderer, unless QT_QUICK_BACKEND (or its older name QMLSCENE_DEVICE)
// names one: the user's choice wins. Called once the probe knows the
// renderer, before the first QQuickWindow or QQuickWidget is made.
void chooseQuickBackend(const QString& renderer);
// Whether the QML views draw with the software adaptation: the backend set
// above, or the one the environment names.
bool quickDrawsInSoftware();

// True when ORVANE_FORCE_GL33=1 or the setting "forceOpenGL33" is true.
bool forceOpenGL33Requested();

// True: the start-up goes on; false: it must stop (the reason is logged and
// kept in graphicsCheckRefusalReason()). ORVANE_TEST_REFUSE_GRAPHICS=1 makes
// it answer false without any dialog.
bool checkGraphicsCard();
QString graphicsCheckRefusalReason();

void showUnsupportedCardDialog(const QString& renderer);
void showOutdatedDriverDialog(const QString& renderer, const QString& driver, const QString& minimumVersion);
void showGraphicsSupportDialog(DialogChoiceParameters parameters);

// A new, not yet shown dialog with the two mode buttons; either button stores
// the mode, sets *choiceMade and closes the dialog.
OV_DialogChoice* createPerformanceModeDialog(const QString& title, const QString& text, bool* choiceMade);
// True when the start-up goes on.
bool showPerformanceWarning();
// The modal result of the dialog; callers may ignore it.
int showCrashPerformanceWarning();
// After a crash: on a card that runs best in the Balanced mode (and while
// not in it) the crash performance warning, otherwise the crash report
// prompt. The start-up installs it with setLastSessionCrashDialog.
void showLastSessionCrashDialog();

} // namespace OV2
