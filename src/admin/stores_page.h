#pragma once

#include "models/store.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <QPointer>
#include <memory>

class ConfirmDialog;

// Rows of the stores table, each with an edit and a delete button. Selection is the shared
// state's selectedStore.
class StoreRows : public ChangingRowSource<StoreRows, Store>
{
public:
    enum Column
    {
        Number,
        StoreName,
        Location,
        TimeAdded,
        Actions,
        ColumnCount
    };

    StoreRows(AppContext& context, QList<std::shared_ptr<const Store>> stores, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const Store& store, Column column);

    // Opens the store's edit screen over the list.
    void editStore(const std::shared_ptr<const Store>& store);
    // Asks whether to delete the store; "OK" deletes it and leaves the question open under the
    // loading dialog until the answer.
    ConfirmDialog* showDeleteDialog(const std::shared_ptr<const Store>& store);
    void deleteStore(const std::shared_ptr<const Store>& store, QPointer<ConfirmDialog> dialog);
};

// The company's stores in a paged table, opened over the home page.
class StoresPage : public RecordListPage<Store>
{
    Q_OBJECT

public:
    StoresPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchShops();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
