#include "admin/stores_page.h"

#include "admin/store_form.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

StoreRows::StoreRows(AppContext& context, QList<std::shared_ptr<const Store>> stores, const User& user, QWidget* page)
    : ChangingRowSource(context, std::move(stores), user, page, &AppState::selectedStore, &AppState::setSelectedStore)
{}

QList<TableColumn> StoreRows::columns() const
{
    return {
        {.header = QStringLiteral("#"), .toolTip = {}, .width = 70},
        {.header = QStringLiteral("Store"), .toolTip = {}, .width = 220},
        {.header = QStringLiteral("Location"), .toolTip = {}, .width = 260},
        {.header = QStringLiteral("Time Added"), .toolTip = {}, .width = 200},
        {.header = QString(), .toolTip = {}, .width = 110, .widget = true, .exported = false},
    };
}

TableCell StoreRows::cell(const Store& store, Column column)
{
    switch (column) {
    case Number:
        return {store.n ? QString::number(*store.n) : QString(), store.n ? QVariant(*store.n) : QVariant()};
    case StoreName:
        return store.name.value_or(QString());
    case Location:
        return store.location.value_or(QString());
    case TimeAdded:
        return store.date.value_or(QString());
    case Actions:
    case ColumnCount:
        break;
    }
    return QString();
}

QWidget* StoreRows::cellWidget(int index, int column, QWidget* parent)
{
    const std::shared_ptr<const Store> store = record(index);
    if (column != Actions || !store)
        return nullptr;
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    QToolButton* edit = tableIconButton(QStringLiteral("editStoreButton"), u"edit", QColor::fromRgba(palette::blue),
                                        QObject::tr("Edit store"), 22, cell);
    QToolButton* remove = tableIconButton(QStringLiteral("deleteStoreButton"), u"delete",
                                          QColor::fromRgba(palette::red), QObject::tr("Delete store"), 22, cell);
    layout->addWidget(edit);
    layout->addWidget(remove);
    layout->addStretch(1);
    QObject::connect(edit, &QToolButton::clicked, edit, [this, store] { editStore(store); });
    QObject::connect(remove, &QToolButton::clicked, remove, [this, store] { showDeleteDialog(store); });
    return cell;
}

void StoreRows::editStore(const std::shared_ptr<const Store>& store)
{
    m_context.navigator.editStore(m_user, store);
}

ConfirmDialog* StoreRows::showDeleteDialog(const std::shared_ptr<const Store>& store)
{
    if (!m_page)
        return nullptr;
    auto* dialog = new ConfirmDialog(
        m_page->window(), m_appState.darkMode(),
        QStringLiteral("Are you sure you want to delete the store %1?").arg(store->name.value_or(QString())),
        ConfirmDialog::Entrance::SlideDown);
    dialog->setObjectName(QStringLiteral("deleteStoreDialog"));
    const QPointer<ConfirmDialog> handle(dialog);
    QObject::connect(dialog, &ConfirmDialog::confirmed, dialog, [this, store, handle] { deleteStore(store, handle); });
    dialog->open();
    return dialog;
}

void StoreRows::deleteStore(const std::shared_ptr<const Store>& store, QPointer<ConfirmDialog> dialog)
{
    // The list is not reloaded: a fresh home page brings fresh data.
    sendChange(endpoints::deleteStore(store->id), storeNotices(), dialog);
}

StoresPage::StoresPage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("storesPage"),
                      .backTitle = QString(),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Stores"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your company doesn't have stores at the moment"),
                      .exportName = QStringLiteral("stores.csv")},
                     parent)
{
    fetchShops();
}

void StoresPage::fetchShops()
{
    fetchRecords(endpoints::fetchShops(user().shop), endpoints::keys::shops);
}

std::unique_ptr<TableRowSource> StoresPage::makeSource(const Records& records)
{
    return std::make_unique<StoreRows>(context(), records, user(), this);
}
