// Text <-> number conversions: reading a number prefix, writing reals in
// general format, rounding halves to even, and 16-bit counters.
#include "base/Failure.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"

#include <QTest>

#include <clocale>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

using namespace lumivex;

namespace {

// Number punctuation as in German: 1.234.567,5.
struct CommaDecimalPoint : std::numpunct<char> {
    // The comma is the decimal point, the full stop separates thousands, and "\3" groups digits by
    // threes. So a stream writes 1234567 as 1.234.567.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts back the C++ global locale and the C locale "C", also when a check fails.
class LocaleRestorer {
public:
    LocaleRestorer() = default;
    LocaleRestorer(const LocaleRestorer&) = delete;
    LocaleRestorer& operator=(const LocaleRestorer&) = delete;
    ~LocaleRestorer()
    {
        std::locale::global(previous_);
        // The C locale is set to "C" whatever it was before, not to its earlier value.
        std::setlocale(LC_ALL, "C");
    }

private:
    // Default-constructed, so it holds a copy of the global C++ locale current when the restorer
    // is made.
    std::locale previous_;
};

} // namespace

// Tests the functions that turn text into numbers and numbers into text, and the rounding and
// 16-bit counter helpers. Under a comma locale they are checked to give the same results.
class NumericTextTest : public QObject {
    Q_OBJECT
private slots:
    void numericPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("node line") << "-900,-450,3" << -900.0;
        QTest::newRow("plain") << "3" << 3.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading comma") << ",5" << 0.0;
        // Blanks are skipped inside the number: " 12 34x" reads 1234 and stops at x.
        QTest::newRow("blanks inside") << " 12 34x" << 1234.0;
        // Tab and line feed are skipped like blanks, giving -12.
        QTest::newRow("tab and line feed skipped") << "\t-1\n2" << -12.0;
        QTest::newRow("exponent") << "1E3,0,1" << 1000.0;
        QTest::newRow("exponent D, lower case, signed") << "2.5d-1" << 0.25;
        // An exponent letter with no digits after it adds nothing.
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        QTest::newRow("fraction") << "-112.5" << -112.5;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("plus sign") << "+8" << 8.0;
        QTest::newRow("sign without digits") << "-,3" << 0.0;
        // A carriage return ends the number, unlike a line feed.
        QTest::newRow("carriage return stops") << "4\r5" << 4.0;
        QTest::newRow("hexadecimal") << "&HFF" << 255.0;
        QTest::newRow("octal, lower case") << "&o17" << 15.0;
        // An ampersand not followed by H or O starts no number.
        QTest::newRow("ampersand alone") << "&x" << 0.0;
        QTest::newRow("tiny underflows to zero") << "1e-400" << 0.0;
        QTest::newRow("tiny without exponent") << "0." + QString(400, '0') + "1" << 0.0;
        // 400 nines times 10^-800 is about 10^-400, below the double range, so it underflows to 0
        // however large the digits.
        QTest::newRow("tiny with large digits") << "-" + QString(400, '9') + "e-800" << 0.0;
    }
    void numericPrefix()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(NumericPrefix(text.toStdString()), expected);
    }

    // A text that begins with no number is told from one that begins with 0;
    // where there is a number it is NumericPrefix's.
    void leadingNumberTellsNoneFromZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "  \t" << false;
        QTest::newRow("word") << "abc" << false;
        QTest::newRow("sign without digits") << "-,3" << false;
        // A point and exponent with no digit before them give no number.
        QTest::newRow("point without digits") << ".e5" << false;
        QTest::newRow("ampersand alone") << "&x" << false;
        QTest::newRow("hexadecimal without digits") << "&Hz" << false;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("negative zero") << "-0.0" << true;
        // An underflow still counts as a number, though it reads as 0.
        QTest::newRow("underflows to zero") << "1e-400" << true;
        QTest::newRow("hexadecimal") << "&H10" << true;
        QTest::newRow("blanks around") << " 2 .5 ,1" << true;
    }
    void leadingNumberTellsNoneFromZero()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        const std::optional<double> read = LeadingNumber(text.toStdString());
        QCOMPARE(read.has_value(), number);
        // value_or(0) must equal NumericPrefix on every row, so LeadingNumber only adds the
        // has-value distinction.
        QCOMPARE(read.value_or(0), NumericPrefix(text.toStdString()));
    }

    void numericPrefixOverflowKeepsSign()
    {
        // Overflow gives an infinity that keeps the sign.
        QVERIFY(NumericPrefix("-1e400") == -std::numeric_limits<double>::infinity());
        QVERIFY(NumericPrefix(std::string(400, '9')) == std::numeric_limits<double>::infinity());
        // A huge exponent overflows to infinity rather than wrapping around.
        QVERIFY(NumericPrefix("0.001e99999999999999") == std::numeric_limits<double>::infinity());
    }

    void realText_data()
    {
        QTest::addColumn<double>("value");
        // digits is the number of significant digits RealText writes.
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << 7 << "0";
        QTest::newRow("negative zero") << -0.0 << 7 << "0";
        QTest::newRow("integer") << -900.0 << 7 << "-900";
        QTest::newRow("half") << -112.5 << 7 << "-112.5";
        QTest::newRow("below one") << -0.5 << 7 << "-0.5";
        QTest::newRow("one third, 7 digits") << double(1.0f / 3.0f) << 7 << "0.3333333";
        QTest::newRow("one third, 15 digits") << 1.0 / 3.0 << 15 << "0.333333333333333";
        // 1e8 has exponent 8, which is not below 7 digits. So it takes exponent form with a signed
        // two-digit exponent and trailing zeros dropped.
        QTest::newRow("hundred million") << 1e8 << 7 << "1E+08";
        QTest::newRow("eighth of it") << 1.25e7 << 7 << "1.25E+07";
        QTest::newRow("largest plain") << 9999999.0 << 7 << "9999999";
        // 99999996 rounds at 7 digits to 1.000000 x 10^8, and its exponent 8 forces exponent form.
        QTest::newRow("rounds up into exponent form") << 99999996.0 << 7 << "1E+08";
        QTest::newRow("smallest plain exponent") << 0.0001 << 7 << "0.0001";
        // Exponent -5 is below -4, the smallest exponent written plainly.
        QTest::newRow("below it") << 0.00001234 << 7 << "1.234E-05";
        QTest::newRow("distance, 15 digits") << 60.0 << 15 << "60";
        QTest::newRow("three-digit exponent") << 1e200 << 15 << "1E+200";
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(RealText(value, digits)), expected);
    }

    // A 32-bit coordinate written with 7 digits reads back as the same 32-bit value.
    void realTextRoundTripsThroughNumericPrefix()
    {
        // The values reach the float magnitude of -3.4e38 and down to the smallest normal float.
        for (float value : {-900.0f, -112.5f, -1234.567f, -0.1f, 18570.0f, -3.4e38f, 1.17549435e-38f, -16385.13f}) {
            // The double read back need not equal the float. Narrowing it gives the nearest float,
            // so the text -1234.567 returns -1234.567f.
            const float back = static_cast<float>(NumericPrefix(RealText(value, 7)));
            QCOMPARE(back, value);
        }
    }

    // Under a German C locale (where installed) and, always, a C++ global
    // locale whose decimal point is the comma and whose thousands separator
    // is the full stop, numbers are still read and written with the full stop.
    void conversionsIgnoreTheLocale()
    {
        // Made first, so its destructor restores the locales even after a failed check returns
        // from the slot.
        const LocaleRestorer restorer;
        // The German locale may not be installed, and the C.UTF-8 fallback's result is not
        // checked.
        const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
        if (!german)
            german = std::setlocale(LC_ALL, "C.UTF-8");
        // The locale owns the new facet and deletes it when its last copy goes.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));

        // The locale is in effect: a stream writes and reads the other way.
        std::ostringstream written;
        // These stream checks show that the comma locale is in effect before RealText and
        // NumericPrefix are tested under it.
        written << 1234567;
        QCOMPARE(QString::fromStdString(written.str()), QString("1.234.567"));
        std::ostringstream fraction;
        fraction << -112.5;
        QCOMPARE(QString::fromStdString(fraction.str()), QString("-112,5"));
        double streamRead = 0;
        std::istringstream("2,5") >> streamRead;
        QCOMPARE(streamRead, 2.5);

        QCOMPARE(QString::fromStdString(RealText(-112.5, 7)), QString("-112.5"));
        QCOMPARE(QString::fromStdString(RealText(1234567.0, 7)), QString("1234567"));
        QCOMPARE(QString::fromStdString(RealText(-1234.567f, 7)), QString("-1234.567"));
        QCOMPARE(QString::fromStdString(RealText(1.25e7, 7)), QString("1.25E+07"));
        QCOMPARE(QString::fromStdString(RealText(1.0 / 3.0, 15)), QString("0.333333333333333"));
        QCOMPARE(NumericPrefix("1.5"), 1.5);
        QCOMPARE(NumericPrefix("1,5"), 1.0);
        // The full stop is the decimal point and the comma ends the number, so -1.234,5 reads as
        // -1.234.
        QCOMPARE(NumericPrefix("-1.234,5"), -1.234);
        QCOMPARE(NumericPrefix("2.5d-1"), 0.25);
        QCOMPARE(static_cast<float>(NumericPrefix(RealText(-1234.567f, 7))), -1234.567f);

        const NodeFields node = ReadPosition("-1234.5,-112.25,3");
        QCOMPARE(node.X, -1234.5);
        QCOMPARE(node.Y, -112.25);
        QCOMPARE(node.Comma1, std::int16_t {8});
        QCOMPARE(node.Comma2, std::int16_t {8});
        QCOMPARE(ReadSpeed("-1234.5,-112.25,3", node.Comma1, node.Comma2), std::int16_t {3});
        // The speed 2.5 rounds half to even to 2.
        QCOMPARE(ReadSpeed("0,0,2.5", 2, 2), std::int16_t {2});
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("wide");
        // wide picks 32 bits over 16. fails means the call must throw Failure, and expected is
        // then unused.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5") << 2.5 << false << false << 2;
        QTest::newRow("3.5") << 3.5 << false << false << 4;
        QTest::newRow("33.5") << 33.5 << false << false << 34;
        QTest::newRow("-2.5") << -2.5 << false << false << -2;
        // -0.5 rounds to the even 0.
        QTest::newRow("-0.5") << -0.5 << false << false << 0;
        QTest::newRow("1.5") << 1.5 << false << false << 2;
        QTest::newRow("2.4999") << 2.4999 << false << false << 2;
        QTest::newRow("-2.6") << -2.6 << false << false << -3;
        QTest::newRow("16-bit top") << 32767.4 << false << false << 32767;
        QTest::newRow("16-bit bottom") << -32768.0 << false << false << -32768;
        QTest::newRow("40000 in 16 bits") << 40000.0 << false << true << 0;
        // 32767.5 rounds to 32768, past the 16-bit top.
        QTest::newRow("32767.5 rounds out") << 32767.5 << false << true << 0;
        QTest::newRow("40000 in 32 bits") << 40000.0 << true << false << 40000;
        // 2147483647.5 rounds to 2147483648, past the 32-bit top.
        QTest::newRow("32-bit overflow") << 2147483647.5 << true << true << 0;
        // Infinity and NaN have no integer value and throw at either width.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true << true << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true << true << 0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(bool, wide);
        QFETCH(bool, fails);
        QFETCH(int, expected);
        const IntWidth width = wide ? IntWidth::Bits32 : IntWidth::Bits16;
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(Failure, RoundHalfEven(value, width));
        } else {
            QCOMPARE(RoundHalfEven(value, width), expected);
        }
    }

    void wholePartAndCounters()
    {
        // WholePart rounds down, so -0.2 gives -1, not 0.
        QCOMPARE(WholePart(14.99), 14.0);
        QCOMPARE(WholePart(0.2), 0.0);
        QCOMPARE(WholePart(-0.2), -1.0);
        // Add16 throws when the sum leaves 16 bits, as 32767 + 1 does.
        QCOMPARE(Add16(32766, 1), std::int16_t {32767});
        QVERIFY_THROWS_EXCEPTION(Failure, Add16(32767, 1));
        QVERIFY_THROWS_EXCEPTION(Failure, ToInt16(-32769));
        // Divide throws on a zero divisor and otherwise divides as reals: -90 / 4 is -22.5.
        QVERIFY_THROWS_EXCEPTION(Failure, Divide(1, 0));
        QCOMPARE(Divide(-90, 4), -22.5);
    }
};

// No QApplication is created, since these are plain function checks.
QTEST_APPLESS_MAIN(NumericTextTest)
#include "test_numeric_text.moc"
