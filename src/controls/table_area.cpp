#include "controls/table_area.h"

#include "controls/busy_indicator.h"
#include "controls/empty_notice.h"

#include <QVBoxLayout>

QWidget* centred(QWidget* child)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

TableArea::TableArea(const AppState& appState, const QString& emptyText, std::optional<QColor> tileColour,
                     QWidget* content, QWidget* parent)
    : QStackedWidget(parent), m_busy(new BusyIndicator(appState)),
      m_notice(new EmptyNotice(appState, emptyText, tileColour))
{
    setObjectName(QStringLiteral("tableArea"));
    addWidget(centred(m_busy));
    addWidget(centred(m_notice));
    addWidget(content);
}

void TableArea::showFor(bool hasRows, bool loading)
{
    setCurrentIndex(int(hasRows ? State::Content : loading ? State::Busy : State::Empty));
}

TableArea::State TableArea::state() const
{
    return State(currentIndex());
}
