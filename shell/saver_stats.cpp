#include "shell/saver_stats.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t RealtimeNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Prints the moment WHAT happened, the first time only.
void ReportOnce(bool enabled, bool& reported, const char* what) {
  if (!enabled || reported) return;
  reported = true;
  std::fprintf(stderr, "velmoraq-stats: %s-unix-ns=%lld\n", what, static_cast<long long>(RealtimeNs()));
}

}  // namespace

SaverStats::SaverStats() : enabled_(std::getenv("VELMORAQ_STATS") != nullptr) {}

void SaverStats::FrameShown() {
  if (!enabled_ || posted_ <= shown_) return;
  shown_ = posted_;
  if (firstFrameNs_ != 0) return;
  firstFrameNs_ = RealtimeNs();
  std::fprintf(stderr, "velmoraq-stats: first-frame-unix-ns=%lld\n", static_cast<long long>(firstFrameNs_));
}

void SaverStats::WindowShown() { ReportOnce(enabled_, windowShown_, "window-shown"); }

void SaverStats::HoldsInput() { ReportOnce(enabled_, heldInput_, "holds-input"); }

void SaverStats::PointerSeen() { ReportOnce(enabled_, pointerSeen_, "pointer-seen"); }

void SaverStats::PictureSize(int width, int height) {
  if (!enabled_ || (width == pictureWidth_ && height == pictureHeight_)) return;
  pictureWidth_ = width;
  pictureHeight_ = height;
  std::fprintf(stderr, "velmoraq-stats: picture-size=%dx%d\n", width, height);
}

void SaverStats::ReportEnd() const {
  if (!enabled_) return;
  const double seconds = firstFrameNs_ == 0 ? 0.0 : static_cast<double>(RealtimeNs() - firstFrameNs_) / 1e9;
  std::fprintf(stderr, "velmoraq-stats: frames=%ld seconds-since-first-frame=%.3f\n", shown_, seconds);
}
