// What the program asks of the compiler beyond the language, each named
// once: where a function is inlined, which way a branch mostly goes, which
// loop stays a loop. The program is built with g++ or clang++, which both
// take GNU's attributes, built-ins and pragmas; another compiler's words for
// them would go here.
#ifndef PLANNER_BASE_COMPILER_H_
#define PLANNER_BASE_COMPILER_H_

// An inline function inlined wherever it is called, whatever the optimizer
// would weigh: a quick path whose constants must reach its callers.
#define PLANNER_INLINE [[gnu::always_inline]] inline

// A function never inlined: a slow path kept out of the quick one, or code
// kept once where its callers are many.
#define PLANNER_NOINLINE [[gnu::noinline]]

// `condition`, which is mostly false (PLANNER_UNLIKELY) or mostly true
// (PLANNER_LIKELY): the compiler lays the other branch out of the way.
#define PLANNER_UNLIKELY(condition) __builtin_expect(static_cast<bool>(condition), 0)
#define PLANNER_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)

// Before a loop: kept a loop, never unrolled (smaller code where that counts
// more, as in the page's wasm).
#define PLANNER_NO_UNROLL _Pragma("GCC unroll 1")

#endif  // PLANNER_BASE_COMPILER_H_
