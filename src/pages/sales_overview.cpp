/*
 * Shows the cash sales of one chosen day as square cards, four to a row, in a panel at the bottom
 * of the page. The day lives in m_chosen: choose changes it, drops the old cards and calls
 * fetchCashSales, whose answer passes through createCashSales to showSales, which picks the busy,
 * empty or card view. m_generation numbers the requests so that a late answer for an earlier day
 * is ignored. The old cards have to be gone before a new answer arrives, because createCashSales
 * appends to m_cards without clearing it.
 */
#include "pages/sales_overview.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "utils/appstate.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/cash_sales.h"
#include "widgets/date_picker.h"
#include "widgets/busy_indicator.h"
#include "widgets/lottie_player.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int cardsPerRow = 4;
constexpr int cardSpacing = 16;

// The panel under the divider: top corners rounded by 20.
class SalesPanel : public QWidget
{
public:
    explicit SalesPanel(const AppState& appState) : m_appState(appState)
    {
        setObjectName(QStringLiteral("salesPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The shape reaches 20 below the widget, so its rounded bottom corners fall outside the
        // clip and only the top ones show. A panel 800 high gets a shape 820 high, whose lower
        // curves begin at 800.
        path.addRoundedRect(r.adjusted(0, 0, 0, 20), 20, 20);
        p.setClipRect(r);
        p.fillPath(path, QColor::fromRgba(m_appState.darkMode() ? 0xFF023541 : theme::lightPage));
    }

private:
    // Read again at each paint, so a theme change needs no more than an update(). The state has to
    // outlive the panel.
    const AppState& m_appState;
};

// The alignment keeps the child at its own size in the middle; without it the layout would stretch
// the child over the holder. The holder has no parent until the caller places it.
QWidget* centred(QWidget* child)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

} // namespace

// m_panel is the parent of m_states and m_grid that of m_gridLayout. Members are initialised in
// the order of their declaration, so both have to be declared ahead of the members that use them.
SalesOverview::SalesOverview(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_chosen(QDateTime::currentDateTime()),
      m_dateButton(new QPushButton(this)), m_panel(new SalesPanel(context.appState)),
      m_states(new QStackedWidget(m_panel)), m_scroll(new QScrollArea), m_grid(new QWidget),
      m_gridLayout(new QGridLayout(m_grid)),
      m_emptySales(new LottiePlayer(QStringLiteral(":/assets/lottie/emptySales.json"))), m_emptySalesText(new QLabel)
{
    setObjectName(QStringLiteral("salesOverview"));
    auto* bar = createBackBar(QStringLiteral("Sales Overview"), true);

    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setMinimumHeight(40);
    connect(m_dateButton, &QPushButton::clicked, this, &SalesOverview::openPicker);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(20, 12, 20, 12);
    dateRow->addStretch(1);
    dateRow->addWidget(m_dateButton);

    auto* divider = new QWidget(this);
    // applyTheme finds the divider by this name and uses the result straight away, so both strings
    // must change together.
    divider->setObjectName(QStringLiteral("salesDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);

    m_gridLayout->setContentsMargins(cardSpacing, cardSpacing, cardSpacing, cardSpacing);
    m_gridLayout->setSpacing(cardSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_grid->setObjectName(QStringLiteral("salesGrid"));
    m_grid->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setObjectName(QStringLiteral("salesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->installEventFilter(this);
    m_emptySales->setObjectName(QStringLiteral("emptySales"));
    m_emptySalesText->setObjectName(QStringLiteral("emptySalesText"));
    m_emptySalesText->setAlignment(Qt::AlignCenter);
    m_emptySalesText->setWordWrap(true);
    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptySales, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptySalesText);
    emptyLayout->addStretch(1);

    // The order of these three pages has to match the values of Shown, because showSales and shown
    // convert between the enum and the stack's index.
    m_states->addWidget(centred(new BusyIndicator(context.appState)));
    m_states->addWidget(emptyHolder);
    m_states->addWidget(m_scroll);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 8, 0, 0);
    panelLayout->addWidget(m_states);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(dateRow);
    layout->addWidget(divider);
    layout->addStretch(1);
    layout->addWidget(m_panel);

    showSales();
    fetchCashSales();
}

QString SalesOverview::dateFormat() const
{
    return report_format::yMd(m_chosen.date());
}

// Month and day are padded to two digits, so 5 March ends in 0305.
QString SalesOverview::dateFormatToSend() const
{
    return m_chosen.date().toString(QStringLiteral("yyyyMMdd"));
}

void SalesOverview::fetchCashSales()
{
    // The lambda keeps the number of its own request. If choose has started another one meanwhile,
    // the numbers differ and the answer is dropped before it can add cards for the wrong day.
    const int generation = ++m_generation;
    context().api.send(
        endpoints::salesOverview(m_chosen.date(), m_user.shop), this, [this, generation](const Answer& answer) {
            if (generation != m_generation)
                return;
            // Common ending for an answer without cards. The message can use the current m_chosen,
            // since the generation check has shown that the day is still the one asked for.
            const auto nothing = [this](bool failed) {
                (failed ? m_failureSeen : m_numberSeen) = true;
                m_emptySalesText->setText(failed ? tr("The sales of %1 could not be loaded.").arg(dateFormat())
                                                 : tr("No sales on %1.").arg(dateFormat()));
                m_loading = false;
                createCashSales(std::nullopt);
            };
            if (answer.failed || answer.status != 200)
                return nothing(true);
            // A body that parseCode can read counts as a day without sales, not as a failure. It
            // has to be tested before readList, whose other outcomes are reported as a failed
            // load.
            if (parseCode(answer.body))
                return nothing(false);
            ListAnswer<CashSale> list = readList<CashSale>(answer, endpoints::keys::overview);
            if (list.kind != ListAnswer<CashSale>::Kind::Records)
                return nothing(true);
            createCashSales(list.records);
        });
}

// No value means there is nothing to show, and the loading state ends here. A list is turned into
// cards owned by m_grid, which are laid out before the card view is brought up.
void SalesOverview::createCashSales(const std::optional<QList<std::shared_ptr<const CashSale>>>& sales)
{
    if (!sales) {
        m_loading = false;
        showSales();
        return;
    }
    for (const std::shared_ptr<const CashSale>& sale : *sales)
        m_cards.append(new CashSalesCard(context().appState, *sale, m_grid));
    layOutCards();
    showSales();
}

void SalesOverview::choose(QDate day)
{
    // Days are compared as midnight times, while m_chosen starts with the current time of day.
    // Picking today for the first time therefore normally reloads it; picking the same day again
    // does nothing.
    const QDateTime picked(day, QTime(0, 0));
    if (picked == m_chosen)
        return;
    m_chosen = picked;
    // The seen flags stay set from earlier answers, so without this showSales would bring up the
    // last empty message while the new day is loading.
    m_loading = true;
    // Deleting a card also takes it out of the grid layout. The list is cleared at once so that no
    // later layout or theme pass meets a deleted card.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_dateButton->setText(dateFormat());
    showSales();
    fetchCashSales();
}

void SalesOverview::openPicker()
{
    auto* picker = new DatePicker(this, m_chosen.date(), darkMode());
    connect(picker, &DatePicker::picked, this, &SalesOverview::choose);
    picker->open();
}

// Reads the label itself, so this is the last message set, even while cards are on view.
QString SalesOverview::emptySalesText() const
{
    return m_emptySalesText->text();
}

SalesOverview::Shown SalesOverview::shown() const
{
    return Shown(m_states->currentIndex());
}

// Cards win over the other views. The empty view needs a finished load and at least one earlier
// answer without cards; anything else stays busy.
void SalesOverview::showSales()
{
    Shown shown = Shown::Busy;
    if (!m_cards.isEmpty())
        shown = Shown::Cards;
    else if (!m_loading && (m_numberSeen || m_failureSeen))
        shown = Shown::EmptySales;
    m_states->setCurrentIndex(int(shown));
}

void SalesOverview::layOutCards()
{
    const int width = m_scroll->viewport()->width();
    // Four cards have five gaps around them: a viewport 1000 wide leaves 1000 - 80 = 920, so 230 a
    // side. Below 560 the minimum of 120 applies and the row becomes wider than the viewport.
    const int side = std::max(120, (width - cardSpacing * (cardsPerRow + 1)) / cardsPerRow);
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setFixedSize(side, side);
        // Card 5 goes to row 1, column 1. Adding a card that the grid already holds moves it
        // instead of showing it twice, so this method can run again after a resize.
        m_gridLayout->addWidget(m_cards[i], i / cardsPerRow, i % cardsPerRow);
    }
}

// Heights follow the top-level window, not this page: a window 1000 high gives a panel of 800 and
// an animation of 400 by 400.
void SalesOverview::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    const QSize window = this->window()->size();
    m_panel->setFixedHeight(qRound(window.height() * 0.8));
    m_emptySales->setFixedSize(qRound(window.height() * 0.4), qRound(window.height() * 0.4));
}

// The card size depends on the viewport, whose width can change without the page being resized,
// for instance when the vertical scroll bar appears. The event is passed on to the base class and
// not swallowed.
bool SalesOverview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layOutCards();
    return Page::eventFilter(watched, event);
}

// Also writes the date on the button, which the constructor leaves without text.
void SalesOverview::applyTheme()
{
    const bool dark = darkMode();
    m_dateButton->setText(dateFormat());
    m_emptySalesText->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 18px;"
                                                   " font-weight: bold; }")
                                        .arg(dark ? QStringLiteral("white") : QStringLiteral("black")));
    m_dateButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-weight: bold; background: %1; border: none;"
                       " border-radius: 4px; padding: 8px 20px; }")
            .arg(QColor::fromRgba(dark ? 0xFF000F12 : theme::primary).name()));
    findChild<QWidget*>(QStringLiteral("salesDivider"))
        ->setStyleSheet(dark ? QStringLiteral("background: rgba(255,255,255,40);")
                             : QStringLiteral("background: rgba(0,0,0,30);"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                           "QScrollBar:vertical { background: transparent; width: 10px; }"
                                           "QScrollBar::handle:vertical { background: %1; border-radius: 5px;"
                                           " min-height: 40px; }"
                                           "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                                .arg(dark ? QStringLiteral("rgba(255,255,255,70)") : QStringLiteral("rgba(0,0,0,60)")));
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (CashSalesCard* card : std::as_const(m_cards))
        card->applyTheme();
    m_panel->update();
}
