#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"

#include "app/Interface/ov_widgets/widgeticons.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const char* kTitleStyle = "QLabel#label_title\n{\n\tfont-size : 13px;\n\tfont: bold;\n\tcolor : white;\n}";
} // namespace

OV_SettingsSectionTitleBar::OV_SettingsSectionTitleBar(QWidget* parent, const QString& title) : QWidget(parent)
{
    OV2::initWidgetIcons();
    resize(330, 20);
    setStyleSheet(QString::fromLatin1(kTitleStyle));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_icon = new QFrame(this);
    m_icon->setObjectName(QStringLiteral("frame_foldIcon"));
    m_icon->setFixedSize(16, 20);
    m_icon->setStyleSheet(QStringLiteral("border: none;"));
    m_icon->setFrameShape(QFrame::NoFrame);
    m_icon->setFrameShadow(QFrame::Raised);
    m_icon->setLineWidth(0);
    m_title = new QLabel(QStringLiteral("Title"), this);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setStyleSheet(QString::fromLatin1(kTitleStyle) + QLatin1Char('\n'));
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line_doubleLine"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_line->setMinimumSize(0, 2);
    m_line->setMaximumSize(16777215, 2);
    m_line->setStyleSheet(QStringLiteral("\tborder-top : 1px solid #111111;\n\tborder-bottom : 1px solid #444444;\n"));
    row->addWidget(m_icon);
    row->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_title);
    row->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_line);
    setTitle(title);
}

void OV_SettingsSectionTitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString OV_SettingsSectionTitleBar::title() const
{
    return m_title->text();
}

void OV_SettingsSectionTitleBar::setIcon(const QString& path)
{
    if (path.isEmpty()) {
        m_icon->hide();
        return;
    }
    m_icon->setStyleSheet(QStringLiteral("image : url(") + path + QStringLiteral(");"));
}

void OV_SettingsSectionTitleBar::mouseReleaseEvent(QMouseEvent*)
{
    emit TitleBarClicked();
}

void OV_SettingsSectionTitleBar::setSectionOpen(QWidget* section, bool open)
{
    section->setVisible(open);
    setIcon(open ? QStringLiteral(":/icones/arrows/arrow90_32x32.png") : QStringLiteral(":/icones/arrows/arrow0_32x32.png"));
}

void OV_SettingsSectionTitleBar::toggleSection(QWidget* section)
{
    // Its own flag: a section of an editor not yet shown still counts as open.
    setSectionOpen(section, section->isHidden());
}
