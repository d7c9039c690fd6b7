#include "platform/ExactDecimal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace trevnik::platform {
namespace {

// An unsigned integer of any size: 32-bit limbs, the lowest first, no
// leading zero limb.
class BigInt {
public:
    BigInt() = default;
    explicit BigInt(std::uint64_t value)
    {
        while (value != 0) {
            m_limbs.push_back(std::uint32_t(value));
            value >>= 32;
        }
    }

    bool isZero() const { return m_limbs.empty(); }

    int bitLength() const
    {
        if (m_limbs.empty())
            return 0;
        return int(m_limbs.size() - 1) * 32 + std::bit_width(m_limbs.back());
    }

    // *this = *this * factor + addend
    void multiplyAdd(std::uint32_t factor, std::uint32_t addend = 0)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : m_limbs) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = std::uint32_t(product);
            carry = product >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(std::uint32_t(carry));
        trim();
    }

    void multiplyByPowerOf(std::uint32_t base, long long exponent)
    {
        // The largest power of each base that a limb holds.
        const std::uint32_t step = base == 5 ? 1220703125u : 1000000000u;
        const int stepExponent = base == 5 ? 13 : 9;
        for (; exponent >= stepExponent; exponent -= stepExponent)
            multiplyAdd(step);
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent)
            rest *= base;
        multiplyAdd(rest);
    }

    void shiftLeft(int bits)
    {
        if (m_limbs.empty() || bits == 0)
            return;
        const std::size_t limbs = std::size_t(bits / 32);
        const int within = bits % 32;
        m_limbs.insert(m_limbs.begin(), limbs, 0);
        if (within != 0) {
            std::uint32_t carry = 0;
            for (std::size_t i = limbs; i < m_limbs.size(); ++i) {
                const std::uint32_t limb = m_limbs[i];
                m_limbs[i] = (limb << within) | carry;
                carry = limb >> (32 - within);
            }
            if (carry != 0)
                m_limbs.push_back(carry);
        }
    }

    void shiftRightOne()
    {
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            const std::uint32_t above = i + 1 < m_limbs.size() ? m_limbs[i + 1] : 0;
            m_limbs[i] = (m_limbs[i] >> 1) | (above << 31);
        }
        trim();
    }

    // The `count` (at most 64) bits below bit `from`, and whether any bit
    // below them is set.
    std::uint64_t bitsBelow(int from, int count, bool& sticky) const
    {
        std::uint64_t taken = 0;
        const int lowest = from - count;
        for (int bit = from - 1; bit >= std::max(lowest, 0); --bit)
            taken = (taken << 1) | std::uint64_t(testBit(bit));
        if (lowest < 0)
            taken <<= -lowest;
        sticky = false;
        for (int bit = 0; bit < lowest && !sticky; ++bit)
            sticky = testBit(bit);
        return taken;
    }

    friend bool operator>=(const BigInt& a, const BigInt& b)
    {
        if (a.m_limbs.size() != b.m_limbs.size())
            return a.m_limbs.size() > b.m_limbs.size();
        for (std::size_t i = a.m_limbs.size(); i-- > 0;) {
            if (a.m_limbs[i] != b.m_limbs[i])
                return a.m_limbs[i] > b.m_limbs[i];
        }
        return true;
    }

    // *this -= other, which is not larger.
    void subtract(const BigInt& other)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            std::int64_t difference = std::int64_t(m_limbs[i]) - borrow -
                                      (i < other.m_limbs.size() ? std::int64_t(other.m_limbs[i]) : 0);
            borrow = difference < 0 ? 1 : 0;
            m_limbs[i] = std::uint32_t(difference + (borrow << 32));
        }
        trim();
    }

    // The remainder of *this / 10^9, which becomes the quotient.
    std::uint32_t divideByBillion()
    {
        std::uint64_t remainder = 0;
        for (std::size_t i = m_limbs.size(); i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | m_limbs[i];
            m_limbs[i] = std::uint32_t(current / 1000000000u);
            remainder = current % 1000000000u;
        }
        trim();
        return std::uint32_t(remainder);
    }

    std::string decimal() const
    {
        if (m_limbs.empty())
            return "0";
        BigInt rest = *this;
        std::string reversed;
        while (!rest.isZero()) {
            std::uint32_t chunk = rest.divideByBillion();
            for (int i = 0; i < 9; ++i) {
                reversed += char('0' + chunk % 10);
                chunk /= 10;
            }
        }
        while (reversed.size() > 1 && reversed.back() == '0')
            reversed.pop_back();
        return std::string(reversed.rbegin(), reversed.rend());
    }

private:
    bool testBit(int bit) const { return (m_limbs[std::size_t(bit / 32)] >> (bit % 32)) & 1u; }

    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1023;
constexpr int kLowestExponent = -1074;  // of the least significant bit of the smallest subnormal

// significand x 2^exponent, plus something below the significand's last
// bit where `sticky`, rounded to the nearest double, ties to even. The
// significand has at least 55 significant bits.
std::optional<double> roundToDouble(std::uint64_t significand, int exponent, bool sticky, bool negative)
{
    const int top = exponent + std::bit_width(significand) - 1;  // the power of two of the highest bit
    if (top > kExponentBias)
        return std::nullopt;
    // The bits a double keeps: 53, or fewer for a subnormal one.
    const int kept = top >= 1 - kExponentBias ? kMantissaBits + 1 : top - kLowestExponent + 1;
    if (kept < 0)
        return std::nullopt;
    // Two to 64 of them, as the significand has more than the 53 kept.
    const int dropped = std::bit_width(significand) - kept;
    std::uint64_t mantissa = dropped >= 64 ? 0 : significand >> dropped;
    const std::uint64_t rest = dropped >= 64 ? significand : significand & ((std::uint64_t(1) << dropped) - 1);
    const std::uint64_t half = std::uint64_t(1) << (dropped - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1) != 0)))
        ++mantissa;
    std::uint64_t bits = 0;
    if (top >= 1 - kExponentBias) {
        int biased = top + kExponentBias;
        if (mantissa >> (kMantissaBits + 1)) {
            mantissa >>= 1;
            ++biased;
        }
        if (biased >= 2 * kExponentBias + 1)
            return std::nullopt;
        bits = (std::uint64_t(biased) << kMantissaBits) | (mantissa & ((std::uint64_t(1) << kMantissaBits) - 1));
    } else {
        // A subnormal that rounds up to the smallest normal number has just
        // the right bits for it.
        bits = mantissa;
    }
    if (bits == 0)
        return std::nullopt;
    if (negative)
        bits |= std::uint64_t(1) << 63;
    return std::bit_cast<double>(bits);
}

// Enough digits to tell any decimal number from the nearest point halfway
// between two doubles, which has at most 767 significant digits; those after
// them only count as being there or not.
constexpr std::size_t kSignificantDigits = 800;

}  // namespace

std::optional<double> decimalToDouble(std::string_view digits, long long exponent, bool negative)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return negative ? -0.0 : 0.0;
    digits.remove_prefix(first);
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<long long>(digits.size() - last - 1);
    digits = digits.substr(0, last + 1);
    // The value lies in [10^(count + exponent - 1), 10^(count + exponent)).
    const auto count = static_cast<long long>(digits.size());
    if (count + exponent - 1 > 308)
        return std::nullopt;
    if (count + exponent < -324)
        return std::nullopt;

    std::string kept(digits.substr(0, std::min(digits.size(), kSignificantDigits)));
    if (digits.size() > kept.size()) {
        exponent += static_cast<long long>(digits.size() - kept.size());
        kept += '1';
        --exponent;
    }

    // Short enough for both factors to be doubles exactly: one operation,
    // rounded correctly.
    if (kept.size() <= 15 && exponent >= -22 && exponent <= 22) {
        double value = 0;
        for (char digit : kept)
            value = value * 10 + (digit - '0');
        double power = 1;
        for (long long i = 0; i < (exponent < 0 ? -exponent : exponent); ++i)
            power *= 10;
        value = exponent < 0 ? value / power : value * power;
        return negative ? -value : value;
    }

    BigInt number;
    for (char digit : kept)
        number.multiplyAdd(10, std::uint32_t(digit - '0'));
    if (exponent >= 0) {
        number.multiplyByPowerOf(10, exponent);
        const int length = number.bitLength();
        bool sticky = false;
        const std::uint64_t top = number.bitsBelow(length, 64, sticky);
        return roundToDouble(top, length - 64, sticky, negative);
    }
    // number / 10^-exponent, as a quotient of 63 or 64 bits and whether a
    // remainder is left.
    BigInt divisor(1);
    divisor.multiplyByPowerOf(10, -exponent);
    const int shift = 63 + divisor.bitLength() - number.bitLength();
    if (shift > 0)
        number.shiftLeft(shift);
    else
        divisor.shiftLeft(-shift);
    const int steps = number.bitLength() - divisor.bitLength();
    divisor.shiftLeft(std::max(steps, 0));
    std::uint64_t quotient = 0;
    for (int step = steps; step >= 0; --step) {
        quotient <<= 1;
        if (number >= divisor) {
            number.subtract(divisor);
            quotient |= 1;
        }
        divisor.shiftRightOne();
    }
    return roundToDouble(quotient, -shift, !number.isZero(), negative);
}

Decimal exactDigits(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = int((bits >> kMantissaBits) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << kMantissaBits) - 1);
    int exponent = kLowestExponent;
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << kMantissaBits;
        exponent = biased - kExponentBias - kMantissaBits;
    }
    // mantissa x 2^exponent, or, for a negative exponent,
    // mantissa x 5^-exponent x 10^exponent.
    BigInt exact(mantissa);
    int tenths = 0;
    if (exponent >= 0) {
        exact.shiftLeft(exponent);
    } else {
        exact.multiplyByPowerOf(5, -exponent);
        tenths = -exponent;
    }
    Decimal result{exact.decimal(), 0};
    result.exponent = int(result.digits.size()) - 1 - tenths;
    while (result.digits.size() > 1 && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

Decimal roundedDigits(const Decimal& exact, int precision)
{
    Decimal result = exact;
    std::string& digits = result.digits;
    const std::size_t wanted = std::size_t(std::max(precision, 1));
    if (wanted >= digits.size()) {
        digits.append(wanted - digits.size(), '0');
        return result;
    }
    // Without trailing zeros, a '5' with more digits after it is above the
    // halfway point.
    const char next = digits[wanted];
    const bool up =
        next > '5' || (next == '5' && (digits.size() > wanted + 1 || (digits[wanted - 1] - '0') % 2 == 1));
    digits.resize(wanted);
    if (up) {
        std::size_t i = wanted;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++result.exponent;
        } else {
            ++digits[i - 1];
        }
    }
    return result;
}

}  // namespace trevnik::platform
