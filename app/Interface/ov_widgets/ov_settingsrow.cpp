/*
 * Supplies the common skeleton of the one-line editors. setUpRowEditor gives the editor its size
 * limits and style sheet, buildSettingsRow installs its layouts, and the caller then fills the
 * returned row with the label and its own controls, for instance those of choiceButton. Nothing is
 * kept here between calls; the widgets made belong to the parents passed in.
 */
#include "app/Interface/ov_widgets/ov_settingsrow.h"

#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <QVBoxLayout>

namespace OV2 {

SettingsRow buildSettingsRow(QWidget* editor, const char* columnName, int outerSpacing, int rowSpacing,
                             const QString& labelText)
{
    auto* outer = new QHBoxLayout(editor);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    if (outerSpacing >= 0)
        outer->setSpacing(outerSpacing);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made without a parent: addLayout below hands it to the outer layout, which then owns it.
    auto* column = new QVBoxLayout;
    column->setObjectName(QString::fromLatin1(columnName));
    column->setSpacing(0);
    column->setContentsMargins(0, -1, 0, -1);
    outer->addLayout(column);
    // The struct holds plain pointers. The editor owns the widgets through Qt's parent chain, so
    // they are valid only as long as it lives.
    SettingsRow r;
    r.settings = new QWidget(editor);
    r.settings->setObjectName(QStringLiteral("widget_settingsToHide"));
    r.settings->setFixedHeight(22);
    column->addWidget(r.settings);
    r.row = new QHBoxLayout(r.settings);
    r.row->setObjectName(QStringLiteral("horizontalLayout_2"));
    if (rowSpacing >= 0)
        r.row->setSpacing(rowSpacing);
    r.row->setContentsMargins(0, 0, 0, 0);
    r.label = new QLabel(labelText, r.settings);
    r.label->setObjectName(QStringLiteral("label_subtitle"));
    r.label->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    return r;
}

LearnablePushButton* choiceButton(QWidget* parent, const char* name, QSize size, bool autoExclusive, bool checked)
{
    auto* button = new LearnablePushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    // Must come before setChecked, which does nothing on a button that is not checkable.
    button->setCheckable(true);
    button->setAutoExclusive(autoExclusive);
    button->setChecked(checked);
    return button;
}

// The rule for checked and disabled together is more specific than the plain disabled one, so a
// checked button stays lighter (#777777) when disabled although the plain rule comes later.
const char* const kChoiceButtonsStyle =
    "QPushButton { border: none; background-repeat: no-repeat; background-position: center; color: #808080; "
    "background-color: #3d3d3d; border: 1px solid #111111; }\n"
    "QPushButton:checked { color: #232323; background-color: #ffb11b; }\n"
    "QPushButton:checked:disabled { background-color: #777777; }\n"
    "QPushButton:disabled { background-color: #232323; }\n"
    "QPushButton#pb_left { border-top-left-radius: 3px; border-bottom-left-radius: 3px; border-right: none; }\n";

void setUpRowEditor(QWidget* editor, const char* name, int height, int minimumHeight, int maximumHeight,
                    const QString& styleSheet)
{
    // A name set earlier wins, so style rules and lookups that use it go on working.
    if (editor->objectName().isEmpty())
        editor->setObjectName(QString::fromLatin1(name));
    editor->resize(270, height);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    editor->setMinimumSize(0, minimumHeight);
    editor->setMaximumSize(270, maximumHeight);
    editor->setWindowTitle(QStringLiteral("Form"));
    editor->setStyleSheet(styleSheet);
}

// One icon carries both pictures, and a checkable button picks between them by its own state; no
// code has to swap icons on a toggle.
QIcon checkBoxIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icones/checkbox/checkbox_off_32x32.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icones/checkbox/checkbox_on_32x32.png"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace OV2
