/*
 * Asks whether to quit and reports the answer; it neither saves nor quits by itself. Cancel just
 * hides the box, while Save and Quit emit their signals and leave it open for the listener to
 * hide. One dialog serves two questions, so the caller picks setSaveQuestion() or
 * setQuitConfirmation() before each showing.
 */
#include "app/Help/ov_exit.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OV_Exit::OV_Exit(QWidget* parent) : OV2::ParentAtFirstShow<QDialog>(parent)
{
    OV2::setFramelessFromTheStart(this);
    setObjectName(QStringLiteral("OV_Exit"));
    setWindowTitle(tr("Exit"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    resize(352, 145);
    setMinimumSize(255, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(OV2::framelessDialogStyle(QStringLiteral("OV_Exit"),
                                            OV2::PanelWidget::Widget, QStringLiteral("width: 66px; height: 18px;"))
                  + QStringLiteral("QFrame#frame_main, QFrame#frame_buttons { border: none; background: transparent; }"
                                   "QLabel { color: white; }"));

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this, OV2::PanelWidget::Widget);
    panel.outer->setSpacing(0);
    panel.outer->setContentsMargins(0, 0, 0, 0);
    QWidget* content = panel.panel;
    QVBoxLayout* contentLayout = panel.layout;
    contentLayout->setContentsMargins(0, 0, 0, 10);
    m_titleBar = panel.titleBar;
    m_titleBar->setMaximumHeight(40);

    auto* main = new QFrame(content);
    main->setObjectName(QStringLiteral("frame_main"));
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    mainLayout->setContentsMargins(-1, 0, -1, 0);
    m_label = new QLabel(tr("Do you want to save before quitting?"), main);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(50);
    m_label->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(m_label);
    contentLayout->addWidget(main);

    auto* buttons = new QFrame(content);
    buttons->setObjectName(QStringLiteral("frame_buttons"));
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buttonsLayout->setSpacing(0);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(tr("Cancel"), buttons);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_save = new QPushButton(tr("Save"), buttons);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_quit = new QPushButton(tr("Quit"), buttons);
    m_quit->setObjectName(QStringLiteral("quiButton"));
    for (QPushButton* b : {m_cancel, m_save, m_quit}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        b->setMaximumSize(80, 25);
        b->setCursor(Qt::PointingHandCursor);
        b->setCheckable(false);
        // Buttons in a QDialog normally take over the Enter key when they get the focus. With that
        // switched off, Enter stays with the default button, Save, even while Cancel or Quit has
        // the focus.
        b->setAutoDefault(false);
        buttonsLayout->addWidget(b);
    }
    m_save->setFlat(true);
    m_save->setDefault(true);
    contentLayout->addWidget(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &OV_Exit::on_CancelButton_clicked);
    connect(m_save, &QPushButton::clicked, this, &OV_Exit::on_saveButton_clicked);
    connect(m_quit, &QPushButton::clicked, this, &OV_Exit::on_quiButton_clicked);

    OV2::finishFramelessDialog(this, false, m_titleBar, tr("Quit %1").arg(OV2::productName()));
}

OV_Exit::~OV_Exit() = default;

// Undoes all that setQuitConfirmation() changed, since the same box may have been shown in that
// form before: the text, the hidden button and its role as default.
void OV_Exit::setSaveQuestion()
{
    m_label->setText(QStringLiteral("Do you want to save before quitting?"));
    m_save->show();
    m_save->setDefault(true);
}

void OV_Exit::setQuitConfirmation()
{
    m_label->setText(QStringLiteral("Are you sure you want to quit?"));
    // Hidden and no longer the default: Enter cannot press it.
    m_save->setDefault(false);
    m_save->hide();
}

// Hidden rather than destroyed, ready for the next attempt to quit. No signal goes out, so the
// listener has nothing to undo.
void OV_Exit::on_CancelButton_clicked() { hide(); }

void OV_Exit::on_saveButton_clicked()
{
    // A click triggered from code can reach a hidden button too. The check keeps the plain
    // confirmation, where Save is hidden, from starting a save.
    if (m_save->isVisible())
        emit sendSave();
}

// The box is still visible when the signal goes out. The same holds for sendSave, so that after a
// failed save the question remains for another answer.
void OV_Exit::on_quiButton_clicked() { emit sendQuit(); }
