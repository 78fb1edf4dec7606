#pragma once

#include "models/service.h"
#include "widgets/app_context.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class NetworkImage;
class QLabel;
class QToolButton;

// One line of the cart: the photo, the name, the price and a bin that removes the line. The card
// shows whatever line stands at its position in the cart, so after a removal above it, it shows
// the line that moved up.
class ServiceCheckoutCard : public QWidget
{
    Q_OBJECT

public:
    using RemoveAction = std::function<void(int position)>;

    ServiceCheckoutCard(AppContext& context, int position, RemoveAction remove, QWidget* parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position);
    // The cart line at the card's position, or null past the end of the cart.
    std::shared_ptr<const Service> service() const;
    // The line's amount (lineAmount); absent when it does not read as a finite number.
    std::optional<double> linePrice() const { return m_linePrice; }
    void getPrice();
    // Reads the line at the card's position again.
    void refresh();

    QString nameText() const;
    QString priceText() const;

Q_SIGNALS:
    // The photo was tapped; the page opens the photo page of the line's service.
    void photoRequested(const std::shared_ptr<const Service>& service);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();

    AppContext& m_context;
    int m_position;
    RemoveAction m_remove;
    std::optional<double> m_linePrice;
    NetworkImage* m_photo;
    QLabel* m_name;
    QLabel* m_price;
    QToolButton* m_bin;
};
