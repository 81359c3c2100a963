// The one record of the planner's state, shared by every routine.
#ifndef PLANNER_DRIVER_PLAN_STATE_H_
#define PLANNER_DRIVER_PLAN_STATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "number/single.h"
#include "platform/host.h"

namespace planner {

// Numbers that several of the model's routines share.
inline constexpr double kThousand = 1000;  // houses, cars and salaries are in thousands
inline constexpr double kPercent = 100;    // rates are asked and shown in percent
// The damping of the yearly inflation variation (`cadjust`): set at start-up,
// lowered for the internal model when no marked model file is found.
inline constexpr double kFullDamping = 1000;
inline constexpr double kInternalModelDamping = 700;
// The first line of the model file: the card holds 120 characters, of which
// the probe reads at most 99 and a terminating zero.
inline constexpr std::size_t kCardSize = 120;
inline constexpr std::size_t kCardReadLimit = 99;

// Everything the planner knows. Created once, all zero, and passed to every
// routine; amounts are dollars unless a field says otherwise.
struct PlanState {
  Single year;       // starting year of the projection
  Single age;        // the user's age when the projection starts
  Single startamt;   // savings already made
  Single annualsav;  // savings per year; inflates yearly, 0 in retirement
  Single interest;   // yearly growth of the savings, 1 + rate
  Single interest2;  // yearly inflation, 1 + rate
  Single interest3;  // this year's inflation factor, after the random variation
  Single earnint;    // interest earned this year
  Single amt;        // the savings balance
  Single oldamt;     // the balance at the start of this year
  Single lunch;      // one lunch
  Single house;      // a house, thousands
  Single car;        // a car, thousands
  Single rent;       // monthly rent
  Single yearexp;    // this year's expenses, savings included
  Single brokeat;    // 0, or the age at which the latest run of negative retirement years began
  Single gsinc;      // salary derived for this year, thousands
  Single temp;       // the last answer read by request
  Single cadjust;    // damping of the yearly inflation variation: 1000, or 700 without a model

  std::array<char, kCardSize> card{};  // first line of the model file
  std::unique_ptr<ReadFile> ck;        // the model file, kept open once probed; none without one

  std::int16_t j = 0;      // year of the projection, 1 for the first simulated year
  std::int16_t k = 0;      // outer and inner counts of the pause, left as a
  std::int16_t k1 = 0;     // finished pause leaves them
  std::uint32_t seed = 0;  // state of the random source
};

// Loads the ten suggested answers, and nothing else.
void initval(PlanState& state);

}  // namespace planner

#endif  // PLANNER_DRIVER_PLAN_STATE_H_
