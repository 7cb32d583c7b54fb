#pragma once

namespace kits {

// Where a pull-to-refresh header or load-more footer stands.
enum class PullState {
    // At rest, or pulled less than the trigger distance.
    Normal,
    // Pulled beyond the trigger distance; releasing now starts a refresh or load.
    Pulling,
    // Open while the refresh or load runs.
    Loading,
};

}
