#pragma once

// Scene units per millimetre: the canvas works in these "pixels".
constexpr double MM_TO_PX = 3.78;
