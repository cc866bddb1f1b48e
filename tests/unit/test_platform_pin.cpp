// When the window pin asks a window manager for its states back, fed the
// states as a window manager writes them in answer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pin_requests.h"

namespace {

using platform::kPinAbove;
using platform::kPinAllDesktops;
using platform::kPinNotBelow;
using platform::kPinSticky;
using platform::PinRequests;

struct Case {
  const char* name;
  std::vector<unsigned> lost;     // what each writing of the states lacks
  std::vector<unsigned> ask;      // what the pin asks after each
  std::vector<unsigned> refused;  // what it gives up on after each
};

class PinRequestsTable : public testing::TestWithParam<Case> {};

TEST_P(PinRequestsTable, AsksOnlyWhatIsMissingAndGivesUpOnARefusal) {
  const Case& c = GetParam();
  PinRequests pin;
  for (size_t i = 0; i < c.lost.size(); ++i) {
    const PinRequests::Step step = pin.OnStates(c.lost[i]);
    EXPECT_EQ(step.ask, c.ask[i]) << "writing " << i;
    EXPECT_EQ(step.refused, c.refused[i]) << "writing " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Writings, PinRequestsTable,
                         testing::Values(Case{"nothing lost, nothing asked", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                         // A binding takes "above" away, the answer brings it back.
                                         Case{"granted", {kPinAbove, 0, 0}, {kPinAbove, 0, 0}, {0, 0, 0}},
                                         // A window manager that rewrites the states without the part after
                                         // every request: two requests, then never again, however often it
                                         // writes them.
                                         Case{"refused twice",
                                              {kPinSticky, kPinSticky, kPinSticky, kPinSticky, kPinSticky},
                                              {kPinSticky, kPinSticky, 0, 0, 0},
                                              {0, 0, kPinSticky, 0, 0}},
                                         // One part refused, another granted at the same time: only the
                                         // refused one is given up.
                                         Case{"one of two refused",
                                              {kPinSticky | kPinAbove, kPinSticky, kPinSticky, kPinAbove},
                                              {kPinSticky | kPinAbove, kPinSticky, 0, kPinAbove},
                                              {0, 0, kPinSticky, 0}},
                                         // Granted after one refusal: the count starts again, so a later
                                         // loss is asked back as the first was.
                                         Case{
                                             "granted on the second request",
                                             {kPinAllDesktops, kPinAllDesktops, 0, kPinAllDesktops, kPinAllDesktops, 0},
                                             {kPinAllDesktops, kPinAllDesktops, 0, kPinAllDesktops, kPinAllDesktops, 0},
                                             {0, 0, 0, 0, 0, 0}},
                                         Case{"below taken off", {kPinNotBelow, 0}, {kPinNotBelow, 0}, {0, 0}}),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
