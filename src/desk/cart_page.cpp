/*
 * Puts the cart page together from two gliding panels and takes an order from the cart to its
 * receipt. On AppState::changed, refreshPanels builds or drops CartLines and ClientIntake to match
 * the cart and updates the total and the receipt button. The form's signals choose the way out:
 * orderDone goes straight to finishOrder, orderRecorded passes through RecordedOrderPayment first,
 * and orderQueued returns home without a receipt. placePanels computes the geometry by hand on
 * each resize, while applyTheme and styleTotal colour the result. The orders, form and payment
 * pointers are QPointers, so they turn null when their object is destroyed.
 */
#include "desk/cart_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bottom_sheet.h"
#include "controls/drop_shadow.h"
#include "controls/icons.h"
#include "controls/lottie_player.h"
#include "controls/scroll_bar_style.h"
#include "controls/wave_text.h"
#include "desk/cart_lines.h"
#include "desk/client_intake.h"
#include "desk/payment_request_panel.h"
#include "desk/payment_sheet.h"
#include "desk/recorded_order_payment.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"
#include "widgets/receipt_dialog.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int panelAnimationMs = 1100;
constexpr Argb darkPanelColour = 0xFF063642;
constexpr int titleBarHeight = 56;
constexpr int headingHeight = 48;

} // namespace

// A rounded panel with a soft shadow whose size and colour glide to new values over 1.1 seconds.
class AnimatedPanel : public QWidget
{
public:
    explicit AnimatedPanel(QWidget* parent)
        : QWidget(parent), m_geometry(new QPropertyAnimation(this, "geometry", this)),
          m_colour(new QVariantAnimation(this))
    {
        m_geometry->setDuration(panelAnimationMs);
        m_geometry->setEasingCurve(QEasingCurve::OutCubic);
        m_colour->setDuration(panelAnimationMs);
        connect(m_colour, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // Each step is stored, because paintEvent fills with this colour and setColour takes
            // it as the start of the next glide.
            m_current = value.value<QColor>();
            update();
        });
        m_shadow = DropShadow::attach(this, 12, 4, QColor(0, 0, 0, 90), 0);
    }

    void moveTo(const QRect& target, bool animate)
    {
        // The comparison is with the last target, not the present geometry, so asking again for
        // the same place does not restart a glide that is under way.
        if (target == m_target)
            return;
        m_target = target;
        // A glide left running would go on overwriting the geometry set directly below.
        m_geometry->stop();
        if (!animate || geometry().isEmpty()) {
            setGeometry(target);
            return;
        }
        // Starting from where the panel is now lets a new target arrive in the middle of a glide
        // without a jump.
        m_geometry->setStartValue(geometry());
        m_geometry->setEndValue(target);
        m_geometry->start();
    }

    void setColour(const QColor& colour)
    {
        // An invalid colour means that none was set yet: the first one is taken at once, as there
        // is nothing to fade from.
        if (!m_current.isValid()) {
            m_current = colour;
            update();
            return;
        }
        // A fade already heading for this colour is left to finish; restarting it would stretch it
        // by another full duration.
        if (colour == m_colour->endValue().value<QColor>() && m_colour->state() == QAbstractAnimation::Running)
            return;
        m_colour->stop();
        m_colour->setStartValue(m_current);
        m_colour->setEndValue(colour);
        m_colour->start();
    }

    void setRadius(qreal radius)
    {
        m_radius = radius;
        // The shadow keeps a radius of its own, so both must change together or its corners would
        // not match the painted box.
        if (m_shadow)
            m_shadow->setRadius(radius);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(box, m_current);
    }

private:
    DropShadow* m_shadow = nullptr;
    QPropertyAnimation* m_geometry;
    QVariantAnimation* m_colour;
    QColor m_current;
    QRect m_target;
    qreal m_radius = 20;
};

CartPage::CartPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user),
      m_bar(new TitleBar(context.appState, QStringLiteral("My Cart"), true, this)), m_headingIcon(new QLabel(this)),
      m_heading(new QLabel(QStringLiteral("Complete Order"), this)), m_left(new AnimatedPanel(this)),
      m_right(new AnimatedPanel(this)), m_emptyLeft(new QWidget(m_left)),
      m_emptyAnimation(new LottiePlayer(QStringLiteral(":/assets/lottie/empty.json"), m_emptyLeft)),
      m_emptyText(new QLabel(QStringLiteral("Your cart is empty"), m_emptyLeft)), m_linesPanel(new QWidget(m_left)),
      m_linesLayout(new QVBoxLayout), m_totalPrefix(new QLabel(QStringLiteral("KES "), m_linesPanel)),
      m_total(new QLabel(m_linesPanel)), m_emptyRight(new QWidget(m_right)), m_waveBox(new QWidget(m_emptyRight)),
      m_wave(new WaveText(QStringLiteral("Your cart is empty"), m_waveBox)), m_formLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("myCart"));
    setStyleSheet(thinScrollBarStyle());
    m_receipt = m_bar->addAction(QStringLiteral("receipt"), tr("Confirm an M-Pesa payment"));
    m_receipt->setObjectName(QStringLiteral("receiptButton"));
    QIcon receipt = m_receipt->icon();
    // The disabled state gets its own translucent white pixmap, which the button shows while
    // refreshPanels finds nothing to pay for.
    receipt.addPixmap(Icons::pixmap(u"receipt", 24, QColor(255, 255, 255, 90), 2.0), QIcon::Disabled);
    m_receipt->setIcon(receipt);
    // The constructor's parameter hides the method context(), hence the explicit this-> inside
    // these handlers.
    connect(m_bar, &TitleBar::backRequested, this, [this] { this->context().pages.popPage(this); });
    connect(m_bar, &TitleBar::waitingOrdersRequested, this, [this] { this->context().navigator.waitingOrders(); });
    connect(m_receipt, &QToolButton::clicked, this, &CartPage::openPaymentSheet);
    m_heading->setObjectName(QStringLiteral("cartHeading"));
    m_left->setObjectName(QStringLiteral("cartLinesPanel"));
    m_right->setObjectName(QStringLiteral("cartFormPanel"));

    m_emptyText->setObjectName(QStringLiteral("cartEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    auto* emptyLeftLayout = new QVBoxLayout(m_emptyLeft);
    emptyLeftLayout->addStretch(1);
    m_emptyAnimation->setMinimumSize(220, 220);
    emptyLeftLayout->addWidget(m_emptyAnimation, 0, Qt::AlignHCenter);
    emptyLeftLayout->addWidget(m_emptyText);
    emptyLeftLayout->addStretch(1);

    m_total->setObjectName(QStringLiteral("cartTotal"));
    m_totalPrefix->setObjectName(QStringLiteral("cartTotalPrefix"));
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(m_totalPrefix, 0, Qt::AlignBaseline);
    totalRow->addWidget(m_total, 0, Qt::AlignBaseline);
    totalRow->addSpacing(100);
    auto* linesPanelLayout = new QVBoxLayout(m_linesPanel);
    linesPanelLayout->setContentsMargins(20, 12, 20, 16);
    linesPanelLayout->addLayout(m_linesLayout, 1);
    linesPanelLayout->addLayout(totalRow);

    // refreshPanels casts the layouts of both panels back to QStackedLayout, so these two panels
    // must keep that layout type.
    auto* leftStack = new QStackedLayout(m_left);
    leftStack->addWidget(m_emptyLeft);
    leftStack->addWidget(m_linesPanel);

    m_waveBox->setObjectName(QStringLiteral("cartEmptyWaveBox"));
    m_waveBox->setAttribute(Qt::WA_StyledBackground);
    m_waveBox->setFixedHeight(45);
    auto* waveLayout = new QVBoxLayout(m_waveBox);
    waveLayout->setContentsMargins(8, 0, 8, 0);
    waveLayout->addWidget(m_wave);
    auto* emptyRightLayout = new QVBoxLayout(m_emptyRight);
    emptyRightLayout->addStretch(1);
    emptyRightLayout->addWidget(m_waveBox, 0, Qt::AlignHCenter);
    emptyRightLayout->addStretch(1);
    auto* formHolder = new QScrollArea;
    formHolder->setObjectName(QStringLiteral("cartFormScroll"));
    formHolder->setWidgetResizable(true);
    formHolder->setFrameShape(QFrame::NoFrame);
    formHolder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formHolder->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* formPage = new QWidget;
    // The layout was created without a parent; from here on formPage owns it, and refreshPanels
    // adds the form to it later.
    formPage->setLayout(m_formLayout);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    formHolder->setWidget(formPage);
    // A stacked layout gives its pages the whole panel, margins or not: the form's scrolling box
    // is set in from the rounded corners by a box of its own.
    auto* formBox = new QWidget(m_right);
    auto* formBoxLayout = new QVBoxLayout(formBox);
    formBoxLayout->setContentsMargins(6, 16, 10, 16);
    formBoxLayout->addWidget(formHolder);
    auto* rightStack = new QStackedLayout(m_right);
    // The order matters: refreshPanels picks these pages by index, 0 for the empty notice and 1
    // for the form.
    rightStack->addWidget(m_emptyRight);
    rightStack->addWidget(formBox);

    connect(&context.appState, &AppState::changed, this, &CartPage::refreshPanels);
    connect(&context.appState, &AppState::confirmedCodeDropped, this, &CartPage::releaseCode);
    // The cart may already hold lines when the page opens, and no change signal would tell of
    // them. The call comes last because it needs both stacks and the form's layout in place.
    refreshPanels();
}

// A code confirmed for a cart that is emptied, or taken off it, pays no order: the server frees
// it, so that it can pay another.
void CartPage::releaseCode(const QString& code)
{
    const AnswerNotice notReleased = AnswerNotice::longToast(
        QStringLiteral("The M-Pesa code %1 could not be released: it stays marked used").arg(code), palette::red);
    // Five different failures share the one notice, since for the desk they all mean that the code
    // stays used.
    AnswerNotices notices{
        .codes = {{201, AnswerNotice::longToast(
                            QStringLiteral("The M-Pesa code %1 is free again: it can pay another order").arg(code),
                            palette::blue)}},
        .otherCode = notReleased,
        .unreadable = notReleased,
        .serverError = notReleased,
        .otherStatus = notReleased,
        .noAnswer = notReleased,
        .change = false};
    // 402: an order took it after all; 405: the server never held it as confirmed.
    notices.codes[402] = {};
    notices.codes[405] = {};
    // The handler takes its own copy of the notices, because the local one ends with this
    // function.
    context().api.send(endpoints::releaseCode(code, m_user.shop), this,
                       [this, notices](const Answer& a) { notifyAnswer(this, readCheckedCode(a), notices); });
}

CartPage::~CartPage() = default;

CartLines* CartPage::orders() const
{
    return m_orders;
}

ClientIntake* CartPage::form() const
{
    return m_form;
}

RecordedOrderPayment* CartPage::payment() const
{
    return m_payment;
}

QString CartPage::totalText() const
{
    return m_total->text();
}

// Which content each panel shows follows the cart: CartLines and the form exist only while it has lines.
void CartPage::refreshPanels()
{
    AppState& state = context().appState;
    const bool empty = state.cart().isEmpty();
    auto* leftStack = static_cast<QStackedLayout*>(m_left->layout());
    auto* rightStack = static_cast<QStackedLayout*>(m_right->layout());
    if (empty) {
        if (m_orders) {
            // The change may come from a click on the bin inside CartLines itself, so the widget
            // is hidden now and deleted later. Clearing the pointer by hand matters too: a
            // QPointer turns null only at the real deletion, and a line added before then must
            // find it null to get a new list.
            m_orders->hide();
            m_orders->deleteLater();
            m_orders = nullptr;
        }
        if (m_form) {
            m_form->hide();
            m_form->deleteLater();
            m_form = nullptr;
        }
        leftStack->setCurrentWidget(m_emptyLeft);
        rightStack->setCurrentIndex(0);
    } else {
        // The list and the form are built only when missing, so further cart changes leave the
        // cards and whatever was typed into the form in place.
        if (!m_orders) {
            m_orders = new CartLines(context(), m_linesPanel);
            connect(m_orders, &CartLines::photoRequested, this, [this](const std::shared_ptr<const Service>& service) {
                this->context().navigator.servicePhoto(m_user, *service);
            });
            m_linesLayout->addWidget(m_orders);
        }
        if (!m_form) {
            // The form starts without a parent; adding it to the layout hands it to the scrolling
            // page.
            m_form = new ClientIntake(context(), m_user);
            m_formLayout->addWidget(m_form);
            connect(m_form, &ClientIntake::orderDone, this,
                    [this](const DeskOrder& order) { finishOrder(order, std::nullopt); });
            connect(m_form, &ClientIntake::orderRecorded, this, &CartPage::payRecordedOrder);
            connect(m_form, &ClientIntake::orderQueued, this, &CartPage::showHome);
        }
        leftStack->setCurrentWidget(m_linesPanel);
        rightStack->setCurrentIndex(1);
        // One price that cannot be read leaves the sum without a value, and the page then says so
        // instead of showing a partial total. The tooltip is cleared again once the total can be
        // computed.
        const std::optional<double> total = state.cartTotal();
        m_total->setText(total ? formatAmount(decimalText(*total), u"") : tr("unavailable"));
        m_total->setToolTip(total ? QString() : tr("A line's price is not a number; remove it to see the total"));
    }
    // This runs for an empty cart as well, so the button is also switched off when the last line
    // goes.
    m_receipt->setEnabled(state.receiptSelection() != nullptr);
}

// The home page below comes back for the next client: building a fresh one for every order
// would cost the press a frame or more, and stack one home page more with each order.
void CartPage::showHome()
{
    AppContext& ctx = context();
    // When another page lies on top, or this one has already been left, nothing is navigated, so a
    // late answer does not pull the user away from where they are.
    if (ctx.pages.top() == this)
        ctx.navigator.backHome(m_user);
}

void CartPage::payRecordedOrder(const RecordedOrder& order)
{
    m_payment = new RecordedOrderPayment(context(), m_user, order, this);
    // The receipt names the code that paid, which may be another than the one first given.
    connect(m_payment, &RecordedOrderPayment::finished, this,
            [this, order](const std::optional<QString>& paidWith) { finishOrder(order.desk, paidWith); });
    // Started only after the connection is made, so that a result reported during start() is not
    // missed.
    m_payment->start();
}

// The receipt is offered over the window, above the home page that takes this page's place.
void CartPage::finishOrder(const DeskOrder& order, const std::optional<QString>& mpesaCode)
{
    AppContext& ctx = context();
    // The window, the user and the context are taken before showHome, because going home may
    // remove this page; after that call no member is read.
    QWidget* window = this->window();
    const User user = m_user;
    showHome();
    ReceiptDialog::showDeskOrder(ctx, window, user, order, mpesaCode);
}

BottomSheet* CartPage::openPaymentSheet()
{
    // A second press gets the sheet that is already open rather than another one stacked over it.
    if (BottomSheet* open = BottomSheet::openOver(this))
        return open;
    BottomSheet* sheet =
        PaymentSheet::open(context(), this, m_user.shop.value_or(QString()), m_user.name.value_or(QString()));
    // The phone typed for the client at the intake is the one the payment prompt goes to.
    if (auto* pay = qobject_cast<PaymentSheet*>(sheet->content()); pay && m_form && m_form->clientPhone())
        pay->requestPanel()->prefillPhone(*m_form->clientPhone());
    return sheet;
}

void CartPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // Panels glide only on a visible page; while it is hidden they are put straight into place.
    placePanels(isVisible());
    styleTotal();
}

void CartPage::placePanels(bool animate)
{
    const int w = width();
    const int h = height();
    m_bar->setGeometry(0, 0, w, titleBarHeight);
    m_headingIcon->setGeometry(24, titleBarHeight + 10, 30, 30);
    m_heading->setGeometry(60, titleBarHeight + 8, w - 80, 34);
    // For a page of 1200 by 800 each panel is 540 by 640 and starts at y 104. The side margin is
    // (1200 - 1080) / 4 = 30, so the left panel spans 30 to 570 and the right one begins at 630:
    // the gap between them is twice the margin. At a width of 400 the margin would be 10 and is
    // raised to 12.
    const int panelWidth = w * 45 / 100;
    const int panelHeight = h * 80 / 100;
    const int top = titleBarHeight + headingHeight;
    const int side = qMax(12, (w - 2 * panelWidth) / 4);
    m_left->moveTo(QRect(side, top, panelWidth, panelHeight), animate);
    m_right->moveTo(QRect(w - side - panelWidth, top, panelWidth, panelHeight), animate);
    const qreal radius = w * 0.03;
    m_left->setRadius(radius);
    m_right->setRadius(radius);
    m_waveBox->setFixedWidth(w * 40 / 100);
}

void CartPage::applyTheme()
{
    const bool dark = darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor panel = dark ? QColor::fromRgba(darkPanelColour) : QColor(Qt::white);
    // After the first call this starts a fade in both panels, while the texts and the icon below
    // switch at once.
    m_left->setColour(panel);
    m_right->setColour(panel);
    m_headingIcon->setPixmap(Icons::pixmap(u"shopping_cart", 28, text, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;").arg(text.name()));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(text.name()));
    styleTotal();
    // The selector names the box itself, so its background and rounded corners are not passed on
    // to the WaveText inside.
    m_waveBox->setStyleSheet(QStringLiteral("QWidget#cartEmptyWaveBox { background: %1; border-radius: 10px; }")
                                 .arg(dark ? QStringLiteral("#0A3844") : QStringLiteral("#EEEEEE")));
    m_wave->setColour(text);
}

// The total's text follows both the mode and the page's width.
void CartPage::styleTotal()
{
    const QString text = QColor::fromRgba(theme::textColor(darkMode())).name();
    // Three percent of the width, never under 14 pixels: 1200 gives 36, while 400 would give 12
    // and gets 14. Both resizeEvent and applyTheme call this, as the style sheet holds size and
    // colour together.
    const int totalSize = qMax(14, width() * 3 / 100);
    m_totalPrefix->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: 600;").arg(text).arg(totalSize));
    m_total->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: normal;").arg(text).arg(totalSize));
}
