/*
 * Builds a modal dialog of fixed size around one plain text field. The owner fills the field with
 * setText and receives its content through applyTextRequest, which okPressed and applyPressed emit
 * with whatever the field holds at that moment. The dialog keeps no earlier text: Cancel neither
 * restores the field nor takes back what Apply has already sent, so an owner that wants fresh
 * content calls setText before showing it again.
 */
#include "app/Help/ov_texteditdialog.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/dialogwidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OV_TextEditDialog::OV_TextEditDialog(QWidget* parent) : QDialog(parent)
{
    OV2::setFramelessFromTheStart(this);
    setObjectName(QStringLiteral("OV_TextEditDialog"));
    setWindowTitle(tr("Dialog"));
    resize(395, 318);
    setStyleSheet(OV2::framelessDialogStyle(QStringLiteral("OV_TextEditDialog"),
                                            OV2::PanelWidget::Frame, QStringLiteral("width: 66px; height: 18px;"))
                  + QStringLiteral("QFrame#frame_title { background: #343434; border: none; border-top: 1px solid #343434;"
                                   " border-top-left-radius: 4px; border-top-right-radius: 4px; margin: 1px; padding: 1px; }"
                                   "QFrame#frame_text { border: none; border-top: 1px solid #111111; background: transparent; }"
                                   "QLineEdit { color: white; background: #232323; border: 1px solid #111111; border-radius: 3px; }"
                                   "QPushButton#pb_title { background: transparent; border: none; }"
                                   "QLabel { color: white; } QLabel#label_title { color: #A8A8A8; }"
                                   "QPlainTextEdit { color: white; background: #1e1e1e; border: 1px solid #111111;"
                                   " border-radius: 6px; }"));

    // Its heading is its own: an icon and the title, no title bar.
    const OV2::DialogPanel panel = OV2::addDialogPanel(this);
    QWidget* content = panel.panel;
    QVBoxLayout* contentLayout = panel.layout;
    contentLayout->setContentsMargins(0, 0, 0, 14);

    auto* title = new QFrame(content);
    title->setObjectName(QStringLiteral("frame_title"));
    title->setFixedHeight(40);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setObjectName(QStringLiteral("layout_title"));
    titleLayout->setSpacing(10);
    titleLayout->setContentsMargins(24, 0, 0, 0);
    // A button used only as a picture: nothing is connected to it, and without a focus policy the
    // Tab key passes it by.
    auto* icon = new QPushButton(title);
    icon->setObjectName(QStringLiteral("pb_title"));
    icon->setMaximumSize(30, 30);
    icon->setIcon(QIcon(QStringLiteral(":/icones/text/type.png")));
    icon->setIconSize(QSize(16, 20));
    icon->setFocusPolicy(Qt::NoFocus);
    auto* label = new QLabel(tr("Text Edit"), title);
    label->setObjectName(QStringLiteral("label_title"));
    label->setMinimumHeight(30);
    QFont font = label->font();
    font.setPointSize(9);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    titleLayout->addWidget(icon);
    // The stretch gives the label all spare width, which keeps the icon at the left edge.
    titleLayout->addWidget(label, 1);
    contentLayout->addWidget(title);

    auto* textFrame = new QFrame(content);
    textFrame->setObjectName(QStringLiteral("frame_text"));
    auto* textLayout = new QHBoxLayout(textFrame);
    textLayout->setObjectName(QStringLiteral("layout_text"));
    textLayout->setSpacing(10);
    textLayout->setContentsMargins(30, 30, 30, 20);
    m_edit = OV2::makePlainTextEdit(textFrame);
    m_edit->setObjectName(QStringLiteral("plainTextEdit"));
    textLayout->addWidget(m_edit);
    contentLayout->addWidget(textFrame);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("layout_buttons"));
    buttons->setContentsMargins(0, 0, -1, 0);
    m_cancel = new QPushButton(tr("Cancel"), content);
    m_cancel->setObjectName(QStringLiteral("pb_cancel"));
    m_apply = new QPushButton(tr("Apply"), content);
    m_apply->setObjectName(QStringLiteral("pb_apply"));
    m_ok = new QPushButton(tr("Ok"), content);
    m_ok->setObjectName(QStringLiteral("pb_ok"));
    // The list sets the order on screen from left to right: Cancel, Apply, Ok.
    for (QPushButton* b : {m_cancel, m_apply, m_ok}) {
        b->setFixedSize(70, 25);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one. Switched off, Enter does not trigger any of these three.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    contentLayout->addLayout(buttons);

    OV2::finishFramelessDialog(this, true);
    setModal(true);
    // Freezes the size the dialog has by now, so it has to follow resize() and
    // finishFramelessDialog.
    setFixedSize(size());
    connect(m_ok, &QPushButton::released, this, &OV_TextEditDialog::okPressed);
    connect(m_apply, &QPushButton::released, this, &OV_TextEditDialog::applyPressed);
    connect(m_cancel, &QPushButton::released, this, &OV_TextEditDialog::cancelPressed);
}

OV_TextEditDialog::~OV_TextEditDialog() = default;

// Replaces the whole content and clears the field's undo history. Markup in the text is shown as
// typed, and applyTextRequest is not emitted.
void OV_TextEditDialog::setText(const QString& text) { m_edit->setPlainText(text); }

void OV_TextEditDialog::okPressed()
{
    // The text goes out before the dialog closes, so a directly connected owner has handled it
    // while the dialog is still open. Apply followed by Ok sends the text twice.
    emit applyTextRequest(m_edit->toPlainText());
    close();
}

void OV_TextEditDialog::applyPressed() { emit applyTextRequest(m_edit->toPlainText()); }

void OV_TextEditDialog::cancelPressed() { close(); }

void OV_TextEditDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Escape and the edits would go nowhere, so the key is taken before
    // the base class sees it.
    if (event->key() == Qt::Key_Escape) {
        okPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}
