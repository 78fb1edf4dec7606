/*
 * Loads a shop's services and shows them as a grid of cards, with a busy, empty or unreachable
 * page standing in when there are none to show. fetchServices sorts the answer into a new list, no
 * services, or no usable answer, and the last can fall back to the copy saved on disk.
 * m_serviceCards and the grid hold the same cards by position, so code that adds, takes or clears
 * entries in one must do the same in the other. updateShowing derives the visible page from the
 * entries and flags and must run after they change. A deletion takes its card out first, and the
 * answer then frees it or puts it back.
 */
#include "desk/catalogue_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/kept_answers.h"
#include "controls/busy_indicator.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/icons.h"
#include "controls/lazy_grid.h"
#include "controls/toast.h"
#include "desk/catalogue_card.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// The constructor ends by sending the first fetch itself, so the host need not ask for the
// catalogue.
CataloguePage::CataloguePage(AppContext& context, const User& user, std::function<void()> addServiceAction,
                             QWidget* parent)
    : QWidget(parent), m_context(context), m_user(user), m_addService(std::move(addServiceAction)),
      m_stack(new QStackedLayout), m_busy(new QWidget(this)), m_grid(new LazyGrid(4, 16, this)),
      m_empty(new QWidget(this)), m_unreachableBox(new QWidget(this)), m_offlineBar(new QWidget(this))
{
    setObjectName(QStringLiteral("cataloguePage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    outer->addWidget(m_offlineBar);
    // The stack was created without a parent, and adding it here gives it to the outer layout.
    // Stretch 1 lets it take the height the offline bar leaves.
    outer->addLayout(m_stack, 1);

    // The offline bar, the empty and unreachable notices are filled in when first shown: most
    // starts show none of them.
    m_offlineBar->setObjectName(QStringLiteral("catalogueOfflineBar"));
    m_offlineBar->hide();
    m_unreachableBox->setObjectName(QStringLiteral("catalogueUnreachable"));

    auto* busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new BusyIndicator(context.appState, m_busy), 0, Qt::AlignCenter);

    // The grid gets its cards by position through this callback, so it is set before a fetch can
    // append positions.
    m_grid->setFactory([this](int position) { return buildCard(position); });

    m_stack->addWidget(m_busy);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_unreachableBox);

    // The signal is only a hint: serverMayBeBack looks at the state itself and does nothing while
    // the server is still away.
    connect(&context.appState, &AppState::outboxChanged, this, &CataloguePage::serverMayBeBack);
    // With no entry yet and m_isLoading still true, this picks the busy page.
    updateShowing();
    fetchServices();
}

namespace {

// The page's own buttons under its notices: "Retry" and "Add Service".
QPushButton* noticeButton(QWidget* parent, const QString& name, QStringView icon)
{
    // The button leaves here without text. Retry buttons get theirs from showRetrying, since it
    // changes during a retry, and "Add Service" gets it in buildEmpty.
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(140, 40);
    button->setIcon(Icons::icon(icon, Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                         " border: none; border-radius: 6px; }")
                              .arg(QColor::fromRgba(theme::primary).name()));
    return button;
}

} // namespace

QPushButton* CataloguePage::retryButton(QWidget* parent, const char* name)
{
    QPushButton* button = noticeButton(parent, QString::fromLatin1(name), u"refresh");
    connect(button, &QPushButton::clicked, this, &CataloguePage::retry);
    // The list lets setRetrying reach the button later, in whichever notice it stands.
    m_retryButtons.append(button);
    showRetrying(button);
    return button;
}

void CataloguePage::buildOfflineBar()
{
    // m_offlineText doubles as the mark that the bar is built. Without this test a second offline
    // spell would add the labels and the button again.
    if (m_offlineText)
        return;
    m_offlineBar->setAttribute(Qt::WA_StyledBackground);
    // The background and border are tied to the bar's object name, so the labels inside do not
    // draw a box of their own.
    m_offlineBar->setStyleSheet(QStringLiteral("QWidget#catalogueOfflineBar { background: #FFF3E0;"
                                               " border: 1px solid #FFB74D; border-radius: 8px; }"
                                               "QLabel { color: #5D4037; font-size: 14px; }"));
    m_offlineText = new QLabel(m_offlineBar);
    m_offlineText->setObjectName(QStringLiteral("catalogueOfflineNotice"));
    m_offlineText->setWordWrap(true);
    auto* offlineIcon = new QLabel(m_offlineBar);
    offlineIcon->setPixmap(Icons::pixmap(u"cloud_off", 22, QColor(0x5D, 0x40, 0x37), 2.0));
    auto* offlineLayout = new QHBoxLayout(m_offlineBar);
    offlineLayout->setContentsMargins(12, 6, 8, 6);
    offlineLayout->addWidget(offlineIcon);
    offlineLayout->addWidget(m_offlineText, 1);
    offlineLayout->addWidget(retryButton(m_offlineBar, "catalogueOfflineRetry"));
}

void CataloguePage::buildUnreachable()
{
    // The box has a layout only once it has been filled, so the layout serves as the mark that it
    // is built.
    if (m_unreachableBox->layout())
        return;
    auto* unreachableLayout = new QVBoxLayout(m_unreachableBox);
    unreachableLayout->addStretch(1);
    unreachableLayout->addWidget(new EmptyNotice(m_context.appState, QStringLiteral("The server cannot be reached"),
                                                 QColor::fromRgba(theme::lightTile), m_unreachableBox),
                                 0, Qt::AlignHCenter);
    unreachableLayout->addSpacing(16);
    unreachableLayout->addWidget(retryButton(m_unreachableBox, "catalogueRetryButton"), 0, Qt::AlignHCenter);
    unreachableLayout->addStretch(1);
}

void CataloguePage::buildEmpty()
{
    if (m_addButton)
        return;
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* notice = new EmptyNotice(m_context.appState, QStringLiteral("No Services available at the moment"),
                                   QColor::fromRgba(theme::lightTile), m_empty);
    emptyLayout->addWidget(notice, 0, Qt::AlignHCenter);
    emptyLayout->addSpacing(16);
    m_addButton = noticeButton(m_empty, QStringLiteral("addServiceButton"), u"add");
    m_addButton->setText(QStringLiteral("Add Service"));
    emptyLayout->addWidget(m_addButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // The signal goes out before the callback. The callback defaults to an empty function, which
    // must not be called, hence the test.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        Q_EMIT addServiceRequested();
        if (m_addService)
            m_addService();
    });
}

// Does not itself check for a fetch already out: refresh, retry and serverMayBeBack test
// m_fetching before they call it, and a new caller has to do the same.
void CataloguePage::fetchServices()
{
    m_fetching = true;
    m_context.api.send(endpoints::fetchServices(m_user.shop), this, [this](const Answer& answer) {
        m_fetching = false;
        // Read before setRetrying clears the flag, because the toast further down is only for a
        // fetch the user asked for.
        const bool retried = m_retrying;
        setRetrying(false);
        const ListAnswer<Service> list = readList<Service>(answer, endpoints::keys::services);
        switch (list.kind) {
        case ListAnswer<Service>::Kind::Empty:
            // With no cards left, this flag is what turns the busy page into the empty notice.
            m_isLoading = false;
            clearCards();
            updateShowing();
            break;
        case ListAnswer<Service>::Kind::Records:
            // Asked again, with nothing changed: the cards stay as they are.
            if (!m_offline && answer.body == m_shownAnswer)
                break;
            // The raw body is saved, not the parsed list, so showKept can read it back with the
            // same reader as a live answer. A user without a shop is filed under an empty shop
            // name, and the load uses the same key.
            KeptAnswers(m_context.settings.dataDir)
                .save(KeptAnswers::Kind::Catalogue, m_user.shop.value_or(QString()), answer.body.toUtf8());
            // The server is back: its catalogue replaces the kept one.
            if (m_offline) {
                m_offline = false;
                m_offlineBar->hide();
            }
            // A catalogue shown before (kept, or an earlier answer) is replaced whole.
            clearCards();
            // Set after clearCards, which empties it. The next answer is compared with this text,
            // so a body that differs in a single character rebuilds the cards.
            m_shownAnswer = answer.body;
            createServiceWidget(list.records);
            keepAgentList();
            break;
        case ListAnswer<Service>::Kind::Unusable:
        case ListAnswer<Service>::Kind::Failed:
            if (KeptAnswers::standsIn(answer)) {
                showKept();
                // The first load, a refresh and the fetch made when the server returns stay silent
                // here.
                if (retried)
                    Toast::show(this, QStringLiteral("Still no answer from the server"), palette::red);
            }
            break;
        }
    });
}

// A request made while a fetch is out is dropped, not queued: the answer under way serves for it.
void CataloguePage::refresh()
{
    if (!m_fetching)
        fetchServices();
}

void CataloguePage::clearCards()
{
    // Cleared ahead of the early return, so that the remembered answer goes even when no card is
    // left.
    m_shownAnswer.clear();
    if (m_serviceCards.isEmpty())
        return;
    m_serviceCards.clear();
    // The next list is numbered from 0 again, in step with the emptied grid.
    m_received = 0;
    m_grid->reset(0);
}

void CataloguePage::keepAgentList()
{
    // A search for nothing finds every agent who can take an order; kept, it is what the intake's
    // agent search matches while the server is away.
    const QString shop = m_user.shop.value_or(QString());
    // The answer handler works from copies of the shop and the data folder and reads no member of
    // the page.
    const QString dataDir = m_context.settings.dataDir;
    m_context.api.send(endpoints::searchAgents(shop, QString()), this, [shop, dataDir](const Answer& answer) {
        if (answer.failed || answer.status != 200 || KeptAnswers::standsIn(answer))
            return;
        const CodeAnswer code = readParsedCode(answer);
        // A list, or the code that says there is none; another code leaves the kept list alone.
        if (code.kind == CodeAnswer::Kind::Code && code.code != 404)
            return;
        // Filed under the empty name it was asked with, the search that matches everyone.
        KeptAnswers(dataDir).keepAgentMatches(shop, QString(), answer.body.toUtf8());
    });
}

void CataloguePage::serverMayBeBack()
{
    // Nothing to do while the server is away, while a fetch is already out, or when the page shows
    // neither a kept catalogue nor the unreachable notice.
    if (m_context.appState.serverAway() || m_fetching || !(m_offline || m_unreachable))
        return;
    // Takes the unreachable notice down during the fetch. Kept cards stay on show, since showing()
    // puts cards before the flags.
    m_unreachable = false;
    updateShowing();
    fetchServices();
}

void CataloguePage::setRetrying(bool retrying)
{
    // The flag is set before the loop because showRetrying reads it for each button.
    m_retrying = retrying;
    for (QPushButton* button : std::as_const(m_retryButtons))
        showRetrying(button);
}

void CataloguePage::showRetrying(QPushButton* button) const
{
    button->setEnabled(!m_retrying);
    button->setText(m_retrying ? QStringLiteral("Trying…") : QStringLiteral("Retry"));
}

void CataloguePage::showKept()
{
    // Cards already showing (live or kept) stay.
    if (!m_serviceCards.isEmpty())
        return;
    const std::optional<KeptAnswers::Saved> kept =
        KeptAnswers(m_context.settings.dataDir).load(KeptAnswers::Kind::Catalogue, m_user.shop.value_or(QString()));
    const ListAnswer<Service> list =
        kept ? readList<Service>(kept->answer(), endpoints::keys::services) : ListAnswer<Service>{};
    // A kept answer that cannot be read, or that holds no services, counts the same as having
    // none.
    if (!kept || list.kind != ListAnswer<Service>::Kind::Records) {
        m_unreachable = true;
        updateShowing();
        return;
    }
    m_offline = true;
    // The bar is built before its text is set, as m_offlineText is null until then.
    buildOfflineBar();
    m_offlineText->setText(QStringLiteral("Offline: the server cannot be reached. This is the catalogue saved on %1.")
                               .arg(QLocale().toString(kept->savedAt, QStringLiteral("d MMM yyyy 'at' HH:mm"))));
    m_offlineBar->show();
    // Puts the grid on show as well, through its call of updateShowing.
    createServiceWidget(list.records);
}

// Unlike refresh, this marks the fetch as the user's own, so the buttons are disabled until the
// answer and a further failure is told in a toast.
void CataloguePage::retry()
{
    if (m_fetching)
        return;
    m_unreachable = false;
    setRetrying(true);
    updateShowing();
    fetchServices();
}

void CataloguePage::createServiceWidget(const QList<std::shared_ptr<const Service>>& services)
{
    // Order numbers run on across calls: after three services numbered 0 to 2, the next list
    // starts at 3. They stay with their entries when others are removed, unlike positions.
    for (const std::shared_ptr<const Service>& service : services)
        m_serviceCards.append({service, m_received++});
    // The entries come first, because buildCard looks a position up in m_serviceCards when the
    // grid asks for it.
    m_grid->append(int(services.size()));
    updateShowing();
}

QWidget* CataloguePage::buildCard(int position)
{
    if (position < 0 || position >= m_serviceCards.size())
        return nullptr;
    // The delete action removes the card before it sends, so that the answer finds the entry in
    // m_removed to free or put back.
    auto* card =
        new CatalogueCard(m_context, m_serviceCards.at(position).service, m_user,
                          [this](const std::shared_ptr<const Service>& service, QPointer<ConfirmDialog> dialog) {
                              removeItem(service);
                              deleteService(m_context.appState, service, dialog);
                          });
    m_context.navigator.followCard(card, m_user);
    return card;
}

void CataloguePage::removeItem(const std::shared_ptr<const Service>& service)
{
    for (int i = 0; i < m_serviceCards.size(); ++i) {
        // Entries are matched by the identity of the shared object, not by its id, so a service
        // read anew from another answer does not match.
        if (m_serviceCards.at(i).service != service)
            continue;
        // Both lists give up the same index, which keeps them in step. The kept entry holds the
        // service, so the raw pointer used as its key in m_removed stays valid.
        Removed removed{m_serviceCards.takeAt(i), m_grid->take(i)};
        // A second press of OK while the first answer is out removes nothing more.
        m_removed.insert(service.get(), removed);
        break;
    }
    updateShowing();
}

void CataloguePage::restore(const std::shared_ptr<const Service>& service)
{
    const auto found = m_removed.constFind(service.get());
    if (found == m_removed.constEnd())
        return;
    // Copied before the erase, which invalidates the iterator.
    const Removed removed = *found;
    m_removed.erase(found);
    int position = 0;
    // Finds the first card that was received later. With 1 and 2 removed from 0, 1, 2, 3,
    // restoring 2 puts it between 0 and 3, and restoring 1 then lands between 0 and 2, whichever
    // answer comes first.
    while (position < m_serviceCards.size() && m_serviceCards.at(position).order < removed.entry.order)
        ++position;
    m_serviceCards.insert(position, removed.entry);
    m_grid->insert(position, removed.card);
    updateShowing();
}

void CataloguePage::forget(const std::shared_ptr<const Service>& service)
{
    // For a service that is not there, take gives a default Removed whose card is null, hence the
    // test.
    const Removed removed = m_removed.take(service.get());
    if (removed.card)
        removed.card->deleteLater();
}

void CataloguePage::deleteService(AppState&, const std::shared_ptr<const Service>& service,
                                  QPointer<ConfirmDialog> dialog)
{
    Dialogs::sendWithLoading(m_context.api, this, endpoints::deleteService(service->shop, service->id), this,
                             [this, service, dialog](const Answer& a) {
                                 const CodeAnswer answer = readCheckedCode(a);
                                 // Only the code 201 counts as deleted. A failed send or another
                                 // code brings the card back.
                                 const bool deleted = answer.kind == CodeAnswer::Kind::Code && answer.code == 201;
                                 if (deleted)
                                     forget(service);
                                 else
                                     restore(service);
                                 // The grid is settled before the notice. The dialog may have been
                                 // closed and destroyed while the answer was out, and the QPointer
                                 // is then null.
                                 notifyAnswer(this, answer, changeNotices(), {{201, [dialog] {
                                                                                   if (dialog)
                                                                                       dialog->accept();
                                                                               }}});
                             });
}

// The order of the tests is the rule: cards win over the unreachable flag, so a failed refresh
// never hides a catalogue already on show, and the flag wins over busy and empty.
CataloguePage::Showing CataloguePage::showing() const
{
    if (!m_serviceCards.isEmpty())
        return Showing::Grid;
    if (m_unreachable)
        return Showing::Unreachable;
    return m_isLoading ? Showing::Busy : Showing::Empty;
}

QList<std::shared_ptr<const Service>> CataloguePage::shownServices() const
{
    QList<std::shared_ptr<const Service>> services;
    for (const Entry& entry : m_serviceCards)
        services.append(entry.service);
    return services;
}

void CataloguePage::updateShowing()
{
    switch (showing()) {
    case Showing::Busy:
        m_stack->setCurrentWidget(m_busy);
        break;
    case Showing::Grid:
        m_stack->setCurrentWidget(m_grid);
        break;
    case Showing::Empty:
        // Built on first need. Later calls return at once, so it is enough to ask each time.
        buildEmpty();
        m_stack->setCurrentWidget(m_empty);
        break;
    case Showing::Unreachable:
        buildUnreachable();
        m_stack->setCurrentWidget(m_unreachableBox);
        break;
    }
}
