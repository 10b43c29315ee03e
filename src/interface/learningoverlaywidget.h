#pragma once

// Covers a learnable widget in learn mode: the protocol's colour at alpha
// 0.8, a border in that colour or, when the widget is the one selected for
// learning, in "#ffb11b", and the binding's text in the middle. Clicks pass
// through it to the widget (where the learnable's filter takes them).

#include <QColor>
#include <QString>
#include <QWidget>

namespace OV2 {

class LearningOverlayWidget : public QWidget
{
    Q_OBJECT
public:
    LearningOverlayWidget(QWidget* parent, QColor color);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setText(const QString& text);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_selected = false;
    QString m_text;
};

} // namespace OV2
