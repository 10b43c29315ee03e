#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const char* kTitleStyle = "QLabel#label_title\n{\n\tfont-size : 13px;\n\tfont: bold;\n\tcolor : white;\n}";
} // namespace

OV_SettingsSectionTitleBar::OV_SettingsSectionTitleBar(QWidget* parent, const QString& title)
    : OV_FoldTitleBar(parent)
{
    resize(330, 20);
    setStyleSheet(QString::fromLatin1(kTitleStyle));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_icon->setFixedSize(16, 20);
    m_icon->setStyleSheet(QStringLiteral("border: none;"));
    m_icon->setFrameShape(QFrame::NoFrame);
    m_icon->setFrameShadow(QFrame::Raised);
    m_icon->setLineWidth(0);
    m_title->setText(QStringLiteral("Title"));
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

void OV_SettingsSectionTitleBar::mouseReleaseEvent(QMouseEvent*)
{
    emit TitleBarClicked();
}
