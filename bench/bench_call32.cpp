// One bridged call of a host function (typed entry, Call32, CALLPROC32W, the export) against a
// direct call of the same function and a libffi call through a prepared cif, in the same run.
#include <benchmark/benchmark.h>
#include <ffi.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "bridge/bridge.h"
#include "machine/machine.h"

namespace {

using platform::FarPtr;

// Host allocations, to show that a call makes none.
std::atomic<uint64_t> allocations{0};

[[gnu::noinline]] uint32_t Sum2(uint32_t a, uint32_t b) {
  return a + b;
}

[[gnu::noinline]] uint32_t Sum10(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                 uint32_t f, uint32_t g, uint32_t h, uint32_t i, uint32_t j) {
  return a + b + c + d + e + f + g + h + i + j;
}

// Sum2 (bench)
uint32_t Sum2Export(machine::win32::Env&, machine::win32::Args a) {
  return Sum2(a[0], a[1]);
}

// Sum10 (bench)
uint32_t Sum10Export(machine::win32::Env&, machine::win32::Args a) {
  return Sum10(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

constexpr machine::win32::Export kBenchExports[] = {
    {"Sum2", "ii", Sum2Export},
    {"Sum10", "ppppiiiiii", Sum10Export},
    {"Sum10Values", "iiiiiiiiii", Sum10Export},
};
constexpr machine::win32::ModuleDef kBenchModule{"bench", kBenchExports};

// The machine, the bridge and four records the pointer arguments name.
struct Bridged {
  Bridged() : bridge(m.memory(), m.cpu(), m.data(), m.runtime(), m.kernel(), m.user()) {
    m.modules32().Register(kBenchModule);
    bridge.InitBridge();
    sum2 = bridge.BindProc32(m.data().Literal("Sum2"), m.data().Literal("bench"),
                             m.data().Literal("ii"));
    sum10 = bridge.BindProc32(m.data().Literal("Sum10"), m.data().Literal("bench"),
                              m.data().Literal("ppppiiiiii"));
    sum10Values = bridge.BindProc32(m.data().Literal("Sum10Values"), m.data().Literal("bench"),
                                    m.data().Literal("iiiiiiiiii"));
    for (FarPtr& r : records) r = m.space().AllocateSegment(64, platform::SegmentKind::Data);
  }
  machine::Machine m;
  bridge::Bridge bridge;
  bridge::ProcId sum2 = -1, sum10 = -1;  // Sum10 with four pointers
  bridge::ProcId sum10Values = -1;       // and with none
  std::array<FarPtr, 4> records;
};

void Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

// The baselines start on a cache line of their own, so that where their short loop falls, and
// with it their time, does not move with unrelated code.
[[gnu::aligned(64)]] void BM_Direct2(benchmark::State& state) {
  uint32_t (*volatile fn)(uint32_t, uint32_t) = Sum2;
  uint32_t a = 1, b = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(fn(a, b));
  }
}

// The same four pointer arguments as linear addresses, as the 32-bit side gets them.
[[gnu::aligned(64)]] void BM_Direct10(benchmark::State& state) {
  decltype(&Sum10) volatile fn = Sum10;
  uint32_t p0 = 0x10000, p1 = 0x20000, p2 = 0x30000, p3 = 0x40000, five = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(five);
    benchmark::DoNotOptimize(fn(p0, p1, p2, p3, five, 6, 7, 8, 9, 10));
  }
}

template <size_t N>
struct FfiCall {
  explicit FfiCall(void (*target)()) : fn(target) {
    types.fill(&ffi_type_uint32);
    ok = ffi_prep_cif(&cif, FFI_DEFAULT_ABI, N, &ffi_type_uint32, types.data()) == FFI_OK;
    for (size_t i = 0; i < N; ++i) {
      values[i] = static_cast<uint32_t>(i + 1);
      pointers[i] = &values[i];
    }
  }
  void (*fn)();
  ffi_cif cif;
  std::array<ffi_type*, N> types;
  std::array<uint32_t, N> values;
  std::array<void*, N> pointers;
  bool ok;
};

// ffi_call of `fn`, prepared for N 32-bit arguments, until the state stops.
template <size_t N>
void MeasureFfi(benchmark::State& state, void (*fn)()) {
  FfiCall<N> call(fn);
  Check(state, call.ok, "ffi_prep_cif");
  ffi_arg result;
  for (auto _ : state) {
    ffi_call(&call.cif, call.fn, &result, call.pointers.data());
    benchmark::DoNotOptimize(result);
  }
}

void BM_Ffi2(benchmark::State& state) {
  MeasureFfi<2>(state, FFI_FN(Sum2));
}

void BM_Ffi10(benchmark::State& state) {
  MeasureFfi<10>(state, FFI_FN(Sum10));
}

// For scale: the far call a typed entry makes, with two arguments, to a callee that only
// returns; what every bridged call costs before Call32 and CALLPROC32W do anything.
uint32_t ReturnsAtOnce(void*, platform::Cpu& cpu) {
  cpu.ReturnFar(8);
  return 0;
}

void BM_FarCallOnly2(benchmark::State& state) {
  machine::Machine m;
  platform::Cpu& cpu = m.cpu();
  const platform::FarProc target = cpu.Register("ReturnsAtOnce", ReturnsAtOnce, nullptr);
  uint32_t a = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(cpu.FarCallWith(target, a, uint32_t{2}));
  }
}

// `call` (one bridged call) until the state stops, counting the host allocations made meanwhile.
template <class Call>
void MeasureBridged(benchmark::State& state, bool bound, Call call) {
  Check(state, bound, "binding");
  const uint64_t before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(call());
  state.counters["allocs"] = static_cast<double>(allocations.load() - before);
}

void BM_Bridged2(benchmark::State& state) {
  Bridged b;
  const bridge::TypedEntry<uint32_t, uint32_t> entry{b.bridge.Call32Address()};
  platform::Cpu& cpu = b.m.cpu();
  uint32_t a = 1;
  MeasureBridged(state, b.sum2 >= 0, [&] {
    benchmark::DoNotOptimize(a);
    return entry(cpu, a, 2, b.sum2);
  });
}

void BM_Bridged10(benchmark::State& state) {
  Bridged b;
  const bridge::TypedEntry<FarPtr, FarPtr, FarPtr, FarPtr, uint32_t, uint32_t, uint32_t, uint32_t,
                           uint32_t, uint32_t>
      entry{b.bridge.Call32Address()};
  platform::Cpu& cpu = b.m.cpu();
  const auto& r = b.records;
  uint32_t five = 5;
  MeasureBridged(state, b.sum10 >= 0, [&] {
    benchmark::DoNotOptimize(five);
    return entry(cpu, r[0], r[1], r[2], r[3], five, 6, 7, 8, 9, 10, b.sum10);
  });
}

// For scale: the same call with ten plain values, to show what translating four pointers costs.
void BM_Bridged10Values(benchmark::State& state) {
  Bridged b;
  const bridge::TypedEntry<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                           uint32_t, uint32_t, uint32_t>
      entry{b.bridge.Call32Address()};
  platform::Cpu& cpu = b.m.cpu();
  uint32_t five = 5;
  MeasureBridged(state, b.sum10Values >= 0, [&] {
    benchmark::DoNotOptimize(five);
    return entry(cpu, 1, 2, 3, 4, five, 6, 7, 8, 9, 10, b.sum10Values);
  });
}

BENCHMARK(BM_Direct2);
BENCHMARK(BM_Ffi2);
BENCHMARK(BM_FarCallOnly2);
BENCHMARK(BM_Bridged2);
BENCHMARK(BM_Direct10);
BENCHMARK(BM_Ffi10);
BENCHMARK(BM_Bridged10);
BENCHMARK(BM_Bridged10Values);

}  // namespace

// Counting replacements of the global allocation functions. GCC takes the free() of a pointer
// that its own replaced operator new gave for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
