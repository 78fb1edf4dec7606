/*
 * A search page that looks up the shop's services as the query is typed and shows the matches as
 * cards. Under the search bar lies a stack of four parts: a waiting animation, the grid of
 * suggestions, a no-match text and the results part; showPart() picks one and records it in
 * m_showing. Each change of the query goes through buildSuggestions() to search(), which asks the
 * server, and the answer fills m_suggestions and the grid. m_generation numbers the requests, so
 * an answer overtaken by newer typing or by Enter is dropped.
 */
#include "desk/search_service.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/icons.h"
#include "controls/key_shortcuts.h"
#include "controls/lazy_grid.h"
#include "controls/lottie_player.h"
#include "desk/service_search_card.h"
#include "utils/app_state.h"
#include "utils/contrast.h"
#include "utils/theme.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

// Members are initialised in the order the class declares them, so m_bar has to be declared before
// m_query, and m_body before the parts built on it.
SearchService::SearchService(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_bar(new QWidget(this)),
      m_query(new QLineEdit(m_bar)), m_body(new QWidget(this)), m_stack(new QStackedLayout(m_body)),
      m_animation(new LottiePlayer(QStringLiteral(":/assets/lottie/search.json"), m_body)),
      m_grid(new LazyGrid(4, 16, m_body)), m_noMatch(new QLabel(m_body)), m_results(new QWidget(m_body))
{
    setObjectName(QStringLiteral("searchService"));
    m_bar->setObjectName(QStringLiteral("searchBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setFixedHeight(64);
    m_query->setObjectName(QStringLiteral("searchQueryField"));
    m_query->setPlaceholderText(tr("Search"));
    m_query->setFrame(false);
    // The stack gives the page the focus when it opens: typing goes straight into the query.
    setFocusProxy(m_query);
    m_noMatch->setObjectName(QStringLiteral("searchNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    m_noMatch->setMargin(24);
    auto* barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->addWidget(buildLeading());
    barLayout->addWidget(m_query, 1);
    barLayout->addWidget(buildActions());

    // Builds a card when the grid asks for a position, reading m_suggestions at that moment. The
    // list must therefore be replaced before the grid is reset, and a position outside it gives no
    // card.
    m_grid->setFactory([this](int position) -> QWidget* {
        if (position < 0 || position >= m_suggestions.size())
            return nullptr;
        auto* card = new ServiceSearchCard(this->context(), m_suggestions.at(position));
        // The shortcut is named on the first card alone, because that is the service
        // addFirstToCart() takes.
        if (position == 0)
            card->addButton()->setToolTip(
                keyShortcuts::named(QStringLiteral("Add To Cart"), keyShortcuts::mainActionName()));
        this->context().navigator.followCard(card, m_user);
        return card;
    });
    m_stack->addWidget(m_animation);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_noMatch);
    m_stack->addWidget(m_results);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    // Connected to textChanged, not textEdited, so setQuery() and the clear button start a search
    // as typing does.
    connect(m_query, &QLineEdit::textChanged, this, &SearchService::buildSuggestions);
    connect(m_query, &QLineEdit::returnPressed, this, &SearchService::buildResults);
    // Enter submits the query; Ctrl+Enter puts the first match into the cart.
    keyShortcuts::addMainAction(this, [this] { addFirstToCart(); });
    // Opening with the empty query draws the suggestions once.
    buildSuggestions();
    m_query->setFocus();
}

QWidget* SearchService::buildLeading()
{
    m_back = new QToolButton(m_bar);
    m_back->setObjectName(QStringLiteral("searchBackButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize({24, 24});
    m_back->setToolTip(tr("Back"));
    m_back->setCursor(Qt::PointingHandCursor);
    // The arrow turns in as the page opens.
    m_backTurn = new QVariantAnimation(this);
    m_backTurn->setStartValue(-180.0);
    m_backTurn->setEndValue(0.0);
    m_backTurn->setDuration(300);
    m_backTurn->setEasingCurve(QEasingCurve::OutCubic);
    // Each step draws the arrow afresh from the unturned picture, in the colour of the current
    // theme. The turn slows towards its end: halfway, at 150 ms, the eased value is 0.875 and the
    // arrow stands at -22.5 degrees. The last step, at 0, leaves it upright.
    connect(m_backTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        const QColor colour = QColor::fromRgba(theme::textColor(darkMode()));
        const QPixmap arrow = Icons::pixmap(u"arrow_back", 24, colour, 2.0);
        m_back->setIcon(QIcon(arrow.transformed(QTransform().rotate(angle.toReal()), Qt::SmoothTransformation)));
    });
    m_backTurn->start();
    connect(m_back, &QToolButton::clicked, this, [this] { context().pages.popPage(this); });
    return m_back;
}

QWidget* SearchService::buildActions()
{
    m_clear = new QToolButton(m_bar);
    m_clear->setObjectName(QStringLiteral("searchClearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setIconSize({24, 24});
    m_clear->setToolTip(tr("Clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing a filled field starts a search for the empty query through textChanged; an
        // empty field sends no signal and so no request.
        m_query->clear();
        m_query->setFocus();
    });
    return m_clear;
}

bool SearchService::addFirstToCart()
{
    // While a new query is waiting, m_suggestions still holds the matches of the one before.
    // Checking the part on show keeps the shortcut from adding a service that is no longer on the
    // screen.
    if (m_showing != Showing::Suggestions || m_suggestions.isEmpty())
        return false;
    CatalogueCardBase::addToCart(context(), this, m_suggestions.first());
    return true;
}

QString SearchService::query() const
{
    return m_query->text();
}

void SearchService::setQuery(const QString& query)
{
    // Setting the text already there emits no change, so the same query is not searched again.
    m_query->setText(query);
}

void SearchService::buildSuggestions()
{
    // The old cards are hidden at once, before the request, so they are not taken for matches of
    // the new text.
    showPart(Showing::Waiting);
    search(m_query->text());
}

void SearchService::buildResults()
{
    // Makes an answer still on its way out of date; otherwise it would arrive after Enter and put
    // the suggestions back over the results.
    ++m_generation;
    showPart(Showing::Results);
}

void SearchService::search(const QString& query)
{
    // Answers may come back out of order. If one query is sent as 5 and the next as 6, a late
    // answer to 5 finds m_generation at 6 and is dropped, so the cards match the latest text.
    const quint64 generation = ++m_generation;
    context().api.send(endpoints::searchService(query, m_user.shop), this, [this, generation](const Answer& answer) {
        if (generation != m_generation)
            return;
        const ListAnswer<Service> list = readList<Service>(answer, endpoints::keys::search);
        // Without a readable list neither the suggestions nor the part on show change; the next
        // change of the query asks again.
        if (list.kind == ListAnswer<Service>::Kind::Unusable || list.kind == ListAnswer<Service>::Kind::Failed)
            return;
        m_suggestions = list.records;
        // Done for an empty list too, so the grid's count does not exceed the list its factory
        // reads.
        m_grid->reset(int(m_suggestions.size()));
        if (m_suggestions.isEmpty()) {
            m_noMatch->setText(noMatchText());
            showPart(Showing::NoMatch);
            return;
        }
        showPart(Showing::Suggestions);
    });
}

QString SearchService::noMatchText() const
{
    // Read when the answer arrives, yet it is the query that was asked: a change since then would
    // have raised m_generation. A query of spaces alone counts as empty and gets the general
    // sentence.
    const QString query = m_query->text().trimmed();
    return query.isEmpty() ? tr("There are no services to show.") : tr("No service matches \u201C%1\u201D.").arg(query);
}

void SearchService::showPart(Showing showing)
{
    // Kept in step with the stack here, as addFirstToCart() relies on it to know whether cards are
    // on show.
    m_showing = showing;
    switch (showing) {
    case Showing::Waiting:
        m_stack->setCurrentWidget(m_animation);
        break;
    case Showing::Suggestions:
        m_stack->setCurrentWidget(m_grid);
        break;
    case Showing::NoMatch:
        m_stack->setCurrentWidget(m_noMatch);
        break;
    case Showing::Results:
        m_stack->setCurrentWidget(m_results);
        break;
    }
}

void SearchService::applyTheme()
{
    const bool dark = darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    m_bar->setStyleSheet(QStringLiteral("QWidget#searchBar { background: %1; border-bottom: 1px solid %2; }")
                             .arg(QColor::fromRgba(dark ? theme::darkPage : theme::lightPage).name(),
                                  dark ? QStringLiteral("#0A3844") : QStringLiteral("#E0E0E0")));
    // The hint is worked out against the same background the bar is given above, so both must
    // change together.
    const QColor hint = QColor::fromRgba(fieldHint(text.rgba(), dark ? theme::darkPage : theme::lightPage));
    m_query->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; font-size: 18px; }").arg(text.name()));
    m_noMatch->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; font-size: 18px; }").arg(text.name()));
    // The style sheet sets just the text colour; the placeholder's colour is set through the
    // palette, after it.
    QPalette palette = m_query->palette();
    palette.setColor(QPalette::PlaceholderText, hint);
    m_query->setPalette(palette);
    m_clear->setIcon(Icons::icon(u"close", text));
    // During the opening turn the animation draws the arrow itself and picks up the new colour at
    // its next step; setting the icon here would make it jump upright for a moment.
    if (m_backTurn->state() != QAbstractAnimation::Running)
        m_back->setIcon(Icons::icon(u"arrow_back", text));
}
