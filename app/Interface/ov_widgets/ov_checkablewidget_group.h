#pragma once

// Checkable widgets of which, while the group is exclusive, a click on one
// unchecks the others.

#include <QObject>

#include <list>

class OV_CheckableWidget;

class OV_CheckableWidget_Group : public QObject
{
    Q_OBJECT

public:
    explicit OV_CheckableWidget_Group(QObject* parent = nullptr) : QObject(parent) {}
    // The widget joins the group (not owned); exclusive again as it was.
    void addWidget(OV_CheckableWidget* widget);
    bool isExclusive() const { return m_exclusive; }
    // Connections from each widget's clic() to the others' uncheck().
    int connectionCount() const;

public slots:
    // Disconnects every pair, then, exclusive, connects each once.
    void setExclusif(bool state);

private:
    std::list<OV_CheckableWidget*> m_widgets;
    bool m_exclusive = false;
};
