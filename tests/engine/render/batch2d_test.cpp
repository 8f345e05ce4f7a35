#include "engine/render/batch2d.h"
#include <gtest/gtest.h>
