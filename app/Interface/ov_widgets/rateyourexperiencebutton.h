#pragma once

// A rounded card, "Rate your experience" over five smileys, that acts as
// one button: it lights up under the mouse and a click asks the review
// controller to open the survey.

#include <QColor>
#include <QWidget>

class RateYourExperienceButton : public QWidget
{
    Q_OBJECT
public:
    explicit RateYourExperienceButton(QWidget* parent = nullptr);

    // The card's colour, and its colour under the mouse.
    void setColors(const QColor& normal, const QColor& hover);
    QWidget* background() const { return m_background; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintBackground(const QColor& color);

    QWidget* m_background = nullptr;
    QColor m_normalColor{QStringLiteral("#505050")};
    QColor m_hoverColor{QStringLiteral("#606060")};
};
