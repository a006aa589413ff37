/*
 * Reads numbers from the start of field text and writes them with a point as the separator,
 * whatever the locale. LeadingInteger and LeadingNumber share the blank and digit scanners.
 * LeadingNumber first measures the longest span that forms a number and converts only that ASCII
 * span with Qt. When Qt refuses the span, TooLarge decides between infinity and zero, reading the
 * exponent back through LeadingInteger. LeadingHex scans on its own and reports how many
 * characters it used.
 */
#include "model/NumberText.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace {

// Space plus tab, line feed, vertical tab, form feed and carriage return, the blanks of the C
// library's default locale.
bool IsBlank(QChar ch) {
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

bool IsDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// The index of the first character after leading blanks.
qsizetype SkipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

qsizetype SkipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Whether a well-formed decimal number that a double cannot hold is too large
// rather than too small: its first significant digit stands for a power of
// ten above 0.
bool TooLarge(const QByteArray& number) {
    // A span built by LeadingNumber holds at most one of 'e' and 'E', so the larger index is the
    // exponent's, or -1 when there is none.
    const qsizetype e = std::max(number.indexOf('e'), number.indexOf('E'));
    const QByteArray mantissa = e < 0 ? number : number.left(e);
    // The clamp keeps the sum below from overflowing even when LeadingInteger saturated on a huge
    // exponent.
    const int64_t power =
        e < 0 ? 0
              : std::clamp<int64_t>(LeadingInteger(QString::fromLatin1(number.mid(e + 1))),
                                    -1000000, 1000000);
    const qsizetype point = mantissa.contains('.') ? mantissa.indexOf('.') : mantissa.size();
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] >= '1' && mantissa[i] <= '9')
            return power + (i < point ? point - i - 1 : point - i) > 0;
    }
    // A mantissa of zeros only is zero, which never overflows.
    return false;
}

} // namespace

int64_t LeadingInteger(QStringView text) {
    qsizetype i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        // The test is true exactly when value * 10 + digit would pass the limit. From then on each
        // digit keeps the limit, and a minus sign gives -limit rather than the lowest int64_t.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

double LeadingNumber(QStringView text) {
    const qsizetype start = SkipBlanks(text);
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    i = SkipDigits(text, i);
    bool hasDigits = i > digitsStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fraction = i + 1;
        i = SkipDigits(text, fraction);
        hasDigits = hasDigits || i > fraction;
    }
    // A sign or point without any digit is no number: "-." and "+" read as 0.
    if (!hasDigits)
        return 0;
    // An exponent counts only when at least one digit follows its sign.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            ++e;
        // "1e+" keeps the span "1" and reads 1; the dangling exponent is left out.
        if (SkipDigits(text, e) > e)
            i = SkipDigits(text, e);
    }
    // Only ASCII is left in the span; Qt reads it without the locale.
    const QByteArray number = text.sliced(start, i - start).toLatin1();
    bool ok = false;
    const double value = number.toDouble(&ok);
    // A rejected number that is not too large has underflowed and reads as 0.
    if (ok || !TooLarge(number))
        return ok ? value : 0.0;
    // The span's own sign decides the sign of the infinity.
    return number.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
}

QString IntegerText(int64_t value) {
    return QString::number(value);
}

QString DecimalText(double value) {
    return QString::number(value, 'f', 6);
}

QString TwoDecimalText(double value) {
    return QString::number(value, 'f', 2);
}

namespace {

int HexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

HexReading LeadingHex(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // The prefix counts only when a hex digit follows: "0xg" reads just the 0, with length 1.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    const qsizetype digitsStart = i;
    uint64_t value = 0;
    for (int digit; i < n && (digit = HexDigit(text[i])) >= 0; ++i) {
        // Once the value passes 32 bits it stops growing, so the 64-bit sum cannot overflow
        // however many digits follow. The loop still walks over them, so length covers them all.
        if (value <= 0xFFFFFFFFu)
            value = value * 16 + uint64_t(digit);
    }
    if (i == digitsStart)
        return {};
    const uint32_t read = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
    // Negation is modulo 2^32: "-1" gives 0xFFFFFFFF, and "-FFFFFFFFF" first saturates to
    // 0xFFFFFFFF and then gives 1.
    return {negative ? uint32_t(0u - read) : read, i};
}
