// SPDX-License-Identifier: Zlib
#include "platform/host/zone_route.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

constexpr int kNoZone = -1;
constexpr int kDeep = INT_MAX / 2;  // deeper than any picture is wide

bool holds(const HostZone& z, int x, int y) {
  return x >= z.x && y >= z.y && int64_t{x} - z.x < z.width && int64_t{y} - z.y < z.height;
}

// A zone's centre, as the keys put the pointer there.
int64_t centre_x(const HostZone& z) { return int64_t{z.x} + z.width / 2; }
int64_t centre_y(const HostZone& z) { return int64_t{z.y} + z.height / 2; }

// [from, to) of one axis of a zone, cut to [0, size).
std::pair<int, int> span_in(int start, int length, int size) {
  const int64_t end = int64_t{start} + std::max(length, 0);
  return {static_cast<int>(std::clamp<int64_t>(start, 0, size)),
          static_cast<int>(std::clamp<int64_t>(end, 0, size))};
}

// The first column from `x` on that no zone has taken yet, in a row's table of skips (each entry
// points at or before the next free column; the last entry, the row's end, is always free).
int free_from(std::vector<int>& row, size_t at, int x) {
  while (row[at + static_cast<size_t>(x)] != x) {
    int& skip = row[at + static_cast<size_t>(x)];
    skip = row[at + static_cast<size_t>(skip)];  // halve the path for the next look
    x = skip;
  }
  return x;
}

}  // namespace

void ZoneRoute::set_zones(std::vector<HostZone> zones) {
  follow_click();
  zones_ = std::move(zones);
  std::stable_sort(zones_.begin(), zones_.end(),
                   [](const HostZone& a, const HostZone& b) { return a.number < b.number; });
  planned_ = false;
}

void ZoneRoute::set_picture_size(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  planned_ = false;
}

const HostZone* ZoneRoute::zone_at(int x, int y) const {
  for (const HostZone& z : zones_) {
    if (holds(z, x, y)) return &z;
  }
  return nullptr;
}

ZoneStep ZoneRoute::step(ZoneKey key, bool repeat, int x, int y) {
  if (zones_.empty()) return {};
  const size_t count = zones_.size();
  switch (key) {
    case ZoneKey::kPress:
      return repeat ? ZoneStep{} : ZoneStep{false, 0, 0, true};
    case ZoneKey::kBack:
      if (repeat) return {};
      plan();
      for (size_t i = 0; i < count; ++i) {
        if (zones_[i].back && targets_[i].reachable) return move_to(i, true);
      }
      return {};
    case ZoneKey::kNext:
    case ZoneKey::kPrevious: {
      plan();
      // Going back one is going forward all but one, round the zones.
      const size_t by = key == ZoneKey::kNext ? 1 : count - 1;
      const HostZone* under = zone_at(x, y);
      size_t from = key == ZoneKey::kNext ? 0 : count - 1;  // from no zone: the first, or the last
      if (under != nullptr) from = (static_cast<size_t>(under - zones_.data()) + by) % count;
      const size_t zone = reachable_from(from, by);
      return zone == count ? ZoneStep{} : move_to(zone, false);
    }
  }
  return {};
}

bool ZoneRoute::goes_round(ZoneKey key, const HostZone* zone) {
  plan();
  const size_t count = zones_.size();
  if (zone == nullptr) return reachable_from(0, 1) == count;
  const auto at = static_cast<size_t>(zone - zones_.data());
  const bool next = key == ZoneKey::kNext;
  const size_t to = reachable_from((at + (next ? 1 : count - 1)) % count, next ? 1 : count - 1);
  return to != count && (next ? to <= at : to >= at);
}

void ZoneRoute::clicked(int x, int y, bool by_key) {
  const HostZone* zone = zone_at(x, y);
  if (zone != nullptr) click_ = Click{{x, y}, by_key, zone->back};
}

std::optional<ZonePoint> ZoneRoute::take_return() {
  return std::exchange(return_to_, std::nullopt);
}

void ZoneRoute::follow_click() {
  if (!click_) return;
  const Click click = *std::exchange(click_, std::nullopt);
  if (!click.back) {
    if (openers_.size() == kMaxOpeners) openers_.erase(openers_.begin());
    openers_.push_back(click.at);
    return;
  }
  if (openers_.empty()) return;
  if (click.by_key) return_to_ = openers_.back();
  openers_.pop_back();
}

size_t ZoneRoute::reachable_from(size_t from, size_t by) const {
  const size_t count = zones_.size();
  for (size_t tried = 0, i = from; tried < count; ++tried, i = (i + by) % count) {
    if (targets_[i].reachable) return i;
  }
  return count;
}

ZoneStep ZoneRoute::move_to(size_t zone, bool click) const {
  return {true, targets_[zone].x, targets_[zone].y, click};
}

// Each pixel of the picture goes to the lowest-numbered zone that holds it. Zones are taken in
// number order, each one filling only the pixels still free: the rows' skip tables jump over
// what is taken, so the work stays within a row per zone and a pass over the picture, however
// many zones overlap.
void ZoneRoute::plan() {
  if (planned_) return;
  planned_ = true;
  targets_.assign(zones_.size(), {});
  if (width_ == 0 || height_ == 0) return;
  const auto width = static_cast<size_t>(width_);
  const size_t pixels = width * static_cast<size_t>(height_);
  std::vector<int> owner(pixels, kNoZone);
  std::vector<int> skips((width + 1) * static_cast<size_t>(height_));
  for (size_t row = 0; row < static_cast<size_t>(height_); ++row) {
    for (size_t x = 0; x <= width; ++x) skips[row * (width + 1) + x] = static_cast<int>(x);
  }
  for (size_t i = 0; i < zones_.size(); ++i) {
    const HostZone& z = zones_[i];
    const auto [left, right] = span_in(z.x, z.width, width_);
    const auto [top, bottom] = span_in(z.y, z.height, height_);
    for (int y = top; y < bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * (width + 1);
      for (int x = free_from(skips, at, left); x < right; x = free_from(skips, at, x + 1)) {
        owner[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = static_cast<int>(i);
        skips[at + static_cast<size_t>(x)] = x + 1;
      }
    }
  }

  bool covered_centre = false;
  for (size_t i = 0; i < zones_.size(); ++i) {
    const HostZone& z = zones_[i];
    const int64_t cx = centre_x(z);
    const int64_t cy = centre_y(z);
    if (cx >= 0 && cy >= 0 && cx < width_ && cy < height_ &&
        owner[static_cast<size_t>(cy) * width + static_cast<size_t>(cx)] == static_cast<int>(i)) {
      targets_[i] = {true, static_cast<int>(cx), static_cast<int>(cy)};
    } else {
      covered_centre = true;
    }
  }
  if (!covered_centre) return;

  // How deep each pixel lies in its zone's own part: the steps to the nearest pixel of another
  // zone, of none, or beyond the picture. Two raster passes, each looking at the neighbours it
  // has already been through, give it exactly.
  std::vector<int> depth(pixels, kDeep);
  const auto depth_at = [&](int x, int y, int zone) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
    return owner[at] == zone ? depth[at] : 0;
  };
  const auto pass = [&](int from_x, int from_y, int by, const int(&looks)[4][2]) {
    for (int y = from_y; y >= 0 && y < height_; y += by) {
      for (int x = from_x; x >= 0 && x < width_; x += by) {
        const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
        if (owner[at] == kNoZone) continue;
        for (const auto& look : looks) {
          depth[at] = std::min(depth[at], depth_at(x + look[0], y + look[1], owner[at]) + 1);
        }
      }
    }
  };
  constexpr int kBehind[4][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  constexpr int kAhead[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  pass(0, 0, 1, kBehind);
  pass(width_ - 1, height_ - 1, -1, kAhead);

  // Of the deepest pixels, the one nearest the zone's centre; of those, the first in row order.
  // A zone reached at its centre is as deep as it needs to be.
  std::vector<int> deepest(zones_.size(), 0);
  std::vector<double> off_centre(zones_.size(), 0);
  for (size_t i = 0; i < zones_.size(); ++i) {
    if (targets_[i].reachable) deepest[i] = kDeep;
  }
  for (size_t at = 0; at < pixels; ++at) {
    if (owner[at] == kNoZone) continue;
    const auto zone = static_cast<size_t>(owner[at]);
    if (depth[at] < deepest[zone]) continue;
    const HostZone& z = zones_[zone];
    const int x = static_cast<int>(at % width);
    const int y = static_cast<int>(at / width);
    // Doubles: a centre far off the picture would overflow a square in integers.
    const auto dx = static_cast<double>(x - centre_x(z));
    const auto dy = static_cast<double>(y - centre_y(z));
    const double off = dx * dx + dy * dy;
    if (depth[at] == deepest[zone] && off >= off_centre[zone]) continue;
    deepest[zone] = depth[at];
    off_centre[zone] = off;
    targets_[zone] = {true, x, y};
  }
}

}  // namespace platform
