// The recording host is a public header of battlefx::stage: <battlefx/stage/recording_host.hpp>.
#pragma once

#include <battlefx/stage/recording_host.hpp>
