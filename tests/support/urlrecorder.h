#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace OV2::test {

// Stands for the desktop's browser and file manager: the addresses asked
// for, in order. Install it with QDesktopServices::setUrlHandler(scheme,
// &recorder, "open").
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace OV2::test
