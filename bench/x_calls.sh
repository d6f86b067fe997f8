# shellcheck shell=bash
# Sourced by the benchmarks that count what an X client asks of the system and
# of the server: x_calls PID SECONDS WORK traces the process for SECONDS with
# strace (which slows it: CPU is measured over another stretch) and prints five
# totals: system calls, writes to the X connection (writev and sendmsg), polls
# (poll and ppoll, of any descriptor), reads from it (recvmsg and read, those that found nothing
# included), replies the server sent (each a request that waited for an
# answer: a round trip), and bytes sent to the server. The X connection is the
# descriptor the process writes its requests to.
x_calls() {
  local pid=$1 seconds=$2 work=$3 tracer
  strace -f -qq -p "$pid" -e read=all -o "$work/x_calls.trace" &
  tracer=$!
  sleep "$seconds"
  kill -INT "$tracer" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  awk '
    # A reply is a packet whose first byte is 1; it and a generic event (35)
    # carry 4-byte units past their first 32 bytes; any other packet is 32 bytes.
    function walk(   type, extra) {
      while (have - at >= 32) {
        type = stream[at]
        if (type == 1 || type == 35) {
          extra = stream[at + 4] + 256 * (stream[at + 5] + 256 * (stream[at + 6] + 256 * stream[at + 7]))
          if (have - at < 32 + 4 * extra) return
          if (type == 1) ++replies
          at += 32 + 4 * extra
        } else {
          at += 32
        }
      }
    }
    function hex(h) {
      return (index("0123456789abcdef", substr(h, 1, 1)) - 1) * 16 + index("0123456789abcdef", substr(h, 2, 1)) - 1
    }
    # "PID name(fd, ...) = result", or split in two around another thread:
    # "PID name(fd, ... <unfinished ...>" and "PID <... name resumed>...) = result".
    /^ \| / {
      if (FNR == NR || !reading) next
      n = split(substr($0, 11, 48), bytes, " ")
      for (i = 1; i <= n; i++) stream[have++] = hex(bytes[i])
      walk()
      next
    }
    /^ \* / || / \+\+\+ / || / --- / { next }
    {
      reading = 0
      resumed = ($2 == "<...")
      if (resumed) {
        name = $3
        fd = open_fd[$1]
      } else {
        name = $2
        sub(/\(.*/, "", name)
        fd = $2
        sub(/^[a-z_0-9]+\(/, "", fd)
        sub(/,.*/, "", fd)
        if ($0 ~ /<unfinished \.\.\.>$/) open_fd[$1] = fd
      }
      writing = (name == "writev" || name == "sendmsg")
      if (FNR == NR) {
        if (writing && xfd == "") xfd = fd
        next
      }
      if (!resumed) ++calls
      # The X connection and the signal pipe are waited on together.
      if ((name == "poll" || name == "ppoll") && !resumed) ++polls
      if (fd != xfd) next
      if (writing && !resumed) ++writes
      if (writing && $NF ~ /^[0-9]+$/) sent += $NF
      if ((name == "recvmsg" || name == "read") && !resumed) ++reads
      reading = (name == "recvmsg" || name == "read")
    }
    END { printf "%d %d %d %d %d %d\n", calls, writes, polls, reads, replies, sent }
  ' "$work/x_calls.trace" "$work/x_calls.trace"
}
