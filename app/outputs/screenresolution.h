/*
 * Holds a width and height fixed at construction and a description that can change, offered as Qt
 * properties so a bound view reads the size once and follows the text.
 */
#pragma once

// One resolution preset of the output set-up's canvas-size menu.

#include <QObject>
#include <QString>

namespace OV2 {

class ScreenResolution : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint width READ width CONSTANT)
    Q_PROPERTY(uint height READ height CONSTANT)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)

public:
    // The defaults give a 0 by 0 entry without a description.
    ScreenResolution(uint width = 0, uint height = 0, QString description = {})
        : m_width(width), m_height(height), m_description(std::move(description))
    {
    }

    uint width() const { return m_width; }
    uint height() const { return m_height; }
    QString description() const { return m_description; }

signals:
    void descriptionChanged(QString description);

public slots:
    // Always announces, even an unchanged text.
    void setDescription(QString description)
    {
        m_description = std::move(description);
        // Sends the member, because the parameter was moved from just above.
        emit descriptionChanged(m_description);
    }

private:
    uint m_width = 0;
    uint m_height = 0;
    QString m_description;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::ScreenResolution*)
