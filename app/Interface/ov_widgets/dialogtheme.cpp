#include "app/Interface/ov_widgets/dialogtheme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QString>

namespace OV2 {

const QString& dialogThemeStyleSheet()
{
    // The colours of the program's message dialog, with its accent on hover
    // and focus.
    static const QString sheet = QStringLiteral(
        "QDialog { background: #2b2b2b; }"
        "QLabel, QCheckBox, QRadioButton, QGroupBox { color: #e6e6e6; }"
        "QPushButton { color: #e6e6e6; background: #3a3a3a; border: 1px solid #555555; padding: 4px 14px; }"
        "QPushButton:hover, QPushButton:focus { border-color: #ffb11b; }"
        "QPushButton:pressed { background: #ffb11b; color: #000000; }"
        "QPushButton:disabled { color: #777777; }"
        "QAbstractSpinBox, QComboBox, QLineEdit { color: #e6e6e6; background: #232323; border: 1px solid #111111;"
        " padding: 2px 4px; selection-background-color: #ffb11b; selection-color: #000000; }"
        "QAbstractSpinBox:disabled, QComboBox:disabled, QLineEdit:disabled { color: #777777; }"
        "QComboBox QAbstractItemView, QListWidget { color: #e6e6e6; background: #232323; border: 1px solid #111111;"
        " selection-background-color: #ffb11b; selection-color: #000000; }"
        "QToolTip { color: #e6e6e6; background: #343434; border: 1px solid #111111; }");
    return sheet;
}

const QString& menuStyleSheet()
{
    static const QString sheet = QStringLiteral(
        "QMenu {background-color: #434343; opacity:0.8; color: #eeeeee; border-radius: 0; }\n"
        "QMenu::item { padding-right: 20px; padding-left: 26px; }\n"
        "QMenu::icon { border: none; top: 1px; right: 20px; bottom: 1px; left: 6px; }\n"
        "QMenu::item:selected { background-color: #ffb11b; color: #4a4a4a;}\n"
        "QMenu::item:disabled { color: grey; }\n"
        "QMenu::item:disabled:selected { background-color: lightgray; }\n");
    return sheet;
}

namespace {

class ActivateOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt keeps the request until the window is mapped.
        if (event->type() == QEvent::Show)
            static_cast<QWidget*>(watched)->activateWindow();
        return false;
    }
};

} // namespace

void preparePlainDialog(QDialog* dialog)
{
    dialog->setStyleSheet(dialogThemeStyleSheet());
    dialog->installEventFilter(new ActivateOnShow(dialog));
}

QPushButton* addDialogCloseButton(QDialog* dialog, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter in a field edits it; it does not close the dialog.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    layout->addLayout(row);
    return close;
}

} // namespace OV2
