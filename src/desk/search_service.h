#pragma once

#include "models/service.h"
#include "models/user.h"
#include "widgets/page.h"

#include <QList>
#include <memory>

class LazyGrid;
class LottiePlayer;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;

// The search page laid over the home page: a bar with the query field between an animated back
// arrow and a clear button, and below it the services that match the query as it is typed.
class SearchService : public Page
{
    Q_OBJECT

public:
    enum class Showing
    {
        Waiting,     // the search animation, until the answer to the current query arrives
        Suggestions, // the grid of matching services
        NoMatch,     // the server found nothing: a line that says so
        Results      // after the query was submitted: an empty page
    };

    SearchService(AppContext& context, const User& user, QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    // Sends one search for the query; its answer is shown only while the query is still the one on
    // the page, so answers that overtake one another never show a stale grid.
    void search(const QString& query);
    // Ctrl+Enter: the first service shown into the cart, as its "Add To Cart" does; false when the
    // page shows none.
    bool addFirstToCart();

    Showing showing() const { return m_showing; }
    QList<std::shared_ptr<const Service>> suggestions() const { return m_suggestions; }
    LazyGrid* grid() const { return m_grid; }
    // The line shown when nothing matches.
    QString noMatchText() const;

protected:
    void applyTheme() override;

private:
    QWidget* buildLeading();
    QWidget* buildActions();
    void buildSuggestions();
    void buildResults();
    void showPart(Showing showing);

    User m_user;
    QWidget* m_bar;
    QToolButton* m_back = nullptr;
    QToolButton* m_clear = nullptr;
    QLineEdit* m_query;
    QWidget* m_body;
    QStackedLayout* m_stack;
    LottiePlayer* m_animation;
    LazyGrid* m_grid;
    QLabel* m_noMatch;
    QWidget* m_results;
    QVariantAnimation* m_backTurn = nullptr;
    QList<std::shared_ptr<const Service>> m_suggestions;
    Showing m_showing = Showing::Waiting;
    quint64 m_generation = 0;
};
