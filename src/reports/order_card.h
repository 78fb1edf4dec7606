#pragma once

#include "models/client.h"

#include <QWidget>

class QLabel;

// One client's order: "Order: " and the order number at the left, "Assigned: " and the date at the
// right, on a grey rounded box.
class OrderCard : public QWidget
{
    Q_OBJECT

public:
    explicit OrderCard(const Client& client, QWidget* parent = nullptr);

    QString orderText() const;
    QString assignedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_order;
    QLabel* m_assigned;
};
