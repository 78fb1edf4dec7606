/*
 * A label over a line edit, with a character counter and an eye button added on demand. Typing
 * sets the stored value and emits edited(), while the counter follows every change of the text.
 * setColours() stores the text and accent colours, and the eye and counter are redrawn from them,
 * so each colour change ends by updating both. Both updates do nothing while their part does not
 * exist, which lets the constructor call setColours().
 */
#include "controls/text_field.h"

#include "controls/icons.h"
#include "utils/colors.h"
#include "utils/contrast.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TextField::TextField(const QString& label, const QString& hint, const QString& iconName, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this)), m_iconName(iconName)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    m_edit->setPlaceholderText(hint);
    m_edit->setMinimumHeight(36);
    // Must exist before setColours() runs below, which sets this action's icon.
    m_leading = m_edit->addAction(Icons::icon(iconName, Qt::white), QLineEdit::LeadingPosition);
    // textEdited fires for the user's typing but not for setText(), so text filled in by code
    // leaves the value absent.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_value = text;
        Q_EMIT edited(text);
    });
    setColours(Qt::white, Qt::white);
}

void TextField::clear()
{
    m_edit->clear();
    // Clearing the edit emits no textEdited, so the value is reset by hand.
    m_value.reset();
    updateCounter();
}

void TextField::setLengthLimit(int limit)
{
    m_lengthLimit = limit;
    // The label and its connection are made on the first call; later calls change only the limit.
    if (!m_counter) {
        m_counter = new QLabel(this);
        m_counter->setObjectName(QStringLiteral("lengthCounter"));
        m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout()->addWidget(m_counter);
        // textChanged, unlike textEdited, also reports text set by code, so the counter stays
        // right after that too.
        connect(m_edit, &QLineEdit::textChanged, this, &TextField::updateCounter);
    }
    updateCounter();
}

void TextField::updateCounter()
{
    if (!m_counter)
        return;
    // Nothing stops the typing at the limit: 103 characters of 100 show "103/100: 3 too many" in
    // bold. The size is in UTF-16 units, so most emoji count as two or more.
    const auto length = m_edit->text().trimmed().size();
    QString text = QStringLiteral("%1/%2").arg(length).arg(m_lengthLimit);
    if (length > m_lengthLimit)
        text += QStringLiteral(": %1 too many").arg(length - m_lengthLimit);
    m_counter->setText(text);
    m_counter->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;%2")
            .arg(m_text.name(), length > m_lengthLimit ? QStringLiteral(" font-weight: bold;") : QString()));
}

void TextField::setSecret(bool secret)
{
    m_edit->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    // The eye is added once, however often this is called.
    if (secret && !m_eye) {
        m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        // Built from the edit's name at this moment, so that name has to be set before: "password"
        // gives "passwordEye".
        m_eye->setObjectName(m_edit->objectName() + QStringLiteral("Eye"));
        connect(m_eye, &QAction::triggered, this, &TextField::toggleHidden);
    }
    updateEye();
}

bool TextField::textHidden() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void TextField::toggleHidden()
{
    // The echo mode is the only record of whether the text is hidden; textHidden() reads it back.
    m_edit->setEchoMode(textHidden() ? QLineEdit::Normal : QLineEdit::Password);
    updateEye();
}

// An open eye while the text is hidden (white on the coloured panels, the accent on a white card),
// a struck-out eye in red while it shows.
void TextField::updateEye()
{
    if (!m_eye)
        return;
    m_eye->setIcon(textHidden() ? Icons::icon(u"visibility", m_accent)
                                : Icons::icon(u"visibility_off", QColor::fromRgba(palette::red)));
    m_eye->setToolTip(textHidden() ? tr("Show password") : tr("Hide password"));
}

void TextField::setColours(const QColor& text, const QColor& accent, const QColor& background)
{
    m_text = text;
    m_accent = accent;
    m_leading->setIcon(Icons::icon(m_iconName, accent));
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(text.name()));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none;"
                                         " border-bottom: 1px solid %2; padding: 4px; font-size: 14px; }"
                                         "QLineEdit:focus { border-bottom: 2px solid %2; }")
                              .arg(text.name(), accent.name()));
    QColor hint = text;
    hint.setAlpha(0xAA);
    // A known background replaces the translucent hint above with a colour worked out for that
    // background.
    if (background.isValid())
        hint = QColor::fromRgba(fieldHint(text.rgba(), background.rgba()));
    // The style sheet above names no placeholder colour, so the hint's goes in through the
    // palette.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, hint);
    m_edit->setPalette(palette);
    updateEye();
    updateCounter();
}
