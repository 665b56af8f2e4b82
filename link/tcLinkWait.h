#pragma once

#include <functional>

// One round of a wait for the processor's answer on the user-interface thread: handles pending
// events, then yields for about a millisecond so the wait does not spin.
void link_idle_round();

// What a waiting operation runs between two looks at its flag; none means link_idle_round.
using tcIdleRound = std::function<void()>;
