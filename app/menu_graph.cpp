// SPDX-License-Identifier: Zlib
#include "app/menu_graph.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {
namespace {

constexpr int kNoScreen = -1;

bool Opens(const MenuZone& zone) {
  return zone.action == ZoneAction::kOpen && zone.opens != kNoScreen;
}

std::string ScreenName(const MenuFile& menu, int screen) {
  const std::string& id = menu.screens[static_cast<size_t>(screen)].id;
  return id.empty() ? "(screen " + std::to_string(screen + 1) + ")" : id;
}

// Screens open one in the next, as a message names them: a chain longer than any too deep (it
// loops) by its ends only.
std::string ChainText(const MenuFile& menu, const std::vector<int>& screens) {
  constexpr size_t kWhole = kMaxNesting + 1, kEnds = 3;
  const bool cut = screens.size() > kWhole;
  std::string text;
  for (size_t i = 0; i < screens.size(); ++i) {
    if (cut && i >= kEnds && i < screens.size() - kEnds) continue;
    if (i > 0) text += " > ";
    if (cut && i == screens.size() - kEnds) {
      text += "... " + std::to_string(screens.size() - 2 * kEnds) + " more ... > ";
    }
    text += Shortened(ScreenName(menu, screens[i]));
  }
  return text;
}

// What the walk from the first screen found.
struct Walk {
  std::vector<std::vector<bool>> cycles;  // per screen, the zones that reopen a screen below
  std::vector<int> finished;              // screens in the order their walk ended
};

// Depth first: the stack is the chain of screens open at once. Each zone that reopens one of
// them is refused.
Walk WalkOpens(const MenuFile& menu, MenuErrors& errors) {
  const size_t count = menu.screens.size();
  enum class Mark : uint8_t { kUnseen, kOpen, kDone };
  std::vector<Mark> marks(count, Mark::kUnseen);
  Walk walk;
  walk.cycles.resize(count);
  for (size_t s = 0; s < count; ++s) walk.cycles[s].resize(menu.screens[s].zones.size());
  struct Step {
    int screen;
    size_t next_zone;
  };
  std::vector<Step> stack{{0, 0}};
  marks[0] = Mark::kOpen;
  while (!stack.empty()) {
    const int screen = stack.back().screen;
    const std::vector<MenuZone>& zones = menu.screens[static_cast<size_t>(screen)].zones;
    const size_t z = stack.back().next_zone++;
    if (z == zones.size()) {
      marks[static_cast<size_t>(screen)] = Mark::kDone;
      walk.finished.push_back(screen);
      stack.pop_back();
      continue;
    }
    const MenuZone& zone = zones[z];
    if (!Opens(zone)) continue;
    const Mark mark = marks[static_cast<size_t>(zone.opens)];
    if (mark == Mark::kOpen) {
      walk.cycles[static_cast<size_t>(screen)][z] = true;
      if (errors.Hidden(zone.source, zone.line)) continue;
      std::vector<int> chain;
      chain.reserve(stack.size() + 1);
      for (const Step& step : stack) chain.push_back(step.screen);
      chain.push_back(zone.opens);
      errors.Error(zone.source, {zone.line, zone.column},
                   "zone " + std::to_string(z + 1) + " opens " +
                       Quote(ScreenName(menu, zone.opens)) +
                       ", which is open already: " + ChainText(menu, chain));
    } else if (mark == Mark::kUnseen) {
      marks[static_cast<size_t>(zone.opens)] = Mark::kOpen;
      stack.push_back({zone.opens, 0});
    }
  }
  return walk;
}

// Without the cycles the graph has none, and the reverse of `finished` lists every screen
// before the ones it opens: the deepest each screen can be open at follows in one pass. Each
// screen's opener on that deepest chain goes into `opener`.
std::vector<int> DeepestNesting(const MenuFile& menu, const Walk& walk, std::vector<int>& opener) {
  const size_t count = menu.screens.size();
  std::vector<int> depth(count, 0);
  opener.assign(count, kNoScreen);
  depth[0] = 1;
  for (auto it = walk.finished.rbegin(); it != walk.finished.rend(); ++it) {
    const size_t screen = static_cast<size_t>(*it);
    const std::vector<MenuZone>& zones = menu.screens[screen].zones;
    for (size_t z = 0; z < zones.size(); ++z) {
      if (!Opens(zones[z]) || walk.cycles[screen][z]) continue;
      const size_t target = static_cast<size_t>(zones[z].opens);
      if (depth[screen] + 1 > depth[target]) {
        depth[target] = depth[screen] + 1;
        opener[target] = static_cast<int>(screen);
      }
    }
  }
  return depth;
}

// Refuses every open of `screen`, open at kMaxNesting along the chain `opener` tells.
void RefuseOpensOf(const MenuFile& menu, const Walk& walk, const std::vector<int>& opener,
                   size_t screen, MenuErrors& errors) {
  std::vector<int> chain;
  for (int s = static_cast<int>(screen); s != kNoScreen; s = opener[static_cast<size_t>(s)]) {
    chain.insert(chain.begin(), s);
  }
  const std::vector<MenuZone>& zones = menu.screens[screen].zones;
  for (size_t z = 0; z < zones.size(); ++z) {
    const MenuZone& zone = zones[z];
    if (!Opens(zone) || walk.cycles[screen][z] || errors.Hidden(zone.source, zone.line)) continue;
    chain.push_back(zone.opens);
    errors.Error(zone.source, {zone.line, zone.column},
                 "zone " + std::to_string(z + 1) + " opens " + Quote(ScreenName(menu, zone.opens)) +
                     ", which would make " + std::to_string(kMaxNesting + 1) +
                     " screens open at once (at most " + std::to_string(kMaxNesting) +
                     "): " + ChainText(menu, chain));
    chain.pop_back();
  }
}

}  // namespace

void CheckNesting(const MenuFile& menu, MenuErrors& errors) {
  const Walk walk = WalkOpens(menu, errors);
  std::vector<int> opener;
  const std::vector<int> depth = DeepestNesting(menu, walk, opener);
  // Every chain too deep passes a screen open at exactly kMaxNesting; its opens are refused.
  for (size_t screen = 0; screen < depth.size(); ++screen) {
    if (depth[screen] == kMaxNesting) RefuseOpensOf(menu, walk, opener, screen, errors);
  }
}

}  // namespace app
