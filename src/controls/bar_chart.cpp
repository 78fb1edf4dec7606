#include "controls/bar_chart.h"

#include "controls/empty_notice.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

BarChart::BarChart(const AppState& appState, Direction direction, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_direction(direction), m_caption(new QLabel(this)),
      m_states(new QStackedWidget(this)), m_progress(new QLabel),
      m_empty(new EmptyNotice(appState, QString(), QColor(Qt::white))), m_chart(new QChart),
      m_view(new QChartView(m_chart)), m_tip(new QLabel(m_view))
{
    m_tip->setObjectName(QStringLiteral("barChartToolTip"));
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tip->hide();
    setObjectName(QStringLiteral("barChart"));
    m_caption->setObjectName(QStringLiteral("barChartCaption"));
    m_progress->setObjectName(QStringLiteral("barChartProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setWordWrap(true);
    m_view->setObjectName(QStringLiteral("barChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setVisible(false);

    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(m_empty, 0, Qt::AlignCenter);
    m_states->addWidget(m_progress);
    m_states->addWidget(emptyHolder);
    m_states->addWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_caption);
    layout->addWidget(m_states, 1);

    connect(&appState, &AppState::darkModeChanged, this, &BarChart::applyTheme);
    applyTheme();
}

void BarChart::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString BarChart::caption() const
{
    return m_caption->text();
}

int BarChart::shownIndex(int category) const
{
    // Qt draws the first category of a horizontal chart at the bottom.
    return m_direction == Direction::Horizontal ? int(m_categories.size()) - 1 - category : category;
}

void BarChart::setBars(const QStringList& categories, const QList<Series>& series)
{
    m_categories = categories;
    m_series = series;
    m_sets.clear();
    m_chart->removeAllSeries();
    // A removed axis is no longer the chart's: it goes with the series it served.
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }

    QAbstractBarSeries* bars = nullptr;
    if (m_direction == Direction::Horizontal)
        bars = new QHorizontalStackedBarSeries;
    else
        bars = new QStackedBarSeries;
    bars->setBarWidth(m_direction == Direction::Horizontal ? 0.6 : 0.7);
    double highest = 0;
    QList<double> stacks(categories.size(), 0.0);
    for (const Series& one : series) {
        auto* set = new QBarSet(one.name);
        for (int shown = 0; shown < categories.size(); ++shown) {
            const double value = one.values.value(shownIndex(shown));
            set->append(value);
            stacks[shown] += value;
        }
        // Shown for as long as the pointer rests on the bar.
        connect(set, &QBarSet::hovered, this,
                [this](bool on, int index) { showToolTipFor(on ? shownIndex(index) : -1); });
        connect(set, &QBarSet::clicked, this, [this](int index) { Q_EMIT barClicked(shownIndex(index)); });
        bars->append(set);
        m_sets.append(set);
    }
    for (double stack : stacks)
        highest = std::max(highest, stack);
    m_chart->addSeries(bars);

    QStringList shownCategories = categories;
    if (m_direction == Direction::Horizontal)
        std::reverse(shownCategories.begin(), shownCategories.end());
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(shownCategories);
    // Names read in full; the chart leaves them the room they need.
    categoryAxis->setTruncateLabels(false);
    auto* valueAxis = new QValueAxis;
    valueAxis->setRange(0, highest > 0 ? highest * 1.1 : 1);
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    valueAxis->applyNiceNumbers();
    if (m_direction == Direction::Horizontal) {
        m_chart->addAxis(categoryAxis, Qt::AlignLeft);
        m_chart->addAxis(valueAxis, Qt::AlignBottom);
    } else {
        m_chart->addAxis(categoryAxis, Qt::AlignBottom);
        m_chart->addAxis(valueAxis, Qt::AlignLeft);
    }
    bars->attachAxis(categoryAxis);
    bars->attachAxis(valueAxis);
    m_chart->legend()->setVisible(series.size() > 1);
    m_tip->hide();
    applyTheme();
    m_states->setCurrentIndex(int(State::Bars));
}

void BarChart::showProgress(const QString& text)
{
    m_progress->setText(text);
    m_states->setCurrentIndex(int(State::Progress));
}

void BarChart::showEmpty(const QString& text)
{
    if (m_empty->text() != text) {
        auto* fresh = new EmptyNotice(m_appState, text, QColor(Qt::white));
        // The layout hands back the old widget's item, which is ours to delete with the widget.
        delete m_states->widget(int(State::Empty))->layout()->replaceWidget(m_empty, fresh);
        delete m_empty;
        m_empty = fresh;
    }
    m_states->setCurrentIndex(int(State::Empty));
}

BarChart::State BarChart::state() const
{
    return State(m_states->currentIndex());
}

QString BarChart::progressText() const
{
    return m_progress->text();
}

QString BarChart::emptyText() const
{
    return m_empty->text();
}

QList<double> BarChart::values(int series) const
{
    QList<double> values;
    if (series < 0 || series >= m_sets.size())
        return values;
    for (int category = 0; category < m_categories.size(); ++category)
        values.append(m_sets[series]->at(shownIndex(category)));
    return values;
}

QString BarChart::toolTip(int category) const
{
    return m_toolTip ? m_toolTip(category) : QString();
}

QPoint BarChart::barCentre(int category) const
{
    const QList<QAbstractSeries*> all = m_chart->series();
    if (all.isEmpty() || category < 0 || category >= m_categories.size())
        return {};
    double stack = 0;
    for (QBarSet* set : m_sets)
        stack += set->at(shownIndex(category));
    const QPointF value = m_direction == Direction::Horizontal ? QPointF(stack / 2, shownIndex(category))
                                                               : QPointF(shownIndex(category), stack / 2);
    const QPointF inChart = m_chart->mapToPosition(value, all.first());
    return m_view->mapFromScene(m_chart->mapToScene(inChart));
}

void BarChart::showToolTipFor(int category)
{
    const QList<QAbstractSeries*> all = m_chart->series();
    if (category < 0 || category >= m_categories.size() || !m_toolTip || all.isEmpty()) {
        m_tip->hide();
        return;
    }
    m_tip->setText(m_toolTip(category));
    m_tip->adjustSize();
    double stack = 0;
    for (QBarSet* set : m_sets)
        stack += set->at(shownIndex(category));
    const bool lying = m_direction == Direction::Horizontal;
    // The end of the bar, and the middle of its foot, in the view.
    const auto inView = [this, &all](QPointF value) {
        return m_view->mapFromScene(m_chart->mapToScene(m_chart->mapToPosition(value, all.first())));
    };
    const QPoint end =
        lying ? inView({stack, double(shownIndex(category))}) : inView({double(shownIndex(category)), stack});
    constexpr int gap = 10;
    const QSize size = m_tip->size();
    QPoint place = lying ? QPoint(end.x() + gap, end.y() - size.height() / 2)
                         : QPoint(end.x() - size.width() / 2, end.y() - gap - size.height());
    QRect room = m_view->rect().adjusted(2, 2, -2, -2);
    // The legend stays readable: the tip keeps to the side of it where the bars are.
    if (QLegend* legend = m_chart->legend(); legend && legend->isVisible()) {
        const QRect key = m_view->mapFromScene(m_chart->mapToScene(legend->geometry())).boundingRect();
        if (legend->alignment() & Qt::AlignTop)
            room.setTop(std::max(room.top(), key.bottom() + 2));
        else if (legend->alignment() & Qt::AlignBottom)
            room.setBottom(std::min(room.bottom(), key.top() - 2));
    }
    // No room past the end: the other side of the bar's end, still clear of the bar.
    if (lying && place.x() + size.width() > room.right()) {
        // Under the bar, its right edge at the bar's end; over it when there is no room below.
        const int below = inView({stack, double(shownIndex(category)) - 0.3}).y();
        const int above = inView({stack, double(shownIndex(category)) + 0.3}).y();
        place = QPoint(end.x() - size.width(), std::max(below, above) + gap);
        if (place.y() + size.height() > room.bottom())
            place.setY(std::min(below, above) - gap - size.height());
    }
    if (!lying && place.y() < room.top()) {
        // Beside the bar, level with its top: the bar is 0.7 of its category wide.
        const int right = inView({double(shownIndex(category)) + 0.35, stack}).x();
        const int left = inView({double(shownIndex(category)) - 0.35, stack}).x();
        place = QPoint(right + gap, room.top());
        if (place.x() + size.width() > room.right())
            place.setX(left - gap - size.width());
    }
    place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    m_tip->move(place);
    m_tip->show();
    m_tip->raise();
}

void BarChart::applyTheme()
{
    const bool dark = m_appState.darkMode();
    const QColor text = dark ? QColor(Qt::white) : QColor::fromRgba(palette::nearBlack);
    const QColor grid = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
    const QColor line = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90);
    m_caption->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 15px;"
                                            " font-weight: bold; }")
                                 .arg(text.name(QColor::HexArgb)));
    m_progress->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 14px; }")
                                  .arg(text.name(QColor::HexArgb)));
    m_chart->legend()->setLabelColor(text);
    // Dark text on white in the light theme, white on the panel colour in the dark one.
    m_tip->setStyleSheet(QStringLiteral("QLabel#barChartToolTip { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 6px; padding: 6px 8px; font-size: 13px; }")
                             .arg(text.name(),
                                  dark ? QColor::fromRgba(theme::darkPanel).name() : QStringLiteral("#FFFFFF"),
                                  line.name(QColor::HexArgb)));
    for (QAbstractAxis* axis : m_chart->axes()) {
        axis->setLabelsColor(text);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(line);
        axis->setShadesVisible(false);
    }
    for (int i = 0; i < m_sets.size() && i < m_series.size(); ++i) {
        const QColor colour = dark ? m_series[i].dark : m_series[i].light;
        m_sets[i]->setColor(colour);
        m_sets[i]->setBorderColor(colour);
        m_sets[i]->setLabelColor(text);
    }
}
