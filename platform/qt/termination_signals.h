#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt thread. The handler only
// writes the signal number into a pipe; the call happens when the event loop or
// the saver's pump next dispatches events, where it may do anything. Only one
// object may exist at a time; the default actions come back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal,
                              QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  void Drain();

  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};
