#pragma once

#include "models/store.h"
#include "models/user.h"
#include "widgets/page.h"

#include <memory>

class StoreForm;

// The form that changes a store's name and location. Both fields start empty, with the store's own
// values as their hints; what is left untouched is sent as the store has it.
class UpdateStore : public QWidget
{
    Q_OBJECT

public:
    UpdateStore(AppContext& context, const User& user, std::shared_ptr<const Store> store, QWidget* parent = nullptr);

    StoreForm* form() const { return m_form; }
    // The button's press: the form's check, then updateStore.
    void submit();
    void updateStore();
    void applyTheme(bool darkMode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppContext& m_context;
    User m_user;
    std::shared_ptr<const Store> m_store;
    StoreForm* m_form;
};

// The edit screen of one store, opened over the store list.
class EditStore : public Page
{
    Q_OBJECT

public:
    EditStore(AppContext& context, const User& user, std::shared_ptr<const Store> store, QWidget* parent = nullptr);

    UpdateStore* updateStore() const { return m_update; }

protected:
    void applyTheme() override;

private:
    UpdateStore* m_update;
};
