// The five answer readers over any answer: byte 0 holds "failed" (bit 0) and whether the body is
// decoded as UTF-8 (bit 1) or ISO-8859-1, bytes 1-2 the status (little-endian), the rest the
// body. Checked: what each reader promises about statuses, codes and the empty list.

#include "api/answer_readers.h"
#include "fuzz_check.h"
#include "models/cash_sale.h"
#include "models/sales_data.h"
#include "models/service.h"
#include "models/user.h"

#include <cstddef>
#include <cstdint>

namespace {

using CodeKind = CodeAnswer::Kind;

// Failure outranks the status, and the status outranks the body, so each early return keeps the
// later checks from judging an answer already settled. With statusMatters false, HttpStatus must
// not appear at all, whatever the status is.
void checkCode(const Answer& answer, const CodeAnswer& read, bool statusMatters)
{
    if (answer.failed) {
        FUZZ_CHECK(read.kind == CodeKind::Failed);
        return;
    }
    if (statusMatters && answer.status != 200) {
        FUZZ_CHECK(read.kind == CodeKind::HttpStatus && read.status == answer.status && read.body == answer.body);
        return;
    }
    FUZZ_CHECK(read.kind != CodeKind::HttpStatus);
    if (read.kind == CodeKind::Code)
        FUZZ_CHECK(parseCode(answer.body) == read.code);
}

// The status plays no part here: a body of exactly 404 must read as Empty even when the status is
// 200 or 500, unless the answer failed.
template <typename T> void checkList(const Answer& answer, QStringView key)
{
    const ListAnswer<T> list = readList<T>(answer, key);
    using Kind = typename ListAnswer<T>::Kind;
    FUZZ_CHECK((list.kind == Kind::Failed) == answer.failed);
    FUZZ_CHECK((list.kind == Kind::Empty) == (!answer.failed && answer.body == u"404"));
    if (list.kind != Kind::Records)
        FUZZ_CHECK(list.records.isEmpty());
}

template <typename T, typename Reader> void checkRecord(const Answer& answer, Reader read)
{
    const RecordAnswer<T> record = readRecord<T>(answer, read);
    using Kind = typename RecordAnswer<T>::Kind;
    FUZZ_CHECK((record.kind == Kind::Failed) == answer.failed);
    if (answer.failed)
        return;
    // From here the answer has not failed. A status other than 200 must win even over a body that
    // parses as a code.
    FUZZ_CHECK((record.kind == Kind::HttpStatus) == (answer.status != 200));
    FUZZ_CHECK((record.kind == Kind::Code) == (answer.status == 200 && parseCode(answer.body).has_value()));
    FUZZ_CHECK(record.record.has_value() == (record.kind == Kind::Record));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    Answer answer;
    answer.failed = data[0] & 1;
    // Low byte first, giving 0 to 65535: bytes 0x94 0x01 make 148 + 256 = 404.
    answer.status = data[1] | data[2] << 8;
    const char* body = reinterpret_cast<const char*>(data + 3);
    // An input of exactly three bytes gives an empty body.
    answer.body =
        data[0] & 2 ? QString::fromUtf8(body, qsizetype(size - 3)) : QString::fromLatin1(body, qsizetype(size - 3));
    if (answer.failed)
        answer.error = QStringLiteral("no answer");

    checkCode(answer, readCheckedCode(answer), true);
    checkCode(answer, readParsedCode(answer), true);
    const CodeAnswer parsed = readParsedCode(answer);
    // checkCode only shows that a reported code matches the body; this adds the converse, that a
    // body holding a code is reported as one.
    if (!answer.failed && answer.status == 200)
        FUZZ_CHECK((parsed.kind == CodeKind::Code) == parseCode(answer.body).has_value());

    const CodeAnswer text = readTextCode(answer);
    checkCode(answer, text, false);
    // The body must be the code's plain decimal form: 007 may not read as 7, since 7 is written
    // back as 7.
    if (text.kind == CodeKind::Code)
        FUZZ_CHECK(answer.body == QString::number(text.code) && exactCode(answer.body) == text.code);

    checkList<Service>(answer, u"services");
    checkList<CashSale>(answer, u"overview");
    checkRecord<User>(answer, userFromJson);
    checkRecord<SalesData>(answer, salesDataFromJson);
    return 0;
}
