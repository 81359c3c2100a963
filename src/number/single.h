// The single-precision quantity used for every field of the plan.
#ifndef PLANNER_NUMBER_SINGLE_H_
#define PLANNER_NUMBER_SINGLE_H_

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The tables are the same on every machine only if every double expression
// is rounded to double as it is computed, and every operation is the exact
// one written.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "doubles must be evaluated as doubles (FLT_EVAL_METHOD 0): on 32-bit x86 use SSE2"
#endif
#ifdef __FAST_MATH__
#error "-ffast-math or -Ofast changes the tables: build without it"
#endif

namespace planner {

// Returns the single-precision value of the same sign whose magnitude is the
// largest one not above |value|: rounding toward zero, never to nearest.
// Values beyond the single range, infinities included, give the largest finite
// single of their sign; NaN stays NaN. Inline: every store of a field narrows.
inline float narrow(double value) {
  constexpr float kMaxSingle = std::numeric_limits<float>::max();
  // One test for both ends of the range and NaN, which fails every comparison.
  if (!(std::fabs(value) <= kMaxSingle)) {
    if (std::isnan(value)) {
      return std::numeric_limits<float>::quiet_NaN();
    }
    return value > 0 ? kMaxSingle : -kMaxSingle;
  }
  // The conversion rounds to nearest. When it went past, the single one step
  // nearer zero is the one below in magnitude, and a single's magnitude
  // orders as its bits do: one less in the bits, the sign kept. The rounded
  // single is then not zero, so the step never crosses the sign.
  float stored = static_cast<float>(value);
  if (std::fabs(static_cast<double>(stored)) > std::fabs(value)) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &stored, sizeof bits);
    --bits;
    std::memcpy(&stored, &bits, sizeof stored);
  }
  return stored;
}

// A field of the plan held in single precision. Every store narrows a double
// toward zero and every read widens to double, so an expression over fields
// is always evaluated in double precision and only its result is narrowed:
//
//   state.amt = state.amt + state.annualsav;
class Single {
 public:
  constexpr Single() = default;
  explicit Single(double value) : value_(narrow(value)) {}

  Single& operator=(double value) {
    value_ = narrow(value);
    return *this;
  }
  // this = this × factor, the product taken in double and then stored.
  Single& operator*=(double factor) { return *this = *this * factor; }

  operator double() const { return value_; }

 private:
  friend class QuickSingle;

  float value_ = 0.0f;
};

// `value` with only the 24 leading bits of its significand, the rest zero:
// the narrowing toward zero to a normal single, or zero, that QuickSingle
// makes.
inline double keep_single_bits(double value) {
  constexpr std::uint64_t kKept = ~((std::uint64_t{1} << 29) - 1);  // 52 - 23 bits dropped
#if defined(__SSE2__)
  // One AND in the vector register that holds the double, with no trip
  // through an integer register and back, nor a clearing of the register's
  // other half, which no one reads.
  double kept = 0;
  std::memcpy(&kept, &kKept, sizeof kept);
  __asm__("andpd %1, %0" : "+x"(value) : "x"(kept));
  return value;
#elif defined(__wasm_simd128__)
  // The same in a vector, which the engine keeps in the processor's vector
  // registers: no trip through an integer register and back either.
  const v128_t kept = wasm_v128_and(wasm_f64x2_splat(value), wasm_i64x2_const_splat(kKept));
  return wasm_f64x2_extract_lane(kept, 0);
#else
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= kKept;
  std::memcpy(&value, &bits, sizeof value);
  return value;
#endif
}

// A field of the plan held as the double its single widens to, for a stretch
// of arithmetic done the quick way: every store narrows toward zero by
// keeping the 24 leading bits of the value's significand. That is the
// narrowing Single makes whenever the result is zero or a normal single,
// from 2^-126 up to below 2^128 in magnitude: a stretch is worked out so
// only when a test of what it starts from proves that every value it
// stores is (see QuickYear). Reads widen for free.
class QuickSingle {
 public:
  explicit QuickSingle(const Single& field) : value_(field) {}

  QuickSingle& operator=(double value) {
    value_ = keep_single_bits(value);
    return *this;
  }
  // this = this × factor, the product taken in double and then stored.
  QuickSingle& operator*=(double factor) { return *this = *this * factor; }

  operator double() const { return value_; }

  // Stores the value in `field`, exactly: it is a single.
  void store(Single& field) const { field.value_ = static_cast<float>(value_); }

 private:
  double value_;
};

}  // namespace planner

#endif  // PLANNER_NUMBER_SINGLE_H_
