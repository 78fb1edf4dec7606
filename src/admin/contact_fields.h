#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

class PhoneInput;
class TextField;

// The name, e-mail address and phone number of a person being added to the company (an agent or
// a staff user). Each value stays absent until its field is first changed; a field emptied again
// counts as absent too, so that a blank value is never sent.
class ContactFields : public QWidget
{
    Q_OBJECT

public:
    explicit ContactFields(QWidget* parent = nullptr);

    std::optional<QString> name() const { return filled(m_name); }
    std::optional<QString> email() const { return filled(m_email); }
    // The number in international form, as the phone input last reported it.
    std::optional<QString> phone() const;
    bool complete() const { return name() && email() && phone(); }
    // The labels of the fields still empty, in the form's order.
    QStringList missing() const;
    // What is wrong with a complete form's name or e-mail address, as the form says it; nothing
    // when both fit what the server takes.
    std::optional<QString> problem() const;

    // Empties the three fields and forgets their values.
    void clear();
    void setColours(const QColor& text, const QColor& accent, const QColor& sheetBackground);

    TextField* nameField() const { return m_nameField; }
    TextField* emailField() const { return m_emailField; }
    PhoneInput* phoneInput() const { return m_phoneInput; }

private:
    static std::optional<QString> filled(const std::optional<QString>& value);

    TextField* m_nameField;
    TextField* m_emailField;
    PhoneInput* m_phoneInput;
    std::optional<QString> m_name;
    std::optional<QString> m_email;
    std::optional<QString> m_phone;
};
