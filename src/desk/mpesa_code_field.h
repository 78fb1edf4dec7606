#pragma once

#include "widgets/answer_notice.h"
#include "widgets/app_context.h"

#include <QString>
#include <QValidator>
#include <QWidget>
#include <optional>

class AppState;
class QLineEdit;
class TextField;

// Turns every letter typed into a capital; the cursor stays where it was.
class UpperCaseTextFormatter : public QValidator
{
    Q_OBJECT

public:
    explicit UpperCaseTextFormatter(QObject* parent = nullptr);

    static QString formatEditUpdate(const QString& oldValue, const QString& newValue);
    State validate(QString& input, int& position) const override;
};

// The M-Pesa transaction code last typed into a code field: one value for the whole program, read
// by "Confirm Payment". Absent until the first change.
namespace mpesaCode {
inline constexpr int length = 10;
const std::optional<QString>& code();
void setCode(std::optional<QString> code);
} // namespace mpesaCode

// The notices of the amount check's answer (pellarund/swallet_codes.php) for a cart of total:
// valid, already used, not valid, paid less than the total, or a server error; other codes, an
// unreadable answer and no answer show nothing.
AnswerNotices codeCheckNotices(double total);

// Checks a whole code as it is typed against the cart total (pellarund/swallet_codes.php), which
// only informs: the notices of codeCheckNotices over screen. The payment sheet's field and the
// intake's both check this way. Without a cart total nothing is sent.
void checkCodeAsTyped(AppContext& context, QWidget* screen, const QString& shop, const QString& code);

// The "Trans Code" field of the payment confirmation, on a rounded box. Every change stores the
// code; the tenth character sends the code to the payments server to be checked, which only
// informs: "Confirm Payment" runs its own check.
class MpesaCodeField : public QWidget
{
    Q_OBJECT

public:
    MpesaCodeField(AppContext& context, const QString& shop, QWidget* parent = nullptr);

    void validateCode(const QString& code, AppState& appState);
    QLineEdit* lineEdit() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    AppContext& m_context;
    QString m_shop;
    TextField* m_field;
};
