// The planner (see planner.h for the argument it rests on).
#include "encode/planner.h"

#include <cstring>

namespace {

// The residues that residue c can become at a run of `zeros` zero bytes
// that begins at `offset`.
Residues reachable(unsigned c, std::uint64_t offset, std::uint64_t zeros) {
    std::uint64_t owed = (c + 3 - offset % 3) % 3;  // zeros that complete the group in progress
    Residues stay = 1u << c;
    if (zeros <= owed) return stay;
    if (zeros - owed == 1) return stay | 1u << (c + 1) % 3;
    return EVERY_RESIDUE;
}

void plan_run(Plan* plan, std::uint64_t offset, std::uint64_t zeros) {
    for (Chain& chain : plan->chain) {
        Residues before = 0;
        for (unsigned c = 0; c < 3; ++c)
            if (reachable(c, offset, zeros) & chain.good) before |= 1u << c;
        if (before == chain.good) continue;
        chain.growth[chain.growths++] = Growth{offset, before, chain.good};
        chain.good = before;
    }
}

bool settled(const Plan* plan) { return plan->chain[0].good == EVERY_RESIDUE; }

// Whether a 64-bit word holds a zero byte.
bool has_zero_byte(std::uint64_t word) { return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0; }

}  // namespace

void plan_start(Plan* plan, std::uint64_t end) {
    for (unsigned added = 0; added < 3; ++added) {
        Chain& chain = plan->chain[added];
        chain.last = chain.good = 1u << (end + added) % 3;
        chain.growths = 0;
    }
    plan->in_run = false;
    plan->run_end = 0;
    plan->aim = &plan->chain[0];
}

bool plan_settled(const Plan* plan) { return settled(plan); }

void plan_scan(Plan* plan, const unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    std::size_t i = size;
    while (i > 0 && !settled(plan)) {
        // Words without a zero byte, and inside a run words of zeros only,
        // are passed over whole.
        if (i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i - 8, 8);
            if (plan->in_run ? word == 0 : !has_zero_byte(word)) {
                i -= 8;
                continue;
            }
        }
        --i;
        bool zero = bytes[i] == 0;
        if (zero && !plan->in_run) {
            plan->in_run = true;
            plan->run_end = offset + i + 1;
        } else if (!zero && plan->in_run) {
            plan->in_run = false;
            plan_run(plan, offset + i + 1, plan->run_end - (offset + i + 1));
        }
    }
}

void plan_finish(Plan* plan, std::uint64_t start) {
    if (plan->in_run && !settled(plan)) plan_run(plan, start, plan->run_end - start);
    plan->in_run = false;
}

int plan_aim(Plan* plan, unsigned residue) {
    int added = 0;
    // Keeping the residue at every run leads to one of the three ends, so
    // the last is reached at the latest.
    while (added < 2 && !(plan->chain[added].good & 1u << residue)) ++added;
    plan->aim = &plan->chain[added];
    return added;
}

Residues plan_allowed_after(const Plan* plan, std::uint64_t offset) {
    const Chain& chain = *plan->aim;
    // The growths were found from the end backwards: the last one found
    // with an offset not before this run's is the nearest after it.
    for (int k = chain.growths - 1; k >= 0; --k) {
        const Growth& growth = chain.growth[k];
        if (growth.offset == offset) return growth.after;
        if (growth.offset > offset) return growth.before;
    }
    return chain.last;
}
