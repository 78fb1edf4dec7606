#pragma once

#include "widgets/answer_notice.h"

#include <QList>
#include <QString>
#include <QValidator>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TextField;

// Lets only the characters of "[0-9.]" in: others are dropped as they are typed or pasted.
class DecimalCharactersFilter : public QValidator
{
    Q_OBJECT

public:
    explicit DecimalCharactersFilter(QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;
};

// The whole numbers 0 to count - 1, rising.
QList<int> createNumbers(int count);

// The text read as a decimal number; nothing when it is not one (empty, "1.2.").
std::optional<double> decimalNumber(const std::optional<QString>& text);
// A commission whose number exceeds 100 per cent.
bool commissionTooHigh(const std::optional<QString>& commissionText);

// What is wrong with a service's values that the server would refuse, as the forms say it; nothing
// when they fit. A name or commission not given, and an amount of 0 (none typed), are not checked
// here. The duration is the one that would be sent.
std::optional<QString> serviceProblem(const std::optional<QString>& name, double amount,
                                      const std::optional<QString>& commissionText, int hours, int minutes);

// The picture a service added without a photo of its own is sent with (base64 of a PNG).
QString defaultServicePhotoBase64();

// Shown while a chosen photo is still being read.
inline constexpr QStringView photoStillReadingText = u"The photo is still being read. Try again in a moment";

// The "Service Name", "Amount" and "Commission (%)" fields of the service forms. Each value stays
// absent until its field is first edited.
class ServiceFields : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceFields(QWidget* parent = nullptr);

    std::optional<QString> serviceName() const;
    // The typed price; 0 when none was typed or the text is not a number.
    double amount() const;
    std::optional<QString> commissionText() const;
    // Shows a service's stored values in the empty fields, as their hints.
    void showCurrent(const QString& name, const QString& amount, const QString& commission);
    void clear();
    void setColours(const QColor& text, const QColor& accent);

private:
    TextField* m_name;
    TextField* m_amount;
    TextField* m_commission;
};

// The caption and the "Hours" (0 to 7) and "Minutes" (0 to 59) choosers of a service's duration.
// Both show 0, or a stored duration, until a value is picked.
class DurationChooser : public QWidget
{
    Q_OBJECT

public:
    DurationChooser(const QString& caption, QWidget* parent = nullptr);

    // The last pick, or nothing while none was made (picking 0 counts).
    std::optional<int> pickedHour() const { return m_hour; }
    std::optional<int> pickedMinutes() const { return m_minutes; }
    QComboBox* hours() const { return m_hours; }
    QComboBox* minutes() const { return m_minutesBox; }
    // Shows a stored duration in the choosers; it does not count as a pick.
    void showCurrent(int hours, int minutes);
    void setColours(const QColor& text, const QColor& field);

private:
    QLabel* m_caption;
    QList<QLabel*> m_labels;
    QComboBox* m_hours;
    QComboBox* m_minutesBox;
    std::optional<int> m_hour;
    std::optional<int> m_minutes;
};

// The rounded card the service forms stand on, centred in a scroll area that fills its parent, so
// that no field is cut off in a short window. Forms add their rows to layout().
class ServiceFormCard : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceFormCard(QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return m_rows; }
    QScrollArea* scrollArea() const { return m_scroll; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    QColor m_colour;
};

// What a service change's answer shows, as red snackbars unless said: 201 "Success" in green,
// other codes nothing (each screen adds its own), HTTP status 500 "AN ERROR OCCURRED", another
// status "ERROR OCCURRED!", no answer "ERROR: " and the reason in blue.
AnswerNotices serviceNotices();
// The same for a change to a stored service: a 500 says "Your service was not updated. Please
// try again.".
AnswerNotices serviceUpdateNotices();
