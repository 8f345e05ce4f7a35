#include "engine/render/mesh.h"
#include <gtest/gtest.h>
