/*
 * Builds the tutorial's step dialog and the frames that mark widgets, and keeps both lined up with
 * widgets of the main window. The dialog stores an anchor and an offset in place(); the main
 * window's resized and moved signals then lead to replace(), which works out the position again
 * from that pair. A highlight follows by itself, through an event filter on the whole application
 * that calls its place() when another object moves or resizes. Both hold their widget in a
 * QPointer, so a destroyed widget reads as null instead of dangling.
 */
#include "app/tutorial/tutorialdialog.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_helperfunction.h"
#include "app/globalaccessors.h"
#include "app/windowservices.h"

#include <QMainWindow>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace tutorial {

namespace {

// The rules match on the dynamic property "type", so an unlisted type gets no border or image. The
// round radius of 25 is half the 50 pixel side that place() gives a ring, which turns the square
// frame into a circle.
const char* const highlightStyle =
    "QFrame#HighlightWidget[type=\"bounding-box\"] { border: 2px solid #0099FF; border-radius: 4px; }"
    "QFrame#HighlightWidget[type=\"round\"] { border: 3px solid #0099FF; border-radius: 25px; }"
    "QFrame#HighlightWidget[type=\"arrow-left\"] { border-image: url(:/icones/tutorial/arrow-left.png); }"
    "QFrame#HighlightWidget[type=\"arrow-right\"] { border-image: url(:/icones/tutorial/arrow-right.png); }"
    "QFrame#HighlightWidget[type=\"arrow-up\"] { border-image: url(:/icones/tutorial/arrow-up.png); }"
    "QFrame#HighlightWidget[type=\"arrow-down\"] { border-image: url(:/icones/tutorial/arrow-down.png); }";

} // namespace

Dialog::Dialog(int stepNumber, int stepCount, const QString& text) : QDialog(OV2::mainWindowWidget())
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The dialog appears without taking the focus, and its two buttons refuse it as well, so the
    // user can go on typing in the main window during a step.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing destroys the object, so whoever keeps a pointer to it needs one that turns null, as
    // the controller's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    OV2::makeSeeThroughWindow(this);
    // Equal limits pin the width, so adjustSize() in setText() can change only the height.
    setMinimumWidth(fixedWidth);
    setMaximumWidth(fixedWidth);
    resize(fixedWidth, 160);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("contents"));
    contents->setAttribute(Qt::WA_StyledBackground);
    contents->setStyleSheet(QStringLiteral("QWidget#contents{\n\tbackground : #2c2c2c;\n\tborder: 1px solid black;\n\tborder-radius: 6px;\n}"));
    outer->addWidget(contents);
    auto* grid = new QGridLayout(contents);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(0, 6, 6, 0);
    OV2::loadDialogImages();
    m_close = new QPushButton(contents);
    m_close->setObjectName(QStringLiteral("pb_close"));
    m_close->setFixedSize(24, 24);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setStyleSheet(
        OV2::dialogButtonStyle(QStringLiteral("QPushButton#pb_close"),
                               QStringLiteral("image: url(:/icones/WelcomingWindow/cross_32x32.png);"))
        + QStringLiteral("QPushButton#pb_close:hover, QPushButton#pb_close:pressed"
                         " { image: url(:/icones/WelcomingWindow/cross_32x32_hover.png); }"));
    grid->addWidget(m_close, 0, 1, Qt::AlignRight);
    auto* inner = new QGridLayout();
    inner->setHorizontalSpacing(0);
    inner->setVerticalSpacing(25);
    inner->setContentsMargins(25, 0, 16, 19);
    m_information = new QLabel(contents);
    m_information->setObjectName(QStringLiteral("label_information"));
    m_information->setWordWrap(true);
    m_information->setTextFormat(Qt::RichText);
    m_information->setMinimumSize(195, 36);
    m_information->setStyleSheet(QStringLiteral("QLabel {\n\tfont-size: 12px;\n\tline-height: 18px;\n\tcolor: white;\n}"));
    inner->addWidget(m_information, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    m_stepIndicator = new QLabel(contents);
    m_stepIndicator->setObjectName(QStringLiteral("label_stepIndicator"));
    m_stepIndicator->setMinimumSize(106, 15);
    m_stepIndicator->setStyleSheet(QStringLiteral("QLabel{\n\tfont-size: 11px;\n\tcolor: #CCCCCC;\n}"));
    inner->addWidget(m_stepIndicator, 1, 0, 1, 2);
    m_next = new QPushButton(tr("Next"), contents);
    m_next->setObjectName(QStringLiteral("pb_next"));
    m_next->setFixedSize(88, 24);
    m_next->setFocusPolicy(Qt::NoFocus);
    m_next->setStyleSheet(OV2::dialogButtonStyle(QStringLiteral("QPushButton#pb_next")));
    inner->addWidget(m_next, 1, 2, Qt::AlignRight);
    grid->addLayout(inner, 1, 0, 1, 2);

    setText(text);
    setStepIndicator(stepNumber, stepCount);
    connect(m_next, &QPushButton::clicked, this, &Dialog::nextButtonClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        connect(window, &OV2::WindowServices::resized, this, &Dialog::onMainWindowResized);
        connect(window, &OV2::WindowServices::moved, this, &Dialog::onMainWindowMoved);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Dialog::updateVisibility);
}

void Dialog::setText(const QString& text)
{
    m_information->setText(text);
    // The height follows the wrapped text, but the position is not worked out again here; call
    // place() afterwards to fit the new size into the main window.
    adjustSize();
}

void Dialog::setStepIndicator(int stepNumber, int stepCount)
{
    m_stepIndicator->setText(tr("%1 of %2 steps").arg(stepNumber).arg(stepCount));
}

void Dialog::setNextButtonVisible(bool visible) { m_next->setVisible(visible); }

void Dialog::place(const QPoint& offset, QWidget* anchor)
{
    m_offset = offset;
    m_anchor = anchor;
    replace();
}

void Dialog::replace()
{
    // Null covers an anchor that was never set, was passed as null or has been destroyed; the
    // dialog then stays where it is.
    if (!m_anchor)
        return;
    // The offset counts from the anchor's top-left corner: with the anchor at (300, 200) on the
    // screen, an offset of (10, 20) asks for (310, 220).
    const QPoint wanted = m_anchor->mapToGlobal(m_offset);
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!window) {
        move(wanted);
        return;
    }
    // The helper keeps the dialog its margin (20 pixels) inside.
    move(OV2::fitWidgetPositionInRect(this, window->widget()->geometry(), wanted));
}

void Dialog::onMainWindowResized(QSize) { replace(); }
void Dialog::onMainWindowMoved(QPoint) { replace(); }

void Dialog::updateVisibility()
{
    // This hides the dialog rather than closing it, so WA_DeleteOnClose does not fire and the same
    // dialog comes back when the application is active again.
    setVisible(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

HighlightWidget::HighlightWidget(QWidget* target, const QString& type, const QPoint& offset)
    : QFrame(OV2::mainWindowWidget()), m_target(target), m_offset(offset)
{
    setObjectName(QStringLiteral("HighlightWidget"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(230, 94);
    setLineWidth(0);
    // The type has to be set before the style sheet is polished, because property selectors are
    // evaluated then, and before place(), which reads it back through type().
    setProperty("type", type);
    setStyleSheet(QString::fromLatin1(highlightStyle));
    style()->unpolish(this);
    style()->polish(this);
    place();
    show();
    raise();
    // The filter sits on the application because a target also shifts when one of its ancestors
    // moves, and the target itself gets no event for that.
    qApp->installEventFilter(this);
}

HighlightWidget::~HighlightWidget() { qApp->removeEventFilter(this); }

QString HighlightWidget::type() const { return property("type").toString(); }

void HighlightWidget::place()
{
    const QString kind = type();
    QWidget* window = parentWidget();
    // Without a target an arrow goes to the bare offset in the parent's coordinates, while a box
    // or ring keeps its last place.
    if (!m_target) {
        if (kind.contains(QLatin1String("arrow")))
            move(m_offset);
        return;
    }
    const int tw = m_target->width();
    const int th = m_target->height();
    QPoint local;
    // The ring has a fixed size and is centred, so it may overhang: an 80 by 30 target gives the
    // local point (15, -10).
    if (kind == QLatin1String("round")) {
        resize(50, 50);
        local = QPoint((tw - 50) / 2, (th - 50) / 2);
    } else if (kind == QLatin1String("bounding-box")) {
        // On a tab bar the box covers only the right half: a bar 200 wide gets a box 100 wide
        // starting at x 100, which is the second of two equal tabs.
        if (qobject_cast<QTabBar*>(m_target.data())) {
            resize(tw / 2, th);
            local = QPoint(width(), 0);
        } else {
            resize(tw, th);
        }
    } else if (kind == QLatin1String("arrow-left")) {
        local = QPoint(tw + width(), (th - height()) / 2);
    } else if (kind == QLatin1String("arrow-right")) {
        // The arrow's right edge touches the target's left edge, centred vertically: 94 high
        // beside a target 34 high, it starts at y -30.
        local = QPoint(-width(), (th - height()) / 2);
    } else if (kind == QLatin1String("arrow-up")) {
        local = QPoint((tw - width()) / 2, (th - height()) / 2);
    } else if (kind == QLatin1String("arrow-down")) {
        local = QPoint((tw - width()) / 2, -((th - height()) / 2));
    }
    // The point goes through screen coordinates because the target need not be a direct child of
    // the highlight's parent. The step's offset is added last.
    const QPoint global = m_target->mapToGlobal(local);
    const QPoint at = window ? window->mapFromGlobal(global) : global;
    move(at + m_offset);
}

bool HighlightWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Skipping the highlight's own events keeps the move and resize calls in place() from starting
    // it again. Several highlights do set each other off, but that settles once their geometry
    // stops changing. The event is passed on, not consumed.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        if (watched != this)
            place();
    return QFrame::eventFilter(watched, event);
}

void HighlightWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent() opens its own, since a
        // widget can have only one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::transparent);
    }
    QFrame::paintEvent(event);
}

} // namespace tutorial
