// The yardstick of the cold-start comparison: a bare Qt widgets window, sized as the application
// sizes its own, that says "painted" on standard output at its first paint, then waits to be
// stopped.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0x30, 0x30, 0x30));
        if (!m_painted) {
            m_painted = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    const QSize available = window.screen() ? window.screen()->availableGeometry().size() : QSize(1280, 800);
    window.resize(available.boundedTo(QSize(1440, 900)));
    window.show();
    return app.exec();
}
