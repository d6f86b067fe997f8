// velmoraq-trace: plays seeded games headless and writes every move as text, for
// tests, benchmarks and reviews.
//
//   pos <SFEN before the move>
//   cand <every candidate move of the side to move, in the engine's order>
//   move <the move made, '+' when it promoted>
// and at the end of a game
//   end <move number> <b|w, the winner>
// A side left without any move loses; its game ends with the end line alone.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/candidates.h"
#include "engine/game.h"
#include "engine/notation.h"

namespace {

constexpr const char* kUsage = "usage: velmoraq-trace --seed N --games G  (N >= 0, G >= 1)";

struct Options {
  std::uint64_t seed = 0;
  long long games = 0;
};

template <typename T>
std::optional<T> ParseNumber(const char* text) {
  T value{};
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc{} || ptr != end || end == text) return std::nullopt;
  return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  bool haveSeed = false;
  bool haveGames = false;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view name = argv[i];
    if (name == "--seed" && !haveSeed) {
      const auto seed = ParseNumber<std::uint64_t>(argv[i + 1]);
      if (!seed) return std::nullopt;
      options.seed = *seed;
      haveSeed = true;
    } else if (name == "--games" && !haveGames) {
      const auto games = ParseNumber<long long>(argv[i + 1]);
      if (!games || *games < 1) return std::nullopt;
      options.games = *games;
      haveGames = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveSeed || !haveGames) return std::nullopt;
  return options;
}

std::string Candidates(const EngineState& position) {
  CandidateList lists;
  const Side side = position.sideToMove;
  CollectFromSquares(position, side, lists);
  std::string out;
  for (int k = 0; k < lists.fromCount; ++k) {
    const Square from = lists.From(k);
    CollectDestinations(position, side, from, lists);
    for (int j = 0; j < lists.toCount; ++j) {
      out += ' ';
      out += ToUsi(position, Move{from, lists.To(j)}, false);
    }
  }
  return out;
}

void TraceGame(EngineState& state, RandomSource& rng, std::FILE* out) {
  PlayGame(state, rng, [out](const EngineState& before, long long moveNumber, const MoveOutcome& outcome) {
    std::fprintf(out, "pos %s\ncand%s\n", ToSfen(before, moveNumber).c_str(), Candidates(before).c_str());
    // A drop's letter is read from its hand slot, so the move is named on the
    // position it was chosen on.
    if (outcome.move) std::fprintf(out, "move %s\n", ToUsi(before, *outcome.move, outcome.promoted).c_str());
    if (outcome.GameOver()) std::fprintf(out, "end %lld %c\n", moveNumber, outcome.winner == Side::Sente ? 'b' : 'w');
  });
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that has gone (velmoraq-trace ... | head) makes writes fail: the
  // games stop there and the status is 1, rather than death by a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  SeededRandomSource rng(options->seed);
  EngineState state;
  for (long long game = 0; game < options->games && std::ferror(stdout) == 0; ++game) TraceGame(state, rng, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
