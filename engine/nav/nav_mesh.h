#pragma once
// Queries over every active navigation surface of the current world.

#include <string_view>

#include "engine/core/math.h"

namespace engine {

struct NavMeshHit {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    int mask = 0;      // 1 << area of the surface found
    bool hit = false;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The nearest point of a surface within MAXDISTANCE of POSITION (a sphere) whose area is in
    // AREAMASK (bit n = area n). False when there is none (HIT.hit false, its position the query's).
    static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask);
    static bool SamplePosition(const Vector3& position, float maxDistance, int areaMask, NavMeshHit* hit = nullptr);

    // Area number by its name in assets/data/navigation.json; -1 when unknown.
    static int GetAreaFromName(std::string_view name);
    static float GetAreaCost(int area);
    static void SetAreaCost(int area, float cost);
};

}  // namespace engine
