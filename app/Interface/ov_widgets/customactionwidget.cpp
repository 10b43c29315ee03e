/*
 * Draws and runs one menu entry as a widget: a left area for icons, the text and shortcut labels,
 * and a right area. Enter and leave events both go through setHighlighted, which switches
 * background, text colours and icon images together. The tick is painted directly from the
 * checkable and checked flags. The constructor builds the child widgets first, because nearly
 * every other method reaches them through m_ui.
 */
#include "app/Interface/ov_widgets/customactionwidget.h"

#include "app/Interface/ov_widgets/toolicons.h"
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace OV2 {

// Holds plain pointers to the child widgets and layouts; the entry owns those through Qt's parent
// links.
struct CustomActionWidget::Ui
{
    QHBoxLayout* layout = nullptr;
    QWidget* widgetLeft = nullptr;
    QHBoxLayout* leftLayout = nullptr;
    QHBoxLayout* layoutTexts = nullptr;
    QLabel* actionText = nullptr;
    QLabel* shortcutText = nullptr;
    QWidget* widgetRight = nullptr;
    QHBoxLayout* rightLayout = nullptr;

    void setupUi(QWidget* w)
    {
        w->resize(253, 34);
        w->setMinimumSize(0, 0);
        // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit: the width is free and only the
        // height is capped, at 34.
        w->setMaximumSize(16777215, 34);
        w->setMouseTracking(true);
        layout = new QHBoxLayout(w);
        layout->setObjectName(QStringLiteral("layout"));
        layout->setSpacing(5);
        layout->setContentsMargins(30, 3, 14, 3);
        // Builds one side area. The layout comes back through inner, a reference to the member
        // pointer, while the area itself is returned.
        auto side = [w](const char* name, const char* layoutName, QHBoxLayout*& inner) {
            auto* area = new QWidget(w);
            area->setObjectName(QString::fromLatin1(name));
            area->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
            area->setMaximumSize(16777215, 15);
            area->setMouseTracking(true);
            inner = new QHBoxLayout(area);
            inner->setObjectName(QString::fromLatin1(layoutName));
            inner->setSpacing(7);
            inner->setContentsMargins(0, 0, 0, 0);
            return area;
        };
        widgetLeft = side("widget_left", "leftLayout", leftLayout);
        layout->addWidget(widgetLeft, 0, Qt::AlignVCenter);
        layoutTexts = new QHBoxLayout();
        layoutTexts->setObjectName(QStringLiteral("layout_texts"));
        layoutTexts->setSpacing(4);
        // A negative margin asks for the default, which is 0 for a layout nested in another, so
        // only the right margin of 6 takes effect.
        layoutTexts->setContentsMargins(-1, -1, 6, -1);
        actionText = new QLabel(w);
        actionText->setObjectName(QStringLiteral("actionText"));
        actionText->setMinimumSize(0, 18);
        actionText->setMaximumSize(16777215, 18);
        actionText->setMouseTracking(true);
        // Names come from the project: shown as they are, never as markup.
        actionText->setTextFormat(Qt::PlainText);
        // Fonts rather than a style sheet: a menu rebuilds many entries at once.
        QFont font(QStringLiteral("Roboto Light"));
        font.setPixelSize(11);
        actionText->setFont(font);
        layoutTexts->addWidget(actionText);
        shortcutText = new QLabel(w);
        shortcutText->setObjectName(QStringLiteral("shortcutText"));
        shortcutText->setTextFormat(Qt::PlainText);
        shortcutText->setFont(font);
        layoutTexts->addWidget(shortcutText, 0, Qt::AlignRight);
        layout->addLayout(layoutTexts, 0);
        widgetRight = side("widget_right", "rightLayout", rightLayout);
        layout->addWidget(widgetRight, 0, Qt::AlignVCenter);
    }
};

CustomActionWidget::CustomActionWidget(const QString& text, QAction* action, QWidget* parent)
    : QWidget(parent), m_action(action), m_ui(new Ui)
{
    initToolIcons();
    m_ui->setupUi(this);
    m_ui->actionText->setText(text);
    // Read once: a shortcut given to the action later does not reach the label.
    m_ui->shortcutText->setText(action ? action->shortcut().toString(QKeySequence::NativeText) : QString());
    // A hidden area takes no room in the layout; the left one is shown when something is added to
    // it.
    m_ui->widgetLeft->hide();
    m_ui->widgetRight->hide();
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(QStringLiteral("#ffb11b")));
    setPalette(p);
    // Comes last, since it needs the labels and the palette; it gives the texts their normal
    // colour.
    setHighlighted(false);
}

// Frees the struct alone; the widgets it points to are deleted as children of this one.
CustomActionWidget::~CustomActionWidget() { delete m_ui; }

QLabel* CustomActionWidget::addIcon(const QString& normalImage, const QString& highlightedImage)
{
    const QPixmap normal(normalImage);
    const QPixmap highlighted(highlightedImage);
    auto* label = new QLabel(this);
    // A 32 x 32 image gives a 16 x 16 label. The size comes from the normal image, and the
    // highlighted one is scaled into the same box.
    label->setFixedSize(normal.width() / 2, normal.height() / 2);
    label->setScaledContents(true);
    label->setPixmap(m_highlighted ? highlighted : normal);
    // setHighlighted writes through each of these keys, so a label must not be deleted while it is
    // listed here.
    m_icons.insert(label, qMakePair(normal, highlighted));
    m_ui->leftLayout->addWidget(label, 0, Qt::AlignVCenter);
    m_ui->widgetLeft->show();
    return label;
}

void CustomActionWidget::addLeftWidget(QWidget* widget)
{
    // Adding to the layout also makes the widget a child of the left area, which then owns it.
    m_ui->leftLayout->addWidget(widget, 0, Qt::AlignVCenter);
    m_ui->widgetLeft->show();
}

namespace {
// The group's colour in a rounded square with a dark border, painted rather
// than styled: a menu makes many at once.
class ColorFrame : public QFrame
{
public:
    using QFrame::QFrame;
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x11, 0x11, 0x11));
        painter.setBrush(colour);
        // The half-pixel inset puts the one-pixel border on whole pixels: in a 15 x 15 frame the
        // outline runs from 0.5 to 14.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};
} // namespace

QFrame* CustomActionWidget::createColorFrame(const QColor& color, QWidget* parent)
{
    auto* frame = new ColorFrame(parent);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setFixedSize(15, 15);
    frame->setObjectName(QStringLiteral("colorFrame"));
    // name() gives #rrggbb without alpha, so a translucent colour is shown opaque.
    setColorFrameColor(frame, color.name());
    return frame;
}

void CustomActionWidget::setColorFrameColor(QWidget* frame, const QString& colorName)
{
    // ColorFrame has no Q_OBJECT macro, so qobject_cast could not tell it apart. A null pointer or
    // another kind of widget is left alone.
    if (auto* painted = dynamic_cast<ColorFrame*>(frame)) {
        painted->colour = QColor(colorName);
        painted->update();
    }
}

QColor CustomActionWidget::colorFrameColor(const QWidget* frame)
{
    const auto* painted = dynamic_cast<const ColorFrame*>(frame);
    // An invalid QColor tells the caller that this is not a colour frame.
    return painted ? painted->colour : QColor();
}

void CustomActionWidget::setText(const QString& text) { m_ui->actionText->setText(text); }

QString CustomActionWidget::text() const { return m_ui->actionText->text(); }

QString CustomActionWidget::shortcutText() const { return m_ui->shortcutText->text(); }

void CustomActionWidget::setCheckable(bool checkable) { m_checkable = checkable; }

void CustomActionWidget::setChecked(bool checked)
{
    // Call setCheckable(true) first: a checked state given to an entry that is not checkable is
    // dropped.
    if (m_checkable)
        m_checked = checked;
}

void CustomActionWidget::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setBackgroundRole(highlighted ? QPalette::Highlight : QPalette::Window);
    // Filled only while highlighted; otherwise the parent's background shows through.
    setAutoFillBackground(highlighted);
    QPalette p = m_ui->actionText->palette();
    // Set for all colour groups, so the text keeps this colour in an inactive window too.
    p.setBrush(QPalette::All, m_ui->actionText->foregroundRole(),
               QColor(highlighted ? QStringLiteral("#232323") : QStringLiteral("#FFFFFF")));
    m_ui->actionText->setPalette(p);
    m_ui->shortcutText->setPalette(p);
    for (auto it = m_icons.begin(); it != m_icons.end(); ++it)
        it.key()->setPixmap(highlighted ? it.value().second : it.value().first);
    // Emitted on every call, even when the state stays the same.
    emit highlightedChanged(highlighted);
}

void CustomActionWidget::enterEvent(QEvent* event)
{
    event->accept();
    setHighlighted(true);
    QWidget::enterEvent(event);
}

void CustomActionWidget::leaveEvent(QEvent* event)
{
    event->accept();
    setHighlighted(false);
    QWidget::leaveEvent(event);
}

void CustomActionWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepting the event and skipping the base class keeps the release from the menu, which would
    // otherwise trigger the action and close. Without Ctrl, the base class ignores the event and
    // it travels on to the parent.
    if (m_checkable && (event->modifiers() & Qt::ControlModifier) && m_action) {
        m_action->toggle();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CustomActionWidget::paintEvent(QPaintEvent* event)
{
    if (m_checkable && m_checked) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The three arguments are filled in at once, and %2 twice: a normal entry gives
        // tick_qt_win_FFFFFF_11x11.png, a highlighted one tick_qt_win_232323_11x11.png.
        const QString image = QStringLiteral(":/icones/menus/tick_qt_%1_%3_%2x%2.png")
                                  .arg(QStringLiteral("win"), QStringLiteral("11"),
                                       m_highlighted ? QStringLiteral("232323") : QStringLiteral("FFFFFF"));
        // The tick covers x 2..12, inside the layout's left margin of 30, so it never overlaps the
        // icons or the text.
        painter.drawImage(QRect(2, 8, 11, 11), QImage(image));
    }
    QWidget::paintEvent(event);
}

} // namespace OV2
