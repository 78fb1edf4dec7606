#pragma once

#include "widgets/app_context.h"

#include <QList>
#include <QWidget>
#include <memory>

struct Service;

class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ServiceCheckoutCard;

// The cart's lines on the cart page: a bin that empties the cart, and a scrolling list with one
// checkout card per line; the card at position i shows the cart line at position i.
class CartLines : public QWidget
{
    Q_OBJECT

public:
    explicit CartLines(AppContext& context, QWidget* parent = nullptr);

    // Builds the line entries once, from the cart as it is when the list is created.
    void fetchProductsFromAppstate();
    // Drops the entry at position: the cards below move up and each reads its new position.
    void removeItem(int position);
    int lineCount() const { return int(m_cartLines.size()); }
    QList<ServiceCheckoutCard*> cards() const { return m_cartLines; }

Q_SIGNALS:
    // A card's photo was tapped.
    void photoRequested(const std::shared_ptr<const Service>& service);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ServiceCheckoutCard* makeCard(int position);
    void removeLine(int position);
    void follow();

    AppContext& m_context;
    QToolButton* m_bin;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<ServiceCheckoutCard*> m_cartLines;
};
