#include "shell/pointer_reports.h"

PointerReports::Passed PointerReports::Rests(PointerPosition at) {
  Passed passed;
  rest_ = at;
  if (routed_ && !firstGiven_) {
    firstGiven_ = true;
    passed.at[passed.count++] = at;
  }
  return passed;
}

PointerReports::Passed PointerReports::Report(PointerPosition at, bool deviceMoved) {
  Passed passed;
  if (!deviceMoved && !routed_) {
    rest_ = at;
    return passed;
  }
  if (!firstGiven_) {
    firstGiven_ = true;
    if (deviceMoved && rest_) passed.at[passed.count++] = *rest_;
  }
  passed.at[passed.count++] = at;
  return passed;
}
