/*
 * Builds a collapsible list of tick boxes from the services of a shop and records which ones are
 * chosen, in order. Rows come from fetch or directly through setServices; afterwards ticks by the
 * user go through ticked, and choose adds known services from code. The service records and the
 * boxes run in parallel, and the chosen list holds indexes into both, so the three are replaced
 * together. Since choose searches only existing rows, it must follow setServices, for instance on
 * loaded().
 */
#include "admin/service_choice.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/icons.h"
#include "models/service.h"
#include "utils/theme.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {

// A service's id as the server lists it, or nothing when it is not a whole number.
std::optional<qint64> serviceId(const Service& service)
{
    bool ok = false;
    // " 12 " gives 12; a missing id or "3.5" gives nothing.
    const qint64 id = service.id.value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

ServiceChoice::ServiceChoice(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title), m_header(new QPushButton(this)), m_scroll(new QScrollArea(this)),
      m_rows(new QWidget), m_rowsLayout(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("serviceChoice"));
    // A plain QWidget subclass does not draw its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("serviceChoiceHeader"));
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setLayoutDirection(Qt::RightToLeft);
    m_scroll->setObjectName(QStringLiteral("serviceChoiceList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_rows);
    m_rows->setObjectName(QStringLiteral("serviceChoiceRows"));
    m_rowsLayout->setContentsMargins(12, 0, 12, 8);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item and keeps the rows at the top; setServices inserts in front
    // of it.
    m_rowsLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll);
    m_scroll->hide();

    connect(m_header, &QPushButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    refreshHeader();
}

void ServiceChoice::fetch(ApiClient& api, const std::optional<QString>& shop)
{
    api.send(endpoints::fetchServices(shop), this, [this](const Answer& answer) {
        ListAnswer<Service> list = readList<Service>(answer, endpoints::keys::services);
        switch (list.kind) {
        case ListAnswer<Service>::Kind::Records:
            // The rows are replaced before loaded() goes out, so a listener can call choose() at
            // once.
            setServices(list.records);
            Q_EMIT loaded();
            return;
        case ListAnswer<Service>::Kind::Empty:
            // Rows from an earlier fetch stay in place here too; the signal is all that happens.
            Q_EMIT noneFound();
            return;
        case ListAnswer<Service>::Kind::Unusable:
        case ListAnswer<Service>::Kind::Failed:
            return;
        }
    });
}

void ServiceChoice::setServices(const Services& services)
{
    // Deleting a box also takes it out of the layout, leaving the stretch alone. The boxes go at
    // once, so a slot running inside a box's toggled signal, as choiceChanged listeners do after a
    // tick, must not call this directly.
    for (QCheckBox* box : std::as_const(m_boxes))
        delete box;
    m_boxes.clear();
    m_chosen.clear();
    m_services = services;
    for (int i = 0; i < m_services.size(); ++i) {
        const Service& service = *m_services.at(i);
        auto* box = new QCheckBox(service.name.value_or(QString()), m_rows);
        box->setObjectName(QStringLiteral("serviceChoiceRow"));
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(QStringLiteral("QCheckBox { font-size: 14px; padding: 8px 4px; spacing: 10px; }"));
        box->setPalette(m_rowPalette);
        // Set before toggled is connected, so a tick from the record does not reach ticked and the
        // row does not count as chosen.
        box->setChecked(service.isChecked.value_or(false));
        // A service without a usable id cannot be sent.
        box->setEnabled(serviceId(service).has_value());
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { ticked(i, on); });
        // With two rows present the layout has three items, so the new box goes to position 2,
        // just before the stretch.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, box);
        m_boxes.append(box);
    }
    Q_EMIT choiceChanged();
}

void ServiceChoice::ticked(int index, bool on)
{
    // Removing first keeps an index from appearing twice, and a row ticked again moves to the end
    // of the order.
    m_chosen.removeAll(index);
    if (on)
        m_chosen.append(index);
    Q_EMIT choiceChanged();
}

void ServiceChoice::choose(const QList<Known>& services)
{
    for (const Known& known : services) {
        for (int i = 0; i < m_services.size(); ++i) {
            const Service& service = *m_services.at(i);
            // Ids are compared as trimmed text, not as numbers, so "07" does not match "7". The
            // name counts only when the known service has no id.
            const bool same = known.id ? service.id && service.id->trimmed() == known.id->trimmed()
                                       : known.name && service.name == known.name;
            // Going past chosen rows lets two known services of the same name take two rows: with
            // "Cut" in rows 0 and 2, the second one gets row 2.
            if (!same || !m_boxes.at(i)->isEnabled() || m_chosen.contains(i))
                continue;
            {
                // Unblocked, the tick would run ticked and the row would be added there and again
                // below. A row already ticked by its record sends no signal, so the explicit
                // append is needed.
                const QSignalBlocker blocker(m_boxes.at(i));
                m_boxes.at(i)->setChecked(true);
            }
            m_chosen.append(i);
            break;
        }
    }
    Q_EMIT choiceChanged();
}

QStringList ServiceChoice::chosenNames() const
{
    QStringList names;
    for (const int index : m_chosen)
        names.append(m_services.at(index)->name.value_or(QString()));
    return names;
}

QList<qint64> ServiceChoice::chosenIds() const
{
    QList<qint64> ids;
    // Rows without a usable id are disabled and passed over by choose(), so 0 is only a fallback.
    // It also keeps the ids in step with chosenNames().
    for (const int index : m_chosen)
        ids.append(serviceId(*m_services.at(index)).value_or(0));
    return ids;
}

void ServiceChoice::untickAll()
{
    for (QCheckBox* box : std::as_const(m_boxes)) {
        // Blocked signals give the listeners one choiceChanged for the whole reset instead of one
        // for each chosen row.
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    m_chosen.clear();
    Q_EMIT choiceChanged();
}

bool ServiceChoice::isExpanded() const
{
    // isVisible() would be false while the parent is not shown; isHidden() tells the section's own
    // state even then.
    return !m_scroll->isHidden();
}

void ServiceChoice::setExpanded(bool expanded)
{
    m_scroll->setVisible(expanded);
    refreshHeader();
}

void ServiceChoice::setListHeight(int height)
{
    m_scroll->setFixedHeight(height);
}

QCheckBox* ServiceChoice::row(int index) const
{
    return index >= 0 && index < m_boxes.size() ? m_boxes.at(index) : nullptr;
}

void ServiceChoice::setColours(const QColor& text, const QColor& box)
{
    m_text = text;
    setStyleSheet(QStringLiteral("QWidget#serviceChoice { background: %1; border-radius: 8px; }"
                                 "QScrollArea#serviceChoiceList, QWidget#serviceChoiceRows { background: %1; }")
                      .arg(box.name()));
    m_header->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; text-align: left;"
                                           " padding: 10px 12px; border: none; font-size: 14px; }")
                                .arg(text.name()));
    // The tick boxes are drawn from the palette: white boxes with a tick in the primary colour show
    // on both panels, where the style's own dark boxes vanish on the dark one.
    m_rowPalette = palette();
    // The palette is kept as a member so that rows made later by setServices get it too.
    m_rowPalette.setColor(QPalette::WindowText, text);
    // Setting WindowText without a group covers the disabled state as well, so the grey must come
    // after it.
    m_rowPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Qt::gray));
    m_rowPalette.setColor(QPalette::Base, Qt::white);
    m_rowPalette.setColor(QPalette::Text, QColor::fromRgba(theme::primary));
    for (QCheckBox* row : std::as_const(m_boxes))
        row->setPalette(m_rowPalette);
    refreshHeader();
}

void ServiceChoice::refreshHeader()
{
    m_header->setText(m_title);
    m_header->setIcon(Icons::icon(isExpanded() ? u"expand_less" : u"expand_more", m_text));
}
