#include "desk/returning_client_note.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// "Returning client: Wanjiru Kamau, last visit 28 Dec 2026 (3 visits)"; empty when the answer
// names no client.
QString noteFor(const Answer& answer)
{
    if (answer.failed || answer.status != 200)
        return {};
    const QJsonObject client =
        QJsonDocument::fromJson(answer.body.toUtf8()).object().value(QStringLiteral("client")).toObject();
    const QString lastVisit = client.value(QStringLiteral("last_visit")).toString();
    const qint64 visits = client.value(QStringLiteral("visits")).toInteger();
    if (lastVisit.isEmpty() || visits <= 0)
        return {};
    const QString name = client.value(QStringLiteral("name")).toString().trimmed();
    QString note = QStringLiteral("Returning client");
    if (!name.isEmpty())
        note += QStringLiteral(": ") + name;
    note += QStringLiteral(", last visit ") + serverDateText(lastVisit.left(10));
    note += visits == 1 ? QStringLiteral(" (1 visit)") : QStringLiteral(" (%1 visits)").arg(visits);
    return note;
}

} // namespace

ReturningClientNote::ReturningClientNote(AppContext& context, const QString& shop, QWidget* parent)
    : QLabel(parent), m_context(context), m_shop(shop)
{
    setObjectName(QStringLiteral("returningClientNote"));
    setWordWrap(true);
    hide();
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, &ReturningClientNote::lookUp);
    connect(&context.appState, &AppState::darkModeChanged, this, &ReturningClientNote::applyTheme);
    applyTheme();
}

void ReturningClientNote::numberChanged(const QString& number, bool valid)
{
    if (number == m_number)
        return;
    m_number = valid ? number : QString();
    // Whatever was shown belongs to another number now.
    ++m_generation;
    clear();
    hide();
    m_pause.stop();
    if (m_number.isEmpty())
        return;
    // The number asked about last, typed again: its answer still holds.
    if (m_number == m_asked) {
        setText(m_askedNote);
        setVisible(!m_askedNote.isEmpty());
        return;
    }
    m_pause.start();
}

void ReturningClientNote::reset()
{
    numberChanged(QString(), false);
    m_asked.clear();
    m_askedNote.clear();
}

void ReturningClientNote::lookUp()
{
    // Offline the desk shows nothing rather than ask a server it knows is away.
    if (m_number.isEmpty() || m_context.appState.serverAway())
        return;
    const quint64 generation = m_generation;
    const QString number = m_number;
    m_context.api.send(endpoints::findClient(m_shop, number), this, [this, generation, number](const Answer& answer) {
        const QString note = noteFor(answer);
        // Only a real answer is kept: a server away is asked again the next time.
        if (!answer.failed && answer.status < 500) {
            m_asked = number;
            m_askedNote = note;
        }
        if (generation != m_generation)
            return;
        setText(note);
        setVisible(!note.isEmpty());
    });
}

void ReturningClientNote::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; }")
                      .arg(dark ? QStringLiteral("#9FE3C9") : QStringLiteral("#1B5E20")));
}
