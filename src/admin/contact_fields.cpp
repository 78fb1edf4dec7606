/*
 * Holds the inputs for a person's name, e-mail address and phone number, and answers whether they
 * can be sent. Signals from the inputs store each value in an optional member, and missing() and
 * problem() judge those values through name(), email() and phone(). Callers check for missing
 * fields first and then for problems.
 */
#include "admin/contact_fields.h"

#include "api/field_rules.h"
#include "controls/phone_input.h"
#include "controls/text_field.h"
#include "utils/form_checks.h"

#include <QLineEdit>
#include <QVBoxLayout>

ContactFields::ContactFields(QWidget* parent)
    : QWidget(parent),
      m_nameField(new TextField(QStringLiteral("Name"), QStringLiteral("John Doe"), QStringLiteral("person"), this)),
      m_emailField(
          new TextField(QStringLiteral("Email"), QStringLiteral("johndoe@example.com"), QStringLiteral("email"), this)),
      m_phoneInput(
          new PhoneInput(QStringLiteral("Phone Number"), QStringLiteral("712345678"), QStringLiteral("KE"), this))
{
    m_nameField->lineEdit()->setObjectName(QStringLiteral("contactNameField"));
    // The name is limited by the same constant that problem() tests. The e-mail field gets no
    // limit here, so an address that is too long shows up only in problem().
    m_nameField->setLengthLimit(field_rules::personNameLength);
    m_emailField->lineEdit()->setObjectName(QStringLiteral("contactEmailField"));
    m_phoneInput->lineEdit()->setObjectName(QStringLiteral("contactPhoneField"));
    m_emailField->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_nameField);
    layout->addWidget(m_emailField);
    layout->addWidget(m_phoneInput);

    // Apart from clear(), these handlers are the only writers of the stored values.
    connect(m_nameField, &TextField::edited, this, [this](const QString& text) { m_name = text; });
    connect(m_emailField, &TextField::edited, this, [this](const QString& text) { m_email = text; });
    connect(m_phoneInput, &PhoneInput::changed, this, [this](const QString& number) { m_phone = number; });
}

// Uses the same accessors as complete(), so the list is empty exactly when complete() is true.
QStringList ContactFields::missing() const
{
    QStringList labels;
    if (!name())
        labels.append(QStringLiteral("Name"));
    if (!email())
        labels.append(QStringLiteral("Email"));
    if (!phone())
        labels.append(QStringLiteral("Phone Number"));
    return labels;
}

std::optional<QString> ContactFields::filled(const std::optional<QString>& value)
{
    return form_checks::filled(value);
}

// Returns the first problem found: the name's length, then the address's length, then its form.
// The phone number is not examined.
std::optional<QString> ContactFields::problem() const
{
    if (auto tooLong = form_checks::tooLong(QStringLiteral("The name"), name(), field_rules::personNameLength))
        return tooLong;
    if (auto tooLong = form_checks::tooLong(QStringLiteral("The e-mail address"), email(), field_rules::emailLength))
        return tooLong;
    return form_checks::emailProblem(email());
}

// If 712345678 is typed and then erased, m_phone still has a value, so the visible text decides.
// Spaces alone count as empty.
std::optional<QString> ContactFields::phone() const
{
    // An emptied field still reports the dial code alone.
    if (m_phoneInput->text().trimmed().isEmpty())
        return std::nullopt;
    return m_phone;
}

void ContactFields::clear()
{
    m_nameField->lineEdit()->clear();
    m_emailField->lineEdit()->clear();
    m_phoneInput->clear();
    // Reset after the inputs are cleared: an input that reports its own clearing would otherwise
    // store a value again, such as the bare dial code.
    m_name.reset();
    m_email.reset();
    m_phone.reset();
}

// The colours are passed on and not kept, so the owner must call this again when the theme
// changes.
void ContactFields::setColours(const QColor& text, const QColor& accent, const QColor& sheetBackground)
{
    m_nameField->setColours(text, accent);
    m_emailField->setColours(text, accent);
    m_phoneInput->setColours(text, accent, sheetBackground);
}
