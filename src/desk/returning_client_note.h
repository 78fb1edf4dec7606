#pragma once

#include "widgets/app_context.h"

#include <QLabel>
#include <QTimer>

// The line under the intake's phone field that recognises a returning client: once a whole
// number has been typed and the typing has paused, the shop's server is asked once for it, and a
// known client shows with their name (when M-Pesa gave one) and last visit. An unknown phone, a
// server away or an answer that does not read shows nothing; typing is never held up, and an
// answer for a number no longer in the field is dropped.
class ReturningClientNote : public QLabel
{
    Q_OBJECT

public:
    // How long the typing must pause before the server is asked.
    static constexpr int pauseMs = 400;

    ReturningClientNote(AppContext& context, const QString& shop, QWidget* parent = nullptr);

    // The number in the field changed: international form, and whether it is a whole valid number.
    void numberChanged(const QString& number, bool valid);
    // A whole number was typed and the pause before asking runs.
    bool pausing() const { return m_pause.isActive(); }
    // The intake was cleared for the next client.
    void reset();

private:
    void lookUp();
    void applyTheme();

    AppContext& m_context;
    QString m_shop;
    QTimer m_pause;
    // The number in the field, and the last one the server was asked about.
    QString m_number;
    QString m_asked;
    QString m_askedNote;
    quint64 m_generation = 0;
};
