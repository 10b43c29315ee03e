#pragma once

// The interactive tutorial: the tutorials read from the tutorial files, the
// registries that give the files' names their meaning (features: widgets of
// the main window; operations: preparing changes; validation events: the
// user actions that complete a step), and the step machine that walks the
// step dialog through a tutorial. One controller, created on first use;
// GUI thread.

#include "app/tutorial/tutorialfile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class OV_DialogChoice;
class QWidget;

namespace tutorial {

class Dialog;
class HighlightWidget;

namespace priv {
class OnWidgetHiddenRoutineHandler;
}

class Controller : public QObject
{
    Q_OBJECT
public:
    using Locator = std::function<QWidget*()>;
    using OperationFunction = std::function<void(bool apply)>;
    struct ValidationEvent
    {
        std::function<void(std::function<void()> callback)> connect;
        std::function<void()> disconnect;
    };

    // The one controller; it reads the tutorials when created.
    static Controller* instance();
    // The controller when it has been created, else null.
    static Controller* existing();
    ~Controller() override;

    // "<application folder>/data/Tutorials/".
    static QString defaultTutorialsFolder();
    QString tutorialsFolder() const { return m_folder; }
    // Reads the tutorials of another folder from now on (a test's).
    void setTutorialsFolder(const QString& folder);

    QStringList tutorialTitles() const;
    const Tutorial* tutorial(const QString& title) const;
    void startTutorial(const QString& title);
    // Asks whether to start the first tutorial; starts it on yes.
    void offerTutorialAtStartup();
    // While a tutorial runs: ends it (a new empty project with newProject)
    // and shows where to find the tutorial again.
    void stopTutorial(bool newProject);
    bool isRunning() const { return m_running; }

    // ---- what the running tutorial shows
    Dialog* dialog() const;
    const Tutorial* currentTutorial() const { return m_current; }
    int currentStep() const { return m_step; }
    int currentSubstep() const { return m_substep; }
    const std::vector<std::unique_ptr<HighlightWidget>>& highlightWidgets() const { return m_highlightWidgets; }
    QStringList qmlHighlights() const { return m_qmlHighlights; }

    // ---- the registries
    QStringList featureNames() const { return m_features.keys(); }
    bool hasFeature(const QString& name) const { return m_features.contains(name); }
    bool hasOperation(const QString& name) const { return m_operations.contains(name); }
    bool hasValidationEvent(const QString& name) const { return m_validationEvents.contains(name); }
    // The feature's widget now; null when unknown or absent.
    QWidget* feature(const QString& name) const;

    // The welcome offer: true when the user chose to start.
    bool askToStartTutorial();
    // The end screen; returns once the user has closed it.
    void showEndDialog();

signals:
    void tutorialFinished();

private slots:
    void onNextStepRequested();
    void onNextSubstepRequested();
    void onTutorialCancelled();

private:
    Controller();
    bool reload();
    void registerFeatures();
    void registerOperations();
    void buildValidationEvents();
    void enterStep();
    void showItem(const Step& item, bool isSubstep);
    const Step* currentStepRecord() const;
    const Step* currentSubstepRecord() const;
    void disconnectEvent(const QString& name);
    void closeDialog();
    void showHighlights(const Step& item);
    void clearHighlights();
    void deleteHideWatchers();
    void recordProgress();
    void runEndOperations();
    void end(bool newProject);
    void finish();
    void markQmlItems(const QString& name, bool on, bool record);

    QString m_folder;
    std::vector<Tutorial> m_tutorials;
    const Tutorial* m_current = nullptr;
    // A copy: a reload while running must not pull it away.
    Tutorial m_currentCopy;
    int m_step = 0;
    int m_substep = 0;
    QHash<QString, Locator> m_features;
    QHash<QString, ValidationEvent> m_validationEvents;
    QHash<QString, OperationFunction> m_operations;
    QPointer<Dialog> m_dialog;
    std::vector<std::unique_ptr<HighlightWidget>> m_highlightWidgets;
    std::vector<std::unique_ptr<priv::OnWidgetHiddenRoutineHandler>> m_hideWatchers;
    QStringList m_qmlHighlights;
    bool m_running = false;
};

// The welcome offer's and end screen's shared layout.
OV_DialogChoice* makeTutorialChoiceDialog(const QString& title, const QString& subtitle, const QString& extra,
                                          const QString& imagePath);
// "Find the Tutorial at any time in the Help menu"; nothing while the main
// window closes.
void showFindTutorialNote();

} // namespace tutorial
