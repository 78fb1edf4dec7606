/*
 * Switches between four stacked pages: a busy indicator, an empty notice, the caller's content and
 * a failure page with a retry button. The current index is the only record of the state; showFor()
 * and showFailure() set it and state() reads it back. Retry only emits retryRequested, so the page
 * stays until the owner calls one of the two again.
 */
#include "controls/table_area.h"

#include "controls/busy_indicator.h"
#include "controls/empty_notice.h"
#include "utils/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

// The holder has no parent yet; the stack takes it over when it is added.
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
      m_notice(new EmptyNotice(appState, emptyText, tileColour)),
      m_unreachable(new EmptyNotice(appState, QStringLiteral("The server cannot be reached"), tileColour)),
      m_unreadable(new EmptyNotice(appState, QStringLiteral("The server's answer could not be read"), tileColour))
{
    setObjectName(QStringLiteral("tableArea"));
    // The pages must be added in the order of State's values, because these are cast to and from
    // the stack's index.
    addWidget(centred(m_busy));
    addWidget(centred(m_notice));
    addWidget(content);
    auto* failed = new QWidget;
    auto* layout = new QVBoxLayout(failed);
    m_unreachable->setObjectName(QStringLiteral("tableAreaUnreachable"));
    m_unreadable->setObjectName(QStringLiteral("tableAreaUnreadable"));
    auto* retry = new QPushButton(QStringLiteral("Retry"), failed);
    retry->setObjectName(QStringLiteral("tableAreaRetry"));
    retry->setFixedSize(120, 40);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                        " border: none; border-radius: 6px; }")
                             .arg(QColor::fromRgba(theme::primary).name()));
    layout->addStretch(1);
    layout->addWidget(m_unreachable, 0, Qt::AlignHCenter);
    layout->addWidget(m_unreadable, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    addWidget(failed);
    connect(retry, &QPushButton::clicked, this, &TableArea::retryRequested);
}

void TableArea::showFailure(Failure failure)
{
    // Both notices share the failure page, so one is hidden whenever the other is shown.
    m_unreachable->setVisible(failure == Failure::Unreachable);
    m_unreadable->setVisible(failure == Failure::Unreadable);
    setCurrentIndex(int(State::Failed));
}

QString TableArea::failureText() const
{
    if (state() != State::Failed)
        return QString();
    // isVisibleTo() asks about the notice within its page. isVisible() would be false for both
    // notices while the whole area is hidden.
    return m_unreachable->isVisibleTo(currentWidget()) ? m_unreachable->text() : m_unreadable->text();
}

void TableArea::showFor(bool hasRows, bool loading)
{
    // Rows win over loading: with both true the content stays on show during a reload, and the
    // busy page appears only while there are no rows.
    setCurrentIndex(int(hasRows ? State::Content : loading ? State::Busy : State::Empty));
}

TableArea::State TableArea::state() const
{
    return State(currentIndex());
}
