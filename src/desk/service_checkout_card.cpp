/*
 * Draws one cart line as a rounded card and keeps it in step with the shared cart in AppState. The
 * card stores only a position and the amount last read: service() looks the line up each time, and
 * refresh() takes the amount, name and photo address from it. refresh() runs on construction, on a
 * new position and on AppState::changed, while a theme change only restyles. Removal and photo
 * taps are handed outward, through the remove action and the photoRequested signal.
 */
#include "desk/service_checkout_card.h"

#include "controls/icons.h"
#include "controls/network_image.h"
#include "models/number_text.h"
#include "models/optional_text.h"
#include "utils/app_state.h"
#include "utils/cart_total.h"
#include "utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr Argb lightCard = 0xFFBDBDBD;

} // namespace

ServiceCheckoutCard::ServiceCheckoutCard(AppContext& context, int position, RemoveAction remove, QWidget* parent)
    : QWidget(parent), m_context(context), m_position(position), m_remove(std::move(remove)),
      m_photo(new NetworkImage(this)), m_name(new QLabel(this)), m_price(new QLabel(this)), m_bin(new QToolButton(this))
{
    setObjectName(QStringLiteral("serviceCheckoutCard"));
    m_photo->setObjectName(QStringLiteral("checkoutPhoto"));
    m_photo->setFit(NetworkImage::Fit::Cover);
    m_photo->setCornerRadius(10);
    m_photo->setIndicatorColour(QColor::fromRgba(theme::primary));
    m_photo->setCursor(Qt::PointingHandCursor);
    m_name->setObjectName(QStringLiteral("checkoutName"));
    m_name->setWordWrap(true);
    m_price->setObjectName(QStringLiteral("checkoutPrice"));
    m_bin->setObjectName(QStringLiteral("removeLineButton"));
    m_bin->setAutoRaise(true);
    m_bin->setIcon(Icons::icon(u"delete", QColor::fromRgba(palette::red)));
    m_bin->setIconSize({24, 24});
    m_bin->setToolTip(tr("Remove from cart"));
    m_bin->setCursor(Qt::PointingHandCursor);

    // The stretches above and below keep the two labels together at mid height, however tall the
    // card grows.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch(1);
    texts->addWidget(m_name);
    texts->addWidget(m_price);
    texts->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(16);
    layout->addWidget(m_photo, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(m_bin, 0, Qt::AlignTop);

    // The position is read at the click, not captured here, so a card moved by setPosition()
    // removes the line it now shows.
    connect(m_bin, &QToolButton::clicked, this, [this] {
        if (m_remove)
            m_remove(m_position);
    });
    connect(m_photo, &NetworkImage::clicked, this, [this] {
        if (const std::shared_ptr<const Service> line = service())
            Q_EMIT photoRequested(line);
    });
    // The cart may move under the card on any change; only a new theme restyles it.
    connect(&context.appState, &AppState::changed, this, &ServiceCheckoutCard::refresh);
    connect(&context.appState, &AppState::darkModeChanged, this, &ServiceCheckoutCard::applyTheme);
    refresh();
    applyTheme();
}

void ServiceCheckoutCard::setPosition(int position)
{
    m_position = position;
    refresh();
}

// With three lines in the cart, positions 0 to 2 give a line; -1 and 3 give null, and callers must
// check for it.
std::shared_ptr<const Service> ServiceCheckoutCard::service() const
{
    const auto& cart = m_context.appState.cart();
    return m_position >= 0 && m_position < cart.size() ? cart.at(m_position) : nullptr;
}

void ServiceCheckoutCard::getPrice()
{
    const std::shared_ptr<const Service> line = service();
    m_linePrice = line ? lineAmount(*line) : std::nullopt;
}

void ServiceCheckoutCard::refresh()
{
    // The amount must be read before priceText() runs below, because that formats the stored
    // m_linePrice and would otherwise show the previous amount.
    getPrice();
    const std::shared_ptr<const Service> line = service();
    m_name->setText(line ? textOrEmpty(line->name) : QString());
    m_price->setText(priceText());
    m_photo->setAddress(line ? textOrEmpty(line->image) : QString());
}

QString ServiceCheckoutCard::nameText() const
{
    return m_name->text();
}

// A price that does not read as a finite number is shown as received.
QString ServiceCheckoutCard::priceText() const
{
    if (m_linePrice)
        return formatAmount(decimalText(*m_linePrice), kshPrefix);
    // Without a line only the currency prefix is left.
    const std::shared_ptr<const Service> line = service();
    return kshPrefix.toString() + (line ? textOrEmpty(line->amount) : QString());
}

void ServiceCheckoutCard::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    const QString colour = theme::textColorName(dark);
    m_name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(colour));
    m_price->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(colour));
    m_photo->setBackgroundColour(dark ? QColor::fromRgba(theme::darkPanel) : QColor(0xE0, 0xE0, 0xE0));
    update();
}

void ServiceCheckoutCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* top = window();
    // The photo follows the size of the whole window, not of the card: a 1200 by 800 window gives
    // 180 by 76 pixels, and one of 300 by 400 gets the minimum of 60 by 40.
    m_photo->setFixedSize(qMax(60, top->width() * 15 / 100), qMax(40, top->height() * 96 / 1000));
}

void ServiceCheckoutCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12, 12);
    // The dark flag is read at each paint, which is why applyTheme() need only ask for an update()
    // to change the background.
    p.fillPath(box, QColor::fromRgba(m_context.appState.darkMode() ? theme::darkTile : lightCard));
}
