/*
 * Keeps the pages in index order with the last as the top. Pages that leave are removed at once
 * but deleted later, so a page can close itself from its own signal.
 */
#include "widgets/page_stack.h"

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("pageStack"));
}

void PageStack::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    Q_EMIT topChanged(page);
}

void PageStack::replace(QWidget* page)
{
    QWidget* old = top();
    // Pushed before the old page goes, so the stack is never empty in between.
    push(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

void PageStack::resetTo(QWidget* page)
{
    const int previous = count();
    push(page);
    // Counts down, so removals don't shift the indexes still to come.
    for (int i = previous - 1; i >= 0; --i) {
        QWidget* old = widget(i);
        removeWidget(old);
        old->deleteLater();
    }
}

bool PageStack::pop()
{
    if (count() < 2)
        return false;
    QWidget* old = top();
    removeWidget(old);
    old->deleteLater();
    setCurrentIndex(count() - 1);
    Q_EMIT topChanged(top());
    return true;
}

void PageStack::popPage(QWidget* page)
{
    if (page && page == top())
        pop();
}

QWidget* PageStack::top() const
{
    return count() > 0 ? widget(count() - 1) : nullptr;
}
