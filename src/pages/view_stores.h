#pragma once

#include "models/shops_model.h"
#include "models/user_model.h"
#include "pages/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <QPointer>
#include <memory>

class ConfirmDialog;

// Rows of the stores table, each with an edit and a delete button. Selection is the shared
// state's selectedStore.
class ShopListTable : public RecordRowSource<ShopListTable, Shops>
{
public:
    enum Column
    {
        Number,
        Store,
        Location,
        TimeAdded,
        Actions,
        ColumnCount
    };

    ShopListTable(AppContext& context, QList<std::shared_ptr<const Shops>> stores, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const Shops& store, Column column);

    // Opens the store's edit screen over the list.
    void editStore(const std::shared_ptr<const Shops>& store);
    // Asks whether to delete the store; "OK" deletes it and leaves the question open under the
    // loading dialog until the answer.
    ConfirmDialog* showDeleteDialog(const std::shared_ptr<const Shops>& store);
    void deleteStore(const std::shared_ptr<const Shops>& store, QPointer<ConfirmDialog> dialog);

private:
    AppContext& m_context;
    User m_user;
    QPointer<QWidget> m_page;
};

// The company's stores in a paged table, opened over the home page.
class ViewStores : public RecordListPage<Shops>
{
    Q_OBJECT

public:
    ViewStores(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchShops();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
