/*
 * Shows a scrolling form for one store and sends its new name and place to the server. A press of
 * the form's button runs submit, which checks the entries, and then updateStore, which builds one
 * complete request by filling in the stored value wherever the form has none. UpdateStore reads
 * the shared store record and never changes it, so after a success that record still holds the old
 * values. The page around it adds the back bar and passes its colour mode down to the form.
 */
#include "admin/edit_store.h"

#include "admin/store_form.h"
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/submit_hold.h"
#include "controls/toast.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/loading_dialog.h"
#include "widgets/location_field.h"
#include "widgets/title_bar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

UpdateStore::UpdateStore(AppContext& context, const User& user, std::shared_ptr<const Store> store, QWidget* parent)
    : QWidget(parent), m_context(context), m_user(user), m_store(std::move(store)),
      m_form(new StoreForm(context, QStringLiteral("Update Store"), this))
{
    setObjectName(QStringLiteral("updateStore"));
    m_form->button()->setObjectName(QStringLiteral("updateStoreButton"));
    // The body reads m_store and not the store parameter, which the move in the initialiser list
    // has left empty.
    m_form->setHeading(QStringLiteral("Edit Store"));
    // What an untouched field sends, the store's own value, shows in it.
    m_form->showCurrent(m_store->name.value_or(QString()), m_store->location.value_or(QString()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    // Whatever is left untouched is resent as stored.
    connect(m_form, &StoreForm::submitted, this, &UpdateStore::submit);
}

void UpdateStore::submit()
{
    // A refused form returns before submit::hold is reached, so there is nothing to release on
    // this path.
    if (const std::optional<QString> problem = m_form->problem(false)) {
        Toast::show(this, *problem, palette::red);
        return;
    }
    updateStore();
}

// A place counts as picked once its coordinates are known; until then the stored ones are resent.
void UpdateStore::updateStore()
{
    const LocationField* location = m_form->locationField();
    // Longitude and latitude both hang on this one flag, so a request never mixes a picked
    // coordinate with a stored one.
    const bool picked = location->hasCoordinates();
    // Comes before the request goes out; the guard in the callback below is its counterpart.
    submit::hold(m_form->button());
    const Request request =
        endpoints::updateShop(m_form->storeName() ? m_form->storeName() : m_store->name,
                              location->location() ? location->location() : m_store->location,
                              picked ? decimalText(location->longitude()) : m_store->lng,
                              picked ? decimalText(location->latitude()) : m_store->lat, m_store->id);
    Dialogs::sendWithLoading(m_context.api, this, request, this, [this](const Answer& answer) {
        // The guard lives until the end of the callback, so its destructor runs after the notice
        // and the 201 step.
        const submit::ReleaseAtEnd release(m_form->button());
        notifyAnswer(this, readCheckedCode(answer), storeNotices(), {{201, [this] {
                                                                          m_form->clearText();
                                                                          m_context.appState.noteServerChange();
                                                                      }}});
    });
}

void UpdateStore::applyTheme(bool darkMode)
{
    m_form->applyTheme(darkMode);
}

void UpdateStore::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The sizes follow the whole window, not this widget, and are cut to whole numbers: a window
    // 810 high gives 40 and 32.
    const QSize window = this->window()->size();
    m_form->setHeadingSize(int(window.height() * 0.05), int(window.height() * 0.04));
}

EditStore::EditStore(AppContext& context, const User& user, std::shared_ptr<const Store> store, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent),
      m_update(new UpdateStore(context, user, std::move(store)))
{
    setObjectName(QStringLiteral("editStore"));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editStoreScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#editStoreScroll, QScrollArea#editStoreScroll > QWidget > QWidget"
                                         " { background: transparent; }"));
    auto* body = new QWidget;
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(32, 32, 32, 32);
    bodyLayout->addStretch(1);
    // The form was made without a parent. It becomes a child of body here, and setWidget below
    // hands body to the scroll area. The stretches give it eight tenths of the width inside the
    // margins.
    bodyLayout->addWidget(m_update, 8);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createBackBar(QString(), true));
    layout->addWidget(scroll, 1);
}

void EditStore::applyTheme()
{
    m_update->applyTheme(darkMode());
}
