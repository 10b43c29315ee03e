#pragma once

// The main window under the fullscreen outputs of its own screen. When one
// is shown there the window is minimised, unless one of its dialogs is open
// (the output set-up, say, from which the operator closes that output
// again): those dialogs then stay above the output, raised with it, and the
// one in front takes the keyboard. Once no fullscreen output covers the
// screen any more (Escape, F11, the "Fullscreen" menu or the set-up closed
// it) the window comes back in the state it had and, unless another
// output is still shown in front, takes the keyboard again. GUI thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <Qt>

class QScreen;
class QWidget;

namespace OV2 {

class ProjectionManager;

class FullscreenOutputCover : public QObject
{
    Q_OBJECT
public:
    // Lives as the window's child; the manager may go first.
    FullscreenOutputCover(QWidget* window, ProjectionManager* manager);

    // The manager's hooks: a fullscreen output shown on a screen, or raised
    // there (or given the keyboard by its first expose, which may come
    // before or after it raises itself).
    void onOutputShown(QScreen* screen);
    void onOutputRaised(QScreen* screen);
    // Any output shown, hidden or removed.
    void onOutputVisibilityChanged();
    // Any output window mapped or raised: with no window manager to keep
    // them in front, the modal windows and the program's message boxes
    // (kept on top) come back above it, the active modal one last, with
    // the keyboard.
    static void raiseAnsweredWindows();

    bool isCovered() const { return m_covered; }
    bool isOnWindowScreen(QScreen* screen) const;

private:
    QList<QWidget*> openDialogs() const;
    // The open dialog in front that takes the keyboard; null when none does.
    static QWidget* keyboardTaker(const QList<QWidget*>& dialogs);
    // Brings the window back once nothing covers its screen.
    void checkUncovered();

    QWidget* m_window = nullptr;
    QPointer<ProjectionManager> m_manager;
    bool m_covered = false;
    bool m_minimised = false;
    bool m_checkPosted = false;
};

} // namespace OV2
