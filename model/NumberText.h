#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Numbers in fields are written and read with a point as the decimal
// separator, whatever the user's locale.

// The decimal integer at the start of text: leading blanks, an optional sign,
// then digits up to the first other character. Text that does not start with
// a number reads as 0; digits beyond the range of 64 bits saturate, so a
// caller can tell a value too large for its own range.
int64_t LeadingInteger(QStringView text);

// The decimal number at the start of text: leading blanks, an optional sign,
// digits with an optional point and exponent; the rest is ignored. Text that
// does not start with a number reads as 0; a number too large for a double
// reads as infinite.
double LeadingNumber(QStringView text);

// A base-16 number at the start of text, read as the C library reads one:
// leading blanks, an optional sign and "0x" (a prefix only when a digit
// follows it), then the digits 0-9, a-f and A-F up to the first other
// character. Too large a number gives 0xFFFFFFFF, a negative one wraps around.
// length counts what was read from the text's start, blanks, sign and prefix
// included; 0 when no digit was read.
struct HexReading {
    uint32_t value = 0;
    qsizetype length = 0;
};
HexReading LeadingHex(QStringView text);

QString IntegerText(int64_t value);   // "%d"
QString DecimalText(double value);    // "%f": six decimals, 100.000000
QString TwoDecimalText(double value); // "%.2f": 45.00
