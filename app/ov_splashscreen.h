#pragma once

// The picture shown while the program starts: an 800 x 480 frame with the
// start-up image, the product name with its version and a legal notice.
// It is never shown itself: main renders it into a pixmap for a
// QSplashScreen and then deletes it.

#include <QFrame>

class QLabel;

class OV_SplashScreen : public QFrame
{
    Q_OBJECT
public:
    explicit OV_SplashScreen(QWidget* parent = nullptr);
    ~OV_SplashScreen() override;

    // Point size of the label rule for a device pixel ratio: 12 below 2,
    // 18 from 2 on (a fractional ratio counts by its whole part).
    static int labelPointSize(qreal devicePixelRatio);
    static QString versionText();

    QLabel* pictureLabel() const;
    QLabel* versionLabel() const;
    QLabel* legalLabel() const;

private:
    struct Ui;
    Ui* m_ui = nullptr;
};
