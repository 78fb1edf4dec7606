/*
 * Shows one cash sale as a column of centred labels on a rounded box. The constructor creates the
 * labels and applyTheme fills them, so texts and colours are rebuilt together and lines() returns
 * what the last applyTheme wrote. The sale is copied, but the app state is kept by reference and
 * has to outlive the card.
 */
#include "reports/cash_sales_card.h"

#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
struct Line
{
    QString label;
    QString value;
};
} // namespace

CashSalesCard::CashSalesCard(const AppState& appState, const CashSale& sale, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_sale(sale)
{
    setObjectName(QStringLiteral("cashSalesCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addStretch(1);
    // Six labels, or seven with the cash line. applyTheme picks its lines by label index, so this
    // count has to match the list built there.
    for (int i = 0; i < (sale.cash ? 7 : 6); ++i) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        m_lines.append(label);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    applyTheme();
}

QStringList CashSalesCard::lines() const
{
    return m_texts;
}

void CashSalesCard::applyTheme()
{
    const bool dark = m_appState.darkMode();
    const QString ink = theme::textColorName(dark);
    const QString value = dark ? QStringLiteral("rgba(255,255,255,222)") : QStringLiteral("rgba(0,0,0,222)");
    // The order number is a label without a value, which makes it bold. Cash goes in at index 4,
    // between net amount and agent.
    QList<Line> lines = {
        {m_sale.order.value_or(QString()), {}},
        {QStringLiteral("Items: "), QString::number(m_sale.cart_summary.size())},
        {QStringLiteral("Customer: "), m_sale.phone.value_or(QString())},
        {QStringLiteral("Net Amount: "), report_format::netAmountText(m_sale)},
        {QStringLiteral("Agent: "), m_sale.name.value_or(QString())},
        {QStringLiteral("Date: "), serverDateText(m_sale.date.value_or(QString()))},
    };
    // What the till holds of it, as the day's takings count it.
    if (m_sale.cash)
        lines.insert(4, Line{QStringLiteral("Cash: "), formatAmount(*m_sale.cash, kshPrefix)});
    m_texts.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        m_texts.append(lines[i].label + lines[i].value);
        // Both parts are escaped because the labels render rich text, where a "<" in a name would
        // be read as markup.
        m_lines[i]->setText(QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>"
                                           "<span style=\"color:%3\">%4</span>")
                                .arg(ink, lines[i].label.toHtmlEscaped(), value, lines[i].value.toHtmlEscaped()));
    }
    update();
}

void CashSalesCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 25, 25);
    p.fillPath(path, QColor::fromRgba(m_appState.darkMode() ? theme::darkPanel : 0xFFE0E0E0));
}
