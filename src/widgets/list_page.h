#pragma once

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "controls/paged_table.h"
#include "controls/table_csv.h"
#include "controls/toast.h"
#include "models/user.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/list_export.h"
#include "widgets/page.h"

#include <QColor>
#include <QList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

class QLineEdit;
class QTimer;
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
    // The search field, when the page has one, and its text as searched.
    QLineEdit* searchField() const { return m_searchField; }
    QString search() const;

Q_SIGNALS:
    // The search field's text changed and the typing paused.
    void searchChanged();

protected:
    // A search field between the bar and the table, with this hint.
    void addSearchField(const QString& placeholder);
    // The empty notice's words: the page's own, or, while searching, that nothing matched.
    void showEmptyText();
    // The page's own words for an empty list, from now on (a filter of the page changed them).
    void setEmptyText(const QString& text);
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
    void styleSearchField();

    User m_user;
    PagedTable* m_table;
    TableArea* m_area;
    QVBoxLayout* m_column;
    bool m_bar;
    QString m_emptyText;
    QLineEdit* m_searchField = nullptr;
    QTimer* m_searchPause = nullptr;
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
    // Whether a record holds the search, for a server that answers the whole list and searches
    // nothing: the page then searches the records it has.
    virtual bool holdsSearch(const Record& /*record*/, const QString& /*search*/) const { return true; }

    // The request for the rows from first on, rows of them, of those that hold search.
    using PageRequest = std::function<Request(int first, int rows, const QString& search)>;
    // Asks the server for the page shown, and again whenever the table moves to a page whose rows
    // are not at hand, or the search changes (from its first page). A server that answers the
    // whole list (no "total") has it paged, and searched, here.
    void fetchPages(PageRequest pageRequest, QStringView key)
    {
        m_pageRequest = std::move(pageRequest);
        QObject::connect(table()->model(), &PagedTableModel::pageChanged, this, [this] { followPage(); });
        QObject::connect(this, &ListPage::searchChanged, this, [this] {
            if (!m_serverPages && m_holdsWhole) {
                // The whole list is at hand: it is searched here, without asking again.
                m_askedSearch = search();
                showEmptyText();
                showFound();
                showRows(!m_records.isEmpty());
                return;
            }
            // Asked first, so that the move to the first page asks nothing more.
            fetchPage(0);
            table()->setPage(0);
        });
        m_pageKey = key;
        table()->setExporter([this](const QString& path) { exportPages(path); });
        fetchPage(0);
    }
    // Asks again for the page shown.
    void fetchShownPage() { fetchPage(table()->model()->firstRow()); }
    bool serverPages() const { return m_serverPages; }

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
                if (m_pageRequest)
                    fillPage(list.total);
                else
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

    void refetch() override
    {
        if (m_pageRequest)
            fetchShownPage();
        else
            fetchRecords(m_request, m_key);
    }

    Records m_records;

private:
    void fetchPage(int first)
    {
        m_askedFirst = first;
        m_askedRows = table()->rowsPerPage();
        m_askedSearch = search();
        showEmptyText();
        fetchRecords(m_pageRequest(first, m_askedRows, m_askedSearch), m_pageKey);
    }

    // The answer to fetchPage: one page with the count of the whole list, or the whole list.
    void fillPage(std::optional<qint64> total)
    {
        m_serverPages = total.has_value();
        if (!m_serverPages) {
            m_whole = std::move(m_records);
            m_holdsWhole = true;
            showFound();
            return;
        }
        m_whole.clear();
        m_holdsWhole = false;
        std::unique_ptr<TableRowSource> rows = makeSource(m_records);
        rows->setWindow(m_askedFirst, int(std::min<qint64>(*total, std::numeric_limits<int>::max())));
        table()->replaceRows(std::move(rows));
    }

    // The records of the whole list that hold the search, in the table.
    void showFound()
    {
        m_records.clear();
        for (const auto& record : std::as_const(m_whole))
            if (m_askedSearch.isEmpty() || holdsSearch(*record, m_askedSearch))
                m_records.append(record);
        // An empty list keeps the page waiting, as an empty answer does; a search that finds
        // nothing says so.
        if (!m_records.isEmpty())
            table()->setSource(makeSource(m_records));
        else if (!m_askedSearch.isEmpty())
            m_fetchPending = false;
    }

    // The whole list (of the search shown) to the file: from the server page by page when it pages,
    // else the rows at hand, which are all of them.
    void exportPages(const QString& path)
    {
        if (!m_serverPages) {
            table()->finishExport(path, table()->exportCsv(path));
            return;
        }
        if (m_export)
            return;
        const QString searched = m_askedSearch;
        const QList<TableColumn> columns = makeSource({})->columns();
        const auto request = [this, searched](int first, int rows) { return m_pageRequest(first, rows, searched); };
        const auto read = [this, columns](Utf8Answer answer) -> std::optional<ListExport::Page> {
            ListAnswer<Record> list = readList<Record>(std::move(answer), m_pageKey);
            if (list.kind == ListAnswer<Record>::Kind::Empty)
                return ListExport::Page{};
            if (list.kind != ListAnswer<Record>::Kind::Records)
                return std::nullopt;
            ListExport::Page page{{}, int(list.records.size()), list.total};
            const std::unique_ptr<TableRowSource> rows = makeSource(list.records);
            for (int i = 0; i < page.rows; ++i)
                if (const std::optional<TableRow> row = rows->getRow(i))
                    page.lines += table_csv::rowLine(columns, *row);
            return page;
        };
        m_export = new ListExport(context().api, path, table_csv::headerLine(columns), request, read, this);
        QObject::connect(m_export, &ListExport::finished, this, [this, path](bool written, const QString& error) {
            std::exchange(m_export, nullptr)->deleteLater();
            if (error.isEmpty())
                table()->finishExport(path, written);
            else
                Toast::show(this, QStringLiteral("The export stopped, so nothing was saved: %1").arg(error),
                            palette::red, Toast::Length::Long);
        });
        m_export->start();
    }

    // The table moved to a page whose rows are not at hand: ask for them.
    void followPage()
    {
        const TableRowSource* rows = table()->source();
        if (!m_serverPages || !rows)
            return;
        const PagedTableModel* model = table()->model();
        const int first = model->firstRow();
        const int end = std::min(first + model->rowsPerPage(), model->totalRows());
        const auto [heldFirst, heldEnd] = rows->rowsAtHand();
        // The page last asked for is on its way, or came shorter than the count said (records
        // gone since): it is not asked for again.
        if ((first < heldFirst || end > heldEnd) && (first != m_askedFirst || model->rowsPerPage() != m_askedRows))
            fetchPage(first);
    }

    Request m_request;
    QStringView m_key;
    quint64 m_asked = 0;
    PageRequest m_pageRequest;
    QStringView m_pageKey;
    bool m_serverPages = false;
    // The whole list, from a server that does not page.
    Records m_whole;
    bool m_holdsWhole = false;
    ListExport* m_export = nullptr;
    int m_askedFirst = 0;
    int m_askedRows = 0;
    QString m_askedSearch;
};
