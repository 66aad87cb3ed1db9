#pragma once

// Work made side by side and taken in order. Items 0..count-1 are made on
// up to `makers` threads, each into a slot of its own, and taken one after
// the other, in their order, by the calling thread, while the items after
// them are being made. The slots bound the look-ahead: an item is begun only
// once the item `slots` places before it has been taken, so its slot is free
// again. Whichever thread makes an item, it is taken in the same order, so
// work whose items are pure functions of their index gives the same result
// on any number of threads.
//
// Waits are a mutex and condition variables, never std::latch or barrier:
// those hang the 32-bit Windows build.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

/// The shape of one run of make_and_take_in_order.
struct ordered_work {
    std::size_t count = 0;   ///< items, 0..count-1
    std::size_t makers = 1;  ///< threads that make them, at most; 1 or 0: the caller makes each in turn
    std::size_t slots = 1;   ///< items made and not yet taken, at most (at least 1)
    /// The makers wait until all of them are started before the first make,
    /// so that as much is under way from the start as later on.
    bool start_together = false;
    /// Called once on each maker thread before it makes anything (never on
    /// the calling thread).
    std::function<void()> on_maker_thread;
};

/// Makes or takes item `index` in slot `slot` (index % slots); false when it
/// failed.
using ordered_item_fn = std::function<bool(std::size_t index, std::size_t slot)>;

/// Runs `work`: make(index, slot) on the makers, take(index, slot) on the
/// calling thread for index 0, 1, ... in turn, each after its make. A
/// maker thread that cannot be started is left out; without any, the
/// calling thread makes each item before it takes it. When a make or a take
/// returns false, every item before it is taken and no other; false then.
bool make_and_take_in_order(const ordered_work& work, const ordered_item_fn& make,
                            const ordered_item_fn& take);

/// How many items of a sequence are done, in order, when they are made by
/// work that keeps its own protocol (error diffusion's wavefront): the work
/// tells how far it is, from any thread; a taker waits until the items it
/// needs are done, or until the work says the rest never will be.
class ordered_progress {
public:
    /// The first `done` items are done; a smaller count than one told before
    /// changes nothing.
    void tell_done(std::uint64_t done);

    /// The items not yet done never will be.
    void tell_lost();

    /// Waits until the first `end` items are done; false when they never will be.
    bool wait_for(std::uint64_t end);

private:
    std::mutex lock_;
    std::condition_variable grown_;
    std::uint64_t done_ = 0;
    bool lost_ = false;
};

/// Runs `beside` on a thread of its own and `here` on the calling thread at
/// the same time, and returns once both have returned. Without a thread to
/// spare, `beside` runs first and then `here`.
void run_beside(const std::function<void()>& beside, const std::function<void()>& here);
