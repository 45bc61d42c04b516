// Device contexts on the window's surface, pens, and Bezier curves drawn with them.
#include <gtest/gtest.h>

#include "machine/win32/gdi32/pen.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

constexpr uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000, kWhite = Surface::kWhite;
constexpr uint32_t kWindow = test::FakeWindows::kWindow;

class Gdi : public test::Win32Test {
 protected:
  uint32_t Points(std::vector<POINT> points) {
    const uint32_t at = Buffer(static_cast<uint32_t>(points.size() * sizeof(POINT)));
    space.View().WriteLinear(at, points.data(), static_cast<uint32_t>(points.size() * 8));
    return at;
  }
  uint32_t Bezier(uint32_t dc, std::vector<POINT> points) {
    const uint32_t n = static_cast<uint32_t>(points.size());
    return Call("gdi32", "PolyBezier", {dc, Points(std::move(points)), n});
  }
  int CountOf(uint32_t color) const {
    int n = 0;
    for (int y = 0; y < env.surface.Height(); ++y)
      for (int x = 0; x < env.surface.Width(); ++x) n += env.surface.Pixel(x, y) == color;
    return n;
  }
};

TEST_F(Gdi, ABezierWithAPenSetsThePixelsOfItsCurve) {
  const uint32_t dc = Call("user32", "GetDC", {kWindow});
  ASSERT_NE(dc, 0u);
  const uint32_t pen = Call("gdi32", "CreatePen", {0, 1, kRed});
  const uint32_t stock = Call("gdi32", "SelectObject", {dc, pen});
  EXPECT_NE(stock, 0u) << "the DC's first pen is the stock black pen";

  // Control points on one line: the curve is that straight line, ends included.
  ASSERT_EQ(Bezier(dc, {{10, 20}, {30, 20}, {60, 20}, {100, 20}}), 1u);
  for (int x = 10; x <= 100; ++x) EXPECT_EQ(env.surface.Pixel(x, 20), kRed) << x;
  EXPECT_EQ(env.surface.Pixel(9, 20), kWhite);
  EXPECT_EQ(env.surface.Pixel(101, 20), kWhite);
  EXPECT_EQ(env.surface.Pixel(50, 21), kWhite);
  EXPECT_EQ(CountOf(kRed), 91);

  // A curve proper passes through its ends and the point at t = 1/2:
  // (p0 + 3 p1 + 3 p2 + p3) / 8 = (200, 225) here.
  ASSERT_EQ(Bezier(dc, {{100, 300}, {100, 200}, {300, 200}, {300, 300}}), 1u);
  EXPECT_EQ(env.surface.Pixel(100, 300), kRed);
  EXPECT_EQ(env.surface.Pixel(300, 300), kRed);
  EXPECT_EQ(env.surface.Pixel(200, 225), kRed);
  EXPECT_EQ(env.surface.Pixel(200, 200), kWhite) << "control points are not on the curve";

  // The stock pen back, the red one deleted.
  EXPECT_EQ(Call("gdi32", "SelectObject", {dc, stock}), pen);
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 1u);
  ASSERT_EQ(Bezier(dc, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}), 1u);
  EXPECT_EQ(env.surface.Pixel(6, 5), 0u) << "black";
  EXPECT_EQ(Call("user32", "ReleaseDC", {kWindow, dc}), 1u);
}

TEST_F(Gdi, PenWidthStyleAndChains) {
  const uint32_t dc = Call("user32", "GetDC", {0});  // the screen draws into the same surface
  ASSERT_NE(dc, 0u);
  Call("gdi32", "SelectObject", {dc, Call("gdi32", "CreatePen", {0, 3, kBlue})});
  // Two curves chained: the end of the first starts the second.
  ASSERT_EQ(Bezier(dc, {{10, 50}, {20, 50}, {30, 50}, {40, 50}, {40, 60}, {40, 70}, {40, 80}}), 1u);
  for (int y : {49, 50, 51}) EXPECT_EQ(env.surface.Pixel(25, y), kBlue) << y;
  EXPECT_EQ(env.surface.Pixel(25, 52), kWhite);
  for (int x : {39, 40, 41}) EXPECT_EQ(env.surface.Pixel(x, 65), kBlue) << x;

  const int before = CountOf(kBlue);
  Call("gdi32", "SelectObject", {dc, Call("gdi32", "CreatePen", {5, 1, kBlue})});  // PS_NULL
  ASSERT_EQ(Bezier(dc, {{10, 90}, {20, 90}, {30, 90}, {40, 90}}), 1u);
  EXPECT_EQ(CountOf(kBlue), before) << "the null pen draws nothing";

  Call("gdi32", "SelectObject", {dc, Call("gdi32", "CreatePen", {2, 1, kRed})});  // PS_DOT
  ASSERT_EQ(Bezier(dc, {{0, 120}, {33, 120}, {66, 120}, {99, 120}}), 1u);
  EXPECT_EQ(CountOf(kRed), 51) << "dots of three pixels every six";
  EXPECT_EQ(env.surface.Pixel(2, 120), kRed);
  EXPECT_EQ(env.surface.Pixel(3, 120), kWhite);
}

TEST_F(Gdi, FarOffCoordinatesAreClippedToTheSurface) {
  const uint32_t dc = Call("user32", "GetDC", {kWindow});
  Call("gdi32", "SelectObject", {dc, Call("gdi32", "CreatePen", {0, 1, kRed})});
  ASSERT_EQ(Bezier(dc, {{-2000000000, 10}, {-1000000000, 10}, {1000000000, 10}, {2000000000, 10}}),
            1u);
  EXPECT_EQ(CountOf(kRed), env.surface.Width()) << "the whole row, nothing else";
}

TEST_F(Gdi, Failures) {
  const uint32_t dc = Call("user32", "GetDC", {kWindow});
  struct Case {
    const char* what;
    std::string_view module, name;
    std::vector<uint32_t> args;
    uint32_t error;
  } cases[] = {
      {"GetDC of no window", "user32", "GetDC", {kWindow + 4}, ERROR_INVALID_WINDOW_HANDLE},
      {"points not 1 + 3n", "gdi32", "PolyBezier", {dc, Buffer(24), 3}, ERROR_INVALID_PARAMETER},
      {"points unmapped", "gdi32", "PolyBezier", {dc, kBad, 4}, ERROR_NOACCESS},
      {"points past mapped memory", "gdi32", "PolyBezier", {dc, AtEnd(16), 4}, ERROR_NOACCESS},
  };
  for (const Case& c : cases) {
    env.lastError = 0;
    EXPECT_EQ(Call(c.module, c.name, c.args), 0u) << c.what;
    EXPECT_EQ(env.lastError, c.error) << c.what;
  }
  EXPECT_EQ(CountOf(kWhite), env.surface.Width() * env.surface.Height()) << "nothing drawn";
}

// Source: Microsoft's CreatePen page (the styles; a dashed style wider than one draws solid),
// its DeleteObject page ("If the specified handle is not valid or is currently selected into a
// DC, the return value is zero"), and the public conformance cases of CreatePen's styles 7 to 15
// (solid), PS_NULL (the stock NULL_PEN) and of GDI calls with a null object (no last error).
TEST_F(Gdi, PenStylesAndObjectsAsWindowsGivesThem) {
  const uint32_t nullPen = Call("gdi32", "CreatePen", {5, 7, kRed});
  EXPECT_NE(nullPen, 0u);
  EXPECT_EQ(Call("gdi32", "CreatePen", {5, 1, kBlue}), nullPen) << "one stock NULL_PEN";
  EXPECT_EQ(Call("gdi32", "DeleteObject", {nullPen}), 1u) << "a stock object stays";
  EXPECT_EQ(Call("gdi32", "CreatePen", {5, 1, 0}), nullPen);

  const uint32_t dc = Call("user32", "GetDC", {kWindow});
  struct Case {
    uint32_t style;
    bool draws;
  } cases[] = {{0, true}, {5, false}, {6, true},  {7, true},       {8, true},
               {9, true}, {12, true}, {15, true}, {0x10000, true}, {0x10005, false}};
  for (const Case& c : cases) {
    const uint32_t pen = Call("gdi32", "CreatePen", {c.style, 1, kRed});
    ASSERT_NE(pen, 0u) << c.style;
    const uint32_t previous = Call("gdi32", "SelectObject", {dc, pen});
    ASSERT_EQ(Bezier(dc, {{10, 20}, {30, 20}, {60, 20}, {100, 20}}), 1u);
    EXPECT_EQ(CountOf(kRed), c.draws ? 91 : 0) << "style " << c.style;
    Call("gdi32", "SelectObject", {dc, previous});
    Call("gdi32", "DeleteObject", {pen});
    for (int x = 0; x < env.surface.Width(); ++x) env.surface.SetPixel(x, 20, kWhite);
  }

  const uint32_t pen = Call("gdi32", "CreatePen", {0, 1, kRed});
  const uint32_t stock = Call("gdi32", "SelectObject", {dc, pen});
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 0u) << "selected: not deleted";
  ASSERT_EQ(Bezier(dc, {{10, 20}, {30, 20}, {60, 20}, {100, 20}}), 1u);
  EXPECT_EQ(CountOf(kRed), 91) << "the pen stays and draws";
  for (int x = 0; x < env.surface.Width(); ++x) env.surface.SetPixel(x, 20, kWhite);
  EXPECT_EQ(Call("gdi32", "SelectObject", {dc, stock}), pen);
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 1u) << "deselected: deleted";
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 0u);
  EXPECT_EQ(env.lastError, ERROR_INVALID_HANDLE) << "gone";

  for (const char* name : {"SelectObject", "DeleteObject"}) {
    env.lastError = 0xDEAD;
    const std::vector<uint32_t> args = std::string_view(name) == "SelectObject"
                                           ? std::vector<uint32_t>{dc, 0}
                                           : std::vector<uint32_t>{0};
    EXPECT_EQ(Call("gdi32", name, args), 0u) << name;
    EXPECT_EQ(env.lastError, 0xDEADu) << name << " of no object sets no error";
  }
  Call("user32", "ReleaseDC", {kWindow, dc});
}

TEST_F(Gdi, GetCaptureReadsTheWindowTable) {
  EXPECT_EQ(Call("user32", "GetCapture", {}), 0u);
  windows.capture = kWindow;
  EXPECT_EQ(Call("user32", "GetCapture", {}), kWindow);
}

}  // namespace
}  // namespace machine::win32
