#pragma once

#include "models/service.h"
#include "models/user.h"
#include "widgets/app_context.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class NetworkImage;
class QPushButton;
class QToolButton;
class QVariantAnimation;
class ConfirmDialog;

// The texts a service card shows, one function per line.
namespace serviceText {
QString name(const Service& service);
QString date(const Service& service);
// The amount in the one money form: "KSh. 1,500".
QString price(const Service& service);
// "Estimated Time: 2 hours 30 minutes", "1 hour 0 minute"; a count that is not a whole number is
// shown as received, with the plural word.
QString estimatedTime(const Service& service);
// "Commission Rate: 10.0%"; a rate that is not a number is shown as received.
QString commissionRate(const Service& service);
} // namespace serviceText

// A line of a card that cuts itself with an ellipsis where its box is too narrow; fullText() keeps
// the whole.
class CardLine : public QLabel
{
    Q_OBJECT

public:
    CardLine(const QString& text, QWidget* parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};

// What both kinds of service card show: the photo in a round badge, the name, date, price,
// estimated time and commission rate, and "Add To Cart", on a rounded box.
class CatalogueCardBase : public QWidget
{
    Q_OBJECT

public:
    CatalogueCardBase(AppContext& context, std::shared_ptr<const Service> service, QWidget* parent = nullptr);

    const std::shared_ptr<const Service>& service() const { return m_service; }
    // The menu button, present only where the card's kind and the user's role offer one.
    QToolButton* menuButton() const { return m_menuButton; }
    NetworkImage* photo() const { return m_photo; }
    QPushButton* addButton() const { return m_addButton; }

    void addToCart();
    // What "Add To Cart" does for a service, from wherever it is pressed: into the cart, and the
    // toast that names it over toastHost's window.
    static void addToCart(AppContext& context, QWidget* toastHost, const std::shared_ptr<const Service>& service);
    // Ask the page that shows the card for the service's photo page or editor.
    void openPhoto();
    void openEditor();

Q_SIGNALS:
    void photoRequested(const std::shared_ptr<const Service>& service);
    void editRequested(const std::shared_ptr<const Service>& service);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void photoTapped() = 0;
    // A menu button at the top right corner, styled for the mode.
    QToolButton* addMenuButton();
    AppContext& context() const { return m_context; }
    void applyTheme();

private:
    AppContext& m_context;
    std::shared_ptr<const Service> m_service;
    NetworkImage* m_photo;
    QList<CardLine*> m_lines;
    QPushButton* m_addButton;
    QToolButton* m_menuButton = nullptr;
};

// A card of the catalogue. A SuperAdmin gets a menu with delete and edit and opens the photo page
// by tapping the photo; other users get neither.
class CatalogueCard : public CatalogueCardBase
{
    Q_OBJECT

public:
    // Given the service and the open confirmation dialog, which it closes after a deletion.
    using DeleteAction =
        std::function<void(const std::shared_ptr<const Service>& service, QPointer<ConfirmDialog> dialog)>;

    CatalogueCard(AppContext& context, std::shared_ptr<const Service> service, const User& user,
                  DeleteAction deleteAction, QWidget* parent = nullptr);

    ConfirmDialog* showDeleteDialog();

protected:
    void photoTapped() override;

private:
    bool m_superAdmin;
    DeleteAction m_delete;
};
