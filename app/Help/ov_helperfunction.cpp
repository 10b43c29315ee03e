/*
 * Keeps a one-number record in the settings store of how far a run got, and turns the number left
 * by the last run into a status text and possibly a dialog. checkLastSession reads that number,
 * parks the matching dialog and stores 3; the setLastSession calls then move the record on, and
 * showLastSessionDialog runs what was parked. The dialogs and the clean-end action reach this code
 * as std::function hooks, kept in function-local statics and replaced through the setters. The
 * remaining helpers stand alone: user folders, copying and removing files, opening links, waiting
 * on a condition and placing a widget on a screen.
 */
#include "app/Help/ov_helperfunction.h"

#include "app/Help/ov_orvane.h"
#include "app/settings.h"
#include "src/core/base/ovcheck.h"


#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace OV2 {

namespace {

// The maker's pages; the build may override both (the support page is the
// same build setting that the application object's support text uses).
#ifndef ORVANE_SYSTEM_REQUIREMENTS_URL
#define ORVANE_SYSTEM_REQUIREMENTS_URL "https://norvik.example/orvane/system-requirements"
#endif
#ifndef ORVANE_SUPPORT_URL
#define ORVANE_SUPPORT_URL "https://norvik.example/support"
#endif

// Holds an integer: 1 clean end, 2 running, 3 start-up under way, 4 old log being read. An absent
// key reads as 0, the first session.
const QString lastSessionKey = QStringLiteral("lastSessionInfo");
const QColor linkColor(QStringLiteral("#ffb11b"));
// A marker, not an address: openLink compares against it and opens the log folder. It has no
// scheme, so openWebLink refuses it.
const QString logFolderLink = QStringLiteral("orvaneLogFolder");

// The wait polls at this pace: short enough to feel immediate, long enough
// that a long wait costs next to no processor time.
constexpr int waitPollIntervalMs = 2;
// Ten minutes, used when the caller gives a timeout of zero or less.
constexpr int waitDefaultTimeoutMs = 600000;
constexpr int fitMargin = 20;

// What checkLastSession found to tell the operator, shown after start-up.
std::function<void()>& pendingLastSessionDialog()
{
    // Built on the first call, so a caller that runs during static initialisation still gets a
    // finished object. The reference lets the callers assign to it and clear it in place.
    static std::function<void()> pending;
    return pending;
}

std::function<void()>& lastSessionCrashDialog()
{
    static std::function<void()> dialog;
    return dialog;
}

std::function<void(const DialogChoiceParameters&)>& sessionDialogPresenter()
{
    static std::function<void(const DialogChoiceParameters&)> present;
    return present;
}

void showSessionDialog(const DialogChoiceParameters& parameters)
{
    if (const std::function<void(const DialogChoiceParameters&)>& present = sessionDialogPresenter())
        present(parameters);
    else
        qWarning().noquote() << "Session dialog not shown (nothing presents it): " + parameters.title;
}

std::function<void()>& cleanSessionEndAction()
{
    static std::function<void()> action;
    return action;
}

// Overwrites the one record; nothing of the earlier state is kept.
void storeLastSession(int value)
{
    QSettings& store = currentSettings().store();
    store.setValue(lastSessionKey, value);
    // Written through at once: the value only helps if it survives a crash.
    store.sync();
}

} // namespace

DialogChoiceParameters::DialogChoiceParameters(const QString& title, const QString& text, bool enableLinks)
    : title(title), text(text), enableLinks(enableLinks)
{
}

QString systemRequirementsUrl()
{
    // QStringLiteral takes a literal at compile time, so a build that overrides the macro must
    // define it as a quoted string.
    return QStringLiteral(ORVANE_SYSTEM_REQUIREMENTS_URL);
}

QString supportRequestUrl()
{
    return QStringLiteral(ORVANE_SUPPORT_URL);
}

DialogChoiceParameters welcomeDialogParameters()
{
    const QString product = productName();
    // arg() is applied to the literal pieces before the links are joined on. Applied to the whole
    // text, it would take a percent escape in an address, such as %20, for a place marker.
    DialogChoiceParameters p(
        QStringLiteral("Welcome to %1!").arg(product),
        QStringLiteral("To make sure that you get the best performance out of %1, please make sure that "
                       "your computer meets the ").arg(product)
            + formatLink(systemRequirementsUrl(), QStringLiteral("minimum requirements"), linkColor)
            + QStringLiteral(" and that your OS and graphics card drivers are up to date.<br /><br />"
                             "If you have any question, you can contact the support ")
            + formatLink(supportRequestUrl(), QStringLiteral("here"), linkColor) + QStringLiteral("."),
        false);
    p.middleButtonText = QStringLiteral("Got it!");
    p.modal = true;
    p.width = 422;
    return p;
}

DialogChoiceParameters crashReportPromptParameters()
{
    const QString product = productName();
    // The Log folder link carries the marker instead of an address, so clicks in this text have to
    // go to openLink.
    DialogChoiceParameters p(
        QStringLiteral("%1 has closed unexpectedly").arg(product),
        QStringLiteral("We've noticed that a crash occurred during your last %1 session. We apologize for "
                       "the inconvenience.<br /><br />Please make sure that your computer meets the ")
                .arg(product)
            + formatLink(systemRequirementsUrl(), QStringLiteral("minimum requirements"), linkColor)
            + QStringLiteral(" and that your OS and graphics card drivers are up to date.<br /><br />"
                             "If you still have issues, please send your ")
            + formatLink(logFolderLink, QStringLiteral("Log folder"), linkColor) + QStringLiteral("  to the ")
            + formatLink(supportRequestUrl(), QStringLiteral("support"), linkColor) + QStringLiteral("."),
        false);
    p.middleButtonText = QStringLiteral("Ok");
    p.modal = true;
    p.width = 422;
    return p;
}

void setLastSessionOpeningLog()
{
    // If the run dies while this value stands, the next checkLastSession deletes the log. Call it
    // after checkLastSession, which ends by storing 3 over whatever was there.
    storeLastSession(4);
}

void setLastSessionRunning()
{
    // From here until setLastSessionEndedProperly stores 1, any end of the process reads as a
    // crash on the next start.
    storeLastSession(2);
}

void setLastSessionEndedProperly()
{
    // Stored before the action runs, so a failure inside the action does not turn a clean end into
    // a reported crash.
    storeLastSession(1);
    if (const std::function<void()>& action = cleanSessionEndAction())
        action();
}

void setCleanSessionEndAction(std::function<void()> action)
{
    cleanSessionEndAction() = std::move(action);
}

// Consumes the record: it ends by storing 3, so a second call in the same run would report an init
// crash.
QString checkLastSession()
{
    // Drops a dialog still parked by an earlier call, since several of the cases below set none.
    pendingLastSessionDialog() = {};
    bool ok = false;
    // Text that is no number, such as "abc", clears ok and is treated like an absent key: value 0,
    // first session.
    int value = currentSettings().store().value(lastSessionKey, 0).toInt(&ok);
    if (!ok)
        value = 0;

    QString status;
    switch (value) {
    case 0:
        status = QStringLiteral("First %1 session").arg(productName());
        pendingLastSessionDialog() = [] { showSessionDialog(welcomeDialogParameters()); };
        break;
    case 1:
        status = QStringLiteral("Last session ended properly :)");
        break;
    case 2: {
        status = QStringLiteral("Last session crashed :/");
        if (currentSettings().store().value(QStringLiteral("showStartupWarning"), true).toBool()) {
            // The hook is looked up when the dialog is shown, not here, so
            // setLastSessionCrashDialog may still be called after this function.
            pendingLastSessionDialog() = [] {
                if (const std::function<void()>& dialog = lastSessionCrashDialog())
                    dialog();
                else
                    showCrashReportPrompt();
            };
        }
        break;
    }
    // The last run stored 3 at the end of this function and no later state replaced it.
    case 3:
        status = QStringLiteral("Last session init crashed !");
        break;
    case 4: {
        // Reading the old log crashed the last start: drop it so the crash
        // does not repeat. A log that is already gone counts as erased.
        const bool erased = removeFileOrFolder(logFilePath());
        status = QStringLiteral("Last session logs retrieval crashed !") + QStringLiteral(" Log file was ")
            + (erased ? QString() : QStringLiteral("NOT ")) + QStringLiteral("erased !");
        break;
    }
    default:
        status = QStringLiteral("Unknown session info");
        break;
    }
    // Stored last: if the process dies in the switch, for example while removing the log, the old
    // value stays and the next start takes the same case again.
    storeLastSession(3);
    return status;
}

void showLastSessionDialog()
{
    // Taken out and cleared before it runs. A modal dialog spins its own event loop, and a call
    // arriving from there must find nothing to show. The explicit clear is needed because a
    // moved-from std::function has no specified content.
    std::function<void()> dialog = std::move(pendingLastSessionDialog());
    pendingLastSessionDialog() = {};
    if (dialog)
        dialog();
}

void setLastSessionCrashDialog(std::function<void()> dialog)
{
    lastSessionCrashDialog() = std::move(dialog);
}

void setSessionDialogPresenter(std::function<void(const DialogChoiceParameters&)> present)
{
    sessionDialogPresenter() = std::move(present);
}

void showCrashReportPrompt()
{
    showSessionDialog(crashReportPromptParameters());
}

QString documentsFolderPath()
{
    // Ends in a slash so that callers can append names directly. Every call also creates the
    // folder, so even asking for a path touches the disk.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QLatin1Char('/') + productName() + QLatin1Char('/');
    // mkpath: the documents folder itself may be missing (fresh accounts, CI).
    QDir().mkpath(path);
    return path;
}

QString logFolderPath()
{
    return documentsFolderPath() + QStringLiteral("Log/");
}

QString logFilePath()
{
    // For a product named "Abc" this gives Log/abc.log. The Log folder itself is created by
    // prepareUserFolders, not here.
    return logFolderPath() + productName().toLower() + QStringLiteral(".log");
}

QString shadersLibraryPath()
{
    return documentsFolderPath() + QStringLiteral("ShadersLibrary/");
}

void prepareUserFolders()
{
    const QString documents = documentsFolderPath();

    const QDir midi(documents + QStringLiteral("MidiControls/"));
    // Hidden and system entries count as content, so a folder that only looks empty is kept.
    if (midi.exists() && midi.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        midi.rmdir(midi.absolutePath());

    for (const QString& folder : {QStringLiteral("Log/"), QStringLiteral("ShadersLibrary/"),
                                  QStringLiteral("PresetsLibrary/"), QStringLiteral("Export/")})
        QDir().mkpath(documents + folder);
}

// Copies a tree file by file and carries on after a failed one. The filter is asked about files
// only, and afterCopy runs for successful copies only; either may be empty.
void copyFolderContents(const QString& source, const QString& destination, bool overwrite,
                        const std::function<bool(const QFileInfo&)>& filter,
                        const std::function<void(const QString&)>& afterCopy)
{
    const QDir sourceDir(source);
    if (!sourceDir.exists())
        return;
    QString target = destination;
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');

    // Hidden entries are not listed, so neither they nor what lies below a
    // hidden folder is copied.
    QDirIterator it(sourceDir.absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // With source /a and target /x/, the file /a/b/c.txt goes to /x/b/c.txt.
        const QString targetPath = target + sourceDir.relativeFilePath(info.absoluteFilePath());
        if (info.isDir()) {
            QDir().mkpath(targetPath);
            continue;
        }
        if (filter && !filter(info))
            continue;
        const QFileInfo existing(targetPath);
        // exists() follows links and is false for a dangling one; the second test catches that
        // case.
        if (existing.exists() || existing.isSymLink()) {
            // QFile::copy does not replace an existing file, so the old one goes first. If it
            // cannot be removed, the file is skipped.
            if (!overwrite || !QFile::remove(targetPath))
                continue;
        }
        QDir().mkpath(QFileInfo(targetPath).absolutePath());
        if (QFile::copy(info.absoluteFilePath(), targetPath) && afterCopy)
            afterCopy(targetPath);
    }
}

QString windowsMajorVersion()
{
    // A display text such as a system name with its version, not a number to compare.
    return QSysInfo::prettyProductName();
}

void openLink(const QString& target)
{
    if (target == logFolderLink) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(logFolderPath()));
        return;
    }
    openWebLink(target);
}

void openWebLink(const QString& target)
{
    // Links come from message texts that may embed file or project names:
    // only web pages and mail addresses are opened, never files or programs.
    const QUrl url(target, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"))) {
        QDesktopServices::openUrl(url);
        return;
    }
    qWarning().noquote() << "Refused to open link: " + target;
}

bool waitForCondition(const std::function<bool()>& condition, int timeoutMs, bool tolerate)
{
    // Tested before any event loop starts, so a condition that already holds returns without
    // processing events.
    if (condition())
        return true;

    bool met = false;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(waitPollIntervalMs);
    // The lambda refers to locals of this call; the loop, its context object, ends with them.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (!met && condition()) {
            met = true;
            timeout.stop();
            loop.quit();
        }
    });
    timeout.start(timeoutMs > 0 ? timeoutMs : waitDefaultTimeoutMs);
    poll.start();
    // User input is held back until after the wait, but timers, painting and queued slots still
    // run. The caller's objects can therefore change during the wait, and this function can be
    // entered again.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    timeout.stop();

    // Fires only for a negative timeout without tolerate. With 500 ms the wait just returns false;
    // with -1 it asserts after ten minutes.
    ov_assert(met || timeoutMs >= 0 || tolerate,
              OV_CHECK_MSG("app/Help/ov_helperfunction", QStringLiteral("Condition was not met in the allowed time")));
    return met;
}

void waitProcessingEvents(int ms)
{
    // The condition never holds, so the full time passes. Pass a positive ms: zero or less selects
    // the ten-minute default.
    waitForCondition([] { return false; }, ms, true);
}

bool removeFileOrFolder(const QString& path)
{
    const QFileInfo info(path);
    // Comes before exists(), which follows the link: a dangling link would count as missing and
    // stay on disk.
    if (info.isSymLink())
        return QFile::remove(path); // the link only, never what it points to
    // Already gone counts as removed; checkLastSession relies on this for its status text.
    if (!info.exists())
        return true;
    if (info.isDir())
        return QDir(path).removeRecursively();
    if (info.isFile())
        return QFile::remove(path);
    return true;
}

QPoint fitWidgetPositionInRect(const QWidget* widget, const QRect& rect, const QPoint& wanted)
{
    // Without a widget the size is 0 by 0, and only the point itself is fitted.
    const int width = widget ? widget->width() : 0;
    const int height = widget ? widget->height() : 0;
    QPoint result = wanted;
    // Each test looks at the wanted position, not at the result so far, so a later correction
    // replaces an earlier one. For a rectangle 1920 wide from 0, right() is 1919: a 300 wide
    // widget wanted at 1800 would end at 2100 and moves to 1919 - 320 = 1599.
    if (wanted.x() < rect.left())
        result.setX(rect.left() + fitMargin);
    // Clamped to the rectangle, not to 0: screens left of or above the
    // primary one have negative coordinates.
    if (rect.right() < wanted.x() + width)
        result.setX(qMax(rect.right() - (width + fitMargin), rect.left()));
    if (rect.bottom() < wanted.y() + height)
        result.setY(qMax(rect.bottom() - (height + fitMargin), rect.top()));
    // Runs after the bottom test, so it wins when both apply: a widget too tall for the rectangle
    // and wanted above it lands at top + 20.
    if (wanted.y() < rect.top())
        result.setY(rect.top() + fitMargin);
    return result;
}

} // namespace OV2
