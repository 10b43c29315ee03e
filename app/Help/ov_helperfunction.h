#pragma once

// Session end-state and support helpers of the application core.

#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace OV2 {

// Parameters of the program's message dialogs (see showDialogChoice,
// app/usermessages).
struct DialogChoiceParameters
{
    DialogChoiceParameters(const QString& title, const QString& text, bool enableLinks = false);

    QString title;
    QString text;
    QString leftButtonText;
    QString middleButtonText = QStringLiteral("Ok");
    QString rightButtonText;
    int dontShowAgainKey = -1;
    bool useDontShowAgain = false;
    QString dontShowAgainText = QStringLiteral("Don't show this again");
    int width = 322;
    bool modal = false;
    bool enableLinks = false;
    std::function<void()> onLeft;
    std::function<void()> onMiddle;
    std::function<void()> onRight;
    std::function<void()> onCancel;
};

// The maker's pages named by the start-up dialogs (build settings).
QString systemRequirementsUrl();
QString supportRequestUrl();

// The records of the first-start welcome dialog and of the crash dialog.
DialogChoiceParameters welcomeDialogParameters();
DialogChoiceParameters crashReportPromptParameters();

void setLastSessionOpeningLog();
void setLastSessionRunning();
// Records the clean end, then runs the action installed below.
void setLastSessionEndedProperly();
// What a clean end also does: the start-up installs the crash reporter's
// release of its client; without one (or with an empty function), nothing.
void setCleanSessionEndAction(std::function<void()> action);
// Reads how the last run ended and returns its status text; the dialog that
// goes with it (the first start's welcome, the crash report) waits for
// showLastSessionDialog, so that nothing holds the start-up.
QString checkLastSession();
// Shows (once) the dialog that the last checkLastSession found; a modal one
// returns when it is closed.
void showLastSessionDialog();
void showCrashReportPrompt();
// How the welcome and the crash report prompt are shown: the start-up
// installs showDialogChoice; without one (or with an empty function) each
// leaves a log line and nothing is shown.
void setSessionDialogPresenter(std::function<void(const DialogChoiceParameters&)> present);
// What a crashed last session shows (when "showStartupWarning" is on): the
// start-up installs the graphics check's choice between the crash report
// and the Balanced mode; without one, or with an empty function, the crash
// report prompt.
void setLastSessionCrashDialog(std::function<void()> dialog);

QString documentsFolderPath();
QString logFolderPath();
// The log file in logFolderPath(): the product's name in lower case, ".log".
QString logFilePath();
QString shadersLibraryPath();
// Makes the folders of documentsFolderPath() the program writes in (Log,
// ShadersLibrary, PresetsLibrary, Export) and removes an empty MidiControls
// folder.
void prepareUserFolders();
void copyFolderContents(const QString& source, const QString& destination, bool overwrite,
                        const std::function<bool(const QFileInfo&)>& filter,
                        const std::function<void(const QString&)>& afterCopy);
QString windowsMajorVersion();
void openLink(const QString& target);
// Opens http, https and mailto links only; anything else is refused and logged.
void openWebLink(const QString& target);
bool waitForCondition(const std::function<bool()>& condition, int timeoutMs, bool tolerate);
void waitProcessingEvents(int ms);
bool removeFileOrFolder(const QString& path);
QPoint fitWidgetPositionInRect(const QWidget* widget, const QRect& rect, const QPoint& wanted);

} // namespace OV2
