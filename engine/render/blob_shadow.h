#pragma once
// A soft dark patch on the ground under a small thing that moves (a character, a vehicle, a
// crate): far cheaper than drawing it into the sun's shadow map each frame. Every mesh under a
// BlobShadow (its own object's and its children's) stays out of the shadow map; a BlobShadow
// under another one (cargo carried by a worker) draws nothing, its carrier's patch stands for it.
// The patch lies on the ground plane (or at the object's foot when that is lower), moved along
// the sun by the object's height and fainter the higher the object is above the ground.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/render_list.h"

#include <cstdint>

namespace engine {

class GameObject;
class Transform;

enum class BlobShape : uint8_t { Round, Box };

template <>
struct EnumTraits<BlobShape> {
    static constexpr std::string_view names[] = {"Round", "Box"};
};

class BlobShadow : public Component {
public:
    ~BlobShadow() override;

    Vector2 size{0.8f, 0.8f};   // footprint in metres along the object's X and Z
    float height = 1.0f;        // metres; the patch moves along the sun by half of it
    float opacity = 1.0f;       // 0..1 of a full shadow
    BlobShape shape = BlobShape::Round;

    static void Reflect(TypeBuilder<BlobShadow>& t);

    // True when T's object or one of its ancestors has an enabled BlobShadow.
    static bool Covers(const Transform& t);
    // True when an ancestor (not the object itself) has one: this patch is not drawn.
    bool Nested();

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t checkedVersion = 0;
    bool nested = false;
};

}  // namespace engine
