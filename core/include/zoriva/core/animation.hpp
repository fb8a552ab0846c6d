// The animation module: springs, actors, the animator and the motion responses.
#pragma once

#include "zoriva/core/actor.hpp"
#include "zoriva/core/animator.hpp"
#include "zoriva/core/motion_response.hpp"
#include "zoriva/core/spring.hpp"
