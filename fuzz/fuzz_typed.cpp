// The typed-input rule and the number conversions: what is stored as a number reads back as
// that number, and the text of a number is itself a plain number of the same value.
#include "FuzzInput.h"
#include "spreadsheet/model/Value.h"

#include <cmath>
#include <cstring>

using namespace spreadsheet;

namespace {

void checkNumberText(double n)
{
    const QString text = formatNumber(n);
    if (!std::isfinite(n))
        return;
    const auto back = parsePlainNumber(text);
    if (!back) {
        // Rounded to 15 digits, the largest doubles pass the largest one ("1.79769313486232E+308").
        FUZZ_CHECK(std::fabs(n) > 1.79769313486231e308);
        return;
    }
    // 15 significant digits: within half a unit of the 15th digit.
    FUZZ_CHECK(std::fabs(*back - n) <= std::fabs(n) * 1e-14);
    FUZZ_CHECK(formatNumber(*back) == text);
    const Value typed = Value::fromTyped(text);
    FUZZ_CHECK(typed.isNumber() && typed.asNumber() == *back);
    FUZZ_CHECK(criteriaEqual(Value::text(text), Value::number(*back)));
}

void checkTyped(const QString &typed)
{
    const Value v = Value::fromTyped(typed);
    const Value asText = Value::text(typed);
    if (typed.isEmpty()) {
        FUZZ_CHECK(v.isEmpty());
        return;
    }
    if (v.isNumber()) {
        const auto n = parsePlainNumber(typed);
        FUZZ_CHECK(n.has_value() && *n == v.asNumber());
        FUZZ_CHECK(keepsAllDigits(typed));
        FUZZ_CHECK(criteriaEqual(asText, v) && criteriaEqual(v, asText));
        checkNumberText(v.asNumber());
    } else {
        FUZZ_CHECK(v.isText() && v.asText() == typed);
        FUZZ_CHECK(criteriaEqual(v, asText));
    }
    FUZZ_CHECK(!criteriaEqual(v, Value()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString utf16 = fuzzUtf16(data, size);
    checkTyped(utf8);
    checkTyped(utf16);
    const Value a = Value::fromTyped(utf8);
    const Value b = Value::fromTyped(utf16);
    FUZZ_CHECK(criteriaEqual(a, b) == criteriaEqual(b, a));
    if (size >= 8) {
        double n;
        std::memcpy(&n, data, sizeof n);
        checkNumberText(n);
    }
    return 0;
}
