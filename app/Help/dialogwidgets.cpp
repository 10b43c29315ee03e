/*
 * Builds ready-configured widgets and a file prompt for the dialogs; the widgets belong to the
 * parent passed in, which deletes them.
 */
#include "app/Help/dialogwidgets.h"

#include "app/Interface/ov_widgets/plaintextedit.h"

#include <QButtonGroup>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace OV2 {

QButtonGroup* makeThreeChoices(QWidget* container, const QString& left, const QString& middle, const QString& right)
{
    // The layout installs itself on the container, which must not have one yet.
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(container);
    group->setExclusive(true);
    const QString texts[] = {left, middle, right};
    for (int value = 0; value < 3; ++value) {
        auto* button = new QPushButton(texts[value], container);
        // The names run from pb_choice0 on the left to pb_choice2 on the right, matching the ids
        // in the group.
        button->setObjectName(QStringLiteral("pb_choice%1").arg(value));
        button->setCheckable(true);
        // A click changes the choice but leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(22);
        layout->addWidget(button);
        group->addButton(button, value);
    }
    // An exclusive group starts with nothing checked; from here on one choice is set, and clicking
    // it again does not clear it.
    group->button(0)->setChecked(true);
    return group;
}

QTimeEdit* makeTimeEdit(QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setWrapping(true);
    return edit;
}

QPlainTextEdit* makePlainTextEdit(QWidget* parent) { return new OV2::PlainTextEdit(parent); }

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace OV2
