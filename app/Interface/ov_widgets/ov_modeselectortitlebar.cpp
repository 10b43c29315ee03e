/*
 * Builds a bar of fixed height from the icon and title that the base class creates, moved into one
 * styled frame, and reports mouse releases on it as TitleBarClicked. It folds nothing itself here:
 * whoever connects to the signal decides what a click does.
 */
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OV_ModeSelectorTitleBar::OV_ModeSelectorTitleBar(QWidget* parent, const QString& title) : OV_FoldTitleBar(parent)
{
    // The 400 is just a starting width. Equal minimum and maximum heights pin the bar at 23
    // pixels, while a layout may give it any width.
    resize(400, 23);
    setMinimumSize(0, 23);
    setMaximumSize(16777215, 23);
    setStyleSheet(QStringLiteral(
        "QFrame#frame_title { border-top: 1px solid #3D3E3E; border-top-left-radius: 4px; border-top-right-radius: 4px; "
        "border-bottom: none; background: #303030; }\n"
        "QFrame#frame_foldIcon { border: none; background: transparent; }\n"
        "QLabel#label_title { font-size: 12px; color: #ffffff; }"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_title"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(6, 0, 6, 0);
    // Reparenting puts the base class's icon inside the frame, so that it shows over the frame's
    // background and moves with it.
    m_icon->setParent(frame);
    m_icon->setFixedSize(16, 16);
    m_icon->setFrameShape(QFrame::StyledPanel);
    m_icon->setFrameShadow(QFrame::Raised);
    m_title->setParent(frame);
    m_title->setStyleSheet(QStringLiteral("background: transparent;"));
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
    // Balances the icon, so that the title sits in the middle.
    row->addItem(new QSpacerItem(14, 19, QSizePolicy::Fixed, QSizePolicy::Minimum));
    column->addWidget(frame);
    setTitle(title);
}

// The base handler is not called and the event stays accepted, so the release does not go on to
// the parent widget.
void OV_ModeSelectorTitleBar::mouseReleaseEvent(QMouseEvent*)
{
    emit TitleBarClicked();
}
