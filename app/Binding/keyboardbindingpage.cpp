/*
 * Joins the keyboard page's two buttons to the shared page logic of BindingInterface and offers it
 * each key press before Qt's default handling. The learn button and outside calls to the public
 * slot meet in the same switchLearning call.
 */
#include "app/Binding/keyboardbindingpage.h"



#include <QKeyEvent>
#include <QPushButton>

namespace OV2 {

KeyboardBindingWidget::KeyboardBindingWidget(const QString& command, const RangedSettings* range,
                                             const binding::Key* record, QWidget* parent)
    : RecordBindingWidget(command, range, parent)
{
    // A null record leaves the row as the base class made it, with no key set.
    if (record)
        setRecord(*record);
}

// ---- KeyboardInterface.

KeyboardInterface::KeyboardInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), KeyboardBindingInterface(this, QStringLiteral("Keyboard"), services)
{
    connect(deleteAllButton(), &QPushButton::clicked, this, &KeyboardInterface::onResetButtonClicked);
    connect(learnButton(), &QPushButton::toggled, this, &KeyboardInterface::onLearningToggled);
    updateLearnButton();
}

void KeyboardInterface::toggleKeyboardLearningMode(bool checked)
{
    switchLearning(checked);
}

void KeyboardInterface::onLearningToggled(bool checked)
{
    toggleKeyboardLearningMode(checked);
}

void KeyboardInterface::onResetButtonClicked()
{
    confirmDeleteAllAssignments();
}

void KeyboardInterface::announceLearningMode(bool on)
{
    emit learningModeToggled(on);
}

void KeyboardInterface::keyPressEvent(QKeyEvent* event)
{
    // QWidget's handler ignores the event, which lets the press travel on to the parent widget.
    if (!keyStopsAtPage(event))
        QWidget::keyPressEvent(event);
}

} // namespace OV2
