/*
 * Shows a store form on a centred card and sends the store it describes to the server. The form's
 * submitted signal leads to submit(), which checks the form, and then to createStore(), which
 * sends it and, on code 201, empties the form for another store. Resizing drives the look as well
 * as the position: resizeEvent() moves the card and has applyTheme() redo the sizes that depend on
 * the window.
 */
#include "admin/add_store_page.h"

#include "admin/store_form.h"
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/card_glide.h"
#include "controls/drop_shadow.h"
#include "controls/submit_hold.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/loading_dialog.h"
#include "widgets/location_field.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AddStorePage::AddStorePage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_card(new QFrame(this)),
      m_form(new StoreForm(context, QStringLiteral("Add Store"))), m_cardAnimation(new CardGlide(m_card, this))
{
    setObjectName(QStringLiteral("addStorePage"));
    m_card->setObjectName(QStringLiteral("addStoreCard"));
    m_form->button()->setObjectName(QStringLiteral("addStoreButton"));
    m_shadow = DropShadow::attach(m_card, 12, 4, QColor(0, 0, 0, 90), 0);

    auto* scroll = new QScrollArea(m_card);
    scroll->setObjectName(QStringLiteral("addStoreScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the form inside the viewport. With both backgrounds transparent,
    // the card's own colour shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#addStoreScroll, QScrollArea#addStoreScroll > QWidget > QWidget"
                                         " { background: transparent; }"));
    // The form was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_form);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(scroll);

    connect(m_form, &StoreForm::submitted, this, &AddStorePage::submit);
}

void AddStorePage::submit()
{
    if (const std::optional<QString> problem = m_form->problem(true)) {
        Toast::show(this, *problem, palette::red);
        return;
    }
    createStore();
}

void AddStorePage::createStore()
{
    const LocationField* location = m_form->locationField();
    submit::hold(m_form->button());
    // Longitude goes before latitude in this call.
    const Request request = endpoints::addShop(m_form->storeName(), location->location(), location->longitude(),
                                               location->latitude(), m_user.shop);
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        const submit::ReleaseAtEnd release(m_form->button());
        AnswerNotices notices = storeNotices();
        // The extra case goes into a local copy, so what storeNotices() gives to other callers is
        // unchanged.
        notices.codes.insert(403, AnswerNotice::toast(QStringLiteral("Store already exists"), QStringLiteral("red")));
        notifyAnswer(this, readCheckedCode(answer), notices, {{201, [this] {
                                                                   m_form->clearText();
                                                                   context().appState.noteServerChange();
                                                               }}});
    });
}

// Takes 85% of the window's width and 80% of its height, cut to the page's own size, and centres
// the result. With a 1600 x 1000 window and a 1400 x 900 page the card is 1360 x 800 at (20, 50).
QRect AddStorePage::cardGeometry() const
{
    // The local hides QWidget::window(), so the call needs this->.
    const QSize window = this->window()->size();
    const QSize card(qMin(width(), int(window.width() * 0.85)), qMin(height(), int(window.height() * 0.8)));
    return {QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card};
}

void AddStorePage::resizeEvent(QResizeEvent*)
{
    const QSize window = this->window()->size();
    m_form->setHeadingSize(int(window.height() * 0.05), int(window.height() * 0.04));
    // The card follows a resize in a 1.1 s move; the first placement is immediate.
    const bool glide = m_cardPlaced && isVisible();
    // Set after glide has read the old value. A resize while hidden clears the flag, so the next
    // visible one places the card at once and the one after that glides.
    m_cardPlaced = isVisible();
    m_cardAnimation->moveTo(cardGeometry(), glide);
    // Forgetting the styled theme makes applyTheme() run in full although the theme is the same,
    // because the radii depend on the window's width.
    m_styledDark.reset();
    applyTheme();
}

void AddStorePage::applyTheme()
{
    const bool dark = darkMode();
    // An empty m_styledDark equals neither true nor false, so the first call and each call after a
    // reset go on to style the card.
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    m_shadow->setRadius(int(window()->width() * 0.03));
    // The radius is cut to a whole number: a window 1650 wide gives 49.5, so 49, the same figure
    // as for the shadow above.
    m_card->setStyleSheet(QStringLiteral("QFrame#addStoreCard { background-color: %1; border-radius: %2px; }")
                              .arg(QColor::fromRgba(dark ? theme::darkCard : theme::lightPage).name())
                              .arg(int(window()->width() * 0.03)));
    m_form->applyTheme(dark);
}
