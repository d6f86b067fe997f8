// Hosted-mode requests from any command line and any XSCREENSAVER_WINDOW value:
// every answer is one the program can act on, and a refusal fits on one line.
//
// The input is NUL-separated fields, as an argument vector is. A first field that
// starts with '=' is the variable's value (the rest of that field, possibly
// empty); without one the variable is unset. The other fields are the arguments.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host_request.h"

namespace {

// A quoted value is cut to a few dozen characters; this leaves room for the
// longest message around it while still catching one that echoes its input.
constexpr std::size_t kLongestError = 200;

[[noreturn]] void Fail(const char* what, const HostRequest& request) {
  std::fprintf(stderr, "%s: kind %d, window %#x, error of %zu bytes \"%.200s\"\n", what, static_cast<int>(request.kind),
               static_cast<unsigned>(request.window), request.error.size(), request.error.c_str());
  std::abort();
}

void Check(const HostRequest& request) {
  switch (request.kind) {
    case HostRequest::Kind::NotHosted:
    case HostRequest::Kind::RootWindow:
      if (request.window != 0 || !request.error.empty()) Fail("a request without a window carries one", request);
      return;
    case HostRequest::Kind::Window:
      if (request.window < 1 || request.window > 0x1FFF'FFFF) Fail("not an X resource id", request);
      if (!request.error.empty()) Fail("a window comes with an error", request);
      return;
    case HostRequest::Kind::Invalid:
      if (request.error.empty()) Fail("a refusal without a message", request);
      if (request.error.size() > kLongestError) Fail("a refusal too long for one line", request);
      for (const char c : request.error) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("a control character in a refusal", request);
      }
      return;
  }
  Fail("no kind of request at all", request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t nul = input.find('\0', start);
    fields.push_back(input.substr(start, nul == std::string_view::npos ? nul : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  if (size == 0) fields.clear();

  // The environment hands over a NUL-terminated copy.
  std::string variable;
  bool variableSet = false;
  if (!fields.empty() && !fields.front().empty() && fields.front().front() == '=') {
    variable = fields.front().substr(1);
    variableSet = true;
    fields.erase(fields.begin());
  }
  Check(ReadHostRequest(fields, variableSet ? variable.c_str() : nullptr));
  // The same command line under the daemon, which always sets the variable.
  if (!variableSet) Check(ReadHostRequest(fields, "0x1c00007"));
  return 0;
}
