/*
 * Probes the driver with a throw-away context, picks the Qt Quick backend from the renderer found,
 * then classifies the card and asks the user where the verdict calls for it. The start-up check
 * and the after-crash dialog both follow this order, since the backend must be set before a QML
 * view exists. What outlives a call includes the refusal reason, the last renderer read, the
 * process-wide default surface format and the stored performance mode. A probe that reads nothing
 * leaves empty texts, which classify as Ok, so it does not stop the start-up by itself.
 */
#include "app/graphicscheck.h"

#include "app/graphicscardregistry.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"
#include "src/core/base/glutils.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace OV2 {

namespace {

const QColor linkColor(QStringLiteral("#ffb11b"));

QString& refusalReason()
{
    static QString reason;
    return reason;
}

QString& lastProbedRenderer()
{
    static QString renderer;
    return renderer;
}

bool refuse(const QString& reason)
{
    refusalReason() = reason;
    qWarning().noquote() << "Graphics check stopped the start-up :" << reason;
    return false;
}

QString profileName(QSurfaceFormat::OpenGLContextProfile profile)
{
    switch (profile) {
    case QSurfaceFormat::CoreProfile: return QStringLiteral("CoreProfile");
    case QSurfaceFormat::CompatibilityProfile: return QStringLiteral("CompatibilityProfile");
    default: return QStringLiteral("NoProfile (?)");
    }
}

QString versionText(const QSurfaceFormat& format)
{
    return QStringLiteral("%1.%2").arg(format.majorVersion()).arg(format.minorVersion());
}

// Only the value 1 counts as on: an unset variable or a text such as "true" reads as 0.
bool environmentFlag(const char* name)
{
    return qEnvironmentVariableIntValue(name) == 1;
}

bool singleThreadedMode()
{
    return currentSettings().singleThreaded();
}

void storeSingleThreadedMode(bool on)
{
    currentSettings().setSingleThreaded(on);
}

bool multithreadPopupDismissed()
{
    return currentSettings().dontShowAgain(Settings::MultithreadGraphicsPopup);
}

// Failed means that no 3.3 core functions could be used, which makes probeOpenGL try the fallback;
// unreadable GL strings still end as Done.
enum class Attempt { Done, Failed };

// One probe with the current default format; the context and surface live
// only for this call (the context goes first, then the surface).
Attempt probeOnce(OpenGLProbeResult& result, QSurfaceFormat& failedFormat)
{
    const QSurfaceFormat requested = QSurfaceFormat::defaultFormat();
    QOffscreenSurface surface;
    surface.setFormat(requested);
    surface.create();

    QOpenGLContext context;
    context.setFormat(requested);
    // Evaluated left to right: the context is made current only once both it and the surface
    // exist. Both were given the same format, because makeCurrent needs a compatible surface.
    const bool current = context.create() && surface.isValid() && context.makeCurrent(&surface);

    // The probe needs the 3.3 core function set; a context without it counts
    // as one that could not be made current.
    QOpenGLFunctions_3_3_Core* gl = current ? context.versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    if (gl && !gl->initializeOpenGLFunctions())
        gl = nullptr;
    if (!gl) {
        if (current)
            context.doneCurrent();
        failedFormat = context.format();
        return Attempt::Failed;
    }

    const QSurfaceFormat obtained = context.format();
    const QString profile = profileName(obtained.profile());
    const GLubyte* renderer = gl->glGetString(GL_RENDERER);
    const GLubyte* version = gl->glGetString(GL_VERSION);
    // The GL strings belong to the driver, so they are copied into QStrings while the context is
    // still current.
    if (renderer && version) {
        result.renderer = QString::fromUtf8(reinterpret_cast<const char*>(renderer));
        lastProbedRenderer() = result.renderer;
        result.version = QString::fromUtf8(reinterpret_cast<const char*>(version));
        result.majorVersion = obtained.majorVersion();
        result.minorVersion = obtained.minorVersion();
        result.profile = obtained.profile();
        qInfo() << "Device : " << result.renderer;
        qInfo() << QString(QStringLiteral("OpenGL context version : ") + result.version + QLatin1Char(' ') + profile);
        // Context creation may settle for a lower version than asked for.
        qInfo().noquote() << "OpenGL context format : requested" << versionText(requested)
                          << profileName(requested.profile()) << "/ obtained" << versionText(obtained) << profile;
    } else {
        qWarning() << "Failed to glGetString(GL_RENDERER / GL_VERSION)";
        for (GLenum error = gl->glGetError(); error != GL_NO_ERROR; error = gl->glGetError())
            qWarning() << glErrorName(error);
    }
    context.doneCurrent();
    return Attempt::Done;
}

} // namespace

bool forceOpenGL33Requested()
{
    return environmentFlag("ORVANE_FORCE_GL33")
        || graphicsSettingValue(QStringLiteral("forceOpenGL33"), false).toBool();
}

OpenGLProbeResult probeOpenGL(bool fallbackAttempt)
{
    if (!fallbackAttempt && forceOpenGL33Requested()) {
        qInfo() << "OpenGL 3.3 core forced (ORVANE_FORCE_GL33 or setting \"forceOpenGL33\")";
        return probeOpenGL(true);
    }
    if (fallbackAttempt)
        setDefaultSurfaceFormatGL33();

    OpenGLProbeResult result;
    result.fallback = fallbackAttempt;
    QSurfaceFormat failedFormat;
    if (probeOnce(result, failedFormat) == Attempt::Failed && !fallbackAttempt) {
        qWarning() << "Failed to create OpenGL context ! format :" << failedFormat;
        return probeOpenGL(true);
    }
    return result;
}

QString probedRenderer()
{
    return lastProbedRenderer();
}

int canvasSamplesFor(const QString& renderer)
{
    return isSoftwareRenderer(renderer) ? 0 : 4;
}

QuickBackend quickBackendFor(const QString& renderer)
{
    return isSoftwareRenderer(renderer) ? QuickBackend::Software : QuickBackend::OpenGL;
}

namespace {

// A variable that is set but empty counts as unset, so QMLSCENE_DEVICE is then consulted.
QString environmentQuickBackend()
{
    const QString named = qEnvironmentVariable("QT_QUICK_BACKEND");
    return named.isEmpty() ? qEnvironmentVariable("QMLSCENE_DEVICE") : named;
}

} // namespace

void chooseQuickBackend(const QString& renderer)
{
    const QString named = environmentQuickBackend();
    if (!named.isEmpty()) {
        qInfo().noquote() << "Qt Quick backend :" << named << "(QT_QUICK_BACKEND)";
        return;
    }
    if (quickBackendFor(renderer) == QuickBackend::Software) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qInfo() << "Qt Quick backend : software";
    } else {
        // An earlier choice (a probe of another renderer) is undone.
        QQuickWindow::setSceneGraphBackend(QString());
        qInfo() << "Qt Quick backend : OpenGL";
    }
}

// Asks the environment first, as chooseQuickBackend does, so both agree on who decides.
bool quickDrawsInSoftware()
{
    const QString named = environmentQuickBackend();
    const QString backend = named.isEmpty() ? QQuickWindow::sceneGraphBackend() : named;
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

QString graphicsCheckRefusalReason()
{
    return refusalReason();
}

bool checkGraphicsCard()
{
    // A second check must not report the reason of the one before.
    refusalReason().clear();
    // The probe and the backend choice precede each early return, because the views need the
    // backend even when the card is not verified.
    const OpenGLProbeResult probe = probeOpenGL(false);
    // Before the start-up makes any QML view.
    chooseQuickBackend(probe.renderer);

    if (environmentFlag("ORVANE_TEST_REFUSE_GRAPHICS"))
        return refuse(QStringLiteral("ORVANE_TEST_REFUSE_GRAPHICS is set"));

    if (!graphicsSettingValue(QStringLiteral("verifyGraphicsCard"), true).toBool())
        return true;

    const GraphicsCardRegistry registry;
    switch (registry.classify(probe.renderer, probe.version)) {
    case UnsupportedCard:
        showUnsupportedCardDialog(probe.renderer);
        return refuse(QStringLiteral("unsupported graphics card %1").arg(probe.renderer));
    case OutdatedDriver:
        // An old driver is only reported: the start-up goes on after the dialog, unlike for the
        // unsupported card above.
        showOutdatedDriverDialog(probe.renderer, extractDriverVersion(probe.version),
                                 registry.minimumDriverVersion(probe.renderer));
        return true;
    case SuboptimalCard:
        if (!showPerformanceWarning())
            return refuse(QStringLiteral("the performance mode dialog was closed without a choice"));
        return true;
    case Ok:
    default:
        return true;
    }
}

void showUnsupportedCardDialog(const QString& renderer)
{
    // Both values go into one arg call, which substitutes in a single pass: a renderer text that
    // itself held %2 would stay as it is, where chained calls would replace it.
    const QString first = QStringLiteral("We've detected that your Graphics Card<br>(%1)<br>is not compatible with this version of %2.")
                              .arg(renderer, productName());
    // arg binds tighter than +, so it fills only the last literal and never scans the link, whose
    // address may hold percent signs.
    const QString second = QStringLiteral("Please make sure your card meets the ")
        + formatLink(systemRequirementsUrl(), QStringLiteral("minimum system requirements"), linkColor)
        + QStringLiteral(" and that you have the latest drivers installed. If you have multiple cards, please also make sure %1 is running on the dedicated card.")
              .arg(productName());
    showGraphicsSupportDialog(DialogChoiceParameters(QStringLiteral("Unsupported Graphics Card"),
                                                     QStringLiteral("%1<br><br>%2").arg(first, second)));
}

void showOutdatedDriverDialog(const QString& renderer, const QString& driver, const QString& minimumVersion)
{
    const QString first = QStringLiteral("We've detected that your Graphics Card driver<br>%1 - %2<br>is too old for this version of %3.")
                              .arg(renderer, driver, productName());
    const QString second = QStringLiteral("Please update your driver to at least %1.").arg(minimumVersion);
    showGraphicsSupportDialog(DialogChoiceParameters(QStringLiteral("Unsupported Graphics Card driver"),
                                                     QStringLiteral("%1<br><br>%2").arg(first, second)));
}

void showGraphicsSupportDialog(DialogChoiceParameters parameters)
{
    parameters.text += QStringLiteral("<br><br>%1").arg(
        QStringLiteral("If you have any question, you can contact the support ")
        + formatLink(supportRequestUrl(), QStringLiteral("here"), linkColor) + QLatin1Char('.'));
    parameters.width = 400;
    parameters.modal = true;
    showDialogChoice(parameters);
}

// The middle button stores Advanced (single-threaded off), the right one Balanced (single-threaded
// on). Closing the window by other means runs neither handler and leaves *choiceMade untouched,
// which is how showPerformanceWarning tells a choice from a dismissal. choiceMade may be null;
// otherwise it must stay valid as long as the dialog can emit: the callers here pass a local and
// block in exec().
OV_DialogChoice* createPerformanceModeDialog(const QString& title, const QString& text, bool* choiceMade)
{
    auto* dialog = new OV_DialogChoice(nullptr, text, title, true);
    dialog->resize(430, dialog->height());
    dialog->setButtonsTexts(QString(), QStringLiteral("Run in Advanced mode anyway"),
                            QStringLiteral("Run in Balanced mode\n(Recommended)"));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->setButtonsFixedHeight(35);
    dialog->setButtonsMaximumWidth(300);

    // A weak pointer: the handlers close the dialog only if it still exists once the mode is
    // stored.
    QPointer<OV_DialogChoice> guard(dialog);
    QObject::connect(dialog, &OV_DialogChoice::middleButton, dialog, [guard, choiceMade] {
        storeSingleThreadedMode(false);
        if (choiceMade)
            *choiceMade = true;
        if (guard)
            guard->close();
    });
    QObject::connect(dialog, &OV_DialogChoice::rightButton, dialog, [guard, choiceMade] {
        storeSingleThreadedMode(true);
        if (choiceMade)
            *choiceMade = true;
        if (guard)
            guard->close();
    });
    dialog->enableLinksInText();
    return dialog;
}

// Answers true without asking when Balanced is already stored, the popup was dismissed or dialogs
// are not interactive. Otherwise Balanced in the first dialog ends the matter, while Advanced
// leads to a second one that warns of crashes, where either button lets the start-up go on.
// Closing either dialog without a choice gives false, and checkGraphicsCard then refuses the
// start-up.
bool showPerformanceWarning()
{
    if (singleThreadedMode())
        return true;
    if (multithreadPopupDismissed())
        return true;
    if (dialogsAreNonInteractive()) {
        qInfo() << "Performance warning skipped: dialogs are not interactive";
        return true;
    }

    bool choiceMade = false;
    OV_DialogChoice* first = createPerformanceModeDialog(
        QStringLiteral("Performance warning"),
        QStringLiteral("Hi there, we\u2019ve detected that the best performance mode for your configuration is \u201c<b>Balanced</b>\u201d."),
        &choiceMade);
    first->setDontShowAgainOption(Settings::MultithreadGraphicsPopup, QStringLiteral("Don't show this again"));
    first->setInfoNote(QStringLiteral("You can change this later in Preferences -> Graphics."));
    first->exec();

    if (!choiceMade)
        return false;
    // The button has already stored its mode, so the setting tells which one was pressed.
    if (singleThreadedMode())
        return true;

    // Still true from the first dialog; without the reset, closing the second one would pass as a
    // choice.
    choiceMade = false;
    OV_DialogChoice* second = createPerformanceModeDialog(
        QStringLiteral("Performance warning"),
        QStringLiteral("Your configuration might not support running in \u201c<b>Advanced</b>\u201d performance mode. Crashes and freezes may occur."),
        &choiceMade);
    second->exec();
    return choiceMade;
}

// Unlike in showPerformanceWarning, a dismissal stops nothing: showLastSessionCrashDialog ignores
// the result, and the stored mode stays as it was.
int showCrashPerformanceWarning()
{
    if (dialogsAreNonInteractive())
        return QDialog::Rejected;
    bool choiceMade = false;
    OV_DialogChoice* dialog = createPerformanceModeDialog(
        QStringLiteral("Orvane has closed unexpectedly"),
        QStringLiteral("We've noticed that a crash occurred during your last Orvane session. We apologize for the inconvenience.<br/><br/>"
                       "We suggest using the \u201c<b>Balanced</b>\u201d performance mode as your configuration might not support the \u201c<b>Advanced</b>\u201d mode."),
        &choiceMade);
    dialog->setInfoNote(QStringLiteral("You can change this later in Preferences -> Graphics."));
    return dialog->exec();
}

// The probe and the backend choice run even when Balanced is already stored and the verdict will
// not matter, because the views made later depend on the backend.
void showLastSessionCrashDialog()
{
    const OpenGLProbeResult probe = probeOpenGL(false);
    // Before the start-up makes any QML view.
    chooseQuickBackend(probe.renderer);
    const GraphicsCardRegistry registry;
    // Only this verdict leads to the performance warning. With verifyGraphicsCard off, classify()
    // answers Ok and the crash report prompt is shown instead.
    const bool suboptimal = registry.classify(probe.renderer, probe.version) == SuboptimalCard;
    if (currentSettings().singleThreaded() || !suboptimal)
        showCrashReportPrompt();
    else
        showCrashPerformanceWarning();
}

} // namespace OV2
