/*
 * Shows stacked bars through a canvas object that comes from a separately loaded module, and
 * switches between a progress line, an empty notice and the drawing, which are pages of one stack.
 * setBars() stores the data in the caller's order and hands the canvas a copy in drawing order.
 * Hover and click reports come back from the canvas in drawing order, and shownIndex() translates
 * them before they reach the tooltip or barClicked(). Without a canvas the data is still kept and
 * a label takes the drawing's place.
 */
#include "controls/bar_chart.h"

#include "controls/chart_canvas.h"
#include "controls/empty_notice.h"
#include "utils/app_state.h"
#include "utils/module_loader.h"
#include "utils/theme.h"

#include <QGraphicsView>
#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

// Debug messages of this category stay off unless a logging rule turns them on; info and above are
// let through.
Q_LOGGING_CATEGORY(lcCharts, "tallowick.charts", QtInfoMsg)

namespace {

// The charts module's entry, loaded with the first chart; null when it cannot be loaded (said once
// as a warning in the "tallowick.charts" category).
ChartCanvasEntry canvasEntry()
{
    // The static runs the search once per process and also remembers a failure, so later charts
    // neither search again nor repeat the warning.
    static const ChartCanvasEntry entry = [] {
        QStringList problems;
        const auto found = reinterpret_cast<ChartCanvasEntry>(modules::resolve(
            modules::candidates(QStringLiteral(TALLOWICK_CHARTS_MODULE_FILE)), chartCanvasEntryName, problems));
        if (!found)
            qCWarning(lcCharts).noquote()
                << "charts are not drawn; the charts module did not load:" << problems.join(QStringLiteral("; "));
        return found;
    }();
    return entry;
}

// Asks the module for a canvas of the interface version this code was compiled with. A null answer
// to that request is logged apart from a failed load, and either way the caller gets null and must
// do without a canvas.
ChartCanvas* newCanvas()
{
    const ChartCanvasEntry entry = canvasEntry();
    ChartCanvas* canvas = entry ? entry(ChartCanvas::interfaceVersion) : nullptr;
    if (entry && !canvas)
        qCWarning(lcCharts) << "charts are not drawn; the charts module was built for another version";
    return canvas;
}

} // namespace

BarChart::BarChart(const AppState& appState, Direction direction, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_direction(direction), m_caption(new QLabel(this)),
      m_states(new QStackedWidget(this)), m_progress(new QLabel),
      m_empty(new EmptyNotice(appState, QString(), QColor(Qt::white))), m_canvas(newCanvas())
{
    // Whichever widget ends up here becomes the stack's third page and the parent of the tooltip
    // label, so the code below needs no second case for a missing canvas.
    QWidget* drawing = nullptr;
    if (m_canvas) {
        drawing = m_canvas->view();
        drawing->setObjectName(QStringLiteral("barChartView"));
        // Leaving a bar is passed on as -1, which showToolTipFor() answers by hiding the tip.
        m_canvas->hovered = [this](bool on, int index) { showToolTipFor(on ? shownIndex(index) : -1); };
        m_canvas->clicked = [this](int index) { Q_EMIT barClicked(shownIndex(index)); };
    } else {
        auto* missing = new QLabel(tr("The chart cannot be drawn on this computer"));
        missing->setObjectName(QStringLiteral("barChartMissing"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        drawing = missing;
    }
    m_tip = new QLabel(drawing);
    m_tip->setObjectName(QStringLiteral("barChartToolTip"));
    // The tip lies over the drawing; if it took mouse events, it could draw the pointer away from
    // the bar that it describes.
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tip->hide();
    setObjectName(QStringLiteral("barChart"));
    m_caption->setObjectName(QStringLiteral("barChartCaption"));
    m_progress->setObjectName(QStringLiteral("barChartProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setWordWrap(true);

    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(m_empty, 0, Qt::AlignCenter);
    // The pages must be added in the order of the State values, because the enum is cast to a page
    // index and back. The first page is current at the start, so a new chart reports Progress.
    m_states->addWidget(m_progress);
    m_states->addWidget(emptyHolder);
    m_states->addWidget(drawing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_caption);
    layout->addWidget(m_states, 1);

    connect(&appState, &AppState::darkModeChanged, this, &BarChart::applyTheme);
    applyTheme();
}

QGraphicsView* BarChart::view() const
{
    return m_canvas ? m_canvas->view() : nullptr;
}

QRect BarChart::legendRect() const
{
    return m_canvas ? m_canvas->legendInView() : QRect();
}

void BarChart::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString BarChart::caption() const
{
    return m_caption->text();
}

// Works in both directions, since mirroring twice gives the start again: with five horizontal
// categories, 1 becomes 3 and 3 becomes 1. It reads m_categories, so the list must be up to date
// before the call.
int BarChart::shownIndex(int category) const
{
    // Qt draws the first category of a horizontal chart at the bottom.
    return m_direction == Direction::Horizontal ? int(m_categories.size()) - 1 - category : category;
}

// Adds up one category over all series. A series with too few values counts as 0 there, so 3, 5
// and a missing value make 8.
double BarChart::stackOf(int category) const
{
    double stack = 0;
    for (const Series& one : m_series)
        stack += one.values.value(category);
    return stack;
}

void BarChart::setBars(const QStringList& categories, const QList<Series>& series)
{
    // Stored before the loop below, because shownIndex() counts from the new list.
    m_categories = categories;
    m_series = series;
    if (m_canvas) {
        QStringList shownCategories = categories;
        if (m_direction == Direction::Horizontal)
            std::reverse(shownCategories.begin(), shownCategories.end());
        QList<ChartCanvas::Bars> bars;
        for (const Series& one : series) {
            ChartCanvas::Bars drawn{one.name, {}};
            // Puts the values in the same order as the reversed names: horizontal categories A, B,
            // C with 5, 2, 7 are handed over as C, B, A with 7, 2, 5. Missing values become 0, so
            // each series gets one value per category.
            for (int shown = 0; shown < categories.size(); ++shown)
                drawn.values.append(one.values.value(shownIndex(shown)));
            bars.append(drawn);
        }
        m_canvas->setBars(shownCategories, bars, m_direction == Direction::Horizontal);
    }
    // The tip may still describe a bar of the previous data.
    m_tip->hide();
    // The look carries one colour per series, so it has to be sent again once m_series has
    // changed.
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
    // The notice is given its text when it is built, so a new text means a new widget; the same
    // text keeps the present one.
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

// An unknown series gives an empty list; a known one is filled up with 0 to the number of
// categories.
QList<double> BarChart::values(int series) const
{
    QList<double> values;
    if (series < 0 || series >= m_series.size())
        return values;
    for (int category = 0; category < m_categories.size(); ++category)
        values.append(m_series[series].values.value(category));
    return values;
}

QString BarChart::toolTip(int category) const
{
    return m_toolTip ? m_toolTip(category) : QString();
}

QPoint BarChart::barCentre(int category) const
{
    if (!m_canvas || !m_canvas->hasBars() || category < 0 || category >= m_categories.size())
        return {};
    // Chart coordinates put the value on x for lying bars and on y for standing ones. For the
    // first of three lying categories with a stack of 8, the point is (4, 2).
    const double stack = stackOf(category);
    return m_canvas->toView(m_direction == Direction::Horizontal ? QPointF(stack / 2, shownIndex(category))
                                                                 : QPointF(shownIndex(category), stack / 2));
}

// Places the tip past the bar's end, moves it to another side if it would leave the free area, and
// finally clamps it. Positions are view pixels with y growing downwards: for a standing bar ending
// at (100, 50), an 80 by 30 tip goes to (60, 10).
void BarChart::showToolTipFor(int category)
{
    if (category < 0 || category >= m_categories.size() || !m_toolTip || !m_canvas || !m_canvas->hasBars()) {
        m_tip->hide();
        return;
    }
    m_tip->setText(m_toolTip(category));
    // The placing below works from the label's size, which must first fit the new text.
    m_tip->adjustSize();
    const double stack = stackOf(category);
    const bool lying = m_direction == Direction::Horizontal;
    // The end of the bar, and the middle of its foot, in the view.
    const auto inView = [this](QPointF value) { return m_canvas->toView(value); };
    const QPoint end =
        lying ? inView({stack, double(shownIndex(category))}) : inView({double(shownIndex(category)), stack});
    constexpr int gap = 10;
    const QSize size = m_tip->size();
    QPoint place = lying ? QPoint(end.x() + gap, end.y() - size.height() / 2)
                         : QPoint(end.x() - size.width() / 2, end.y() - gap - size.height());
    QRect room = m_canvas->view()->rect().adjusted(2, 2, -2, -2);
    // The legend stays readable: the tip keeps to the side of it where the bars are.
    if (const QRect key = m_canvas->legendInView(); !key.isEmpty()) {
        if (key.center().y() < room.center().y())
            room.setTop(std::max(room.top(), key.bottom() + 2));
        else
            room.setBottom(std::min(room.bottom(), key.top() - 2));
    }
    // No room past the end: the other side of the bar's end, still clear of the bar.
    if (lying && place.x() + size.width() > room.right()) {
        // Under the bar, its right edge at the bar's end; over it when there is no room below.
        const int below = inView({stack, double(shownIndex(category)) - 0.3}).y();
        const int above = inView({stack, double(shownIndex(category)) + 0.3}).y();
        // The larger y is the bar's lower side on screen, so max and min pick the sides without
        // relying on the direction of the axis.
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
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a room from 2 to 97 and a tip 120 wide, the bound would be -23; it becomes
    // 2, and the tip starts at the left edge.
    place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    m_tip->move(place);
    m_tip->show();
    m_tip->raise();
}

// Runs at construction, on each change of the dark mode and after new bars. The style sheets and
// the canvas get their colours from the same values, so both change together.
void BarChart::applyTheme()
{
    const bool dark = m_appState.darkMode();
    const QColor text = dark ? QColor(Qt::white) : QColor::fromRgba(palette::nearBlack);
    const QColor grid = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
    // Partly transparent, which is why it goes into the style sheet as HexArgb; the plain name()
    // would drop the alpha.
    const QColor line = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90);
    m_caption->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 15px;"
                                            " font-weight: bold; }")
                                 .arg(text.name(QColor::HexArgb)));
    m_progress->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 14px; }")
                                  .arg(text.name(QColor::HexArgb)));
    // Dark text on white in the light theme, white on the panel colour in the dark one.
    m_tip->setStyleSheet(QStringLiteral("QLabel#barChartToolTip { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 6px; padding: 6px 8px; font-size: 13px; }")
                             .arg(text.name(),
                                  dark ? QColor::fromRgba(theme::darkPanel).name() : QStringLiteral("#FFFFFF"),
                                  line.name(QColor::HexArgb)));
    if (!m_canvas) {
        // The label has no member of its own and is found by the object name set in the
        // constructor.
        if (auto* missing = findChild<QLabel*>(QStringLiteral("barChartMissing")))
            missing->setStyleSheet(m_progress->styleSheet());
        return;
    }
    ChartCanvas::Look look{text, grid, line, {}};
    for (const Series& one : m_series)
        look.series.append(dark ? one.dark : one.light);
    m_canvas->setLook(look);
}
