// The animation half of View: recording, begin/commit blocks and completions on the run loop.
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cassert>

namespace ui {

namespace {

// An open begin/commit block: the record the setters fill in and the callback scheduled on commit.
struct PendingCommit {
    RecordedAnimation record;
    std::function<void()> didStop;
};

// Process-wide state shared by animate and the begin/commit calls; depth counts open blocks of
// both kinds, so their nesting mixes.
struct AnimationState {
    bool enabled = true;
    int depth = 0;
    unsigned long sequence = 0;
    std::vector<RecordedAnimation> recorded;
    std::vector<PendingCommit> open; // begin/commit blocks, innermost last
    double lastEnd = 0; // on the run loop's clock
};

AnimationState& animationState()
{
    // Never deleted, so it remains usable during static destruction.
    static auto* state = new AnimationState; // main thread only; lives as long as the run loop
    return *state;
}

// Groups the completions so that nothing else cancels them by accident.
const char completionTarget = 0;

void noteRunningUntil(double after)
{
    auto& state = animationState();
    if (!state.enabled)
        return;
    // Only pushes lastEnd later, never earlier; a negative delay plus duration counts as 0.
    // Example: now 10, lastEnd 10.5, after 0.3 leaves 10.5.
    state.lastEnd = std::max(state.lastEnd, foundation::RunLoop::main().now() + std::max(0.0, after));
}

void scheduleCompletion(double after, std::function<void()> fn)
{
    if (!fn)
        return;
    auto& loop = foundation::RunLoop::main();
    // With animations off the callback waits only for the next loop turn, not for delay +
    // duration.
    if (!animationState().enabled) {
        loop.post(std::move(fn));
        return;
    }
    // Every completion shares one target, which keeps them grouped apart from other delayed work.
    loop.performAfterDelay(&completionTarget, std::max(0.0, after), std::move(fn));
}

}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
    std::function<void(bool)> completion)
{
    foundation::RunLoop::assertMainThread();
    auto& state = animationState();
    // The sequence is bumped first, so the first call records 1; nesting is the depth before this
    // block's own increment, so an outermost call records 0.
    RecordedAnimation record { duration, delay, options, ++state.sequence, state.depth, {} };
    state.recorded.push_back(record);
    // Raised around `changes`, so animate calls made inside them record a deeper nesting.
    ++state.depth;
    if (changes)
        changes();
    --state.depth;
    noteRunningUntil(delay + duration);
    if (completion)
        scheduleCompletion(delay + duration, [completion = std::move(completion)] { completion(true); });
}

void View::beginAnimations(std::string name)
{
    auto& state = animationState();
    PendingCommit pending;
    pending.record.name = std::move(name);
    pending.record.duration = 0.2; // the platform's default for begin/commit blocks
    // Nesting is fixed at begin, while the sequence waits for commit.
    pending.record.nesting = state.depth;
    state.open.push_back(std::move(pending));
    ++state.depth;
}

void View::setAnimationDuration(double duration)
{
    auto& state = animationState();
    // Each setter changes only the innermost open block and does nothing outside a block.
    if (!state.open.empty())
        state.open.back().record.duration = duration;
}

void View::setAnimationDelay(double delay)
{
    auto& state = animationState();
    if (!state.open.empty())
        state.open.back().record.delay = delay;
}

void View::setAnimationCurve(AnimationOptions curve)
{
    auto& state = animationState();
    if (!state.open.empty())
        state.open.back().record.options = curve;
}

void View::setAnimationDidStop(std::function<void()> didStop)
{
    auto& state = animationState();
    if (!state.open.empty())
        state.open.back().didStop = std::move(didStop);
}

void View::commitAnimations()
{
    auto& state = animationState();
    assert(!state.open.empty() && "commitAnimations without beginAnimations");
    if (state.open.empty())
        return;
    PendingCommit pending = std::move(state.open.back());
    state.open.pop_back();
    --state.depth;
    // Numbered at commit, so any animate call made inside the block gets an earlier sequence than
    // the block itself.
    pending.record.sequence = ++state.sequence;
    state.recorded.push_back(pending.record);
    noteRunningUntil(pending.record.delay + pending.record.duration);
    // An empty didStop schedules nothing.
    scheduleCompletion(pending.record.delay + pending.record.duration, std::move(pending.didStop));
}

void View::setAnimationsEnabled(bool enabled) { animationState().enabled = enabled; }

bool View::areAnimationsEnabled() { return animationState().enabled; }

// Clamped at 0 once lastEnd has passed.
double View::animationTimeLeft() { return std::max(0.0, animationState().lastEnd - foundation::RunLoop::main().now()); }

const std::vector<RecordedAnimation>& View::recordedAnimations() { return animationState().recorded; }

// Clears only the list: the sequence keeps counting and open blocks remain.
void View::clearRecordedAnimations() { animationState().recorded.clear(); }

}
