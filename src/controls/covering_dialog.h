#pragma once

#include <QColor>
#include <QDialog>

// The dimmed layer laid over a window or a host under what stands on it: black at 54 %.
inline QColor dimmedLayerColour()
{
    return QColor(0, 0, 0, 138);
}

// A modal dialog drawn inside its window rather than as a window of its own: it covers the whole
// window with a dimmed layer (black at 54 %) and follows the window's size. Subclasses lay their
// card out on it, usually centred. A separate translucent window would turn black without a
// compositor.
class CoveringDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CoveringDialog(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverWindow();
};
