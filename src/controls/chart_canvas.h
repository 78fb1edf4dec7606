#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <functional>

class QGraphicsView;
class QWidget;

// The drawing behind BarChart: Qt Charts, which brings Qt's OpenGL libraries with it. It lives in
// a module (tallowick_charts, src/charts) loaded with the first chart, so that a start that shows
// no chart never loads them. Categories and values are given as they are drawn: for lying bars the
// first category drawn is the bottom one.
class ChartCanvas
{
public:
    // Raised whenever this interface changes; a module built against another one is refused.
    static constexpr int interfaceVersion = 2;

    struct Bars
    {
        QString name;
        // One value per drawn category.
        QList<double> values;
    };
    struct Look
    {
        QColor text;
        QColor grid;
        QColor line;
        // One per series, in the order given to setBars.
        QList<QColor> series;
    };

    virtual ~ChartCanvas() = default;

    // The widget that draws the chart; whoever takes it as a child owns it, and the canvas goes
    // with it.
    virtual QGraphicsView* view() = 0;
    // Stacked bars, lying (categories down the side) or standing; the legend shows with more than
    // one series.
    virtual void setBars(const QStringList& categories, const QList<Bars>& series, bool lying) = 0;
    virtual void setLook(const Look& look) = 0;
    // Whether bars are drawn.
    virtual bool hasBars() const = 0;
    // A point of the chart's values (category index along one axis, value along the other, as
    // drawn) in the view's coordinates; (0, 0) when nothing is drawn.
    virtual QPoint toView(QPointF value) const = 0;
    // Where the legend stands in the view's coordinates; empty while it is hidden.
    virtual QRect legendInView() const = 0;

    // Told with the drawn category's index when the pointer enters (true) or leaves (false) a bar,
    // and when a bar is clicked.
    std::function<void(bool on, int category)> hovered;
    std::function<void(int category)> clicked;
};

// The module's one exported function, by this name: a new canvas when built against the same
// interface version, else null.
using ChartCanvasEntry = ChartCanvas* (*)(int interfaceVersion);
inline constexpr char chartCanvasEntryName[] = "tallowick_chart_canvas";
