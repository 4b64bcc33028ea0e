// The scene is a public header of battlefx::stage: <battlefx/stage/scene.hpp>.
#pragma once

#include <battlefx/stage/scene.hpp>
