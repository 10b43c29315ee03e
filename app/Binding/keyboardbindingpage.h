#pragma once

// The keyboard's page of the bindings dialog and its rows: keys bound
// to commands, without device settings.

#include "app/Binding/bindinginterface.h"

class QKeyEvent;

namespace OV2 {

class KeyboardInterface;

class KeyboardBindingWidget : public RecordBindingWidget<binding::Key>
{
    Q_OBJECT
public:
    KeyboardBindingWidget(const QString& command, const RangedSettings* range, const binding::Key* record,
                          QWidget* parent = nullptr);
};

template<>
struct BindingPageRow<binding::Key>
{
    using Page = KeyboardInterface;
    using Row = KeyboardBindingWidget;
    static constexpr BindingPageNames names = {"Keyboard", "Edit Keyboard Assignments", "actionEditKeyboardAssignments",
                                               "Keyboard", "pb_keyboard", 0, "widget_keyboard"};
    static PageForm form()
    {
        return {"Keyboard learning mode", 160, "label_assignments", 80,
                {{"label_command", "Command", 390}, {"label_key", "Key", 190}, {"label_settings", "Settings", 0}}};
    }
};

// The page's protocol half, by the name the page answers to (qt_metacast).
using KeyboardBindingInterface = BindingInterface<binding::Key>;

// The keyboard page: keys bound to commands, without device settings.
class KeyboardInterface : public QWidget, public KeyboardBindingInterface
{
    Q_OBJECT
public:
    explicit KeyboardInterface(const BindingPageServices& services, QWidget* parent = nullptr);

signals:
    void learningModeToggled(bool toggled);

public slots:
    // Keyboard learn mode on or off (the dialog keeps one protocol learning).
    void toggleKeyboardLearningMode(bool checked);

private slots:
    // The learn button toggled by the operator.
    void onLearningToggled(bool checked);
    // "Delete all assignments", after the question.
    void onResetButtonClicked();

protected:
    void announceLearningMode(bool on) override;
    // Escape goes on to the dialog; other keys stop at the page.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace OV2
