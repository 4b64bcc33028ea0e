// The trace is a public header of battlefx::stage: <battlefx/stage/trace.hpp>.
#pragma once

#include <battlefx/stage/trace.hpp>
