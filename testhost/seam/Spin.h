#pragma once
#include <windows.h>

#include <cstdint>

// A bounded spin on shared memory before an event wait, for the seam's channel and for the
// raw round trip it is measured against. Under Wine every SetEvent and every wait that blocks
// is a request to the wineserver, dearer than the other side's whole answer; a waiting side
// that spins instead, and says so in the shared memory, spares the writer its SetEvent and
// itself the wait.
//
// The spin is bounded by this side's own clock alone: nothing the other side writes can make
// it longer. It adapts to what it finds: a spin that ends without the answer makes the next
// one an eighth shorter, down to kLeastSpinUs, so that an answer late now and then does not
// end the spinning but a run of long calls does; one that finds it goes back to the bound.
// The caller spins once after each message it sent, not on every turn of a wait, so that a
// wait for a long call (a dialog, a pause) or for nothing (an idle side) costs one spin at
// most.

namespace seam {

constexpr uint32_t kMostSpinUs = 100;
constexpr uint32_t kLeastSpinUs = 2;

class Spinner {
public:
    Spinner() {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        ticksPerUs = frequency.QuadPart / 1000000 > 0 ? frequency.QuadPart / 1000000 : 1;
    }

    // Spins until arrived() holds or the budget is spent; true when it held.
    template <class Arrived>
    bool Spin(Arrived arrived) {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        const long long deadline = start.QuadPart + ticksPerUs * budgetUs;
        for (;;) {
            for (int i = 0; i < kChecksPerClockRead; ++i) {
                if (arrived()) {
                    budgetUs = kMostSpinUs;
                    return true;
                }
                YieldProcessor();
            }
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (now.QuadPart >= deadline) break;
        }
        if (arrived()) return true;
        const uint32_t shorter = budgetUs - budgetUs / 8;
        budgetUs = shorter > kLeastSpinUs ? shorter : kLeastSpinUs;
        return false;
    }

    uint32_t BudgetUs() const { return budgetUs; }

private:
    static const int kChecksPerClockRead = 8;
    long long ticksPerUs = 1;
    uint32_t budgetUs = kMostSpinUs;
};

}  // namespace seam
