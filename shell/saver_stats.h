#pragma once

#include <cstdint>

// Opt-in figures for benchmarks and end-to-end tests, on stderr when
// VELMORAQ_STATS is set: when the saver's window was shown, when the first
// frame reached the screen, when the
// saver first held the keyboard and the pointer, so that a test's key cannot
// slip past it to the window beneath, when the pointer first reached it, so
// that a test's click is not made before the window system sends the pointer
// to the saver, the size of each picture a hosted saver draws, and at the end
// how many frames were shown since.
class SaverStats {
 public:
  SaverStats();

  // A repaint was asked for; it counts once it has been shown.
  void FramePosted() { ++posted_; }
  void FrameShown();
  // The saver's window was asked to show; the window system may take a while
  // before it sends the window input.
  void WindowShown();
  // Reported once, the first time; a later loss and retake is not.
  void HoldsInput();
  // Reported once, at the first pointer report the saver gets.
  void PointerSeen();
  // The picture's size in device pixels, reported when it differs from the
  // last one reported: the size a game is drawn at, as against the size of
  // the window it is shown in.
  void PictureSize(int width, int height);
  void ReportEnd() const;

 private:
  bool enabled_;
  bool windowShown_ = false;
  bool heldInput_ = false;
  bool pointerSeen_ = false;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  long posted_ = 0;
  long shown_ = 0;
  std::int64_t firstFrameNs_ = 0;
};
