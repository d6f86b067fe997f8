#pragma once

#include <string>

// A claim on a name in the abstract namespace of Unix sockets. Binding the name
// is the check and the claim in one atomic step; the kernel drops the name with
// the last descriptor, so the claim ends with the process however it ends, and
// nothing is ever written to disk.
class InstanceClaim {
 public:
  explicit InstanceClaim(const std::string& name);
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Another holder has the name. When no socket can be made at all, the name is
  // neither held nor taken: the check cannot tell, and the saver may still run.
  bool TakenByOther() const { return takenByOther_; }

 private:
  int fd_ = -1;
  bool takenByOther_ = false;
};

// One name per user, so that every user's session can run its own saver.
std::string InstanceName();

// True when another process of this program runs for the same user. The first
// call claims the name for this process until it ends; later calls give the same
// answer.
bool AnotherInstanceRunning();
