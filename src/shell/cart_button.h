#pragma once

#include <QAbstractButton>

class AppState;

// The floating cart button: a rounded square with a cart icon and the number of cart lines at its
// top right corner, redrawn whenever the shared state changes.
class CartButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CartButton(const AppState& appState, QWidget* parent = nullptr);

    int count() const;
    QSize sizeHint() const override { return {55, 55}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppState& m_appState;
};
