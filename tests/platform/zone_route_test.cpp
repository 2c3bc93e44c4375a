// SPDX-License-Identifier: Zlib
// The keys' way through the zones: which zone a pixel is in where zones overlap, and what each
// key asks for from each place, over zones that overlap, cover one another whole, reach past the
// picture or have no pixels at all.
#include "platform/host/zone_route.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::HostZone;
using platform::ZoneKey;
using platform::ZoneRoute;
using platform::ZoneStep;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Given out of number order: the route keeps them by number.
const std::vector<HostZone> kZones = {
    {0, 20, 8, 8, 8, "ocho", true},      // a second back zone
    {5, 5, 10, 10, 2, "dos", false},     // overlaps 1; its centre, (10, 10), is its own
    {0, 0, 10, 10, 1, "uno", false},     //
    {0, 0, 6, 6, 3, "tres", false},      // inside 1: no pixel of its own
    {20, 0, 10, 10, 4, "cuatro", true},  // the first back zone
    {16, 0, 14, 10, 5, "cinco", false},  // 4 covers its centre; its own part is columns 16-19
    {35, 25, 10, 10, 6, "seis", false},  // its centre, (40, 30), lies past the picture
    {30, 20, 0, 5, 7, "siete", false},   // no width
};

ZoneStep none() { return {}; }
ZoneStep move(int x, int y) { return {true, x, y, false}; }
ZoneStep click() { return {false, 0, 0, true}; }
ZoneStep move_and_click(int x, int y) { return {true, x, y, true}; }

TEST(ZoneRoute, APixelIsInTheLowestNumberedZoneThatHoldsIt) {
  ZoneRoute route;
  route.set_zones(kZones);
  const struct {
    int x, y;
    int number;  // 0: none
  } cases[] = {
      {0, 0, 1},   {9, 9, 1},   {2, 2, 1},    // 3 lies under 1
      {10, 10, 2}, {14, 14, 2}, {15, 14, 0},  // both ends included, no further
      {16, 0, 5},  {19, 9, 5},  {20, 0, 4},  {29, 9, 4},
      {30, 9, 0},  {16, 10, 0}, {39, 29, 6}, {30, 20, 0},  // 7 has no pixels
      {-1, 0, 0},  {0, -1, 0},
  };
  for (const auto& c : cases) {
    const HostZone* zone = route.zone_at(c.x, c.y);
    EXPECT_EQ(zone == nullptr ? 0 : zone->number, c.number) << "at " << c.x << "," << c.y;
  }
}

// Zones 3 and 7 cannot be reached: the keys go round past 8, the last they reach, and 1.
TEST(ZoneRoute, TheKeysGoRoundOnlyFromTheEndsOfTheZonesTheyReach) {
  ZoneRoute route;
  route.set_zones(kZones);
  route.set_picture_size(kWidth, kHeight);
  for (const HostZone& zone : route.zones()) {
    EXPECT_EQ(route.goes_round(ZoneKey::kNext, &zone), zone.number == 8) << zone.number;
    EXPECT_EQ(route.goes_round(ZoneKey::kPrevious, &zone), zone.number == 1) << zone.number;
  }
  // From no zone the keys go to one, while there is one they reach.
  EXPECT_FALSE(route.goes_round(ZoneKey::kNext, nullptr));
  EXPECT_FALSE(route.goes_round(ZoneKey::kPrevious, nullptr));
  route.set_zones({{0, 0, 10, 10, 1, "uno"}});
  EXPECT_TRUE(route.goes_round(ZoneKey::kNext, &route.zones()[0]));
  EXPECT_TRUE(route.goes_round(ZoneKey::kPrevious, &route.zones()[0]));
  for (const std::vector<HostZone>& unreachable :
       {std::vector<HostZone>{}, std::vector<HostZone>{{30, 20, 0, 5, 7, "siete"}},
        std::vector<HostZone>{{50, 50, 5, 5, 1, "fuera"}}}) {
    route.set_zones(unreachable);
    EXPECT_TRUE(route.goes_round(ZoneKey::kNext, nullptr)) << unreachable.size();
    EXPECT_TRUE(route.goes_round(ZoneKey::kPrevious, nullptr)) << unreachable.size();
  }
}

TEST(ZoneRoute, EachKeyFromEachPlace) {
  const std::vector<HostZone> one = {{0, 0, 10, 10, 1, "uno", false}};
  const std::vector<HostZone> back_covered = {{0, 0, 10, 10, 1, "uno", false},
                                              {2, 2, 4, 4, 2, "dos", true},
                                              {20, 0, 10, 10, 3, "tres", true}};
  const std::vector<HostZone> nothing;
  const struct {
    const char* what;
    const std::vector<HostZone>& zones;
    int x, y;  // the pointer
    ZoneKey key;
    bool repeat;
    ZoneStep step;
  } cases[] = {
      {"next from no zone: the first", kZones, 39, 15, ZoneKey::kNext, false, move(5, 5)},
      {"next from 1", kZones, 1, 1, ZoneKey::kNext, false, move(10, 10)},
      {"next from 1's pixel over 3", kZones, 2, 2, ZoneKey::kNext, false, move(10, 10)},
      {"next from 2 passes 3, covered whole", kZones, 12, 12, ZoneKey::kNext, false, move(25, 5)},
      {"next from 4: 5's own part, deepest and nearest its centre", kZones, 25, 5, ZoneKey::kNext,
       false, move(18, 5)},
      {"next from 5: 6 inside the picture", kZones, 17, 5, ZoneKey::kNext, false, move(37, 27)},
      {"next from 6 passes 7, with no pixels", kZones, 37, 27, ZoneKey::kNext, false, move(4, 24)},
      {"next from the last: the first", kZones, 4, 24, ZoneKey::kNext, false, move(5, 5)},
      {"next held down repeats", kZones, 1, 1, ZoneKey::kNext, true, move(10, 10)},
      {"previous from no zone: the last", kZones, 39, 15, ZoneKey::kPrevious, false, move(4, 24)},
      {"previous from the first: the last", kZones, 5, 5, ZoneKey::kPrevious, false, move(4, 24)},
      {"previous from 8 passes 7", kZones, 4, 24, ZoneKey::kPrevious, false, move(37, 27)},
      {"previous from 5", kZones, 18, 5, ZoneKey::kPrevious, false, move(25, 5)},
      {"previous from 4 passes 3", kZones, 25, 5, ZoneKey::kPrevious, false, move(10, 10)},
      {"previous held down repeats", kZones, 25, 5, ZoneKey::kPrevious, true, move(10, 10)},
      {"next with one zone stays on it", one, 5, 5, ZoneKey::kNext, false, move(5, 5)},
      {"previous with one zone goes to it", one, 30, 30, ZoneKey::kPrevious, false, move(5, 5)},
      {"press: a click where the pointer is", kZones, 12, 12, ZoneKey::kPress, false, click()},
      {"press over no zone clicks all the same", kZones, 39, 15, ZoneKey::kPress, false, click()},
      {"press held down clicks once", kZones, 12, 12, ZoneKey::kPress, true, none()},
      {"back: a click on the first back zone", kZones, 1, 1, ZoneKey::kBack, false,
       move_and_click(25, 5)},
      {"back held down clicks once", kZones, 1, 1, ZoneKey::kBack, true, none()},
      {"back with no back zone", one, 5, 5, ZoneKey::kBack, false, none()},
      {"back passes a back zone covered whole", back_covered, 5, 5, ZoneKey::kBack, false,
       move_and_click(25, 5)},
      {"no zones: next", nothing, 5, 5, ZoneKey::kNext, false, none()},
      {"no zones: previous", nothing, 5, 5, ZoneKey::kPrevious, false, none()},
      {"no zones: press", nothing, 5, 5, ZoneKey::kPress, false, none()},
      {"no zones: back", nothing, 5, 5, ZoneKey::kBack, false, none()},
  };
  for (const auto& c : cases) {
    ZoneRoute route;
    route.set_picture_size(kWidth, kHeight);
    route.set_zones(c.zones);
    const ZoneStep step = route.step(c.key, c.repeat, c.x, c.y);
    EXPECT_EQ(step, c.step) << c.what << ": got move " << step.move << " to " << step.x << ","
                            << step.y << ", click " << step.click;
  }
}

// Where the keys go is worked out again when the zones or the picture change.
TEST(ZoneRoute, FollowsNewZonesAndANewPictureSize) {
  ZoneRoute route;
  route.set_picture_size(kWidth, kHeight);
  route.set_zones(kZones);
  EXPECT_EQ(route.step(ZoneKey::kNext, false, 17, 5), move(37, 27));
  route.set_picture_size(50, 40);  // 6's centre is in the picture now
  EXPECT_EQ(route.step(ZoneKey::kNext, false, 17, 5), move(40, 30));
  route.set_zones({{30, 20, 4, 4, 1, "uno", true}});
  EXPECT_EQ(route.step(ZoneKey::kBack, false, 0, 0), move_and_click(32, 22));
  route.set_picture_size(0, 0);  // nothing to reach
  EXPECT_EQ(route.step(ZoneKey::kNext, false, 0, 0), none());
}

// Focus goes back where it came from: a key's click on a back zone sends the pointer to the
// place of the click that opened the screen it leaves, however that screen was opened; the
// user's own click on a back zone leaves the pointer where the user has it.
TEST(ZoneRoute, FocusGoesBackToWhereTheScreenLeftWasOpened) {
  // Two screens at the same place, as a menu and a module: the module's back zone lies over the
  // menu's exit zone.
  const std::vector<HostZone> menu = {{0, 0, 10, 10, 1, "modulo", false},
                                      {20, 20, 10, 10, 2, "salir", false}};
  const std::vector<HostZone> module = {{0, 0, 5, 5, 1, "texto", false},
                                        {20, 20, 10, 10, 2, "volver", true}};
  const std::vector<HostZone> page = {{20, 20, 10, 10, 1, "volver", true}};
  struct Click {
    int x, y;
    bool by_key;
    const std::vector<HostZone>* then;  // the zones shown after it
  };
  const struct {
    const char* name;
    std::vector<Click> clicks;
    std::optional<platform::ZonePoint> back_to;  // after the last click
  } cases[] = {
      {"key in, key out",
       {{3, 4, true, &module}, {25, 25, true, &menu}},
       platform::ZonePoint{3, 4}},
      {"mouse in, key out",
       {{7, 2, false, &module}, {22, 28, true, &menu}},
       platform::ZonePoint{7, 2}},
      {"key in, mouse out", {{3, 4, true, &module}, {25, 25, false, &menu}}, std::nullopt},
      {"two deep, out once",
       {{3, 4, true, &module}, {1, 1, true, &page}, {25, 25, true, &module}},
       platform::ZonePoint{1, 1}},
      {"two deep, out twice",
       {{3, 4, true, &module}, {1, 1, true, &page}, {25, 25, true, &module}, {25, 25, true, &menu}},
       platform::ZonePoint{3, 4}},
      {"a click on no zone changes nothing",
       {{3, 4, true, &module}, {15, 15, true, &module}, {25, 25, true, &menu}},
       platform::ZonePoint{3, 4}},
      {"back with nothing opened", {{25, 25, true, &menu}}, std::nullopt},
  };
  for (const auto& c : cases) {
    ZoneRoute route;
    route.set_picture_size(kWidth, kHeight);
    route.set_zones(menu);
    for (const Click& click : c.clicks) {
      route.take_return();  // as the back end takes it, each time the zones change
      route.clicked(click.x, click.y, click.by_key);
      route.set_zones(*click.then);
    }
    const std::optional<platform::ZonePoint> back_to = route.take_return();
    ASSERT_EQ(back_to.has_value(), c.back_to.has_value()) << c.name;
    if (back_to)
      EXPECT_EQ(std::pair(back_to->x, back_to->y), std::pair(c.back_to->x, c.back_to->y)) << c.name;
    EXPECT_FALSE(route.take_return()) << c.name << ": taken once";
  }
}

// Many zones over one another: each still goes to the lowest number, and only what it keeps.
TEST(ZoneRoute, ZonesPiledUpLeaveEachOnlyItsOwnPart) {
  std::vector<HostZone> piled;
  for (int n = 1; n <= 20; ++n) piled.push_back({0, 0, kWidth, n, n});
  ZoneRoute route;
  route.set_picture_size(kWidth, kHeight);
  route.set_zones(piled);
  int x = 0;
  int y = kHeight - 1;  // under no zone: the first comes next
  for (int n = 1; n <= 20; ++n) {
    const ZoneStep step = route.step(ZoneKey::kNext, false, x, y);
    ASSERT_TRUE(step.move) << "to zone " << n;
    // Zone n keeps row n - 1 alone: the row of its own nearest its centre column.
    EXPECT_EQ(step.y, n - 1) << "zone " << n;
    EXPECT_EQ(step.x, kWidth / 2) << "zone " << n;
    ASSERT_NE(route.zone_at(step.x, step.y), nullptr);
    EXPECT_EQ(route.zone_at(step.x, step.y)->number, n);
    x = step.x;
    y = step.y;
  }
}

}  // namespace
