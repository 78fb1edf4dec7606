#pragma once

#include "models/day_close.h"
#include "models/store.h"
#include "models/user.h"
#include "widgets/list_page.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class ConfirmDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TextField;

// The orders of a store's day, one row each: what they charged and what paid them.
class DayOrderRows : public TableRowSource
{
public:
    enum Column
    {
        OrderNo,
        Time,
        Agent,
        Total,
        Mpesa,
        Cash,
        Due,
        State,
        ColumnCount
    };

    explicit DayOrderRows(QList<DayClose::Order> orders) : m_orders(std::move(orders)) {}

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_orders.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int index) const override { return index == m_selected; }
    void select(int index) override { m_selected = index; }

    static TableCell cell(const DayClose::Order& order, Column column);

private:
    QList<DayClose::Order> m_orders;
    int m_selected = -1;
};

// "Close the day" for a store, opened over the home page: the store and the day (East Africa
// Time, today at first), the day's figures (orders, the drawer, the till), the unpaid orders, the
// codes that paid no order, the cash counted with its difference as it is typed, a note and
// "Close the day"; a closed day says who closed it, when, what was counted and what was recorded
// after. Its report prints and saves as a receipt does.
class DayClosePage : public ListPage
{
    Q_OBJECT

public:
    DayClosePage(AppContext& context, const User& user, QWidget* parent = nullptr);

    // The store (by its place in the chooser) and the day shown; each fetches the day anew.
    void chooseStore(int index);
    void chooseDay(QDate day);

    QDate day() const { return m_day; }
    const std::optional<DayClose>& figures() const { return m_figures; }
    // The cash typed in the counted field, in cents; nothing while it does not read as money.
    std::optional<qint64> countedCents() const;
    // The report of the day shown, as it prints.
    std::optional<Receipt> report() const;

    // The buttons' actions.
    void askToClose();
    void openReport();

protected:
    void refetch() override;
    void applyTheme() override;

private:
    void fetchStores();
    void fetchDay();
    void showFigures();
    void showDifference();
    void sendClose(QPointer<ConfirmDialog> confirmation);
    // The day's answer read; false when it is not a day.
    bool takeDay(const QByteArray& body);

    QList<std::shared_ptr<const Store>> m_stores;
    bool m_storesIn = false;
    QDate m_day;
    std::optional<DayClose> m_figures;
    // Answers for another store or day than the one now chosen are dropped.
    quint64 m_asked = 0;

    QWidget* m_panel;
    QComboBox* m_store;
    QPushButton* m_dateButton;
    QPushButton* m_reportButton;
    QLabel* m_title;
    QLabel* m_ordersCard;
    QLabel* m_cashCard;
    QLabel* m_mpesaCard;
    QWidget* m_closeForm;
    QLineEdit* m_counted;
    QLabel* m_difference;
    QPlainTextEdit* m_note;
    QPushButton* m_closeButton;
    QLabel* m_closedCard;
    QLabel* m_lists;
};
