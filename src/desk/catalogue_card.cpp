/*
 * Turns a Service into a square catalogue card with a photo, five text lines and an "Add To Cart"
 * button. The serviceText functions make the wording, CardLine shortens each line to the width it
 * has, and CatalogueCardBase lays them out, paints the tile and follows the theme. CatalogueCard
 * adds what depends on the user: a super admin gets the menu with edit and delete and may open the
 * photo, others do not. Photo and edit requests leave as signals carrying the service, while
 * deletion runs a callback once its dialog is confirmed.
 */
#include "desk/catalogue_card.h"

#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/network_image.h"
#include "controls/toast.h"
#include "models/number_text.h"
#include "models/optional_text.h"
#include "utils/app_state.h"
#include "utils/contrast.h"
#include "utils/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int cardRadius = 14;
constexpr int lineHeight = 18;

// "hour"/"minute" for a count that reads as 0 or 1, the plural otherwise.
QString counted(const std::optional<QString>& value, QStringView one, QStringView many)
{
    bool whole = false;
    // Text that is not a whole number, a missing value included, takes the plural and is shown as
    // it came: "1" gives "1 hour ", "abc" gives "abc hours ".
    const qlonglong count = textOrEmpty(value).trimmed().toLongLong(&whole);
    return textOrEmpty(value) + ((whole && (count == 0 || count == 1)) ? one : many).toString();
}

} // namespace

namespace serviceText {

QString name(const Service& service)
{
    return QStringLiteral("Service: ") + textOrEmpty(service.name);
}

QString date(const Service& service)
{
    return QStringLiteral("Date Added: ") + textOrEmpty(service.date);
}

QString price(const Service& service)
{
    return formatAmount(textOrEmpty(service.amount), u"KSh. ");
}

QString estimatedTime(const Service& service)
{
    bool hoursRead = false;
    bool minutesRead = false;
    const qint64 hours = textOrEmpty(service.hours).trimmed().toLongLong(&hoursRead);
    const qint64 minutes = textOrEmpty(service.minutes).trimmed().toLongLong(&minutesRead);
    // Both parts must be whole and not negative to be joined into minutes: 1 hour and 90 minutes
    // are passed on as 150. If either fails, both are shown as separate texts, so that a readable
    // half is not lost.
    if (hoursRead && minutesRead && hours >= 0 && minutes >= 0)
        return QStringLiteral("Estimated Time: ") + durationText(hours * 60 + minutes);
    return QStringLiteral("Estimated Time: ") + counted(service.hours, u" hour ", u" hours ") +
           counted(service.minutes, u" minute", u" minutes");
}

QString commissionRate(const Service& service)
{
    bool number = false;
    // A rate that is not a number keeps its own text, and the percent sign follows in both cases.
    const double rate = textOrEmpty(service.commision).trimmed().toDouble(&number);
    return QStringLiteral("Commission Rate: ") + (number ? decimalText(rate) : textOrEmpty(service.commision)) +
           QStringLiteral("%");
}

} // namespace serviceText

CardLine::CardLine(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
{
    setAlignment(Qt::AlignCenter);
    setToolTip(text);
    elide();
}

void CardLine::setFullText(const QString& text)
{
    // The label's own text may be the shortened one, so the full text is kept apart; without it a
    // line could not grow back when the card widens.
    m_full = text;
    setToolTip(text);
    elide();
}

QSize CardLine::minimumSizeHint() const
{
    // A QLabel normally asks for the width of its text. This small minimum lets the layout make
    // the line narrower, and elide() then cuts it to fit.
    return {10, fontMetrics().height()};
}

void CardLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void CardLine::elide()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(10, width())));
}

CatalogueCardBase::CatalogueCardBase(AppContext& context, std::shared_ptr<const Service> service, QWidget* parent)
    : QWidget(parent), m_context(context), m_service(std::move(service)), m_photo(new NetworkImage(this)),
      m_addButton(new QPushButton(QStringLiteral("Add To Cart"), this))
{
    // Read through the member, because the constructor's parameter has been moved from and is
    // empty by now.
    const Service& s = *m_service;
    m_photo->setObjectName(QStringLiteral("servicePhoto"));
    m_photo->setAddress(textOrEmpty(s.image));
    // The whole photo, fitted inside its round badge.
    m_photo->setFit(NetworkImage::Fit::Contain);
    m_photo->setCornerRadius(-1);
    m_photo->setCursor(Qt::PointingHandCursor);
    const std::pair<const char16_t*, QString> lines[] = {
        {u"serviceName", serviceText::name(s)},
        {u"serviceDate", serviceText::date(s)},
        {u"servicePrice", serviceText::price(s)},
        {u"serviceTime", serviceText::estimatedTime(s)},
        {u"serviceCommission", serviceText::commissionRate(s)},
    };
    auto* layout = new QVBoxLayout(this);
    // These margins and spacings, the line height and the button's height are counted again in
    // resizeEvent; a change here needs the same change there.
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(2);
    layout->addWidget(m_photo, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    for (const auto& [objectName, line] : lines) {
        auto* label = new CardLine(line, this);
        label->setObjectName(QString::fromUtf16(objectName));
        label->setFixedHeight(lineHeight);
        m_lines.append(label);
        layout->addWidget(label);
    }
    QFont bold = m_lines.first()->font();
    bold.setBold(true);
    m_lines.first()->setFont(bold);
    layout->addStretch(1);
    m_addButton->setObjectName(QStringLiteral("addToCartButton"));
    m_addButton->setFixedSize(140, 40);
    m_addButton->setIcon(Icons::icon(u"shopping_cart", Qt::white));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(primaryButtonStyle());
    layout->addWidget(m_addButton, 0, Qt::AlignHCenter);

    // addToCart has two overloads, and the lambda picks the one without arguments.
    connect(m_addButton, &QPushButton::clicked, this, [this] { addToCart(); });
    connect(m_photo, &NetworkImage::clicked, this, [this] { photoTapped(); });
    connect(&context.appState, &AppState::darkModeChanged, this, &CatalogueCardBase::applyTheme);
    applyTheme();
}

void CatalogueCardBase::addToCart()
{
    addToCart(m_context, this, m_service);
}

void CatalogueCardBase::addToCart(AppContext& context, QWidget* toastHost,
                                  const std::shared_ptr<const Service>& service)
{
    // This overload uses no member of the card, so the toast can appear over another widget. The
    // service must not be null, as its name is read for the message.
    context.appState.addToCart(service);
    Toast::show(toastHost, textOrEmpty(service->name) + QStringLiteral(" added to cart"), palette::green);
}

void CatalogueCardBase::openPhoto()
{
    Q_EMIT photoRequested(m_service);
}

void CatalogueCardBase::openEditor()
{
    Q_EMIT editRequested(m_service);
}

QToolButton* CatalogueCardBase::addMenuButton()
{
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("serviceMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setIconSize({22, 22});
    m_menuButton->setFixedSize(32, 32);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setToolTip(tr("Service actions"));
    auto* menu = new QMenu(m_menuButton);
    menu->setObjectName(QStringLiteral("serviceMenu"));
    m_menuButton->setMenu(menu);
    // This gives the new button its icon and the menu its colours. The menu has no actions yet, so
    // whoever adds some must call applyTheme again to have their icons coloured.
    applyTheme();
    // The button belongs to no layout and is placed by resizeEvent over the other contents, so it
    // has to be on top to be seen and clicked.
    m_menuButton->raise();
    return m_menuButton;
}

void CatalogueCardBase::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    const QColor textColour = dark ? QColor(Qt::white) : QColor::fromRgba(palette::nearBlack);
    for (CardLine* line : std::as_const(m_lines))
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(textColour.name(QColor::HexArgb)));
    m_photo->setBackgroundColour(dark ? QColor::fromRgba(theme::darkPanel) : QColor(Qt::white));
    m_photo->setIndicatorColour(dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary));
    // Cards without a menu, and the call made in the base constructor, skip this part.
    if (m_menuButton) {
        m_menuButton->setIcon(Icons::icon(u"more_vert", textColour));
        // White in the light theme, so that the red of "Delete" and the primary of "Edit" read on it.
        const Argb menuBackground = dark ? theme::darkPanel : theme::lightPage;
        m_menuButton->menu()->setStyleSheet(
            QStringLiteral("QMenu { background: %1; border: 1px solid %3; border-radius: 6px; padding: 4px; }"
                           "QMenu::item { padding: 6px 10px; }"
                           "QMenu::item:selected { background: %2; }")
                .arg(QColor::fromRgba(menuBackground).name(),
                     dark ? QColor::fromRgba(theme::darkTile).name() : QStringLiteral("#E3F2F6"),
                     dark ? QColor::fromRgba(theme::darkTile).name() : QStringLiteral("#B0BEC5")));
        m_menuButton->menu()->setProperty("background", uint(menuBackground));
        for (QAction* action : m_menuButton->menu()->actions()) {
            // The action is recognised by its object name alone; under another name it would get
            // the edit icon and colour.
            const bool danger = action->objectName() == QStringLiteral("deleteServiceAction");
            const Argb ink = danger ? palette::red : dark ? Argb(0xFFFFFFFF) : theme::primary;
            action->setIcon(Icons::icon(danger ? u"delete_forever" : u"edit",
                                        QColor::fromRgba(readableOn(ink, menuBackground, 4.5))));
        }
    }
    update();
}

void CatalogueCardBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The photo takes what the texts and the button leave of the square.
    const int fixed = 12 + 6 + 5 * (lineHeight + 2) + 40 + 12 + 8;
    const int side = qBound(28, height() - fixed, qMin(width() - 20, 140));
    m_photo->setFixedSize(side, side);
    if (m_menuButton)
        m_menuButton->move(width() - m_menuButton->width() - 6, 6);
}

void CatalogueCardBase::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QColor tile = QColor::fromRgba(m_context.appState.darkMode() ? theme::darkTile : theme::lightTile);
    // A partial repaint away from the rounded corners (a toast or a button over the card) is a
    // plain rectangle of the tile colour: no antialiased path to build.
    const QRect dirty = event->rect();
    const QRect card = rect();
    // In a card of 200 by 200, a repaint from y 80 to 119 over the full width touches the left and
    // right bands but neither the top nor the bottom one, so it holds no corner and takes the
    // quick way.
    const bool reachesTopOrBottom =
        dirty.top() < card.top() + cardRadius || dirty.bottom() > card.bottom() - cardRadius;
    const bool reachesLeftOrRight =
        dirty.left() < card.left() + cardRadius || dirty.right() > card.right() - cardRadius;
    // A rectangle reaching both bands holds a corner.
    if (!(reachesTopOrBottom && reachesLeftOrRight)) {
        p.fillRect(dirty, tile);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The pixels outside the rounded corners are left unpainted, so what lies behind the card
    // shows there.
    box.addRoundedRect(QRectF(card), cardRadius, cardRadius);
    p.fillPath(box, tile);
}

CatalogueCard::CatalogueCard(AppContext& context, std::shared_ptr<const Service> service, const User& user,
                             DeleteAction deleteAction, QWidget* parent)
    : CatalogueCardBase(context, std::move(service), parent), m_superAdmin(user.type == roles::superAdmin),
      m_delete(std::move(deleteAction))
{
    setObjectName(QStringLiteral("serviceCard"));
    if (!m_superAdmin) {
        // The base class set a hand cursor on the photo; it is taken back here because photoTapped
        // does nothing for this user.
        photo()->setCursor(Qt::ArrowCursor);
        return;
    }
    QToolButton* button = addMenuButton();
    QAction* remove =
        button->menu()->addAction(Icons::icon(u"delete_forever", QColor::fromRgba(palette::red)), QString());
    // The name must be set before applyTheme runs below, which uses it to choose the icon and its
    // colour.
    remove->setObjectName(QStringLiteral("deleteServiceAction"));
    remove->setToolTip(tr("Delete"));
    QAction* edit = button->menu()->addAction(Icons::icon(u"edit", Qt::white), QString());
    edit->setObjectName(QStringLiteral("editServiceAction"));
    edit->setToolTip(tr("Edit"));
    // The actions carry icons and no text, and a QMenu does not show its actions' tooltips unless
    // told to, so the words would otherwise be missing.
    button->menu()->setToolTipsVisible(true);
    applyTheme();
    connect(remove, &QAction::triggered, this, &CatalogueCard::showDeleteDialog);
    connect(edit, &QAction::triggered, this, &CatalogueCardBase::openEditor);
}

void CatalogueCard::photoTapped()
{
    // The base class connects the photo's click on every card, so the role is checked here.
    if (m_superAdmin)
        openPhoto();
}

ConfirmDialog* CatalogueCard::showDeleteDialog()
{
    auto* dialog = new ConfirmDialog(window(), context().appState.darkMode(),
                                     QStringLiteral("Are you sure you want to delete this service"));
    dialog->setObjectName(QStringLiteral("deleteServiceDialog"));
    // The service and the callback are copied, and the dialog is both sender and context of the
    // connection, so confirming still works when the card is already gone. The handle turns null
    // if the dialog is destroyed first.
    const std::shared_ptr<const Service> chosen = service();
    const DeleteAction action = m_delete;
    const QPointer<ConfirmDialog> handle(dialog);
    // The card leaves the grid when OK is pressed, so the dialog holds what it needs itself.
    connect(dialog, &ConfirmDialog::confirmed, dialog, [action, chosen, handle] {
        // A card may be built with an empty callback; calling that would throw, so confirming then
        // does nothing here.
        if (action)
            action(chosen, handle);
    });
    dialog->open();
    return dialog;
}
