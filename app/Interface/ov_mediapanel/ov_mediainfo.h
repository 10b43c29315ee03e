#pragma once

// The facts of a file-based media, in a small frameless dialog with a drop
// shadow: file name, duration and frame rate (videos), format, codec
// (videos), size in pixels and folder, with a button that opens the folder.
// The source settings panel fills it from its source's media. And the time
// display that reports a click (the playlist page's footer timer), and the
// read-only time field of a duration that may pass a day. GUI thread.

#include <QDialog>
#include <QTimeEdit>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace OV2 {
class Media;
}

class OV_ClickableTimeEdit : public QWidget
{
    Q_OBJECT
public:
    explicit OV_ClickableTimeEdit(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void clicked();

protected:
    // Any button; the press goes no further.
    void mousePressEvent(QMouseEvent* event) override;
};

// A read-only time field showing a duration as "hh:mm:ss" with every hour
// counted ("25:00:20"), where a plain time field would wrap at a day.
class OV_DurationTimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    explicit OV_DurationTimeEdit(QWidget* parent = nullptr);
    // The text of a duration as the field shows it: all hours, past a day
    // too; a negative duration is none.
    static QString durationText(qint64 ms);
    void setDurationMs(qint64 ms);
    qint64 durationMs() const { return m_ms; }

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;

private:
    qint64 m_ms = 0;
};

class OV_MediaInfo : public QDialog
{
    Q_OBJECT
public:
    // What the dialog shows of one media.
    struct Facts
    {
        QString name;
        QString filePath;
        // Videos only: their length, frame rate and codec.
        std::optional<qint64> durationMs;
        double framesPerSecond = 0.0;
        QString codec;
        QSize size;
    };

    explicit OV_MediaInfo(QWidget* parent = nullptr);

    // The media's facts: a video's and a picture's (image, GIF); another
    // media has its size only. Reads values the media keeps for any thread.
    static Facts factsOf(const OV2::Media& media);
    void fillFromMedia(const OV2::Media* media);
    void fill(const Facts& facts);

private slots:
    void on_pb_close_released();
    void on_pb_openLocation_released();

private:
    QLabel* m_fileName = nullptr;
    QWidget* m_durationRow = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_fps = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_codecTitle = nullptr;
    QLabel* m_codec = nullptr;
    QLabel* m_resolution = nullptr;
    QLabel* m_location = nullptr;
};
