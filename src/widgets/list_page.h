#pragma once

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "controls/paged_table.h"
#include "models/user.h"
#include "utils/app_state.h"
#include "widgets/page.h"

#include <QColor>
#include <QList>
#include <memory>
#include <optional>

class QVBoxLayout;
class TableArea;

// A page that fetches one list when it opens and shows it in a paged table: the busy indicator
// until the answer, the empty-state notice when the server has nothing, the table otherwise. When
// it shows again after a change the server confirmed (the user comes back to it from the page
// that made the change), it fetches the list anew.
// Hosted in the home page's body it keeps room for the floating cart button; opened on top it
// has a back bar.
class ListPage : public Page
{
    Q_OBJECT

public:
    struct Options
    {
        QString objectName = {};
        // Opened on top with a back bar and this centred title (which may be empty); none for a page
        // hosted by the home page.
        std::optional<QString> backTitle = {};
        QString header = {};
        QList<int> pageSizes = {};
        int rowsPerPage = 10;
        QString emptyText = {};
        // The empty notice's tile; none for the theme's own tile colour.
        std::optional<QColor> emptyTile = QColor(Qt::white);
        QString exportName = {};
    };

    ListPage(AppContext& context, const User& user, const Options& options, QWidget* parent = nullptr);

    bool loading() const { return m_fetchPending; }
    PagedTable* table() const { return m_table; }
    TableArea* area() const { return m_area; }
    const User& user() const { return m_user; }

protected:
    // Busy, empty or the table, as the list and the loading flag say.
    void showRows(bool hasRows);
    // No list came: "The server cannot be reached" (no answer) or that the answer could not be
    // read, with Retry, which fetches again.
    void showFailure(bool unreachable);
    // Shows note between the bar (if any) and the table.
    void showNote(QWidget* note);
    // Fetches the list again; the rows shown stay until the answer.
    virtual void refetch() = 0;
    void showEvent(QShowEvent* event) override;

    bool m_fetchPending = true;
    // AppState::serverChanges() when the list was last asked for.
    quint64 m_changesSeen = 0;

private:
    User m_user;
    PagedTable* m_table;
    TableArea* m_area;
    QVBoxLayout* m_column;
    bool m_bar;
};

// A list page over records of one kind. An answer that says there is nothing ends the loading;
// a list fills the table; an unusable or failed answer leaves what shows as it is.
template <typename Record> class RecordListPage : public ListPage
{
public:
    using Records = QList<std::shared_ptr<const Record>>;

    using ListPage::ListPage;

    const Records& records() const { return m_records; }

protected:
    virtual std::unique_ptr<TableRowSource> makeSource(const Records& records) = 0;
    // Puts the records just read into the table; total is the whole list's count when the answer
    // was one page of it.
    virtual void fillTable(std::optional<qint64> /*total*/) { table()->setSource(makeSource(m_records)); }
    // An unusable or failed answer; what shows stays. True when the page has said why itself.
    virtual bool listFailed(const ListAnswer<Record>& /*list*/) { return false; }

    // Call at the end of the derived constructor, once makeSource can run.
    void fetchRecords(const Request& request, QStringView key)
    {
        m_request = request;
        m_key = key;
        m_changesSeen = context().appState.serverChanges();
        showRows(!m_records.isEmpty());
        // Only the last request's answer is shown: an earlier one may come after it.
        const quint64 asked = ++m_asked;
        // The body goes straight from the network to the reader and is let go once read: a large
        // shop's list is held once, as records, while the table is built.
        context().api.sendUtf8(request, this, [this, key, asked](Utf8Answer answer) {
            if (asked != m_asked)
                return;
            ListAnswer<Record> list = readList<Record>(std::move(answer), key);
            switch (list.kind) {
            case ListAnswer<Record>::Kind::Empty:
                m_fetchPending = false;
                m_records.clear();
                break;
            case ListAnswer<Record>::Kind::Records:
                m_records = std::move(list.records);
                fillTable(list.total);
                break;
            case ListAnswer<Record>::Kind::Unusable:
            case ListAnswer<Record>::Kind::Failed:
                // The rows shown stay; without any, the page says why instead of spinning on, unless
                // the page has words of its own for this failure.
                m_fetchPending = false;
                if (!listFailed(list) && m_records.isEmpty())
                    showFailure(list.kind == ListAnswer<Record>::Kind::Failed);
                return;
            }
            showRows(!m_records.isEmpty());
        });
    }

    void refetch() override { fetchRecords(m_request, m_key); }

    Records m_records;

private:
    Request m_request;
    QStringView m_key;
    quint64 m_asked = 0;
};
