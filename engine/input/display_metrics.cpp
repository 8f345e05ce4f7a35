/*
 * Holds the display's pixel density, 96 until something sets it.
 */
#include "engine/input/display_metrics.h"

namespace engine {

float DisplayMetrics::dpi = 96.0f;

}  // namespace engine
