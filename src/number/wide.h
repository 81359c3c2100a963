// Unsigned integers of a fixed number of bits, for the exact conversions
// between decimals and binary floating point: reading answers and printing
// values that the quick paths cannot do exactly.
#ifndef PLANNER_NUMBER_WIDE_H_
#define PLANNER_NUMBER_WIDE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace planner {

// 10^9, the largest power of ten below 2^32: decimal digits go nine to a limb.
inline constexpr std::uint32_t kBillion = 1000000000;

// An unsigned integer of 32 × kLimbs bits. The caller chooses kLimbs so that
// no result ever needs more: what overflows is silently lost.
template <std::size_t kLimbs>
class Wide {
 public:
  explicit Wide(std::uint64_t value = 0) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    if constexpr (kLimbs > 1) {
      limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    }
  }

  // this = this × factor + addend.
  void multiply_add(std::uint32_t factor, std::uint32_t addend = 0) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }

  // this = this × 5^power.
  void multiply_power_of_5(int power) {
    constexpr std::uint32_t kPowers[] = {1,       5,        25,        125,       625,
                                         3125,    15625,    78125,     390625,    1953125,
                                         9765625, 48828125, 244140625, 1220703125};
    constexpr int kMaxPower = 13;
    for (; power > kMaxPower; power -= kMaxPower) {
      multiply_add(kPowers[kMaxPower]);
    }
    multiply_add(kPowers[power]);
  }

  // this = this × 10^power.
  void multiply_power_of_10(int power) {
    constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};
    for (; power >= 9; power -= 9) {
      multiply_add(kBillion);
    }
    multiply_add(kPowers[power]);
  }

  void shift_left(int bits) {
    const int limbs = bits / 32;
    const int rest = bits % 32;
    for (int i = kCount - 1; i >= 0; --i) {
      std::uint32_t limb = i - limbs >= 0 ? limbs_[i - limbs] << rest : 0;
      if (rest != 0 && i - limbs - 1 >= 0) {
        limb |= limbs_[i - limbs - 1] >> (32 - rest);
      }
      limbs_[i] = limb;
    }
  }

  void shift_right(int bits) {
    const int limbs = bits / 32;
    const int rest = bits % 32;
    for (int i = 0; i < kCount; ++i) {
      std::uint32_t limb = i + limbs < kCount ? limbs_[i + limbs] >> rest : 0;
      if (rest != 0 && i + limbs + 1 < kCount) {
        limb |= limbs_[i + limbs + 1] << (32 - rest);
      }
      limbs_[i] = limb;
    }
  }

  // Whether bit `index` (0 the lowest) is set.
  bool bit(int index) const {
    return index / 32 < kCount && ((limbs_[index / 32] >> (index % 32)) & 1) != 0;
  }

  // Whether any bit below `index` is set.
  bool any_below(int index) const {
    for (int i = 0; i < kCount && i * 32 < index; ++i) {
      const int bits = index - i * 32;
      const std::uint32_t mask = bits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
      if ((limbs_[i] & mask) != 0) {
        return true;
      }
    }
    return false;
  }

  void increment() {
    for (std::uint32_t& limb : limbs_) {
      if (++limb != 0) {
        return;
      }
    }
  }

  bool is_zero() const {
    for (const std::uint32_t limb : limbs_) {
      if (limb != 0) {
        return false;
      }
    }
    return true;
  }

  // this = this / divisor; returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = kCount - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    return static_cast<std::uint32_t>(remainder);
  }

  // Negative, zero or positive as a is below, equal to or above b.
  friend int compare(const Wide& a, const Wide& b) {
    for (int i = kCount - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) {
        return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
      }
    }
    return 0;
  }

 private:
  static constexpr int kCount = static_cast<int>(kLimbs);
  std::array<std::uint32_t, kLimbs> limbs_{};
};

}  // namespace planner

#endif  // PLANNER_NUMBER_WIDE_H_
