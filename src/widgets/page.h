#pragma once

#include "utils/colors.h"
#include "widgets/app_context.h"

#include <QWidget>

class TitleBar;

// Base of every full-window screen: holds the shared context and fills its background with the
// colour of the current mode, restyling and redrawing when the dark-mode choice changes.
class Page : public QWidget
{
    Q_OBJECT

public:
    Page(AppContext& context, Argb darkBackground, Argb lightBackground, QWidget* parent = nullptr);

    AppContext& context() const { return m_context; }
    // The bar of a page opened on top of another; its back arrow closes this page.
    TitleBar* createBackBar(const QString& title, bool centred);
    bool darkMode() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Restyle children here; called once the page is built and whenever the dark-mode choice
    // changes. What follows the cart or a selection listens to AppState::changed itself.
    virtual void applyTheme() {}
    void setBackground(Argb dark, Argb light);

private:
    AppContext& m_context;
    Argb m_dark;
    Argb m_light;
};
