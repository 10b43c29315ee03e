/*
 * Builds the card once in the constructor; after that only its background changes. Entering,
 * leaving and setColors all go through paintBackground, which rewrites the style sheet of the one
 * child that carries the colour. The text and the smileys are decoration that ignores the mouse,
 * so hovering and clicking reach the outer widget. A mouse release goes to the review controller
 * if one exists, and otherwise only logs a warning.
 */
#include "app/Interface/ov_widgets/rateyourexperiencebutton.h"

#include "app/widgeticons.h"
#include "app/stats/rateyourexperiencecontroller.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

RateYourExperienceButton::RateYourExperienceButton(QWidget* parent) : QWidget(parent)
{
    // Runs before the smileys' style sheets below name their images by resource path.
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RateYourExperienceButton"));
    resize(150, 58);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only the width can vary in a layout; the height stays at 58 whatever the size hints say.
    setFixedHeight(58);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setEnabled(false);
    // Lets the style sheet set by paintBackground draw this plain widget's fill and rounded
    // border.
    m_background->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(m_background);
    auto* column = new QVBoxLayout(m_background);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(QStringLiteral("Rate your experience"), m_background);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral(
        "background: transparent; font-family: \"Roboto\"; font-weight: bold; font-size: 12px; color: white;"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* wrapper = new QWidget(m_background);
    wrapper->setObjectName(QStringLiteral("buttonsContainerWrapper"));
    wrapper->setEnabled(false);
    column->addWidget(wrapper);
    auto* wrapperRow = new QHBoxLayout(wrapper);
    wrapperRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    wrapperRow->setSpacing(0);
    wrapperRow->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(wrapper);
    container->setObjectName(QStringLiteral("buttonsContainer"));
    container->setEnabled(false);
    container->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    container->setMaximumWidth(142);
    container->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    wrapperRow->addWidget(container);
    auto* smileys = new QHBoxLayout(container);
    smileys->setObjectName(QStringLiteral("horizontalLayout_2"));
    smileys->setSpacing(0);
    smileys->setContentsMargins(0, 0, 0, 0);
    // The index names both the button and its image: 3 gives "pb_3" and the "smiley3" picture.
    // Five smileys of 20 pixels take 100 of the container's 142 at most.
    for (int i = 1; i <= 5; ++i) {
        auto* smiley = new QPushButton(container);
        smiley->setObjectName(QStringLiteral("pb_%1").arg(i));
        smiley->setEnabled(false);
        smiley->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        smiley->setFixedSize(20, 20);
        smiley->setStyleSheet(
            QStringLiteral("QPushButton{\n\timage: url(\":/icones/smileys/smiley%1_ffb11b_40x40_@2x.png\");\n}").arg(i));
        smiley->setAttribute(Qt::WA_TransparentForMouseEvents);
        smileys->addWidget(smiley);
    }
    // Every part lets the mouse through: the whole card is the button.
    for (QWidget* w : {static_cast<QWidget*>(label), m_background, container, wrapper})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_Hover);
    paintBackground(m_normalColor);
}

// Shows the normal colour at once; the hover colour is only stored and appears the next time the
// mouse enters.
void RateYourExperienceButton::setColors(const QColor& normal, const QColor& hover)
{
    m_normalColor = normal;
    m_hoverColor = hover;
    paintBackground(m_normalColor);
}

void RateYourExperienceButton::paintBackground(const QColor& color)
{
    // The selector names the object, so the fill and border stay off the label and smileys inside
    // it. QColor::name() gives "#rrggbb", so an alpha value in the colour is dropped.
    m_background->setStyleSheet(
        QStringLiteral("QWidget#background{background-color:%1;border-radius: 5px;border: 1px solid black;}")
            .arg(color.name()));
    // Unpolishing and polishing again makes the style apply the new sheet to the widget.
    m_background->style()->unpolish(m_background);
    m_background->style()->polish(m_background);
}

void RateYourExperienceButton::enterEvent(QEvent* event)
{
    paintBackground(m_hoverColor);
    QWidget::enterEvent(event);
}

void RateYourExperienceButton::leaveEvent(QEvent* event)
{
    paintBackground(m_normalColor);
    QWidget::leaveEvent(event);
}

void RateYourExperienceButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Existence is checked first, so instance() is called only when there is a controller.
    if (OV2::RateYourExperienceController::exists())
        OV2::RateYourExperienceController::instance()->openDialog();
    else
        qWarning() << "RateYourExperienceButton: no review controller to ask";
    QWidget::mouseReleaseEvent(event);
}
