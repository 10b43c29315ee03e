/*
 * Lays out an icon, a title and a close button in a strip, and turns mouse drags on it into moves
 * of another window. The close button's release is passed on as the bar's own signal; the bar
 * closes nothing itself. setTitle stores the window to move, and without one a press records
 * nothing and a drag moves nothing. A press stores the grab point, which the moves that follow
 * subtract from the cursor's position.
 */
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include "app/Interface/ov_widgets/dialogframe.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The #names must match the object names given in the constructor: a part renamed on one side only
// loses its look without any error.
const char* const titleBarStyle =
    "QWidget { background-color: transparent; }"
    "QFrame#frame_titleBar { background-color: #343434; border: 1px solid #343434;"
    " border-top-left-radius: 6px; border-top-right-radius: 6px; border-bottom: 1px solid #111111; }"
    "QLabel#label_title { color: #cccccc; font-size: 13px; font-weight: bold; }"
    "QPushButton#pb_close { image: url(:/icones/WelcomingWindow/cross_32x32.png); padding: 3px;"
    " border: 1px solid #111111; border-radius: 4px;"
    " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 rgba(30, 30, 30, 255), stop:1 rgba(51, 51, 51, 255)); }"
    "QPushButton#pb_close:hover, QPushButton#pb_close:pressed { image: url(:/icones/WelcomingWindow/cross_32x32_hover.png);"
    " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #B3901A, stop:1 #ffb11b); }";

} // namespace

OV_DialogTitleBar::OV_DialogTitleBar(QWidget* parent) : QWidget(parent)
{
    OV2::loadDialogImages();
    setObjectName(QStringLiteral("OV_DialogTitleBar"));
    resize(520, 39);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(1, 1, 1, 0);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("frame_titleBar"));
    strip->setFixedHeight(38);
    // The look sits on the strip: a dialog may clear the bar's own style.
    strip->setStyleSheet(QString::fromLatin1(titleBarStyle));
    outer->addWidget(strip);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setObjectName(QStringLiteral("verticalLayout"));
    stripLayout->setSpacing(0);
    stripLayout->setContentsMargins(16, 0, 2, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    // -1 leaves a side at its default, which is 0 for a layout nested in another, so just the
    // right side gets a margin.
    row->setContentsMargins(-1, -1, 4, -1);
    stripLayout->addLayout(row);

    m_icon = new QFrame(strip);
    m_icon->setObjectName(QStringLiteral("frame_icon"));
    m_icon->setFixedSize(18, 18);
    m_icon->setFrameShape(QFrame::StyledPanel);
    m_icon->setFrameShadow(QFrame::Raised);
    m_title = new QLabel(QStringLiteral("Hello world!"), strip);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setMinimumHeight(30);
    QFont bold = m_title->font();
    bold.setWeight(QFont::Bold);
    m_title->setFont(bold);
    m_close = new QPushButton(strip);
    m_close->setObjectName(QStringLiteral("pb_close"));
    m_close->setMaximumSize(24, 24);
    m_close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
    row->addWidget(m_close);
    connect(m_close, &QPushButton::released, this, &OV_DialogTitleBar::closeEmited);
    setIcon(QString());
}

void OV_DialogTitleBar::setTitle(QWidget* owner, const QString& title)
{
    // A plain pointer, not owned: the window has to outlive its use here or be replaced by another
    // call. Null switches dragging off.
    m_ownerWindow = owner;
    m_title->setText(title);
}

QString OV_DialogTitleBar::title() const { return m_title->text(); }

void OV_DialogTitleBar::setIcon(const QString& path)
{
    const QString used = path.isEmpty() ? QStringLiteral(":/icones/logo/hexagone-01.png") : path;
    m_icon->setStyleSheet(QStringLiteral("border-image : url(") + used + QStringLiteral(") 0 0 0 0 stretch stretch;"));
}

QString OV_DialogTitleBar::iconStyleSheet() const { return m_icon->styleSheet(); }

void OV_DialogTitleBar::closeEmited() { emit closePbReleased(); }

void OV_DialogTitleBar::setCloseButtonVisible(bool visible) { m_close->setVisible(visible); }

// With the window at (100, 100), a press at (130, 110) stores (30, 10); a move to (150, 135) then
// puts the window at (120, 125), so the grabbed point stays under the cursor. This needs a
// frameless top-level window, as move() places the frame's corner while the offset counts from the
// client area.
void OV_DialogTitleBar::mousePressEvent(QMouseEvent* event)
{
    // The press is kept from the base handler: a dialog under the bar must
    // not take it as the start of its own drag or click.
    if (m_ownerWindow)
        m_dragOffset = m_ownerWindow->mapFromGlobal(event->globalPos());
}

void OV_DialogTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // Equality rather than a bit test: with a second button held down too, the window stays where
    // it is.
    if (event->buttons() == Qt::LeftButton && m_ownerWindow)
        m_ownerWindow->move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
