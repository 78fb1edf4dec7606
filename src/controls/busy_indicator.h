#pragma once

#include <QColor>
#include <QWidget>

class AppState;
class QVariantAnimation;

// The busy tile: a rounded square holding a spinning ring around the logo badge.
// Drawn inline by list pages while they load, and by the loading dialog.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    struct Colours
    {
        QColor tile;
        QColor ring;
        QColor badge;
    };

    // Inline use: colours follow the mode of appState.
    explicit BusyIndicator(const AppState& appState, QWidget* parent = nullptr);
    // Fixed colours (the loading dialog).
    explicit BusyIndicator(const Colours& colours, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static Colours coloursFor(bool darkMode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startSpinning();

    const AppState* m_appState = nullptr;
    Colours m_colours;
    QVariantAnimation* m_spin = nullptr;
    bool m_shadow = true;
};
