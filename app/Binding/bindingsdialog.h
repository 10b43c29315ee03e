#pragma once

// The Controls window: one page per protocol of the list (Keyboard, MIDI,
// OSC, DMX / Art-Net), each made from its page row (BindingPageRow), listing
// the bindings as rows, under a tab button each. The
// Controllers menu's "Edit ... Assignments" items switch a protocol's learn
// mode (one at a time) and show its page, "Controls Settings..." shows the
// window; the binding controller keeps the rows in step with the bindings
// it makes and removes. While a learn mode is on, Escape anywhere in the
// program ends it (and goes no further); otherwise Escape closes the
// window. GUI thread only.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingpagelist.h"
#include "app/Interface/ov_widgets/parentatfirstshow.h"
#include "src/ressource/learnmodeswitch.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <type_traits>

class OV_DialogTitleBar;
class QAction;
class QKeyEvent;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace OV2 {

class BindingsDialog;
class MidiSettingsDialog;

// Ends every learn mode at an Escape pressed anywhere in the program, which
// then reaches no widget; other events pass.
class LearningModeEscapeKeyListener : public QObject
{
    Q_OBJECT
public:
    explicit LearningModeEscapeKeyListener(BindingsDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BindingsDialog* m_dialog;
};

class BindingsDialog : public ParentAtFirstShow<QDialog>
{
    Q_OBJECT
public:
    explicit BindingsDialog(QWidget* parent = nullptr);
    ~BindingsDialog() override;

    // The page of the protocol whose binding record is T, as its page class.
    template<class T>
    typename BindingPageRow<T>::Page& page() const
    {
        return static_cast<typename BindingPageRow<T>::Page&>(
            static_cast<BindingInterface<T>&>(pageOf(ProtocolRow<T>::protocol)));
    }
    KeyboardInterface& keyboardInterface() const { return page<binding::Key>(); }
    MidiInterface& midiInterface() const { return page<binding::MIDI>(); }
    OscInterface& oscInterface() const { return page<binding::OSC>(); }
    ArtnetInterface& artnetInterface() const { return page<binding::Artnet>(); }
    // The device settings the MIDI page shows.
    MidiSettingsDialog& midiSettings() const { return *m_midiSettings; }
    BindingPageBase& pageOf(LearnProtocol protocol) const;
    void showPage(LearnProtocol protocol);
    // The window shown (non-modal) and raised on the protocol's page, with
    // its device settings.
    void showSettings(LearnProtocol protocol);
    // The shown page's protocol.
    LearnProtocol shownProtocol() const;
    QPushButton* tabButton(LearnProtocol protocol) const;
    OV_DialogTitleBar* titleBar() const { return m_titleBar; }

    // Every row of the command goes, on every page.
    void removeRowsOfCommand(const QString& command);
    // Whether a learnable control registered the command on a page.
    bool hasLearnableCommand(const QString& command) const;
    // Saved bindings of learnable commands go to their controls' inputs;
    // done gets, once all are in place, the bindings of commands no
    // learnable has. Always completes, once.
    void restoreLoadedBindings(std::vector<Binding> bindings,
                               std::function<void(std::vector<Binding> unrestored)> done);
    // The bindings the learnable commands' rows show, one record per
    // command with its part of each page, in command order: what a saved
    // project keeps of them.
    std::vector<Binding> learnableBindings() const;
    // The missing rows of the command, on every page in list order.
    void removeMissingRows(const QString& command);
    // A saved binding whose command does not exist yet: its parts as
    // missing rows.
    void addMissingBindingRows(const Binding& binding);

    // A new project starts: every learn mode off, every row gone, and the
    // learnable commands' inputs back from the render side, unbound; done
    // runs once all are back. The actions' own bindings go with them.
    void clearAllBindings(std::function<void()> done);

    // The protocol's learn mode on (every other one off) or off; the
    // binding controller follows, the menu and the learn buttons show it.
    void editAssignments(LearnProtocol protocol, bool on);
    // The protocol whose learn mode is on; empty when none.
    std::optional<LearnProtocol> editedProtocol() const;
    // Every learn mode off, keyboard, MIDI, OSC and Art-Net in that order.
    void stopAllLearningModes();

    // What marks the project modified after an edit of the rows (by default
    // the main window's project manager).
    static void setModifiedNotifier(std::function<void()> notifier);

protected:
    // Escape closes the window (a learn mode takes it first, see above).
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    // The page of the protocol in front, as its tab button shows it.
    void onKeyboardButtonClicked();
    void onMidiButtonClicked();
    void onOscButtonClicked();
    void onArtnetButtonClicked();

private:
    // One page per protocol of the list, in list order.
    std::vector<BindingPageBase*> m_pages;
    MidiSettingsDialog* m_midiSettings = nullptr;
    OV_DialogTitleBar* m_titleBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<QPushButton*> m_tabButtons;
    LearningModeEscapeKeyListener* m_escapeListener = nullptr;
    // The pages as the binding controller's rows of its actions.
    std::unique_ptr<ActionBindingRows> m_actionRows;
};

// The main window's dialog; null when there is none.
BindingsDialog* bindingsDialog();

// "Controls Settings..." (shows the window, non-modal) and "Edit Keyboard
// Assignments", "Edit MIDI Assignments", "Edit OSC Assignments" and "Edit
// DMX Assignments": checkable, one on at a time.
void addEditAssignmentsActions(QMenu* menu, BindingsDialog* dialog);

} // namespace OV2
