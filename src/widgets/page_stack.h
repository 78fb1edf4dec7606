#pragma once

#include <QStackedWidget>

// The window's navigation history. The top page is the one shown; "back" pops it.
// Replacing drops the current page, so "back" never returns to it.
class PageStack : public QStackedWidget
{
    Q_OBJECT

public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page);
    void replace(QWidget* page);
    // Replaces every page with the given one (log-out, a fresh home page).
    void resetTo(QWidget* page);
    // Closes the top page if another lies below it. Returns whether a page was closed.
    bool pop();
    // Closes the given page if it is on top.
    void popPage(QWidget* page);

    QWidget* top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void topChanged(QWidget* page);
};
