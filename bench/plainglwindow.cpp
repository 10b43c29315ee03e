// The plain Qt program that bench/close_window.py measures Orvane's end
// against: a QMainWindow whose central widget is a QOpenGLWidget, shown at
// the screen's size, that writes "painted" on its standard output once it
// drew its first frame and ends, as a Qt program does, when its last window
// is closed (destructors and all).

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QScreen>

#include <cstdio>

namespace {

class Canvas : public QOpenGLWidget
{
protected:
    void paintGL() override
    {
        if (m_painted)
            return;
        m_painted = true;
        std::printf("painted\n");
        std::fflush(stdout);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain GL window"));
    window.setCentralWidget(new Canvas);
    if (QScreen* screen = app.primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.show();
    return app.exec();
}
