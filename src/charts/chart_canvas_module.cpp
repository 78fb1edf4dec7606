// The charts module (tallowick_charts): ChartCanvas over Qt Charts, loaded with the first chart.
#include "controls/chart_canvas.h"
#include "controls/style_sheet_parts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace {

// Draws stacked bars, standing or lying, in a chart view. Each setBars() call replaces the series
// and axes, then setLook() colours them from the stored look. The bar sets are kept only to be
// recoloured; the chart owns them through its series.
class QtChartsCanvas : public QChartView, public ChartCanvas
{
public:
    QtChartsCanvas() : QChartView(new QChart)
    {
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("background: transparent;"));
        forgetViewportWhenGone(this);
        chart()->setBackgroundVisible(false);
        chart()->setMargins(QMargins(4, 4, 4, 4));
        chart()->layout()->setContentsMargins(0, 0, 0, 0);
        chart()->legend()->setAlignment(Qt::AlignTop);
        chart()->legend()->setVisible(false);
    }

    QGraphicsView* view() override { return this; }

    // Rebuilds the chart from nothing: old series and axes go, the new series is filled and added,
    // then axes are added and attached, and colours come last.
    void setBars(const QStringList& categories, const QList<Bars>& series, bool lying) override
    {
        QChart* drawn = chart();
        // Cleared first, because removing the series deletes their bar sets and would leave these
        // pointers dangling.
        m_sets.clear();
        drawn->removeAllSeries();
        // A removed axis is no longer the chart's: it goes with the series it served.
        for (QAbstractAxis* axis : drawn->axes()) {
            drawn->removeAxis(axis);
            delete axis;
        }
        QAbstractBarSeries* bars = nullptr;
        if (lying)
            bars = new QHorizontalStackedBarSeries;
        else
            bars = new QStackedBarSeries;
        bars->setBarWidth(lying ? 0.6 : 0.7);
        QList<double> stacks(categories.size(), 0.0);
        for (const Bars& one : series) {
            auto* set = new QBarSet(one.name);
            for (int category = 0; category < categories.size(); ++category) {
                // A series with fewer values than there are categories gives 0 for the missing
                // ones, so each set has one bar per category.
                const double value = one.values.value(category);
                set->append(value);
                stacks[category] += value;
            }
            // The callback is looked up when the signal comes, so it may be set or changed after
            // the bars are.
            QObject::connect(set, &QBarSet::hovered, this, [this](bool on, int index) {
                if (hovered)
                    hovered(on, index);
            });
            QObject::connect(set, &QBarSet::clicked, this, [this](int index) {
                if (clicked)
                    clicked(index);
            });
            bars->append(set);
            m_sets.append(set);
        }
        const double highest = stacks.isEmpty() ? 0 : *std::max_element(stacks.cbegin(), stacks.cend());
        drawn->addSeries(bars);

        auto* categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories);
        // Names read in full; the chart leaves them the room they need.
        categoryAxis->setTruncateLabels(false);
        auto* valueAxis = new QValueAxis;
        // The axis must fit the tallest stack, not the tallest bar: series 3, 5 and 2, 1 stack to
        // 5 and 6, which gives 0 to 6.6 before rounding to nice numbers. Without a positive total
        // it runs to 1, so the range is not empty.
        valueAxis->setRange(0, highest > 0 ? highest * 1.1 : 1);
        valueAxis->setLabelFormat(QStringLiteral("%.0f"));
        valueAxis->applyNiceNumbers();
        drawn->addAxis(categoryAxis, lying ? Qt::AlignLeft : Qt::AlignBottom);
        drawn->addAxis(valueAxis, lying ? Qt::AlignBottom : Qt::AlignLeft);
        // The series and both axes must already belong to the chart when they are attached.
        bars->attachAxis(categoryAxis);
        bars->attachAxis(valueAxis);
        drawn->legend()->setVisible(series.size() > 1);
        // The axes and sets are new and carry default colours until the stored look is applied
        // again.
        setLook(m_look);
    }

    void setLook(const Look& look) override
    {
        m_look = look;
        chart()->legend()->setLabelColor(look.text);
        for (QAbstractAxis* axis : chart()->axes()) {
            axis->setLabelsColor(look.text);
            axis->setGridLineColor(look.grid);
            axis->setLinePenColor(look.line);
            axis->setShadesVisible(false);
        }
        // Stops at the shorter list: sets beyond the given colours keep the ones they have.
        for (int i = 0; i < m_sets.size() && i < look.series.size(); ++i) {
            m_sets[i]->setColor(look.series[i]);
            m_sets[i]->setBorderColor(look.series[i]);
            m_sets[i]->setLabelColor(look.text);
        }
    }

    bool hasBars() const override { return !chart()->series().isEmpty(); }

    // Goes from axis values to chart, scene and then viewport coordinates. The first series
    // supplies the axes; without one the result is a null point.
    QPoint toView(QPointF value) const override
    {
        const QList<QAbstractSeries*> all = chart()->series();
        if (all.isEmpty())
            return {};
        return mapFromScene(chart()->mapToScene(chart()->mapToPosition(value, all.first())));
    }

    // An empty rectangle when the legend is hidden, as it is with a single series.
    QRect legendInView() const override
    {
        const QLegend* legend = chart()->legend();
        if (!legend || !legend->isVisible())
            return {};
        return mapFromScene(chart()->mapToScene(legend->geometry())).boundingRect();
    }

private:
    QList<QBarSet*> m_sets;
    Look m_look;
};

} // namespace

// C linkage keeps the exported name plain, so it can be looked up by that name at run time. A
// caller built against another interface version gets null instead of a canvas; otherwise it
// receives a new one to own.
extern "C" __attribute__((visibility("default"))) ChartCanvas* tallowick_chart_canvas(int interfaceVersion)
{
    return interfaceVersion == ChartCanvas::interfaceVersion ? new QtChartsCanvas : nullptr;
}
