// The payment provider's C2B confirmation body as the server reads it. Checked: a payment read
// has a transaction code of 6 to 20 capitals and digits, a positive amount, a valid time, and
// texts cut to their lengths.

#include "fields.h"
#include "fuzz_check.h"
#include "ledger.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{6,20}$"));
    const std::optional<ProviderPayment> payment =
        readProviderPayment(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!payment)
        return 0;
    FUZZ_CHECK(code.match(payment->transId).hasMatch());
    FUZZ_CHECK(payment->amountCents > 0);
    FUZZ_CHECK(payment->paidAt.isValid());
    for (const QString* text : {&payment->transType, &payment->msisdn, &payment->shortCode, &payment->billRef})
        FUZZ_CHECK(text->size() <= 100);
    // First, middle and last name, each cut to 100, with a space between.
    FUZZ_CHECK(payment->payerName.size() <= 302);
    return 0;
}
