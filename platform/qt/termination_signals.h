#pragma once

#include <signal.h>

#include <array>
#include <functional>

#include <QObject>

class QSocketNotifier;

inline constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt thread. The handler only
// writes the signal number into a pipe; the call happens when the event loop or
// the saver's pump next dispatches events, where it may do anything. A signal
// that was ignored when the object was made is left ignored. Only one object may
// exist at a time; each signal's earlier action comes back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal,
                              QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  void Drain();

  std::function<void(int)> onSignal_;
  std::array<struct sigaction, kTerminationSignals.size()> previous_{};
  std::array<bool, kTerminationSignals.size()> installed_{};
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};
