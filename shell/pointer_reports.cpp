#include "shell/pointer_reports.h"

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
