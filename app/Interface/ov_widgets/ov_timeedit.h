#pragma once

// A time field whose stepping wraps around within its time range: one
// second down from 00:00:00.000 gives 23:59:59.000.

#include <QTimeEdit>

class OV_TimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    explicit OV_TimeEdit(QWidget* parent = nullptr);

    void stepBy(int steps) override;
    // The wrapped milliseconds since midnight of total within [minimum,
    // maximum] (both in milliseconds).
    static qint64 wrapped(qint64 total, qint64 minimum, qint64 maximum);
};
