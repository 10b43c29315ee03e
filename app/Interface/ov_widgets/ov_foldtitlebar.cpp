/*
 * Draws the head of a foldable block and switches the block it is handed. toggleSection() reads
 * the block's hidden flag and passes the opposite state to setSectionOpen(), which keeps block and
 * arrow in step; the bar stores no state itself.
 */
#include "app/Interface/ov_widgets/ov_foldtitlebar.h"

#include "app/widgeticons.h"

#include <QFrame>
#include <QLabel>

OV_FoldTitleBar::OV_FoldTitleBar(QWidget* parent) : QWidget(parent)
{
    OV2::initWidgetIcons();
    m_icon = new QFrame(this);
    m_icon->setObjectName(QStringLiteral("frame_foldIcon"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_title"));
}

void OV_FoldTitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString OV_FoldTitleBar::title() const
{
    return m_title->text();
}

void OV_FoldTitleBar::setIcon(const QString& path)
{
    if (path.isEmpty()) {
        m_icon->hide();
        return;
    }
    // Each call replaces the frame's whole style sheet, so any other style set on the icon frame
    // is lost.
    m_icon->setStyleSheet(QStringLiteral("image : url(") + path + QStringLiteral(");"));
}

void OV_FoldTitleBar::setSectionOpen(QWidget* section, bool open)
{
    section->setVisible(open);
    setIcon(open ? QStringLiteral(":/icones/arrows/arrow90_32x32.png") : QStringLiteral(":/icones/arrows/arrow0_32x32.png"));
}

void OV_FoldTitleBar::toggleSection(QWidget* section)
{
    // Its own flag: a block of an editor not yet shown still counts as open.
    setSectionOpen(section, section->isHidden());
}
