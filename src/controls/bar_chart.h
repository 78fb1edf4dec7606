#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class AppState;
class ChartCanvas;
class EmptyNotice;
class QGraphicsView;
class QLabel;
class QStackedWidget;

// A bar chart drawn in the colours of the current mode, with a caption above it. Several series
// stack on one another. While its data is on the way it shows a progress line, and a clear
// notice when there is nothing to draw. Hovering a bar shows its tooltip; clicking one reports
// its index. The drawing itself is the charts module's (controls/chart_canvas.h), loaded with the
// first chart; should it not load, the chart says so in words where the bars would be.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    enum class Direction
    {
        // Categories along the bottom, the first at the left.
        Vertical,
        // Categories down the side, the first at the top.
        Horizontal
    };
    enum class State
    {
        Progress,
        Empty,
        Bars
    };
    struct Series
    {
        QString name;
        // The bar colour in the light and in the dark mode.
        QColor light;
        QColor dark;
        QList<double> values;
    };

    BarChart(const AppState& appState, Direction direction, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;
    // The text of the tooltip of a category (its index as given to setBars).
    void setToolTips(std::function<QString(int)> toolTip) { m_toolTip = std::move(toolTip); }
    // Draws the bars; each series holds one value per category.
    void setBars(const QStringList& categories, const QList<Series>& series);
    void showProgress(const QString& text);
    void showEmpty(const QString& text);

    State state() const;
    QString progressText() const;
    QString emptyText() const;
    QStringList categories() const { return m_categories; }
    // The values of a series as drawn, in the order given to setBars.
    QList<double> values(int series) const;
    QString toolTip(int category) const;
    // The view that draws the bars; null when the charts module could not be loaded.
    QGraphicsView* view() const;
    // Where the legend stands in the view; empty while it is hidden.
    QRect legendRect() const;
    // Where the middle of a category's bar stack is, in the view's viewport.
    QPoint barCentre(int category) const;
    // The tooltip over the view while the pointer rests on a bar: placed beside the bar's end
    // (above a standing bar, right of a lying one), inside the view, in the theme's colours.
    QLabel* toolTipLabel() const { return m_tip; }
    // Shows the tooltip of a category as hovering shows it; a negative category hides it.
    void showToolTipFor(int category);

Q_SIGNALS:
    void barClicked(int category);

private:
    void applyTheme();
    // The index given to setBars of a category as the chart holds it, and back.
    int shownIndex(int category) const;
    // The height of a category's stack of bars.
    double stackOf(int category) const;

    const AppState& m_appState;
    Direction m_direction;
    QLabel* m_caption;
    QStackedWidget* m_states;
    QLabel* m_progress;
    EmptyNotice* m_empty;
    // Null when the charts module could not be loaded.
    ChartCanvas* m_canvas;
    QStringList m_categories;
    QList<Series> m_series;
    std::function<QString(int)> m_toolTip;
    QLabel* m_tip;
};
