#pragma once

#include <QList>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class ApiClient;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
struct Service;

// An expandable section of tickable rows, one per service of the shop, that keeps the names and
// ids of the chosen services in the order they were chosen. A row starts with the tick its record
// was loaded with, but only rows ticked on this section, or chosen with choose(), are chosen.
class ServiceChoice : public QWidget
{
    Q_OBJECT

public:
    using Services = QList<std::shared_ptr<const Service>>;

    explicit ServiceChoice(const QString& title, QWidget* parent = nullptr);

    // Asks the server for the services of shop; a list that comes replaces the rows (then
    // loaded()), an answer that the shop has none says noneFound(), and any other answer leaves
    // the rows as they are.
    void fetch(ApiClient& api, const std::optional<QString>& shop);
    // Replaces the rows; nothing is chosen afterwards.
    void setServices(const Services& services);
    const Services& services() const { return m_services; }

    // Ticks and chooses the rows of the services with these ids (a service without an id is found
    // by its name), in this order, after what is already chosen; ids of no row are passed over.
    struct Known
    {
        std::optional<QString> id;
        std::optional<QString> name;
    };
    void choose(const QList<Known>& services);

    // The names and ids of the chosen services, in the order they were ticked.
    QStringList chosenNames() const;
    QList<qint64> chosenIds() const;

    // Unticks every row and chooses nothing; the rows stay.
    void untickAll();

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // Height of the scrolling list of rows.
    void setListHeight(int height);
    void setColours(const QColor& text, const QColor& box);

    QPushButton* header() const { return m_header; }
    // The tick row of the service at index, or nullptr.
    QCheckBox* row(int index) const;

Q_SIGNALS:
    void choiceChanged();
    void loaded();
    void noneFound();

private:
    void ticked(int index, bool on);
    void refreshHeader();

    QString m_title;
    QPushButton* m_header;
    QScrollArea* m_scroll;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    Services m_services;
    QList<QCheckBox*> m_boxes;
    // Indexes of the chosen rows, in tick order.
    QList<int> m_chosen;
    QColor m_text = Qt::white;
    QPalette m_rowPalette;
};
