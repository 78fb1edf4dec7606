#pragma once

#include "models/cash_sale.h"

#include <QWidget>

class AppState;
class QLabel;

// One cash sale: its order number, then items, customer, net amount, agent and date, centred on a
// rounded box.
class CashSalesCard : public QWidget
{
    Q_OBJECT

public:
    CashSalesCard(const AppState& appState, const CashSale& sale, QWidget* parent = nullptr);

    // The lines as plain text, top to bottom.
    QStringList lines() const;
    void applyTheme();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppState& m_appState;
    CashSale m_sale;
    QList<QLabel*> m_lines;
    QStringList m_texts;
};
