#pragma once

// One group of the canvas menu's "Move to" list: choosing it moves the
// selected objects of the edited sequence into that group, one undo step.

#include <QColor>
#include <QWidgetAction>

namespace OV2 {

class MoveToGroupQWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    MoveToGroupQWidgetAction(const QString& name, const QColor& color, int groupId, QObject* parent);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    int groupId() const { return m_groupId; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QString m_name;
    QColor m_color;
    int m_groupId = 0;
};

} // namespace OV2
