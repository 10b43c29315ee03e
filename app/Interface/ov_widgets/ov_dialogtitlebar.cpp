#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

OV_DialogTitleBar::OV_DialogTitleBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OV_DialogTitleBar"));
    setFixedHeight(28);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 6, 0);
    layout->setSpacing(6);
    m_icon = new QPushButton(this);
    m_icon->setObjectName(QStringLiteral("pb_title"));
    m_icon->setFixedSize(20, 20);
    m_icon->setFocusPolicy(Qt::NoFocus);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_close = new QPushButton(QStringLiteral("\u00d7"), this);
    m_close->setObjectName(QStringLiteral("pb_close"));
    m_close->setFixedSize(20, 20);
    m_close->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_close);
    connect(m_close, &QPushButton::released, this, &OV_DialogTitleBar::closePbReleased);
    setIcon(QString());
}

void OV_DialogTitleBar::setTitle(const QString& title) { m_title->setText(title); }

QString OV_DialogTitleBar::title() const { return m_title->text(); }

void OV_DialogTitleBar::setIcon(const QString& path)
{
    m_icon->setIcon(QIcon(path.isEmpty() ? QStringLiteral(":/icones/logo/logo_32x32.png") : path));
}

void OV_DialogTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (QWidget* w = window())
        m_pressOffset = event->globalPos() - w->frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void OV_DialogTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // A frameless dialog moves by its title bar.
    if ((event->buttons() & Qt::LeftButton) && window())
        window()->move(event->globalPos() - m_pressOffset);
    QWidget::mouseMoveEvent(event);
}
